// The stroke parameters of a page object (CFX_GraphStateData), shared and
// copied on change.
#pragma once

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CPDF_SharedCopyOnWrite.h"

namespace XK {

class CPDF_GraphState {
public:
    bool HasRef() const { return m_ref.HasRef(); }
    // The part, or null when there is none (the PDF defaults then hold).
    const CFX_GraphStateData* GetObject() const { return m_ref.GetObject(); }
    CFX_GraphStateData* GetPrivateCopy() { return m_ref.GetPrivateCopy(); }
    bool IsSameAs(const CPDF_GraphState& other) const { return m_ref.IsSameAs(other.m_ref); }
    long RefCount() const { return m_ref.RefCount(); }

    void SetLineWidth(float width) { GetPrivateCopy()->lineWidth = width; }
    void SetLineCap(CFX_GraphStateData::LineCap cap) { GetPrivateCopy()->lineCap = cap; }
    void SetLineJoin(CFX_GraphStateData::LineJoin join) { GetPrivateCopy()->lineJoin = join; }
    void SetMiterLimit(float limit) { GetPrivateCopy()->miterLimit = limit; }
    void SetLineDash(std::vector<float> dashes, float phase) {
        CFX_GraphStateData* data = GetPrivateCopy();
        data->dashArray = std::move(dashes);
        data->dashPhase = phase;
    }

private:
    CPDF_SharedCopyOnWrite<CFX_GraphStateData> m_ref;
};

}  // namespace XK
