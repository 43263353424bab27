/*
 * Builds a font subset from a private copy of the program: Init opens it, the Mark calls choose
 * glyphs, and BuildSubset returns the result as a memory stream. Without an open subset, the
 * methods return 0, false or null, or do nothing.
 */
#include "ofd/page/CXK_EmbedFont.h"

#include "ofd/package/CFileStream.h"
#include "ofd/page/FontSubsetBuilder_p.h"
#include "ofd/pdfext/Font.h"

namespace XK {

CXK_EmbedFont::CXK_EmbedFont() = default;

// Defined here because destroying the unique_ptr needs the complete CFontSubsetBuilder. The subset
// goes before the bytes it reads, being declared after them.
CXK_EmbedFont::~CXK_EmbedFont() = default;

bool CXK_EmbedFont::Init(const uint8_t* data, size_t size, int faceIndex) {
    // The old subset must go first, since assigning m_program overwrites or frees the bytes it
    // reads.
    m_subset.reset();
    if (!data || size == 0) return false;
    m_program.assign(data, data + size);
    m_subset = CFontSubsetBuilder::Open(m_program.data(), m_program.size(), faceIndex);
    if (!m_subset) m_program.clear();
    return m_subset != nullptr;
}

int32_t CXK_EmbedFont::MapCode(uint32_t glyph) const {
    if (!m_subset) return 0;
    const int64_t fresh = m_subset->Lookup(glyph);
    // A glyph without a usable new number maps to 0.
    return fresh < 0 || fresh > INT32_MAX ? 0 : static_cast<int32_t>(fresh);
}

IFileStream* CXK_EmbedFont::BuildSubset() {
    std::vector<uint8_t> bytes;
    if (!m_subset || !m_subset->Build(bytes)) return nullptr;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    if (!stream) return nullptr;
    // Reached only once the stream exists, so a failed build or copy commits nothing.
    m_subset->Commit();
    return stream.Detach();
}

bool CXK_EmbedFont::MarkGlyph(uint32_t glyph) { return m_subset && m_subset->MarkGlyph(glyph); }

void CXK_EmbedFont::MarkCodePoint(uint32_t codePoint) {
    if (m_subset) m_subset->MarkCodePoint(codePoint);
}

bool CXK_EmbedFont::IsSymbolFont() const { return m_subset && m_subset->IsSymbolFont(); }

std::unique_ptr<IXK_EmbedFont> CreateEmbedFont(const uint8_t* data, size_t size, int faceIndex) {
    auto builder = std::make_unique<CXK_EmbedFont>();
    if (!builder->Init(data, size, faceIndex)) return nullptr;
    return builder;
}

std::unique_ptr<IXK_EmbedFont> CreateEmbedFontFromFont(const Font* font) {
    if (!font) return nullptr;
    const uint8_t* data = font->GetProgramData();
    const size_t size = font->GetProgramSize();
    if (!data || size == 0) return nullptr;
    return CreateEmbedFont(data, size, CFontSubsetBuilder::FindFaceIndex(data, size, font->GetPostScriptName()));
}

}  // namespace XK
