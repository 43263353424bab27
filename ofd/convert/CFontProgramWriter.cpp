/*
 * Turns a font program into a Type0 font of the PDF being written, or returns the one already made
 * from the same bytes in the same form. WriteFontProgram hashes the bytes, asks the shared cache
 * and, on a miss, lets BuildType0Font sort the program by format into the parts that
 * WriteType0Font takes. m_codes carries the kind of codes from the build to the cache entry and to
 * the caller, who must read it before the next call replaces it. SetIdentityMap has to be called
 * before the font is written, since its flag shapes both the key and the font.
 */
#include "ofd/convert/CFontProgramWriter.h"

#include <openssl/evp.h>

#include <vector>

#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/SfntProgram.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCid.h"

namespace XK {

const EmbeddedFont* EmbeddedFontCache::Find(const std::string& key) const {
    auto it = m_fonts.find(key);
    return it == m_fonts.end() ? nullptr : &it->second;
}

void EmbeddedFontCache::Insert(const std::string& key, const EmbeddedFont& font) { m_fonts.emplace(key, font); }

CFontProgramWriter::CFontProgramWriter(CPDF_Document& pdf, EmbeddedFontCache& cache) : m_pdf(pdf), m_cache(cache) {}

CPDF_Object CFontProgramWriter::WriteFontProgram(IFileStream* program, const std::wstring& fontName, bool vertical) {
    // Reset first, so that a call that fails does not leave the codes of the previous font behind.
    m_codes = FontCodes::kNone;
    std::string bytes;
    if (!program || program->GetSize() <= 0 || !ReadWholeStream(program, bytes) || bytes.empty()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) return {};
    std::string key(reinterpret_cast<const char*>(digest), length);
    // Identity map is bit 0 and vertical is bit 1, so a vertical font with the identity map ends
    // its key in 3. The font name is not part of the key: the same program under a second name
    // gives the font first made.
    key += static_cast<char>((m_identityMap ? 1 : 0) | (vertical ? 2 : 0));
    if (const EmbeddedFont* found = m_cache.Find(key)) {
        // A hit skips BuildType0Font, so the codes have to come from the cache entry.
        m_codes = found->codes;
        return found->reference;
    }
    CPDF_Dictionary type0 =
        BuildType0Font(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fontName, vertical);
    if (!type0) return {};
    const uint32_t number = m_pdf.AddIndirectObject(type0);
    if (number == 0) {
        // BuildType0Font has already set the codes of a font that now cannot be referenced.
        m_codes = FontCodes::kNone;
        return {};
    }
    EmbeddedFont font{m_pdf.NewReference(number), m_codes};
    m_cache.Insert(key, font);
    return font.reference;
}

CPDF_Dictionary CFontProgramWriter::BuildType0Font(const uint8_t* data, size_t size, const std::wstring& fontName,
                                                   bool vertical) {
    m_codes = FontCodes::kNone;
    if (!data || size == 0) return {};
    Font font;
    if (!font.LoadEmbedded(data, size)) return {};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Type0FontParts parts;
    std::string name = WideToUtf8(fontName);
    if (name.empty()) name = font.GetPostScriptName();
    // The last resort after the given name and the PostScript name, so that BaseFont is never
    // empty.
    if (name.empty()) name = "Font";
    parts.baseFont = name;
    parts.vertical = vertical;
    parts.descriptor.face = &font;
    parts.descriptor.fontName = name;
    parts.descriptor.symbolic = true;  // the codes are the font's own, no standard encoding
    parts.writeToUnicode = true;

    std::string program;
    FontCodes codes = FontCodes::kNone;
    const std::vector<int> advances = font.GetGlyphWidths();
    // A glyph index from the Unicode map may lie beyond the width list, and then gets width 0.
    auto advance = [&](uint32_t glyph) { return glyph < advances.size() ? advances[glyph] : 0; };
    const int format = font.GetFontFormat();
    if (format == kFontFormatTrueType) {
        program = FaceOfCollection(bytes, 0);
        if (program.empty()) return {};
        parts.program = EmbeddedProgram::kTrueType;
        std::map<uint32_t, uint32_t> glyphOfCode;
        if (!m_identityMap) {
            for (const auto& [code, glyph] : font.GetUnicodeMapEntries())
                if (code <= 0xFFFF) glyphOfCode.emplace(code, glyph);
        }
        // Reached with the identity map set, or when the face gave no code up to U+FFFF. The glyph
        // indices then become the codes.
        if (glyphOfCode.empty()) {
            codes = FontCodes::kGlyph;
            parts.glyphMap = CidGlyphMap::kIdentity;
            // The glyphs come in ascending order, so the hint at the end makes each insertion
            // cheap. Codes are two bytes long, hence the stop at 65535.
            for (size_t glyph = 0; glyph < advances.size() && glyph <= 0xFFFF; ++glyph)
                parts.widths.emplace_hint(parts.widths.end(), static_cast<uint32_t>(glyph), advances[glyph]);
            parts.unicodes = UnicodeOfGlyphs(font);
        } else {
            codes = FontCodes::kCharacter;
            parts.glyphMap = CidGlyphMap::kTable;
            // One entry for each code up to the highest: if that is U+4E2D (20013), the table has
            // 20014 entries, and codes without a glyph keep 0.
            parts.cidToGid.assign(glyphOfCode.rbegin()->first + 1, 0);
            for (const auto& [code, glyph] : glyphOfCode) {
                parts.cidToGid[code] = static_cast<uint16_t>(glyph <= 0xFFFF ? glyph : 0);
                parts.widths.emplace_hint(parts.widths.end(), code, advance(glyph));
                // The code is the character's own Unicode value, so it maps to itself.
                parts.unicodes.emplace_hint(parts.unicodes.end(), code, std::u32string(1, static_cast<char32_t>(code)));
            }
        }
    } else if (format == kFontFormatCFF) {
        const bool openType = bytes.size() >= 4 && (bytes.substr(0, 4) == "OTTO" || IsFontCollection(bytes));
        parts.glyphMap = CidGlyphMap::kProgram;
        const std::map<uint32_t, std::u32string> unicodeOfGlyph = UnicodeOfGlyphs(font);
        if (IsCidKeyedFont(font)) {
            program = openType ? SfntTable(bytes, "CFF ") : std::string(bytes);
            if (program.empty()) return {};
            parts.program = EmbeddedProgram::kCidCff;
            codes = FontCodes::kCid;
            for (size_t glyph = 0; glyph < advances.size(); ++glyph) {
                // Codes of this font are CIDs, not glyph indices: if glyph 5 has CID 1200, its
                // width and its text are stored under 1200.
                const int64_t cid = CidOfGlyph(font, static_cast<uint32_t>(glyph));
                if (cid < 0 || cid > 0xFFFF) continue;
                parts.widths.emplace(static_cast<uint32_t>(cid), advances[glyph]);
                if (auto it = unicodeOfGlyph.find(static_cast<uint32_t>(glyph)); it != unicodeOfGlyph.end())
                    parts.unicodes.emplace(static_cast<uint32_t>(cid), it->second);
            }
        } else if (openType) {
            program = FaceOfCollection(bytes, 0);
            if (program.empty()) return {};
            parts.program = EmbeddedProgram::kOpenTypeCff;
            codes = FontCodes::kGlyph;
            for (size_t glyph = 0; glyph < advances.size() && glyph <= 0xFFFF; ++glyph)
                parts.widths.emplace_hint(parts.widths.end(), static_cast<uint32_t>(glyph), advances[glyph]);
            parts.unicodes = unicodeOfGlyph;
        } else {
            return {};
        }
    } else {
        return {};
    }
    parts.programBytes = program;
    CPDF_Dictionary type0 = m_pdf.NewDictionary();
    if (!WriteType0Font(m_pdf, type0, parts)) return {};
    // Set only once the font is written, so each earlier return leaves kNone.
    m_codes = codes;
    return type0;
}

}  // namespace XK
