// Installed fonts named without their programs, for conversions that do
// not embed fonts: the PDF reader finds a face of its own by the name,
// and the widths the PDF declares keep every glyph where the reader's
// drawing puts it.
//
// The face's code pages choose the form. A CJK face (GB2312, Big5,
// Shift-JIS, Hangul) becomes a Type0 font over the predefined CMap of its
// character set, its codes those of the character set's encoding (UCS-2,
// CP950, CP932, CP949, through iconv) and its widths under the CIDs that
// MuPDF's copy of the CMap gives. Any other face becomes a simple TrueType
// font: WinAnsiEncoding for Latin faces (codes from the Windows-1252
// table, so "€" and "—" keep their own codes), or a Differences encoding
// naming the upper half of the face's code page (874, 1250 to 1257).
// Characters an encoding has no code for go the outline way.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_text_p.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/Font.h"
#include "ofd/render/CTextRip.h"

namespace XK {

namespace {

std::string SafeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%#", c)) out += static_cast<char>(c);
    return out.empty() ? std::string("Font") : out.substr(0, 100);
}

// One conversion through iconv; false when the input has no form there.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char buffer[32];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
              iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    out.assign(buffer, sizeof buffer - outLeft);
    return true;
}

std::string Utf32(char32_t c) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace

namespace ofdtopdf {

int CharsetOfCodePageMask(uint32_t mask) {
    static const struct {
        uint32_t bits;
        int charset;
    } kOrder[] = {{0x40, 134},   {0x8, 128},    {0x80, 136},   {0x30, 129},   {0x1, 0},
                  {0x4, 2},      {0x8000, 222}, {0x100, 161},  {0x10000, 238}, {0x200, 162},
                  {0x800, 177},  {0x1000, 178}, {0x2000, 186}, {0x4000, 204}};
    for (const auto& entry : kOrder)
        if (mask & entry.bits) return entry.charset;
    return 1;
}

SystemFontEncoding SystemEncodingOfCharset(int charset) {
    SystemFontEncoding out;
    out.charset = charset;
    auto cjk = [&](const char* cmap, const char* ordering, int supplement, const char* iconvName) {
        out.cjk = true;
        out.cmapName = cmap;
        out.ordering = ordering;
        out.supplement = supplement;
        out.iconvName = iconvName;
    };
    switch (charset) {
        case 128: cjk("90ms-RKSJ-H", "Japan1", 5, "CP932"); return out;
        case 129: cjk("KSCms-UHC-H", "Korea1", 2, "CP949"); return out;
        case 134: cjk("UniGB-UCS2-H", "GB1", 2, "UCS-2BE"); return out;
        case 136: cjk("ETenms-B5-H", "CNS1", 4, "CP950"); return out;
        case 222: out.codePage = 874; break;
        case 238: out.codePage = 1250; break;
        case 204: out.codePage = 1251; break;
        case 161: out.codePage = 1253; break;
        case 162: out.codePage = 1254; break;
        case 177: out.codePage = 1255; break;
        case 178: out.codePage = 1256; break;
        case 186: out.codePage = 1257; break;
        default: out.codePage = 1252; break;
    }
    out.iconvName = "CP" + std::to_string(out.codePage);
    return out;
}

std::string EncodeCharacter(const std::string& iconvName, char32_t c) {
    if (c < 0x20 || c > 0x10FFFF) return {};
    std::string out;
    if (!Convert(iconvName.c_str(), "UTF-32LE", Utf32(c), out)) return {};
    return out;
}

char32_t DecodeCodePageByte(int codePage, unsigned char byte) {
    std::string out;
    const std::string name = "CP" + std::to_string(codePage);
    if (!Convert("UTF-32LE", name.c_str(), std::string(1, static_cast<char>(byte)), out) || out.size() != 4) return 0;
    char32_t c = 0;
    for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<unsigned char>(out[i]);
    return c;
}

}  // namespace ofdtopdf

using namespace ofdtopdf;

const PredefinedCMap* CConvert_OFDToPDF::CMapNamed(const std::string& name) {
    auto it = m_cmaps.find(name);
    if (it == m_cmaps.end()) it = m_cmaps.emplace(name, PredefinedCMap::Load(name)).first;
    return it->second.get();
}

const SystemFontEncoding* CConvert_OFDToPDF::SystemEncodingOf(const Font* font) {
    auto it = m_systemEncodings.find(font);
    if (it == m_systemEncodings.end()) {
        auto encoding =
            std::make_unique<SystemFontEncoding>(SystemEncodingOfCharset(CharsetOfCodePageMask(font->GetCodePageMask())));
        if (encoding->cjk && !CMapNamed(encoding->cmapName)) encoding.reset();
        it = m_systemEncodings.emplace(font, std::move(encoding)).first;
    }
    return it->second.get();
}

const std::string& CConvert_OFDToPDF::EncodedCharacter(const SystemFontEncoding& encoding, char32_t c) {
    const auto key = std::make_pair(encoding.iconvName, c);
    auto it = m_encodedCharacters.find(key);
    if (it == m_encodedCharacters.end()) {
        std::string code = EncodeCharacter(encoding.iconvName, c);
        // A simple font's codes are the single bytes its Widths cover; a
        // Type0 font's must reach a CID, or the reader shows nothing.
        if (!encoding.cjk && code.size() != 1) code.clear();
        if (encoding.cjk && !code.empty()) {
            const PredefinedCMap* cmap = CMapNamed(encoding.cmapName);
            if (!cmap || cmap->CidOfCode(code) == 0) code.clear();
        }
        it = m_encodedCharacters.emplace(key, std::move(code)).first;
    }
    return it->second;
}

bool CConvert_OFDToPDF::RunEncodes(const GlyphRun& run, const SystemFontEncoding& encoding, bool visible) {
    bool any = false;
    for (size_t i = 0; i < run.items.size(); ++i) {
        const uint32_t glyph = run.items[i].glyphIndex;
        if (glyph == 0xFFFFFFFF) continue;
        const char32_t c = i < run.unicodes.size() ? static_cast<char32_t>(run.unicodes[i]) : 0;
        if (c == 0 || EncodedCharacter(encoding, c).empty()) return false;
        // The reader draws the face's glyph of the character: the run's
        // glyph must be that one (not a CGTransform's or a shaped form).
        if (visible && run.font->GlyphFromCharCode(c) != glyph) return false;
        any = true;
    }
    return any;
}

void CConvert_OFDToPDF::MakeSystemRecord(OfdToPdfFontRecord& record) {
    const Font& font = *record.font;
    if (record.encoding.cjk) {
        record.cmap = CMapNamed(record.encoding.cmapName);
        return;
    }
    // A simple font declares the width of every code from 32 to 255: the
    // advance of the face's glyph of the code's character.
    for (int code = 32; code < 256; ++code) {
        const char32_t c = code < 128 ? static_cast<char32_t>(code)
                                      : DecodeCodePageByte(record.encoding.codePage, static_cast<unsigned char>(code));
        record.simpleWidths[code - 32] = c ? font.GetGlyphWidth(font.GlyphFromCharCode(c)) : 0;
    }
}

std::string CConvert_OFDToPDF::SystemCode(OfdToPdfFontRecord& record, uint32_t glyph, char32_t c, int* width) {
    std::string code = EncodedCharacter(record.encoding, c);
    if (code.empty()) return code;
    record.codeOfGlyph.emplace(glyph, 0);  // the glyphs used, for the font's box
    record.unicodeOfCode.emplace(code, std::u32string(1, c));
    if (!record.encoding.cjk) {
        *width = record.simpleWidths[static_cast<unsigned char>(code[0]) - 32];
        return code;
    }
    const uint32_t cid = record.cmap ? record.cmap->CidOfCode(code) : 0;
    // The first width of a CID holds; without a CID the reader takes the
    // default width.
    auto it = record.cidWidths.emplace(cid, record.font->GetGlyphWidth(glyph)).first;
    *width = cid ? it->second : 1000;
    return code;
}

void CConvert_OFDToPDF::FinishSystemFont(OfdToPdfFontRecord& record) {
    const Font& font = *record.font;
    const SystemFontEncoding& encoding = record.encoding;
    const std::string name = SafeName(font.GetPostScriptName());
    CPDF_Dictionary dict = record.dict;

    FontDescriptorParts descriptorParts;
    descriptorParts.face = &font;
    descriptorParts.fontName = name;
    descriptorParts.symbolic = IsSymbolicCharset(encoding.charset);
    const FontSubstitute* substitute = font.GetSubstitute();
    descriptorParts.italicAngle = substitute ? substitute->italicAngle : 0;
    // The stem: the substitute's weight, else the narrowest of "i", "I",
    // "!" and "1".
    int stem = font.GetGlyphWidth(font.GlyphFromCharCode('i'));
    for (char32_t c : {U'I', U'!', U'1'}) {
        const int w = font.GetGlyphWidth(font.GlyphFromCharCode(c));
        if (w > 0 && (stem <= 0 || w < stem)) stem = w;
    }
    descriptorParts.stemV = substitute && substitute->weight > 0 ? substitute->weight / 5 : std::max(stem, 0);

    std::vector<CMapCodeRange> codespace;
    if (encoding.cjk) {
        Type0FontParts parts;
        parts.descriptor = descriptorParts;
        parts.baseFont = name;
        parts.encoding = encoding.cmapName;
        parts.ordering = encoding.ordering;
        parts.supplement = encoding.supplement;
        parts.glyphMap = CidGlyphMap::kProgram;  // the viewer's installed font maps the CIDs
        parts.defaultWidth = 1000;
        for (const auto& [cid, width] : record.cidWidths)
            if (cid != 0) parts.widths.emplace(cid, width);
        if (!WriteType0Font(*m_pdf, dict, parts))
            ReportDiagnostic(DiagnosticSeverity::kError, "", "a font of the PDF could not be written");
        if (record.cmap) codespace = record.cmap->Codespace();
    } else {
        CPDF_Dictionary descriptor = MakeFontDescriptor(*m_pdf, descriptorParts);
        dict.SetNameFor("Type", "Font");
        dict.SetNameFor("BaseFont", name);
        dict.SetNameFor("Subtype", "TrueType");
        dict.SetIntegerFor("FirstChar", 32);
        dict.SetIntegerFor("LastChar", 255);
        CPDF_Array widths = m_pdf->NewArray();
        for (int w : record.simpleWidths) widths.AppendInteger(w);
        dict.SetFor("Widths", widths);
        if (encoding.codePage == 1252) {
            dict.SetNameFor("Encoding", "WinAnsiEncoding");
        } else {
            CPDF_Dictionary differences = m_pdf->NewDictionary();
            differences.SetNameFor("Type", "Encoding");
            differences.SetNameFor("BaseEncoding", "WinAnsiEncoding");
            CPDF_Array names = m_pdf->NewArray();
            names.AppendInteger(128);
            for (int code = 128; code < 256; ++code)
                names.AppendName(GlyphNameOfUnicode(DecodeCodePageByte(encoding.codePage, static_cast<unsigned char>(code))));
            differences.SetFor("Differences", names);
            m_pdf->AddIndirectObject(differences);
            dict.SetReferenceFor("Encoding", differences);
        }
        if (descriptor) dict.SetReferenceFor("FontDescriptor", descriptor);
        codespace.push_back({1, 0x00, 0xFF});
    }
    if (codespace.empty()) codespace.push_back({2, 0x0000, 0xFFFF});
    CPDF_Stream toUnicode = m_pdf->NewStream(BuildToUnicodeCMap(record.unicodeOfCode, codespace));
    if (toUnicode) dict.SetReferenceFor("ToUnicode", toUnicode);
}

}  // namespace XK
