// The stream-returning subset builder behind IXK_EmbedFont: hb-subset over
// a copy of the program kept in memory. Made by CreateEmbedFont and
// CreateEmbedFontFromFont.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ofd/page/IXK_EmbedFont.h"

namespace XK {

class CFontSubsetBuilder;

class CXK_EmbedFont final : public IXK_EmbedFont {
public:
    CXK_EmbedFont();
    ~CXK_EmbedFont() override;
    CXK_EmbedFont(const CXK_EmbedFont&) = delete;
    CXK_EmbedFont& operator=(const CXK_EmbedFont&) = delete;

    // Opens face faceIndex of the program, which it copies; false when it
    // does not open (the builder then marks and builds nothing).
    bool Init(const uint8_t* data, size_t size, int faceIndex);

    int32_t MapCode(uint32_t glyph) const override;
    IFileStream* BuildSubset() override;
    bool MarkGlyph(uint32_t glyph) override;
    void MarkCodePoint(uint32_t codePoint) override;
    bool IsSymbolFont() const override;

private:
    std::vector<uint8_t> m_program;  // read in place by m_subset
    std::unique_ptr<CFontSubsetBuilder> m_subset;
};

}  // namespace XK
