/*
 * Builds the objects of a composite PDF font and links them: a descriptor that refers to the
 * program stream, a CIDFont that refers to the descriptor, and a Type0 dictionary on top.
 * Type0FontParts carries the data between the steps: SubsetFontParts and AddType0FontWithToUnicode
 * fill it, WriteType0Font turns it into objects. The parts only borrow the face and the program
 * bytes, so both have to outlive the write. ToUnicode maps keyed by number or by byte string
 * become finished entry lines first and then share one text builder.
 */
#include "ofd/convert/PdfFontWriter.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ofd/convert/SfntProgram.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/CPDF_Array.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Stream.h"
#include "ofd/pdfext/Font.h"

namespace XK {

namespace {

// Appends one character as UTF-16 in hex. U+1F600 leaves v = 0xF600, whose upper bits 0x3D and
// lower ten bits 0x200 give D83DDE00. A value above U+10FFFF has no UTF-16 form and becomes FFFD.
void AppendUtf16Hex(std::string& out, char32_t c) {
    char text[16];
    if (c > 0xFFFF && c <= 0x10FFFF) {
        const char32_t v = c - 0x10000;
        std::snprintf(text, sizeof text, "%04X%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                      static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    } else {
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c > 0xFFFF ? 0xFFFD : c));
    }
    out += text;
}

// Wraps finished bfchar lines, each ending in its own newline, in the CMap header and trailer. The
// lines must use code lengths that the codespace declares, as nothing here compares the two.
std::string ToUnicodeText(const std::vector<std::string>& lines, const std::vector<CMapCodeRange>& codespace) {
    std::string text =
        "/CIDInit /ProcSet findresource begin \n12 dict begin \nbegincmap \n/CIDSystemInfo "
        "<</Registry (Adobe) /Ordering (Identity) /Supplement 0>> def \n/CMapName /Adobe-Identity-UCS def \n"
        "/CMapType 2 def \n";
    text += std::to_string(codespace.size()) + " begincodespacerange \n";
    for (const CMapCodeRange& range : codespace) {
        char line[40];
        // Two hex digits per code byte, so a two-byte range prints as <0000> <FFFF>. The clamp
        // bounds the padding at eight digits, which keeps the text within the 40-character buffer.
        const int digits = 2 * std::clamp(range.bytes, 1, 4);
        std::snprintf(line, sizeof line, "<%0*X> <%0*X> \n", digits, range.low, digits, range.high);
        text += line;
    }
    text += "endcodespacerange \n";
    size_t at = 0;
    // The test stands at the end so that an empty list still gets one block, "0 beginbfchar"; 250
    // lines give blocks of 100, 100 and 50.
    do {
        const size_t count = std::min<size_t>(100, lines.size() - at);
        text += std::to_string(count) + " beginbfchar \n";
        for (size_t i = 0; i < count; ++i) text += lines[at + i];
        text += "endbfchar \n";
        at += count;
    } while (at < lines.size());
    text += "endcmap \nCMapName currentdict /CMap defineresource pop \nend \nend \n";
    return text;
}

// "W": runs of consecutive CIDs whose widths differ from the default, each
// as the first CID and the array of the run's widths.
CPDF_Array WidthArray(CPDF_Document& pdf, const std::map<uint32_t, int>& widths, int defaultWidth) {
    CPDF_Array array = pdf.NewArray();
    CPDF_Array run;
    uint32_t next = 0;
    for (const auto& [cid, width] : widths) {
        // A skipped width leaves next behind, which closes the run. With default 1000, the widths
        // 3:500, 4:600, 5:1000, 6:700 become 3 [500 600] 6 [700].
        if (width == defaultWidth) continue;
        // The test for a missing run matters for CID 0, which equals the initial next and would
        // otherwise be added to an array that does not exist yet.
        if (!run || cid != next) {
            if (run) array.Append(run);
            array.AppendInteger(cid);
            run = pdf.NewArray();
        }
        run.AppendInteger(width);
        next = cid + 1;
    }
    if (run) array.Append(run);
    return array;
}

}  // namespace

bool IsSymbolicCharset(int charset) { return charset == 2; }

CPDF_Dictionary MakeFontDescriptor(CPDF_Document& pdf, const FontDescriptorParts& parts) {
    if (!parts.face || !parts.face->HasFace()) return {};
    const Font& font = *parts.face;
    CPDF_Dictionary descriptor = pdf.NewDictionary();
    descriptor.SetNameFor("Type", "FontDescriptor");
    descriptor.SetNameFor("FontName", parts.fontName);
    int flags = parts.symbolic ? static_cast<int>(kFontFlagSymbolic) : 0x20;  // else Nonsymbolic
    if (font.IsFixedPitch()) flags |= kFontFlagFixedPitch;
    if (font.IsItalic()) flags |= kFontFlagItalic;
    if (font.IsBold()) flags |= kFontFlagBold;
    descriptor.SetIntegerFor("Flags", flags);
    FontGlyphBox box{};
    font.GetFaceBBox(box);
    CPDF_Array bbox = pdf.NewArray();
    for (int v : {box.left, box.bottom, box.right, box.top}) bbox.AppendInteger(v);
    descriptor.SetFor("FontBBox", bbox);
    descriptor.SetIntegerFor("ItalicAngle", parts.italicAngle);
    descriptor.SetIntegerFor("Ascent", font.GetAscent());
    descriptor.SetIntegerFor("Descent", font.GetDescent());
    descriptor.SetIntegerFor("CapHeight", font.GetAscent());
    descriptor.SetIntegerFor("StemV", parts.stemV);
    // The descriptor needs an object number before the CIDFont can refer to it; keys added
    // afterwards, such as the font file, go into the same dictionary.
    if (pdf.AddIndirectObject(descriptor) == 0) return {};
    return descriptor;
}

// Checks its input before creating anything, then works upwards from the descriptor to type0.
// Objects made before a later step fails are not taken back, so a false result can leave
// unreferenced ones in the document.
bool WriteType0Font(CPDF_Document& pdf, CPDF_Dictionary type0, const Type0FontParts& parts) {
    if (!type0 || !parts.descriptor.face || !parts.descriptor.face->HasFace()) return false;
    if (parts.program != EmbeddedProgram::kNone && parts.programBytes.empty()) return false;
    CPDF_Dictionary descriptor = MakeFontDescriptor(pdf, parts.descriptor);
    if (!descriptor) return false;
    switch (parts.program) {
        case EmbeddedProgram::kNone:
            break;
        case EmbeddedProgram::kTrueType: {
            CPDF_Dictionary fileDict = pdf.NewDictionary();
            // Length1 is the size of the font program before any stream compression, hence taken
            // from the bytes themselves.
            fileDict.SetIntegerFor("Length1", static_cast<int64_t>(parts.programBytes.size()));
            CPDF_Stream file = pdf.NewStream(parts.programBytes, fileDict);
            if (!file) return false;
            descriptor.SetReferenceFor("FontFile2", file);
            break;
        }
        case EmbeddedProgram::kCidCff:
        case EmbeddedProgram::kOpenTypeCff: {
            CPDF_Dictionary fileDict = pdf.NewDictionary();
            fileDict.SetNameFor("Subtype", parts.program == EmbeddedProgram::kCidCff ? "CIDFontType0C" : "OpenType");
            CPDF_Stream file = pdf.NewStream(parts.programBytes, fileDict);
            if (!file) return false;
            descriptor.SetReferenceFor("FontFile3", file);
            break;
        }
    }
    // A font without a program counts as not CFF here, so it becomes a CIDFontType2 and takes its
    // CIDToGIDMap from glyphMap like an embedded TrueType font.
    const bool cff = parts.program == EmbeddedProgram::kCidCff || parts.program == EmbeddedProgram::kOpenTypeCff;

    CPDF_Dictionary cid = pdf.NewDictionary();
    cid.SetNameFor("Type", "Font");
    cid.SetNameFor("Subtype", cff ? "CIDFontType0" : "CIDFontType2");
    cid.SetNameFor("BaseFont", parts.baseFont);
    CPDF_Dictionary info = cid.SetNewDictFor("CIDSystemInfo");
    info.SetStringFor("Registry", "Adobe");
    info.SetStringFor("Ordering", parts.ordering);
    info.SetIntegerFor("Supplement", parts.supplement);
    cid.SetIntegerFor("DW", parts.defaultWidth);
    CPDF_Array widths = WidthArray(pdf, parts.widths, parts.defaultWidth);
    // Without "W" the reader uses DW throughout, so the key is left out when no width differs from
    // the default.
    if (widths.GetCount() > 0) cid.SetFor("W", widths);
    if (!cff && parts.glyphMap == CidGlyphMap::kIdentity) {
        cid.SetNameFor("CIDToGIDMap", "Identity");
    } else if (!cff && parts.glyphMap == CidGlyphMap::kTable) {
        // Two bytes per CID, high byte first: glyph 0x0123 at CID 5 puts 01 in byte 10 and 23 in
        // byte 11. An empty table still gets one entry, CID 0 to glyph 0, so the stream is never
        // empty.
        std::string map(2 * std::max<size_t>(parts.cidToGid.size(), 1), '\0');
        for (size_t i = 0; i < parts.cidToGid.size(); ++i) {
            map[2 * i] = static_cast<char>(parts.cidToGid[i] >> 8);
            map[2 * i + 1] = static_cast<char>(parts.cidToGid[i] & 0xFF);
        }
        CPDF_Stream stream = pdf.NewStream(map);
        if (!stream) return false;
        cid.SetReferenceFor("CIDToGIDMap", stream);
    }
    cid.SetReferenceFor("FontDescriptor", descriptor);
    // DescendantFonts holds a reference, so the CIDFont must be an indirect object before type0 is
    // filled. Up to this point type0 is untouched, whatever step failed.
    if (pdf.AddIndirectObject(cid) == 0) return false;

    type0.SetNameFor("Type", "Font");
    type0.SetNameFor("Subtype", "Type0");
    type0.SetNameFor("BaseFont", parts.baseFont);
    // A named encoding wins over the vertical flag, which only chooses between the two Identity
    // CMaps.
    type0.SetNameFor("Encoding", !parts.encoding.empty() ? parts.encoding
                                 : parts.vertical        ? "Identity-V"
                                                         : "Identity-H");
    type0.SetNewArrayFor("DescendantFonts").AppendReference(cid);
    if (parts.writeToUnicode) {
        CPDF_Stream toUnicode = pdf.NewStream(BuildToUnicodeCMap(parts.unicodes));
        if (!toUnicode) return false;
        type0.SetReferenceFor("ToUnicode", toUnicode);
    }
    return true;
}

// One line per code that has text; a code may stand for several characters, as a ligature does:
// code 0x41 with the text "fi" gives <0041> <00660069>. Keys are meant to be two-byte codes, since
// the mask keeps just the low 16 bits.
std::string BuildToUnicodeCMap(const std::map<uint32_t, std::u32string>& unicodes) {
    std::vector<std::string> lines;
    lines.reserve(unicodes.size());
    for (const auto& [code, value] : unicodes) {
        if (value.empty()) continue;
        char head[16];
        std::snprintf(head, sizeof head, "<%04X> <", code & 0xFFFF);
        std::string line = head;
        for (char32_t c : value) AppendUtf16Hex(line, c);
        lines.push_back(line + "> \n");
    }
    return ToUnicodeText(lines, {{2, 0x0000, 0xFFFF}});
}

// The key's length is the code's length, so the bytes 81 40 print as <8140> and a single 20 as
// <20>, and codes of mixed length can share a map.
std::string BuildToUnicodeCMap(const std::map<std::string, std::u32string>& unicodes,
                               const std::vector<CMapCodeRange>& codespace) {
    std::vector<std::string> lines;
    for (const auto& [bytes, value] : unicodes) {
        if (value.empty() || bytes.empty()) continue;
        std::string line = "<";
        // Read as unsigned char, because a negative char would be widened by sign extension and
        // print as more than two digits.
        for (unsigned char b : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", b);
            line += hex;
        }
        line += "> <";
        for (char32_t c : value) AppendUtf16Hex(line, c);
        lines.push_back(line + "> \n");
    }
    return ToUnicodeText(lines, codespace);
}

std::map<uint32_t, std::u32string> UnicodeOfGlyphs(const Font& font) {
    std::map<uint32_t, char32_t> lowest;
    for (const auto& [code, glyph] : font.GetUnicodeMapEntries()) {
        // Zero, surrogates and values past U+10FFFF are not characters that text can hold, so a
        // glyph reached only through them gets no entry.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) continue;
        auto [it, added] = lowest.emplace(glyph, static_cast<char32_t>(code));
        // Keeping the minimum makes the result independent of the order of the map entries: a
        // glyph reached from U+00A0 and U+0020 ends with U+0020 either way.
        if (!added && code < it->second) it->second = static_cast<char32_t>(code);
    }
    std::map<uint32_t, std::u32string> unicodes;
    for (const auto& [glyph, code] : lowest) unicodes.emplace_hint(unicodes.end(), glyph, std::u32string(1, code));
    return unicodes;
}

bool BuildToUnicodeCMap(const Font& font, std::string& text, std::map<uint32_t, int>* widths) {
    if (!font.HasFace()) return false;
    const std::map<uint32_t, std::u32string> unicodes = UnicodeOfGlyphs(font);
    text += BuildToUnicodeCMap(unicodes);
    if (widths) {
        const std::vector<int> advances = font.GetGlyphWidths();
        // Leaving out 1000 relies on the default width of Type0FontParts being 1000 as well;
        // change one and the other must follow. Glyphs past 0xFFFF are out of reach of a two-byte
        // code.
        for (size_t glyph = 0; glyph < advances.size() && glyph <= 0xFFFF; ++glyph)
            if (advances[glyph] != 1000) widths->emplace_hint(widths->end(), static_cast<uint32_t>(glyph), advances[glyph]);
    }
    return true;
}

// Uses glyph indices as codes, so the program is embedded unrenumbered and an Identity map
// suffices. The Type0 dictionary is made indirect first and filled afterwards.
CPDF_Dictionary AddType0FontWithToUnicode(CPDF_Document& pdf, const Font& font) {
    if (!font.HasFace() || !font.GetProgramData() || font.GetProgramSize() == 0) return {};
    if (font.GetFontFormat() != kFontFormatTrueType) return {};
    const std::string_view whole(reinterpret_cast<const char*>(font.GetProgramData()), font.GetProgramSize());
    // A PDF font file holds one font: a face of a collection goes as a
    // TrueType font of its own.
    std::string face;
    if (IsFontCollection(whole)) {
        face = FaceOfCollection(whole, font.GetFaceIndex());
        if (face.empty()) return {};
    }
    Type0FontParts parts;
    std::string name = font.GetFamilyName();
    if (name.empty()) name = font.GetPostScriptName();
    if (name.empty()) name = "Font";
    parts.baseFont = name;
    parts.descriptor.face = &font;
    parts.descriptor.fontName = name;
    parts.descriptor.symbolic = true;  // the codes are glyph indices, no standard encoding
    parts.program = EmbeddedProgram::kTrueType;
    // This is a view into either face or the font's own memory, so the local string has to live
    // until WriteType0Font returns.
    parts.programBytes = face.empty() ? whole : std::string_view(face);
    parts.glyphMap = CidGlyphMap::kIdentity;
    std::string cmap;
    // Widths and map text come from one call. writeToUnicode therefore stays false, and the
    // finished text is attached below as its own stream.
    BuildToUnicodeCMap(font, cmap, &parts.widths);
    CPDF_Dictionary type0 = pdf.NewDictionary();
    if (pdf.AddIndirectObject(type0) == 0) return {};
    if (!WriteType0Font(pdf, type0, parts)) return {};
    CPDF_Stream toUnicode = pdf.NewStream(cmap);
    if (!toUnicode) return {};
    type0.SetReferenceFor("ToUnicode", toUnicode);
    return type0;
}

// A null subset yields no program and no diagnostic; a subset that was given but produced no bytes
// is reported.
std::string SubsetProgramToEmbed(IXK_EmbedFontEx* subset, bool cff) {
    std::string program;
    if (subset) {
        CStreamRef stream = CreateNamedMemoryStreamShared(L"subset.ttf");
        if (stream && subset->WriteSubset(stream.Get())) ReadWholeStream(stream.Get(), program);
        if (program.empty())
            ReportDiagnostic(DiagnosticSeverity::kError, "",
                             "a font subset could not be made; the PDF names the font without its program");
    }
    // Table tags are four characters long, so the blank in "CFF " belongs to the name.
    return cff ? SfntTable(program, "CFF ") : program;
}

// Works byte by byte, so each byte of a non-ASCII character is dropped: "My Font#1" becomes
// "MyFont1".
std::string SafeFontName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%#", c)) out += static_cast<char>(c);
    return out.empty() ? std::string("Font") : out.substr(0, 100);
}

// Hashes the glyph indices alone, in the map's ascending order, so the order in which glyphs were
// used has no effect. Each index goes in as four bytes, low byte first (0x0102 as 02 01 00 00),
// which keeps neighbours from running together.
std::string SubsetTag(const std::map<uint32_t, uint32_t>& codeOfGlyph) {
    std::string bytes;
    for (const auto& [glyph, code] : codeOfGlyph) {
        (void)code;
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((glyph >> shift) & 0xFF);
    }
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    std::string tag;
    // Each letter comes from one digest byte modulo 26: byte 27 gives B.
    for (int i = 0; i < 6; ++i) tag += static_cast<char>('A' + digest[i] % 26);
    return tag + "+";
}

// The result points at face and views program, so both must stay alive until it is written.
// glyphMap keeps its default, Identity; a caller whose codes are not the glyph indices of the
// program has to set it.
Type0FontParts SubsetFontParts(const Font& face, std::string_view program, bool cff,
                               const std::map<uint32_t, uint32_t>& codeOfGlyph, const std::map<uint32_t, int>& widths,
                               const std::map<uint32_t, std::u32string>& unicodes) {
    const bool embedded = !program.empty();
    // The tag marks a subset, so a font that is merely named goes without it and keeps the plain
    // name by which a viewer can look it up.
    const std::string name =
        (embedded ? SubsetTag(codeOfGlyph) : std::string()) + SafeFontName(face.GetPostScriptName());
    Type0FontParts parts;
    parts.baseFont = name;
    parts.descriptor.face = &face;
    parts.descriptor.fontName = name;
    parts.descriptor.symbolic = true;
    parts.program = !embedded ? EmbeddedProgram::kNone : cff ? EmbeddedProgram::kCidCff : EmbeddedProgram::kTrueType;
    parts.programBytes = program;
    parts.widths = widths;
    parts.writeToUnicode = true;
    parts.unicodes = unicodes;
    return parts;
}

}  // namespace XK
