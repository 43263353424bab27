// The in-place subset builder behind IXK_EmbedFontEx: HarfBuzz's hb-subset
// over the caller's program bytes. Made by CreateEmbedFontEx and
// CreateEmbedFontExFromFont.
#pragma once

#include <memory>

#include "ofd/page/IXK_EmbedFontEx.h"

namespace XK {

class CFontSubsetBuilder;

class CXK_EmbedFontEx final : public IXK_EmbedFontEx {
public:
    explicit CXK_EmbedFontEx(std::unique_ptr<CFontSubsetBuilder> subset);
    ~CXK_EmbedFontEx() override;
    CXK_EmbedFontEx(const CXK_EmbedFontEx&) = delete;
    CXK_EmbedFontEx& operator=(const CXK_EmbedFontEx&) = delete;

    int32_t MapCode(uint32_t glyph) const override;
    bool WriteSubset(IFileStream* stream) override;
    void ResolveComponents() override {}
    bool MarkGlyph(uint32_t glyph) override;
    void MarkCodePoint(uint32_t codePoint) override;
    bool IsSymbolFont() const override;
    uint32_t GetGlyphCount() const override;

private:
    std::unique_ptr<CFontSubsetBuilder> m_subset;
};

}  // namespace XK
