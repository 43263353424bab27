// The clip of a page object: paths, each with its fill rule, and clip texts
// (text objects whose outlines clip; a null entry ends a run of texts that
// clip together), shared and copied on change. The visible region is the
// intersection of all paths and runs.
#pragma once

#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CPDF_SharedCopyOnWrite.h"

namespace XK {

class CPDF_TextObject;

class CPDF_ClipPath {
public:
    // Fill rules of clip paths.
    static constexpr int kWinding = 2;
    static constexpr int kEvenOdd = 1;

    struct Data {
        std::vector<std::pair<CFX_PathData, int>> paths;  // path, fill rule
        std::vector<std::shared_ptr<const CPDF_TextObject>> texts;
    };

    bool HasRef() const { return m_ref.HasRef(); }
    const Data* GetObject() const { return m_ref.GetObject(); }
    bool IsSameAs(const CPDF_ClipPath& other) const { return m_ref.IsSameAs(other.m_ref); }
    long RefCount() const { return m_ref.RefCount(); }

    size_t GetPathCount() const { return HasRef() ? GetObject()->paths.size() : 0; }
    const CFX_PathData& GetPath(size_t i) const { return GetObject()->paths[i].first; }
    int GetClipType(size_t i) const { return GetObject()->paths[i].second; }
    size_t GetTextCount() const { return HasRef() ? GetObject()->texts.size() : 0; }
    // Null for the entry that ends a run.
    const CPDF_TextObject* GetText(size_t i) const { return GetObject()->texts[i].get(); }

    void AppendPath(CFX_PathData path, int fillRule) {
        m_ref.GetPrivateCopy()->paths.emplace_back(std::move(path), fillRule);
    }
    // A text, or null to end a run.
    void AppendText(std::shared_ptr<const CPDF_TextObject> text) {
        m_ref.GetPrivateCopy()->texts.push_back(std::move(text));
    }

    // The box of the clip: the intersection of the paths' boxes and of each
    // run's union of text boxes; all zeros without paths or texts. It may be
    // empty (width or height not positive).
    CFX_FloatRect GetClipBox() const;

private:
    CPDF_SharedCopyOnWrite<Data> m_ref;
};

}  // namespace XK
