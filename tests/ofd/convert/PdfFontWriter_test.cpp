// Composite fonts from whole font programs: AddType0FontWithToUnicode over
// installed TrueType faces (faces of collections included) read back by
// poppler, mutool and qpdf; the ToUnicode writer's blocks; the font-program
// writer's codes, names, cache and collections; the descriptor rules every
// font dictionary keeps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "ofd/convert/CFontProgramWriter.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/SfntProgram.h"
#include "ofd/convert/OfdToPdfSupport.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCatalog.h"
#include "ofd/pdfext/FontCid.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "tests/ofd/font/TinyFont.h"

namespace XK::test {
namespace {

// The installed face of the file (by its name) and index; null when the
// machine lacks it.
std::unique_ptr<Font> InstalledFont(const std::string& fileName, int index) {
    // Only the last part of the path is compared, since systems install fonts in different
    // folders. A match that fails to load doesn't end the search; another copy under the same name
    // may still do.
    for (const InstalledFace& face : *GetInstalledFaces()) {
        if (std::filesystem::path(face.file).filename() != fileName || face.index != index) continue;
        auto font = std::make_unique<Font>();
        if (font->LoadInstalled(face.file, face.index)) return font;
    }
    return nullptr;
}

std::string SavePdf(CPDF_Document& doc) {
    CStreamRef out = CreateNamedMemoryStreamShared(L"out.pdf");
    std::string bytes;
    // A failed save returns an empty string, so callers can assert on the bytes alone.
    if (!CPDF_Creator(&doc, out.Get()).Create()) return bytes;
    ReadWholeStream(out.Get(), bytes);
    return bytes;
}

// The outside tools read a file by its path, so the bytes need one on disk. The object has to live
// until the last tool has run, because its destructor removes the file.
struct TempPdf {
    // The process number keeps test programs running side by side apart, and the counter does the
    // same for several files within one process.
    explicit TempPdf(const std::string& bytes)
        : path(std::filesystem::temp_directory_path() /
               ("kr-type0-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".pdf")) {
        // The stream is a temporary that is destroyed at the end of this statement, so the bytes
        // are flushed and the file is closed before a tool opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    ~TempPdf() { std::filesystem::remove(path); }
    std::filesystem::path path;
    static inline int counter = 0;
};

// Gives the expected text in the encoding of the tool's output. U+4E00, for example, falls in the
// three-byte branch and becomes E4 B8 80.
std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// 200 characters the face shows with glyphs that read back as themselves,
// from first on (combining marks, controls and the soft hyphen passed
// over); the last one from beyond U+FFFF when the face maps one.
std::u32string TwoHundredCharacters(const Font& font, char32_t first) {
    // One glyph can serve several characters, but the table names a single text for it. A
    // character is usable here only if it is the one that its glyph leads back to.
    const std::map<uint32_t, std::u32string> unicodes = UnicodeOfGlyphs(font);
    auto readsBack = [&](char32_t c) {
        const uint32_t glyph = font.GlyphFromCharCode(c);
        auto it = unicodes.find(glyph);
        // Glyph 0 is the missing glyph, so a character mapped to it counts as not shown by the
        // face.
        return glyph != 0 && it != unicodes.end() && it->second == std::u32string(1, c);
    };
    std::u32string text;
    // The search ends at 200 characters or at the end of the basic plane. A face with too few
    // usable characters gives a shorter text, which the caller's size check catches.
    for (char32_t c = first; text.size() < 200 && c < 0x10000; ++c) {
        if ((c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x300 && c <= 0x36F)) continue;
        if (readsBack(c)) text += c;
    }
    for (const auto& [code, glyph] : font.GetUnicodeMapEntries()) {
        // Such a character needs a surrogate pair in the ToUnicode map, a case the loop above
        // can't produce.
        if (code <= 0xFFFF || !readsBack(static_cast<char32_t>(code))) continue;
        // Replacing the last character, not adding one, keeps the text at 200.
        text.back() = static_cast<char32_t>(code);
        break;
    }
    return text;
}

// A page that shows the text in the font, 20 glyphs a line.
std::string OnePagePdf(const Font& font, const std::u32string& text, std::string* toUnicode = nullptr,
                       std::string* program = nullptr, int* length1 = nullptr) {
    // Returns an empty string when a step fails. The three pointers are optional and hand back
    // parts of the font as they stand before the document is saved.
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::CreateNew();
    if (!doc) return {};
    CPDF_Dictionary type0 = AddType0FontWithToUnicode(*doc, font);
    if (!type0) return {};
    CPDF_Dictionary page = doc->CreateNewPage(-1, {0, 0, 595, 842});
    page.SetNewDictFor("Resources").SetNewDictFor("Font").SetReferenceFor("F1", type0);
    // The leading of 18 set by TL is what T* moves down by. 200 characters make ten lines, from y
    // = 800 down to 638, which fits the 842 points of the page.
    std::string content = "BT /F1 14 Tf 18 TL 30 800 Td\n";
    for (size_t at = 0; at < text.size(); at += 20) {
        content += "<";
        for (size_t i = at; i < std::min(text.size(), at + 20); ++i) {
            char hex[8];
            // Identity-H reads two bytes per code and takes them as the CID, which is the glyph
            // index in this font. Each glyph is therefore written as four hex digits with leading
            // zeros.
            std::snprintf(hex, sizeof hex, "%04X", font.GlyphFromCharCode(text[i]));
            content += hex;
        }
        content += "> Tj T*\n";
    }
    content += "ET\n";
    page.SetReferenceFor("Contents", doc->NewStream(content));
    if (toUnicode) type0.GetStreamFor("ToUnicode").GetData(*toUnicode);
    // Follows the chain a viewer follows: the composite font, its one descendant, the descriptor
    // and then the program.
    CPDF_Stream file = type0.GetArrayFor("DescendantFonts")
                           .GetDirectObjectAt(0)
                           .AsDictionary()
                           .GetDictFor("FontDescriptor")
                           .GetStreamFor("FontFile2");
    if (program && file) file.GetData(*program);
    // If there is no program the value stays untouched, so a caller that starts with -1 sees a
    // mismatch and not a plausible 0.
    if (length1 && file) *length1 = file.GetDict().GetIntegerFor("Length1");
    return SavePdf(*doc);
}

// The bfchar entries of a CMap: code -> the hex text of its value.
std::multimap<uint32_t, std::string> CMapEntries(const std::string& cmap) {
    // A multimap keeps a code that is listed twice, so that the caller can detect the duplicate; a
    // plain map would swallow it.
    std::multimap<uint32_t, std::string> entries;
    // The pattern is as strict as the writer's layout: four upper-case digits for the code and a
    // blank before the line break. A change in that layout would leave this function finding
    // nothing.
    static const std::regex line("<([0-9A-F]{4})> <([0-9A-F]+)> \n");
    // The search starts after the code space range, because that range is also a pair of hex texts
    // and could pass for an entry.
    const size_t from = cmap.find("endcodespacerange");
    if (from == std::string::npos) return entries;
    for (auto it = std::sregex_iterator(cmap.begin() + static_cast<std::ptrdiff_t>(from), cmap.end(), line); it != std::sregex_iterator(); ++it)
        entries.emplace(std::stoul((*it)[1].str(), nullptr, 16), (*it)[2].str());
    return entries;
}

std::string Utf16Hex(char32_t c) {
    char hex[16];
    // Above U+FFFF the character is split into surrogates: for U+20000 the rest is 0x10000, which
    // gives D840 and DC00 and so "D840DC00".
    if (c > 0xFFFF)
        std::snprintf(hex, sizeof hex, "%04X%04X", static_cast<unsigned>(0xD800 + ((c - 0x10000) >> 10)),
                      static_cast<unsigned>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    else
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
    return hex;
}

// The same font is judged from three sides: its own objects, its embedded program loaded again,
// and the outside tools reading the finished file.
TEST(Type0FontWithToUnicode, InstalledFacesReadBackAsTheirText) {
    struct Case {
        const char* file;
        char32_t first;
    };
    // The Latin faces start just after the blank and the Chinese ones at the first CJK ideograph.
    // The two ttc files are collections, from which a single face has to be taken out.
    const Case cases[] = {
        {"DejaVuSans.ttf", 0x21}, {"DejaVuSerif.ttf", 0x21}, {"uming.ttc", 0x4E00}, {"wqy-zenhei.ttc", 0x4E00}};
    // Counts the faces found on this machine. Missing ones are passed over, and the test reports
    // itself as skipped only when none was there.
    int tested = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Font> font = InstalledFont(c.file, 0);
        if (!font) continue;
        ++tested;
        const std::u32string text = TwoHundredCharacters(*font, c.first);
        ASSERT_EQ(text.size(), 200u);
        std::string cmap, program;
        int length1 = -1;
        const std::string bytes = OnePagePdf(*font, text, &cmap, &program, &length1);
        ASSERT_FALSE(bytes.empty());

        // The whole face as a plain TrueType font, its length in Length1.
        ASSERT_GE(program.size(), 4u);
        // A collection would begin with "ttcf"; the face taken out begins with the TrueType
        // version number. The length is given because the text holds zero bytes.
        EXPECT_EQ(program.substr(0, 4), std::string("\0\1\0\0", 4));
        EXPECT_EQ(length1, static_cast<int>(program.size()));
        Font embedded;
        // Loading the program again proves that it is a complete font. The equal glyph count shows
        // that it wasn't cut down to the characters used on the page.
        ASSERT_TRUE(embedded.LoadEmbedded(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
        EXPECT_EQ(embedded.GetGlyphCount(), font->GetGlyphCount());
        EXPECT_EQ(embedded.GetFamilyName(), font->GetFamilyName());

        // One entry per CID, each the character the text shows with it.
        const std::multimap<uint32_t, std::string> entries = CMapEntries(cmap);
        std::set<uint32_t> cids;
        // The insertion reports false for a code already seen, which is how a doubled entry fails
        // here.
        for (const auto& entry : entries) EXPECT_TRUE(cids.insert(entry.first).second) << entry.first;
        // The map covers the glyphs of the face that have a character, not just the 200 that are
        // shown.
        EXPECT_EQ(entries.size(), UnicodeOfGlyphs(*font).size());
        for (char32_t ch : text) {
            // The lookup goes by glyph index, since that number is also the code written into the
            // page.
            auto it = entries.find(font->GlyphFromCharCode(ch));
            ASSERT_NE(it, entries.end());
            EXPECT_EQ(it->second, Utf16Hex(ch));
        }

        TempPdf file(bytes);
        EXPECT_EQ(QpdfProblems(bytes), "");
        if (HaveTool("pdffonts")) {
            const ChildResult fonts = RunChild({"pdffonts", file.path.string()});
            // The three words after the encoding are the columns for embedded, subset and Unicode
            // map: the font has to be embedded, whole and readable.
            EXPECT_TRUE(std::regex_search(fonts.output, std::regex("CID TrueType +Identity-H +yes +no +yes")))
                << fonts.output;
        }
        if (HaveTool("mutool")) {
            // The text is extracted from the page by a separate program, so an error that writer
            // and loader have in common would still show up here.
            std::optional<std::string> back = PdfPageText(file.path, 1);
            ASSERT_TRUE(back);
            const TextComparison same = CompareText(Utf8(text), *back);
            EXPECT_TRUE(same.sameOrder) << *back;
        }
    }
    if (tested == 0) GTEST_SKIP() << "none of the faces is installed";
}

TEST(Type0FontWithToUnicode, NoFaceOrNoTrueTypeProgramMakesNoFont) {
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::CreateNew();
    ASSERT_TRUE(doc);
    // A Font on which nothing was loaded has no face and no program.
    Font none;
    EXPECT_FALSE(AddType0FontWithToUnicode(*doc, none));
    std::string text;
    EXPECT_FALSE(BuildToUnicodeCMap(none, text, nullptr));
    // A refused font must leave the output text untouched, so that a half-written map can't be
    // used by mistake.
    EXPECT_TRUE(text.empty());
}

TEST(ToUnicodeCMap, FontOfAHundredAndFiftyGlyphsWritesTwoBlocks) {
    TinyFontRecipe recipe;
    recipe.glyphCount = 200;
    recipe.unicode.clear();
    // Glyph 0 is kept for the missing glyph, so the characters start at glyph 1: U+4E00 gets glyph
    // 1 and the last one, U+4E95, gets glyph 150. Glyphs 151 to 199 have no character.
    for (uint16_t i = 0; i < 150; ++i) recipe.unicode[static_cast<uint16_t>(0x4E00 + i)] = static_cast<uint16_t>(i + 1);
    const std::string bytes = MakeTinyFont(recipe);
    Font font;
    ASSERT_TRUE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::string cmap;
    std::map<uint32_t, int> widths;
    ASSERT_TRUE(BuildToUnicodeCMap(font, cmap, &widths));
    // The CMap format allows at most 100 entries in one bfchar block, so 150 are split into 100
    // and 50.
    EXPECT_EQ(Occurrences(cmap, "100 beginbfchar \n"), 1);
    // The line break in front keeps a single block headed "150 beginbfchar" from being counted as
    // one of 50.
    EXPECT_EQ(Occurrences(cmap, "\n50 beginbfchar \n"), 1);
    // The glyph first, the character second.
    EXPECT_NE(cmap.find("<0001> <4E00> \n"), std::string::npos);
    // Every glyph is 500 wide: all of them are listed.
    EXPECT_EQ(widths.size(), 200u);
    // The widths count includes the glyphs without a character: 200 are listed, although the map
    // has 150 entries.
    EXPECT_EQ(widths[7], 500);
}

// Two tiny fonts as one collection file, the second named apart.
std::string TinyCollection() {
    // Only the family name differs between the two fonts, so the name tells which face was taken
    // out.
    TinyFontRecipe second;
    second.family = "Second Face";
    const std::string fonts[2] = {MakeTinyFont(TinyFontRecipe{}), MakeTinyFont(second)};
    std::string out = "ttcf";
    tinyfont::U32(out, 0x00010000);
    tinyfont::U32(out, 2);
    // The header takes 20 bytes: the tag, the version and the count with four each, then two
    // offsets of four. The first font starts right behind it.
    const size_t base0 = 20;
    const size_t base1 = base0 + fonts[0].size();
    tinyfont::U32(out, static_cast<uint32_t>(base0));
    tinyfont::U32(out, static_cast<uint32_t>(base1));
    for (int f = 0; f < 2; ++f) {
        std::string font = fonts[f];
        // A font's table directory counts offsets from the start of the file. Inside a collection
        // the offsets therefore have to grow by the position at which the font is placed.
        const uint32_t shift = static_cast<uint32_t>(f == 0 ? base0 : base1);
        // The number of tables stands in bytes 4 and 5, high byte first. The casts stop a byte
        // above 0x7F from being extended with its sign.
        const int tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
        for (int t = 0; t < tables; ++t) {
            // The directory starts at byte 12 with records of 16 bytes, and the offset field
            // follows the tag and the checksum, 8 bytes in. For the second record that is 12 + 16
            // + 8 = 36.
            const size_t at = 12 + 16 * static_cast<size_t>(t) + 8;
            uint32_t offset = 0;
            for (int i = 0; i < 4; ++i) offset = (offset << 8) | static_cast<unsigned char>(font[at + i]);
            offset += shift;
            // Written back high byte first, with shifts of 24, 16, 8 and 0. The font keeps its
            // length, so the base of the second one stays right.
            for (int i = 0; i < 4; ++i) font[at + i] = static_cast<char>((offset >> (24 - 8 * i)) & 0xFF);
        }
        out += font;
    }
    return out;
}

TEST(SfntProgram, FaceOfACollectionIsAFontOfItsOwn) {
    const std::string collection = TinyCollection();
    ASSERT_TRUE(IsFontCollection(collection));
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const std::string face = FaceOfCollection(collection, index);
        ASSERT_FALSE(face.empty());
        // The result is a plain font and no longer a collection, so it can go straight into a PDF.
        EXPECT_FALSE(IsFontCollection(face));
        Font font;
        ASSERT_TRUE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(face.data()), face.size()));
        EXPECT_EQ(font.GetFamilyName(), index == 0 ? "Tiny Test" : "Second Face");
        EXPECT_EQ(font.GlyphFromCharCode('A'), 1u);
        // Taking the face out moves its tables but leaves their contents alone: the bytes equal
        // those of the font that went into the collection.
        EXPECT_EQ(SfntTable(face, "cmap"), SfntTable(MakeTinyFont(TinyFontRecipe{}), "cmap"));
    }
    // A plain font is its own face 0 and has no other.
    const std::string plain = MakeTinyFont(TinyFontRecipe{});
    // The text comes back byte for byte, so callers needn't tell plain fonts and collections apart
    // before asking for face 0.
    EXPECT_EQ(FaceOfCollection(plain, 0), plain);
    EXPECT_EQ(FaceOfCollection(plain, 1), "");
    // Faces the file lacks, cut bytes and a directory beyond the end.
    EXPECT_EQ(FaceOfCollection(collection, 2), "");
    EXPECT_EQ(FaceOfCollection(collection, -1), "");
    // 40 bytes hold the header of 20 and the first 20 bytes of the font, so the cut falls in the
    // middle of its first table record.
    EXPECT_EQ(FaceOfCollection(collection.substr(0, 40), 0), "");
    std::string lying = collection;
    // Byte 12 is the high byte of the first face's offset; changing it turns 20 into 0x7F000014,
    // far beyond the end of the data.
    lying[12] = '\x7F';
    EXPECT_EQ(FaceOfCollection(lying, 0), "");
    // The tag alone, with no count or offsets behind it, must not be read past its four bytes.
    EXPECT_EQ(SfntTable("ttcf", "cmap"), "");
}

// Keeps the document together with the dictionaries taken from it, so that a test can go on
// reading them, or add a page to show the font.
struct WrittenFont {
    std::unique_ptr<CPDF_Document> doc;
    CPDF_Dictionary type0;
    CPDF_Dictionary cid;
    CPDF_Dictionary descriptor;
    FontCodes codes = FontCodes::kNone;
};

WrittenFont Build(const std::string& program, const std::wstring& name, bool identity = false, bool vertical = false) {
    WrittenFont out;
    out.doc = CPDF_Document::CreateNew();
    // A new cache for each call keeps one test's program from being answered with a font built
    // earlier for another document.
    EmbeddedFontCache cache;
    CFontProgramWriter writer(*out.doc, cache);
    // The choice of codes has to be made before the font is built, since it decides which map is
    // written.
    writer.SetIdentityMap(identity);
    out.type0 = writer.BuildType0Font(reinterpret_cast<const uint8_t*>(program.data()), program.size(), name, vertical);
    // Read after the build, because the codes describe the program just processed. They tell the
    // caller what to write into a page: characters, glyph indices or CIDs.
    out.codes = writer.GetCodes();
    // A refused program leaves the other dictionaries empty, so a test should check type0 first.
    if (out.type0) {
        out.cid = out.type0.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
        out.descriptor = out.cid.GetDictFor("FontDescriptor");
    }
    return out;
}

// The CIDToGIDMap stream's glyph for a CID.
int MappedGlyph(const CPDF_Dictionary& cid, uint32_t code) {
    std::string map;
    // The map holds two bytes per CID: code 0x41 uses bytes 130 and 131, so at least 132 are
    // needed. A missing stream and a code past its end both give -1, which no glyph can equal.
    if (!cid.GetStreamFor("CIDToGIDMap").GetData(map) || map.size() < 2 * code + 2) return -1;
    return (static_cast<unsigned char>(map[2 * code]) << 8) | static_cast<unsigned char>(map[2 * code + 1]);
}

TEST(CFontProgramWriter, TrueTypeCodesAreUnicodeFromTheUnicodeMapsOnly) {
    // A Mac Roman map before the Unicode one: 0xC0 is "¿" in Mac Roman,
    // "À" in Unicode, and only the latter may decide.
    TinyFontRecipe recipe;
    recipe.glyphCount = 5;
    // The two maps disagree on 0xC0 alone: Mac Roman leads to glyph 2 and Unicode to glyph 3. A
    // writer that consulted the first map would fail the check for that code below.
    recipe.macRoman = {{0x41, 1}, {0xC0, 2}};
    recipe.unicode = {{0x41, 1}, {0xC0, 3}, {0xBF, 2}};
    WrittenFont font = Build(MakeTinyFont(recipe), L"Tiny Test");
    ASSERT_TRUE(font.type0);
    // The codes in the page are the characters themselves, and the stream read by MappedGlyph
    // turns them into glyphs.
    EXPECT_EQ(font.codes, FontCodes::kCharacter);
    EXPECT_EQ(font.type0.GetNameFor("Encoding"), "Identity-H");
    EXPECT_EQ(font.cid.GetNameFor("Subtype"), "CIDFontType2");
    EXPECT_EQ(MappedGlyph(font.cid, 0xC0), 3);
    EXPECT_EQ(MappedGlyph(font.cid, 0xBF), 2);
    EXPECT_EQ(MappedGlyph(font.cid, 0x41), 1);
    std::string cmap;
    ASSERT_TRUE(font.type0.GetStreamFor("ToUnicode").GetData(cmap));
    // Code and value are the same number, because the codes are already Unicode.
    EXPECT_NE(cmap.find("<00C0> <00C0> \n"), std::string::npos) << cmap;
    // The descriptor's rules.
    ASSERT_TRUE(font.descriptor);
    // 0x4 is the Symbolic flag and 0x20 the Nonsymbolic one. The mask shows that exactly the first
    // of the two is set, as PDF demands one or the other.
    EXPECT_EQ(font.descriptor.GetIntegerFor("Flags") & 0x24, 0x4);
    CPDF_Array box = font.descriptor.GetArrayFor("FontBBox");
    ASSERT_EQ(box.GetCount(), 4u);
    EXPECT_EQ(box.GetIntegerAt(0), 0);    // xMin of the head table
    EXPECT_EQ(box.GetIntegerAt(2), 100);  // xMax
    EXPECT_EQ(font.descriptor.GetStreamFor("FontFile2").GetDict().GetIntegerFor("Length1"),
              static_cast<int>(MakeTinyFont(recipe).size()));

    // The identity map: glyph indices as codes.
    WrittenFont identity = Build(MakeTinyFont(recipe), L"Tiny Test", true);
    ASSERT_TRUE(identity.type0);
    EXPECT_EQ(identity.codes, FontCodes::kGlyph);
    // With glyph indices as codes no table is needed, so the entry is the name Identity and not a
    // stream.
    EXPECT_EQ(identity.cid.GetNameFor("CIDToGIDMap"), "Identity");
    // Vertical writing.
    EXPECT_EQ(Build(MakeTinyFont(recipe), L"Tiny Test", false, true).type0.GetNameFor("Encoding"), "Identity-V");
}

TEST(CFontProgramWriter, CollectionProgramIsEmbeddedAsItsFirstFace) {
    WrittenFont font = Build(TinyCollection(), L"");
    ASSERT_TRUE(font.type0);
    EXPECT_EQ(font.type0.GetNameFor("BaseFont"), "TinyTest-Regular");  // the PostScript name for no name
    std::string program;
    ASSERT_TRUE(font.descriptor.GetStreamFor("FontFile2").GetData(program));
    // The writer takes face 0 out of the file before embedding it, and the bytes are those that
    // FaceOfCollection gives.
    EXPECT_EQ(program, FaceOfCollection(TinyCollection(), 0));
}

TEST(CFontProgramWriter, ProgramsThatMakeNoFont) {
    EXPECT_FALSE(Build("", L"x").type0);
    // Text that is not a font has to be refused by the loader and must not reach the PDF as a
    // program.
    EXPECT_FALSE(Build("not a font program at all", L"x").type0);
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::CreateNew();
    EmbeddedFontCache cache;
    CFontProgramWriter writer(*doc, cache);
    // A null stream and an empty one are refused in the same way, with an empty object as the
    // result.
    EXPECT_FALSE(writer.WriteFontProgram(nullptr, L"x", false));
    CStreamRef empty = CreateMemoryStreamCopy("", 0);
    EXPECT_FALSE(writer.WriteFontProgram(empty.Get(), L"x", false));
    // After failures alone the codes still say that there is nothing to show text with.
    EXPECT_EQ(writer.GetCodes(), FontCodes::kNone);
}

TEST(CFontProgramWriter, OneProgramIsEmbeddedOncePerDocumentUnderItsNameEscapedOnce) {
    std::unique_ptr<Font> dejavu = InstalledFont("DejaVuSans.ttf", 0);
    if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::CreateNew();
    EmbeddedFontCache cache;
    CFontProgramWriter writer(*doc, cache);
    // Two separate streams with equal bytes: recognising the program must depend on its content,
    // not on the stream object.
    CStreamRef first = CreateMemoryStreamCopy(dejavu->GetProgramData(), dejavu->GetProgramSize());
    CStreamRef second = CreateMemoryStreamCopy(dejavu->GetProgramData(), dejavu->GetProgramSize());
    CPDF_Object a = writer.WriteFontProgram(first.Get(), L"Microsoft YaHei", false);
    ASSERT_TRUE(a);
    EXPECT_EQ(writer.GetCodes(), FontCodes::kCharacter);
    // The second name is given up in favour of the font already written, so two OFD fonts sharing
    // one program appear under the first name.
    CPDF_Object b = writer.WriteFontProgram(second.Get(), L"another name", false);
    ASSERT_TRUE(b);
    EXPECT_EQ(a.GetObjNum(), b.GetObjNum());
    EXPECT_EQ(cache.GetCount(), 1u);
    // The writing direction changes the Encoding of the font, so a vertical font can't share the
    // dictionary of the horizontal one.
    CPDF_Object chinese = writer.WriteFontProgram(first.Get(), L"微软雅黑", true);  // vertical: a font of its own
    ASSERT_TRUE(chinese);
    EXPECT_NE(chinese.GetObjNum(), a.GetObjNum());
    EXPECT_EQ(cache.GetCount(), 2u);

    CPDF_Dictionary page = doc->CreateNewPage(-1, {0, 0, 100, 100});
    CPDF_Dictionary fonts = page.SetNewDictFor("Resources").SetNewDictFor("Font");
    // The fonts have to be used by a page, so that the saved file can be opened again and they can
    // be reached from it.
    fonts.SetFor("F1", a);
    fonts.SetFor("F2", chinese);
    const std::string bytes = SavePdf(*doc);
    EXPECT_NE(bytes.find("/Microsoft#20YaHei"), std::string::npos);
    // A blank in a PDF name is written as #20. Escaping a name that was already escaped would turn
    // the # itself into #23 and give "#2320".
    EXPECT_EQ(bytes.find("#2320"), std::string::npos);
    EXPECT_EQ(QpdfProblems(bytes), "");
    CStreamRef back = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    std::unique_ptr<CPDF_Document> read = CPDF_Document::OpenForRewrite(back.Get());
    ASSERT_TRUE(read);
    CPDF_Dictionary readFonts = read->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("Font");
    // Reading the file back undoes the escaping, so the names must come out as they were passed
    // in. The Chinese one is UTF-8.
    EXPECT_EQ(readFonts.GetDictFor("F1").GetNameFor("BaseFont"), "Microsoft YaHei");
    EXPECT_EQ(readFonts.GetDictFor("F2").GetNameFor("BaseFont"), "微软雅黑");
    EXPECT_EQ(readFonts.GetDictFor("F2").GetNameFor("Encoding"), "Identity-V");
}

TEST(CFontProgramWriter, CidKeyedCffIsItsBareTableUnderCIDFontType0) {
    std::string file;
    int index = -1;
    // The face is looked up by its PostScript name, because the file that holds it may be packaged
    // differently from system to system.
    for (const InstalledFace& face : *GetInstalledFaces())
        if (face.postscriptName == "NotoSansCJKsc-Regular") file = face.file, index = face.index;
    if (file.empty()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WrittenFont font = Build(bytes, L"Noto Sans CJK");
    ASSERT_TRUE(font.type0);
    EXPECT_EQ(font.codes, FontCodes::kCid);
    EXPECT_EQ(font.cid.GetNameFor("Subtype"), "CIDFontType0");
    // A CIDToGIDMap belongs to TrueType descendants only. In a CID-keyed CFF program the CIDs
    // select the glyphs by themselves.
    EXPECT_FALSE(font.cid.KeyExist("CIDToGIDMap"));
    CPDF_Stream program = font.descriptor.GetStreamFor("FontFile3");
    ASSERT_TRUE(program);
    // This subtype announces a bare CFF table, so the surrounding OpenType file must not be
    // embedded with it.
    EXPECT_EQ(program.GetDict().GetNameFor("Subtype"), "CIDFontType0C");
    (void)index;
}

TEST(CFontProgramWriter, NameKeyedOpenTypeCffIsEmbeddedAsOpenTypeShownByGlyph) {
    std::string file;
    for (const InstalledFace& face : *GetInstalledFaces())
        if (std::filesystem::path(face.file).filename() == "NimbusSans-Regular.otf") file = face.file;
    if (file.empty()) GTEST_SKIP() << "the URW base fonts are not installed";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WrittenFont font = Build(bytes, L"Nimbus Sans");
    ASSERT_TRUE(font.type0);
    // A name-keyed CFF has no CIDs of its own, so glyph indices serve as the codes.
    EXPECT_EQ(font.codes, FontCodes::kGlyph);
    EXPECT_EQ(font.cid.GetNameFor("Subtype"), "CIDFontType0");
    CPDF_Stream program = font.descriptor.GetStreamFor("FontFile3");
    ASSERT_TRUE(program);
    // Here the complete OpenType file is embedded, unlike the CID-keyed case, where the CFF table
    // stands alone.
    EXPECT_EQ(program.GetDict().GetNameFor("Subtype"), "OpenType");
    // A viewer finds the glyph of each code and reads the text back.
    Font face;
    // Loaded a second time to look up the glyph indices, which the page needs as its codes.
    ASSERT_TRUE(face.LoadEmbedded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    CPDF_Dictionary page = font.doc->CreateNewPage(-1, {0, 0, 300, 100});
    // The dictionary is registered with the document first, since the page's resources refer to it
    // by object number.
    page.SetNewDictFor("Resources").SetNewDictFor("Font").SetReferenceFor(
        "F1", font.doc->NewReference(font.doc->AddIndirectObject(font.type0)));
    std::string content = "BT /F1 24 Tf 10 40 Td <";
    for (char c : std::string("Kelvane")) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", face.GlyphFromCharCode(static_cast<unsigned char>(c)));
        content += hex;
    }
    content += "> Tj ET\n";
    page.SetReferenceFor("Contents", font.doc->NewStream(content));
    const std::string pdf = SavePdf(*font.doc);
    EXPECT_EQ(QpdfProblems(pdf), "");
    // This comes after the checks that need no such tool, so without it only the reading back of
    // the text is left out.
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    TempPdf out(pdf);
    std::optional<std::string> text = PdfPageText(out.path, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("Kelvane", *text).sameOrder) << *text;
}

// A bare CID-keyed CFF program (a CFF subset as embedded, or a document's
// own font file) has its glyphs numbered by CID under FreeType, whatever
// order the program keeps them in: those numbers are its codes, and the
// PDF draws the glyphs the whole program draws for the same CIDs.
TEST(CFontProgramWriter, BareCidKeyedCffIsShownByTheCidsItsGlyphsAreNumberedBy) {
    // Stays empty when the face is missing or can't be loaded; both cases skip the test.
    std::unique_ptr<Font> noto;
    std::string file;
    for (const InstalledFace& face : *GetInstalledFaces())
        if (face.postscriptName == "NotoSansCJKsc-Regular" && !noto) {
            noto = std::make_unique<Font>();
            file = face.file;
            if (!noto->LoadInstalled(face.file, face.index)) noto.reset();
        }
    if (!noto) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    std::vector<uint32_t> cids, widths;
    std::unique_ptr<IXK_EmbedFontEx> subset = CreateEmbedFontExFromFont(noto.get());
    ASSERT_TRUE(subset);
    for (char32_t c : std::u32string(U"\u6587\u4E2D\u5B57")) {
        const uint32_t glyph = noto->GlyphFromCharCode(c);
        ASSERT_GT(glyph, 0u);
        subset->MarkGlyph(glyph);
        // CID and width are taken from the whole face, before the subset exists, and serve as the
        // reference for everything below.
        cids.push_back(static_cast<uint32_t>(CidOfGlyph(*noto, glyph)));
        widths.push_back(static_cast<uint32_t>(noto->GetGlyphWidth(glyph)));
    }
    // The glyphs have to be marked before this call, as the program is put together from them.
    const std::string bare = SubsetProgramToEmbed(subset.get(), true);
    ASSERT_FALSE(bare.empty());
    Font program;
    ASSERT_TRUE(program.LoadEmbedded(reinterpret_cast<const uint8_t*>(bare.data()), bare.size()));
    ASSERT_TRUE(IsCidKeyedFont(program));
    for (size_t i = 0; i < cids.size(); ++i) {
        // The subset holds .notdef and three glyphs: a lookup of the CID by
        // the program's glyph order finds none for these numbers.
        EXPECT_EQ(CidOfGlyph(program, cids[i]), static_cast<int64_t>(cids[i]));
        // The width is asked for by CID as well. The width of the whole face's glyph shows that
        // the number reaches the right outline and not merely one that exists.
        EXPECT_EQ(static_cast<uint32_t>(program.GetGlyphWidth(cids[i])), widths[i]);
    }
    // The missing glyph keeps the number 0 in the subset.
    EXPECT_EQ(CidOfGlyph(program, 0), 0);

    // The subset's text draws as the whole face's text.
    auto draw = [&](const std::string& bytes) -> std::optional<RgbImage> {
        WrittenFont font = Build(bytes, L"Noto Sans CJK");
        // Any other kind of code would make the hex text below mean different glyphs, so the
        // drawing is given up instead of comparing unlike pages.
        if (!font.type0 || font.codes != FontCodes::kCid) return std::nullopt;
        CPDF_Dictionary page = font.doc->CreateNewPage(-1, {0, 0, 200, 60});
        page.SetNewDictFor("Resources").SetNewDictFor("Font").SetReferenceFor(
            "F1", font.doc->NewReference(font.doc->AddIndirectObject(font.type0)));
        // Both programs are shown with the same content text, built from the CIDs of the whole
        // face. A difference in the picture can then only come from the font.
        std::string content = "BT /F1 40 Tf 10 15 Td <";
        for (uint32_t cid : cids) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", cid);
            content += hex;
        }
        content += "> Tj ET\n";
        page.SetReferenceFor("Contents", font.doc->NewStream(content));
        return DrawPdfBytes(SavePdf(*font.doc), 1, 96);
    };
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole file is a collection where it is packaged as one, and the writer then embeds its
    // first face.
    const std::optional<RgbImage> fromSubset = draw(bare), fromWhole = draw(whole);
    ASSERT_TRUE(fromSubset && fromWhole);
    ASSERT_EQ(fromSubset->width, fromWhole->width);
    ASSERT_EQ(fromSubset->height, fromWhole->height);
    int ink = 0;
    // Counts dark colour bytes, so a black pixel counts three times.
    for (size_t i = 0; i < fromSubset->rgb.size(); ++i) ink += fromSubset->rgb[i] < 128;
    // Two blank pages would be equal as well. The minimum of ink proves that glyphs were really
    // drawn before the pictures are compared.
    EXPECT_GT(ink, 300);
    // The pictures have to match byte for byte, which is possible because the same program draws
    // both at the same resolution.
    EXPECT_TRUE(fromSubset->rgb == fromWhole->rgb);
}

}  // namespace
}  // namespace XK::test
