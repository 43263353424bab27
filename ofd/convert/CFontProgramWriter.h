// Font programs of OFD font resources embedded whole in a PDF being written
// as composite fonts (Type0 over one CIDFont, Identity encoding), through
// the one font-dictionary writer (PdfFontWriter.h). A program is embedded
// once per PDF: the writer's cache, which the PDF's maker keeps, finds it
// again by the SHA-1 of its bytes.
//
// What the codes of a written font are (GetCodes):
// - a TrueType program: the characters' Unicode values (from the face's
//   Unicode maps (3,1), (0,x), (3,10), the first glyph of a code holding),
//   with a CIDToGIDMap from those codes to the glyphs; with the identity
//   map set, or for a face without a Unicode map, the glyph indices
//   themselves under CIDToGIDMap /Identity. A face of a collection is
//   embedded as a TrueType font of its own.
// - a CID-keyed CFF program (bare or inside OpenType): the glyphs' CIDs,
//   the bare CFF table under FontFile3 /CIDFontType0C.
// - a name-keyed CFF program inside OpenType: the glyph indices, the
//   OpenType program under FontFile3 /OpenType.
// Other programs (Type 1, a bare name-keyed CFF table, bitmap formats) make
// no font: PDF has no composite font form for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_Object.h"

namespace XK {

class CPDF_Document;
class IFileStream;

// How the codes shown in a composite font reach its glyphs.
enum class FontCodes {
    kNone,
    kCharacter,  // Unicode values (at most U+FFFF)
    kGlyph,      // glyph indices
    kCid,        // the program's CIDs
};

struct EmbeddedFont {
    CPDF_Object reference;  // to the Type0 font dictionary
    FontCodes codes = FontCodes::kNone;
};

// The composite fonts already embedded in one PDF document, by key: the
// 20-byte SHA-1 of the program followed by a byte for the form written
// (identity map, vertical). The first insertion under a key holds.
class EmbeddedFontCache {
public:
    const EmbeddedFont* Find(const std::string& key) const;
    void Insert(const std::string& key, const EmbeddedFont& font);
    size_t GetCount() const { return m_fonts.size(); }

private:
    std::map<std::string, EmbeddedFont> m_fonts;
};

class CFontProgramWriter {
public:
    // A short-lived writer over the document and its cache, which outlive it.
    CFontProgramWriter(CPDF_Document& pdf, EmbeddedFontCache& cache);

    // Glyph indices as codes (CIDToGIDMap /Identity) for TrueType programs.
    void SetIdentityMap(bool identity) { m_identityMap = identity; }

    // The whole program of the stream embedded (or found in the cache): a
    // reference to its Type0 font dictionary; empty for an empty stream or
    // a program that makes no font. BaseFont is the font name (UTF-8), the
    // face's PostScript name when the name is empty.
    CPDF_Object WriteFontProgram(IFileStream* program, const std::wstring& fontName, bool vertical);

    // The Type0 font dictionary of the program (a direct object; its
    // CIDFont, descriptor, program and maps are indirect objects of the
    // document); empty when the program makes no font. The bytes stay the
    // caller's.
    CPDF_Dictionary BuildType0Font(const uint8_t* data, size_t size, const std::wstring& fontName, bool vertical);

    // The codes of the font the last call made or found.
    FontCodes GetCodes() const { return m_codes; }

private:
    CPDF_Document& m_pdf;
    EmbeddedFontCache& m_cache;
    bool m_identityMap = false;
    FontCodes m_codes = FontCodes::kNone;
};

}  // namespace XK
