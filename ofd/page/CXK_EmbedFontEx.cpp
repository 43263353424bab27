/*
 * Subsets a font over the caller's bytes and writes the result to the caller's stream. The methods
 * use m_subset without a null check, relying on CreateEmbedFontEx to construct the object only
 * after a successful open.
 */
#include "ofd/page/CXK_EmbedFontEx.h"

#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/page/FontSubsetBuilder_p.h"
#include "ofd/pdfext/Font.h"

namespace XK {

CXK_EmbedFontEx::CXK_EmbedFontEx(std::unique_ptr<CFontSubsetBuilder> subset) : m_subset(std::move(subset)) {}

CXK_EmbedFontEx::~CXK_EmbedFontEx() = default;

int32_t CXK_EmbedFontEx::MapCode(uint32_t glyph) const {
    const int64_t fresh = m_subset->Lookup(glyph);
    // Unlike CXK_EmbedFont, a missing glyph gives -1, which keeps it distinct from glyph 0.
    return fresh < 0 || fresh > INT32_MAX ? -1 : static_cast<int32_t>(fresh);
}

bool CXK_EmbedFontEx::WriteSubset(IFileStream* stream) {
    if (!stream) return false;
    std::vector<uint8_t> bytes;
    // Commit follows only when both the build and the write succeed.
    if (!m_subset->Build(bytes) || !stream->WriteBlock(bytes.data(), bytes.size())) return false;
    m_subset->Commit();
    return true;
}

bool CXK_EmbedFontEx::MarkGlyph(uint32_t glyph) { return m_subset->MarkGlyph(glyph); }

void CXK_EmbedFontEx::MarkCodePoint(uint32_t codePoint) { m_subset->MarkCodePoint(codePoint); }

bool CXK_EmbedFontEx::IsSymbolFont() const { return m_subset->IsSymbolFont(); }

uint32_t CXK_EmbedFontEx::GetGlyphCount() const { return m_subset->GetGlyphCount(); }

// Nothing is copied here, so the bytes must outlive the returned builder.
std::unique_ptr<IXK_EmbedFontEx> CreateEmbedFontEx(const uint8_t* data, size_t size, int faceIndex) {
    std::unique_ptr<CFontSubsetBuilder> subset = CFontSubsetBuilder::Open(data, size, faceIndex);
    if (!subset) return nullptr;
    return std::make_unique<CXK_EmbedFontEx>(std::move(subset));
}

std::unique_ptr<IXK_EmbedFontEx> CreateEmbedFontExFromFont(const Font* font) {
    if (!font) return nullptr;
    const uint8_t* data = font->GetProgramData();
    const size_t size = font->GetProgramSize();
    if (!data || size == 0) return nullptr;
    // A program may hold several faces, so the PostScript name selects the one to open.
    const int face = CFontSubsetBuilder::FindFaceIndex(data, size, font->GetPostScriptName());
    return CreateEmbedFontEx(data, size, face);
}

}  // namespace XK
