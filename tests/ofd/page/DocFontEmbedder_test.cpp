// The font embedding pass on small documents whose fonts have no files:
// which fonts the modes embed, shared subsets, the text rewritten to the
// subset's glyphs (checked by outline after a save and a reopen), fonts
// used only in pattern cells, unit contents, clips, templates and
// annotation appearances, and subsets that fail.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/font/FontNames.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CDocFontEmbedder.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/Font.h"
#include "ofd/render/RenderPage.h"
#include "tests/ofd/page/EmbedFixture.h"

namespace XK {
namespace {

using test::EmbedPackage;
using test::FontEntry;
using test::FtFace;
using test::GlyphOutline;
using test::Layer;
using test::TextObject;

// The result is null both for an unknown ID and for a resource of another kind, so a test can
// assert on it directly. The local shared pointer ends here, so the raw pointer counts on the
// document's resources holding the font.
CFont* FontOf(CDocument* document, uint32_t id) {
    std::shared_ptr<CResourceObject> found = document->GetResources()->GetResourceByID(id);
    return found && found->GetType() == kResourceFont ? static_cast<CFont*>(found.get()) : nullptr;
}

// Looks only in the first layer of the first page, where index counts objects from 0 in file order
// and has nothing to do with their IDs. A missing page, layer or object gives null, as does an
// object that is not text.
CTextObject* PageText(CDocument* document, int index) {
    CPage* page = document->GetPage(0);
    CLayer* layer = page ? page->GetLayer(0) : nullptr;
    CGraphicObject* object = layer ? layer->GetObject(index) : nullptr;
    return object && object->GetObjectKind() == kObjectText ? static_cast<CTextObject*>(object) : nullptr;
}

// CGTransform count of each TextCode group.
std::vector<int> TransformCounts(const CTextObject* text) {
    // A null text gives an empty vector. Compared with an expected {0} or {1}, it then fails the
    // check and does not crash.
    std::vector<int> counts;
    for (int g = 0; text && g < text->GetTextCodeGroupCount(); ++g)
        counts.push_back(text->GetTextCodeGroup(g)->GetCGTransformCount());
    return counts;
}

// Goes through the font's own file stream, so an empty string means that the document carries no
// program for this font, even when the face is installed. Tests use it for "not embedded" as well
// as to compare bytes.
std::string ProgramOf(const CFont* font) {
    CStreamRef stream = font ? font->GetFontFileStream() : CStreamRef();
    return stream ? test::StreamBytes(stream.Get()) : std::string();
}

bool InstalledFamily(const std::string& postscriptName) { return test::ReadInstalledProgram(postscriptName).found; }

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on.
#define REQUIRE_FONT(name) \
    if (!InstalledFamily(name)) GTEST_SKIP() << name << " is not installed"

// A small subset of DejaVu Sans, as a font file a document already holds.
std::string OwnProgram() {
    // The program's bytes stay in this local until the subset is written, because the builder is
    // given a pointer to them. Callers check for the installed face first; without a builder or a
    // written subset the result is empty, which they assert against.
    const test::InstalledProgram program = test::ReadInstalledProgram("DejaVuSans");
    std::unique_ptr<IXK_EmbedFontEx> builder =
        CreateEmbedFontEx(test::Bytes(program.bytes), program.bytes.size(), program.faceIndex);
    if (!builder) return {};
    // One marked glyph is enough: the test needs a valid program that differs from what the pass
    // would write, and compares it byte for byte afterwards.
    builder->MarkGlyph(40);
    CStreamRef stream = CreateNamedMemoryStreamShared(L"");
    return builder->WriteSubset(stream.Get()) ? test::StreamBytes(stream.Get()) : std::string();
}

// Fonts 3 and 4 name one installed face, 5 another with a FontFile that the
// package lacks, 6 has its own file; page objects 0..3 use them in order.
EmbedPackage FourFontPackage(const std::string& ownProgram) {
    // Object i uses font 3 + i, a pairing the mode test relies on when it walks both together.
    // Only own.ttf is added as a part, so font 5 names a file that cannot be opened and font 6
    // names one that can.
    EmbedPackage fixture;
    fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + FontEntry(4, "DejaVu Sans") +
                     FontEntry(5, "DejaVu Serif", "missing.ttf") + FontEntry(6, "DejaVu Sans", "own.ttf") +
                     "</ofd:Fonts>";
    fixture.content = Layer(TextObject(11, "3", {"Hello"}) + TextObject(12, "4", {"World"}) +
                         TextObject(13, "5", {"Serif"}) + TextObject(14, "6", {"Own"}));
    fixture.parts = {{"Doc_0/Res/own.ttf", ownProgram}};
    return fixture;
}

// Runs the embedder directly, without a save, and checks each font and its text together: an
// embedded font must come with rewritten text, and a font left alone with text left alone.
TEST(DocFontEmbedder, ModeSelectsTheFontsWithoutFile) {
    REQUIRE_FONT("DejaVuSans");
    REQUIRE_FONT("DejaVuSerif");
    const std::string own = OwnProgram();
    ASSERT_FALSE(own.empty());
    // marked holds the font IDs marked before the run, ran is the expected result of Run, and
    // embedded the IDs that must end up with a new program.
    struct Case {
        const char* what;
        int mode;
        std::vector<uint32_t> marked;
        bool ran;
        std::set<uint32_t> embedded;
    };
    // Marks do not override mode 2, and in mode 1 a mark does not override a file the font already
    // has: marking 4 and 6 embeds only 4. Mode 1 without marks still counts as a run, though it
    // embeds nothing.
    const Case cases[] = {
        {"mode 2 embeds nothing", 2, {3, 4}, false, {}},
        {"mode 1 without marks", 1, {}, true, {}},
        {"mode 1 embeds what is marked", 1, {4, 6}, true, {4}},
        {"mode 0 embeds every font without file", 0, {}, true, {3, 4, 5}},
        {"any other mode as 0", 7, {}, true, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own copy, since a run changes fonts and text and would otherwise
        // leak into the next case.
        test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(FourFontPackage(own)));
        ASSERT_TRUE(opened.document);
        CDocument* document = opened.document;
        document->SetFontEmbedMode(c.mode);
        for (uint32_t id : c.marked) document->MarkFontForEmbedding(id);
        CDocFontEmbedder embedder(document);
        EXPECT_EQ(embedder.Run(), c.ran);

        // The FontFile names as the package gives them, which a font that is not embedded must
        // still report afterwards.
        const std::map<uint32_t, std::wstring> fontFiles = {{3, L""}, {4, L""}, {5, L"missing.ttf"}, {6, L"own.ttf"}};
        for (int i = 0; i < 4; ++i) {
            const uint32_t id = 3 + static_cast<uint32_t>(i);
            SCOPED_TRACE("font " + std::to_string(id));
            CFont* font = FontOf(document, id);
            ASSERT_TRUE(font);
            const bool embedded = c.embedded.count(id) != 0;
            // Each object here has one TextCode, so an embedded font gives it exactly one
            // CGTransform. A font that keeps its own file gives none, because its text needs no
            // new glyph numbers.
            EXPECT_EQ(TransformCounts(PageText(document, i)), std::vector<int>{embedded ? 1 : 0});
            if (id == 6) {
                EXPECT_EQ(ProgramOf(font), own) << "a font with a file is never touched";
            } else if (!embedded) {
                EXPECT_EQ(font->GetFontFile(), fontFiles.at(id));
                // Font 5 still names missing.ttf at this point, but no stream opens because the
                // package has no such entry.
                EXPECT_FALSE(font->OpenFontFileStream());
            } else {
                // 0x00010000 is the sfnt tag of a font with TrueType outlines. The length 4 must
                // be passed, because a string built from the literal alone would end at its first
                // zero byte.
                EXPECT_EQ(test::SfntTag(ProgramOf(font)), std::string("\0\1\0\0", 4));
                if (id == 5) {
                    EXPECT_EQ(font->GetFontFile(), L"missing.ttf") << "a named missing file keeps its name";
                }
            }
        }
        // Applies to modes 0 and 7 only. In the case that marks 4, font 3 has no program and there
        // is nothing to share.
        if (c.embedded.count(3) && c.embedded.count(4)) {
            EXPECT_EQ(FontOf(document, 3)->GetFontFilePath(), FontOf(document, 4)->GetFontFilePath())
                << "one PostScript name, one subset";
            EXPECT_NE(FontOf(document, 3)->GetFontFilePath(), FontOf(document, 5)->GetFontFilePath());
        }
    }
}

// Here the embedding happens as part of the save, with only the mode set beforehand. The two fonts
// draw different letters, so a shared file is right only if it gathers the text of both.
TEST(DocFontEmbedder, ResourcesOfOneNameShareOneSavedFile) {
    REQUIRE_FONT("DejaVuSans");
    EmbedPackage fixture;
    fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + FontEntry(4, "DejaVu Sans") + "</ofd:Fonts>";
    fixture.content = Layer(TextObject(11, "3", {"H"}) + TextObject(12, "4", {"W"}));
    test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
    ASSERT_TRUE(opened.document);
    opened.document->SetFontEmbedMode(0);
    const std::string saved = test::SaveWhole(opened.parser.get());
    ASSERT_FALSE(saved.empty());

    std::vector<std::string> fontEntries;
    // The size test comes first because substr would throw on a name shorter than four characters,
    // where the subtraction wraps around.
    for (const std::string& name : test::EntryNames(saved))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ttf") fontEntries.push_back(name);
    ASSERT_EQ(fontEntries.size(), 1u);
    const std::string program = test::ReadEntry(saved, fontEntries[0]);
    FtFace subset(program, 0);
    ASSERT_TRUE(subset);
    // H is used only through font 3 and W only through font 4, so finding both shows that their
    // text was merged. Q is used nowhere and must be absent, which shows that the program really
    // is a subset.
    EXPECT_NE(FT_Get_Char_Index(subset.Get(), 'H'), 0u);
    EXPECT_NE(FT_Get_Char_Index(subset.Get(), 'W'), 0u);
    EXPECT_EQ(FT_Get_Char_Index(subset.Get(), 'Q'), 0u);

    test::OpenedDocument reopened = test::OpenEmbedDocument(saved);
    ASSERT_TRUE(reopened.document);
    // After reopening, both resources must resolve to the bytes of that single entry, so neither
    // may be left pointing at a name that was not written.
    EXPECT_EQ(ProgramOf(FontOf(reopened.document, 3)), program);
    EXPECT_EQ(ProgramOf(FontOf(reopened.document, 4)), program);
}

// The glyph a text code draws for code point i: in the document's own
// program the CGTransform covering it one to one, else the character map
// of the face (an installed face draws every character through its map).
uint32_t DrawnGlyph(const CTextCodeGroup* group, size_t i, FT_Face face, char32_t codePoint, bool embedded) {
    // Without embedding the loop does not run at all, since a producer's glyph numbers mean
    // nothing in an installed face. Positions count code points within the group: with
    // CodePosition 2 and CodeCount 3, i = 3 takes the second glyph of the list. A transform whose
    // glyph and code counts differ is passed over.
    for (int t = 0; embedded && t < group->GetCGTransformCount(); ++t) {
        const CCGTransform* transform = group->GetCGTransform(t);
        const size_t from = transform->GetCodePosition();
        const size_t count = static_cast<size_t>(transform->GetCodeCount());
        if (i >= from && i < from + count && transform->GetGlyphCount() == transform->GetCodeCount())
            return static_cast<uint32_t>(transform->GetGlyphs()[i - from]);
    }
    return FT_Get_Char_Index(face, codePoint);
}

// The outline of every code point of every text object, as drawn.
using Outlines = std::vector<std::vector<std::optional<test::Outline>>>;

// text must not be null. The result keeps one entry per group and one per code point, so two
// results compare equal only if the grouping is the same too.
Outlines DrawnOutlines(const CTextObject* text, FT_Face face, bool embedded) {
    Outlines outlines;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text->GetTextCodeGroup(g);
        outlines.emplace_back();
        // The empty entry added just before stays in place for a group without a TextCode, which
        // keeps later groups at their own index.
        if (!group->GetTextCode()) continue;
        // Each wchar_t is taken as a whole code point, which holds where wchar_t has 32 bits, as
        // on Linux. The 𠮟 of the test then counts as one.
        const std::wstring chars = group->GetTextCode()->GetText();
        for (size_t i = 0; i < chars.size(); ++i)
            outlines.back().push_back(
                GlyphOutline(face, DrawnGlyph(group, i, face, static_cast<char32_t>(chars[i]), embedded)));
    }
    return outlines;
}

// Compares shapes, not glyph numbers, since a subset may number its glyphs differently. The
// expected outlines come from the installed face before the save, the actual ones from the saved
// program through the new CGTransforms.
TEST(DocFontEmbedder, SavedTextKeepsEveryOutline) {
    // A null postscriptName means that the face is not looked up beforehand. flavour is the
    // four-byte sfnt tag the subset must carry.
    struct Case {
        const char* fontName;
        const char* postscriptName;
        std::vector<std::string> texts;  // one text object each, "|" splits TextCodes
        const char* flavour;
    };
    const Case cases[] = {
        {"DejaVu Sans", "DejaVuSans", {"Héllo|wörld", "Ünïcödé", "A"}, "\0\1\0\0"},
        // The Chinese name is drawn by its installed stand-in, a CFF face of
        // a collection; 𠮟 lies outside the BMP and counts as one code point.
        {"宋体", nullptr, {"第一个人|𠮟", "财天下科技有限公司"}, "OTTO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName);
        // Continues with the next case where a skip would end the test, so a missing DejaVu Sans
        // does not stop the Chinese text from being checked.
        if (c.postscriptName && !InstalledFamily(c.postscriptName)) continue;
        EmbedPackage fixture;
        fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, c.fontName) + "</ofd:Fonts>";
        std::string objects;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            std::vector<std::string> codes;
            std::string text = c.texts[i];
            // Cuts one piece per bar and leaves the rest for the push after the loop:
            // "Héllo|wörld" gives Héllo in the loop and wörld after it, and a text without a bar
            // gives one piece.
            for (size_t bar; (bar = text.find('|')) != std::string::npos; text.erase(0, bar + 1))
                codes.push_back(text.substr(0, bar));
            codes.push_back(text);
            objects += TextObject(11 + static_cast<uint32_t>(i), "3", codes);
        }
        fixture.content = Layer(objects);
        test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
        ASSERT_TRUE(opened.document);

        // Before: the installed program as the renderer loads it.
        std::unique_ptr<Font> installed = LoadResourceFont(FontOf(opened.document, 3));
        ASSERT_TRUE(installed && installed->GetProgramData());
        // The copy keeps the whole installed file, which the outlines and the size comparison
        // below both need.
        const std::string source(reinterpret_cast<const char*>(installed->GetProgramData()),
                                 installed->GetProgramSize());
        // The installed file may be a collection, where face 0 can be another font, so the face is
        // found by its PostScript name.
        FtFace before(source, test::FaceIndexByName(source, installed->GetPostScriptName()));
        ASSERT_TRUE(before);
        std::vector<Outlines> expected;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            expected.push_back(DrawnOutlines(PageText(opened.document, static_cast<int>(i)), before.Get(), false));
            // Two empty outlines would compare equal and prove nothing, so every character must
            // have a visible shape in the installed face. The texts therefore contain no spaces.
            for (const auto& group : expected.back())
                for (const auto& outline : group) ASSERT_TRUE(outline && !outline->coordinates.empty());
        }
        // A group with a CGTransform of the producer's font: the installed
        // font draws its character, and so does the subset.
        if (std::string(c.fontName) == "DejaVu Sans") {
            // Object 2 is the single letter A. Its transform names the glyph of B, yet the
            // expected outline, computed again with embedded false, is still that of A. A save
            // that carried B's glyph over into the subset would fail the comparison below.
            CTextCodeGroup* group = PageText(opened.document, 2)->GetTextCodeGroup(0);
            CCGTransform* transform = group->InsertCGTransform(-1);
            transform->SetGlyphs({static_cast<int>(FT_Get_Char_Index(before.Get(), 'B'))});
            expected[2] = DrawnOutlines(PageText(opened.document, 2), before.Get(), false);
        }

        opened.document->SetFontEmbedMode(0);
        const std::string saved = test::SaveWhole(opened.parser.get());
        ASSERT_FALSE(saved.empty());
        test::OpenedDocument reopened = test::OpenEmbedDocument(saved);
        ASSERT_TRUE(reopened.document);
        const std::string subsetProgram = ProgramOf(FontOf(reopened.document, 3));
        EXPECT_EQ(test::SfntTag(subsetProgram), std::string(c.flavour, 4));
        // A tenth of the source is a loose bound, enough to catch a save that stores the whole
        // installed file.
        EXPECT_LT(subsetProgram.size(), source.size() / 10);
        FtFace after(subsetProgram, 0);
        ASSERT_TRUE(after);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            SCOPED_TRACE("text object " + std::to_string(i));
            const CTextObject* text = PageText(reopened.document, static_cast<int>(i));
            ASSERT_TRUE(text);
            EXPECT_EQ(DrawnOutlines(text, after.Get(), true), expected[i]);
            for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
                const CTextCodeGroup* group = text->GetTextCodeGroup(g);
                // For object 2 this also shows that the producer's transform was replaced, not
                // joined by a second one.
                ASSERT_EQ(group->GetCGTransformCount(), 1) << "one CGTransform per TextCode, none doubled";
                EXPECT_EQ(group->GetCGTransform(0)->GetCodeCount(),
                          static_cast<int>(group->GetTextCode()->GetText().size()))
                    << "CodeCount counts code points";
            }
        }
    }
}

TEST(DocFontEmbedder, FontWithLigatureTransformsStaysInstalled) {
    // "fi" as one glyph of the producer's font: the installed font draws f
    // and i, the second at its advance, which no CGTransform of a subset
    // gives; the font is left as it is, text and all.
    REQUIRE_FONT("DejaVuSans");
    EmbedPackage fixture;
    fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + FontEntry(4, "DejaVu Sans") + "</ofd:Fonts>";
    fixture.content = Layer(TextObject(11, "3", {"fine"}) + TextObject(12, "4", {"fine"}));
    test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
    ASSERT_TRUE(opened.document);
    // Two code points with one glyph: CodeCount is 2 and the glyph list has one entry, so the
    // transform is not one to one. Font 4 draws the same word without such a transform and serves
    // as the control.
    CCGTransform* ligature = PageText(opened.document, 0)->GetTextCodeGroup(0)->InsertCGTransform(-1);
    ligature->SetCodeCount(2);
    ligature->SetGlyphs({191});
    opened.document->SetFontEmbedMode(0);
    std::vector<std::string> messages;
    CDocFontEmbedder embedder(opened.document);
    // messages is declared before the embedder, so it outlives the callback that refers to it.
    embedder.SetMessageCallback([&messages](const std::string& text) { messages.push_back(text); });
    // The result says that the pass ran, not that every font was embedded; the font left out shows
    // up in the message count instead.
    EXPECT_TRUE(embedder.Run());
    EXPECT_TRUE(ProgramOf(FontOf(opened.document, 3)).empty());
    EXPECT_EQ(PageText(opened.document, 0)->GetTextCodeGroup(0)->GetCGTransform(0)->GetGlyphs(), std::vector<int>{191});
    EXPECT_EQ(messages.size(), 1u);
    // Fonts 3 and 4 share a PostScript name and would normally share a subset, but the refusal is
    // decided per resource, so font 4 still gets its program.
    EXPECT_FALSE(ProgramOf(FontOf(opened.document, 4)).empty()) << "the other resource of the face is embedded";
}

// The middle TextCode holds c, the private character and d. Its literal is split before d, because
// d is a hex digit and would otherwise be read as part of the escape.
TEST(DocFontEmbedder, CharacterWithoutGlyphEndsNewTransformsOfItsObject) {
    REQUIRE_FONT("DejaVuSans");
    EmbedPackage fixture;
    fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + "</ofd:Fonts>";
    // U+E000 (private use) has no glyph in DejaVu Sans.
    fixture.content = Layer(TextObject(11, "3", {"ab", "c\xEE\x80\x80" "d", "ef"}) + TextObject(12, "3", {"gh"}));
    test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
    ASSERT_TRUE(opened.document);
    opened.document->SetFontEmbedMode(0);
    EXPECT_TRUE(CDocFontEmbedder(opened.document).Run());
    // "ab" comes before the gap and gets its transform. The group with the private character gets
    // none, and neither does "ef", although both of its letters have glyphs.
    EXPECT_EQ(TransformCounts(PageText(opened.document, 0)), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(TransformCounts(PageText(opened.document, 1)), std::vector<int>{1}) << "another object starts afresh";
    // The groups left without CGTransform still find d, e, f in the subset.
    FtFace subset(ProgramOf(FontOf(opened.document, 3)), 0);
    ASSERT_TRUE(subset);
    // Text without a CGTransform is drawn through the character map, so the subset must still
    // contain and map these letters. This includes c, which stands before the character without a
    // glyph.
    for (char ch : std::string("cdef")) EXPECT_NE(FT_Get_Char_Index(subset.Get(), ch), 0u) << ch;
}

// Text in font 3 that appears only inside the given content.
struct PlaceCase {
    const char* where;
    EmbedPackage fixture;
    const char* part;  // the saved part that must carry the rewritten text
};

// Each case places the same text object in a different container and leaves no other use of font
// 3, so the pass can find the font only by entering that container.
std::vector<PlaceCase> PlaceCases() {
    const std::string fonts = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + "</ofd:Fonts>";
    const std::string text = TextObject(31, "3", {"Inside"});
    // This path is a marker for what stands beside the text. The outer paths below start with "M 0
    // 0 L 50", so a search for "M 0 0 L 5 5" finds only this one.
    const std::string path = "<ofd:PathObject ID=\"32\" Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 5 5"
                             "</ofd:AbbreviatedData></ofd:PathObject>";
    const std::string pattern = "<ofd:Pattern Width=\"20\" Height=\"20\"><ofd:CellContent>" + text + path +
                                "</ofd:CellContent></ofd:Pattern>";
    std::vector<PlaceCase> cases;
    {
        // The page refers to the pattern only through DrawParam 21, so the rewritten text has to
        // be saved in the resource file and not in the page content.
        PlaceCase c{"pattern cell of a draw parameter", {}, "Doc_0/PublicRes.xml"};
        c.fixture.publicRes = fonts + "<ofd:DrawParams><ofd:DrawParam ID=\"21\"><ofd:FillColor>" + pattern +
                           "</ofd:FillColor></ofd:DrawParam></ofd:DrawParams>";
        c.fixture.content = Layer("<ofd:PathObject ID=\"40\" Boundary=\"0 0 50 50\" DrawParam=\"21\" Fill=\"true\">"
                               "<ofd:AbbreviatedData>M 0 0 L 50 0 L 50 50 C</ofd:AbbreviatedData></ofd:PathObject>");
        cases.push_back(c);
    }
    {
        // The same pattern, written inline this time, so the page content is the part that must
        // change.
        PlaceCase c{"pattern cell of an object's fill", {}, "Doc_0/Pages/Page_0/Content.xml"};
        c.fixture.publicRes = fonts;
        c.fixture.content = Layer("<ofd:PathObject ID=\"40\" Boundary=\"0 0 50 50\" Fill=\"true\"><ofd:FillColor>" +
                               pattern + "</ofd:FillColor><ofd:AbbreviatedData>M 0 0 L 50 0 L 50 50 C"
                               "</ofd:AbbreviatedData></ofd:PathObject>");
        cases.push_back(c);
    }
    {
        // The page object holds nothing but a reference to unit 22; the text lives in the resource
        // file and has to be rewritten there.
        PlaceCase c{"composite unit", {}, "Doc_0/PublicRes.xml"};
        c.fixture.publicRes = fonts + "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"22\" Width=\"20\" "
                                   "Height=\"20\"><ofd:Content>" + text + path +
                           "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
        c.fixture.content = Layer("<ofd:CompositeObject ID=\"40\" Boundary=\"0 0 20 20\" ResourceID=\"22\"/>");
        cases.push_back(c);
    }
    {
        // Text in a clip area is an ofd:Text element without an ID, so it is written by hand here
        // and not taken from the shared snippet.
        PlaceCase c{"clip of a path", {}, "Doc_0/Pages/Page_0/Content.xml"};
        c.fixture.publicRes = fonts;
        c.fixture.content = Layer("<ofd:PathObject ID=\"40\" Boundary=\"0 0 50 50\"><ofd:Clips><ofd:Clip><ofd:Area>"
                               "<ofd:Text Font=\"3\" Size=\"5\" Boundary=\"0 0 50 10\"><ofd:TextCode X=\"0\" "
                               "Y=\"5\">Inside</ofd:TextCode></ofd:Text></ofd:Area></ofd:Clip></ofd:Clips>"
                               "<ofd:AbbreviatedData>M 0 0 L 50 50</ofd:AbbreviatedData></ofd:PathObject>");
        cases.push_back(c);
    }
    {
        // The page has no layer of its own in this case, only the reference to template 9, whose
        // content is a separate part.
        PlaceCase c{"template page", {}, "Doc_0/Tpls/Tpl_0/Content.xml"};
        c.fixture.publicRes = fonts;
        c.fixture.pageExtra = "<ofd:Template TemplateID=\"9\" ZOrder=\"Background\"/>";
        c.fixture.templateContent = Layer(text);
        cases.push_back(c);
    }
    {
        PlaceCase c{"annotation appearance", {}, "Doc_0/Annots/Page_0/Annotation.xml"};
        c.fixture.publicRes = fonts;
        c.fixture.annots = "<ofd:Annot ID=\"50\" Type=\"Stamp\"><ofd:Appearance Boundary=\"0 0 50 50\">" + text +
                        "</ofd:Appearance></ofd:Annot>";
        cases.push_back(c);
    }
    {
        PlaceCase c{"annotation appearance in the annotation directory", {}, "Doc_0/AnnotsDir/Page_0/Annotation.xml"};
        c.fixture.publicRes = fonts;
        c.fixture.dirAnnots = "<ofd:Annot ID=\"51\" Type=\"Stamp\"><ofd:Appearance Boundary=\"0 0 50 50\">" + text +
                              "</ofd:Appearance></ofd:Annot>";
        cases.push_back(c);
    }
    {
        // Two levels show that blocks are entered recursively; a pass that looked only one level
        // down would miss the text.
        PlaceCase c{"page block nested twice", {}, "Doc_0/Pages/Page_0/Content.xml"};
        c.fixture.publicRes = fonts;
        c.fixture.content = Layer("<ofd:PageBlock ID=\"41\"><ofd:PageBlock ID=\"42\">" + text +
                               "</ofd:PageBlock></ofd:PageBlock>");
        cases.push_back(c);
    }
    return cases;
}

// Checks both halves of the work after a save: the font has a program with the needed letters, and
// the part that holds the text was written again with its CGTransform.
TEST(DocFontEmbedder, FontsUsedOnlyInsideOtherContentAreEmbedded) {
    REQUIRE_FONT("DejaVuSans");
    for (const PlaceCase& c : PlaceCases()) {
        SCOPED_TRACE(c.where);
        test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(c.fixture));
        ASSERT_TRUE(opened.document);
        opened.document->SetFontEmbedMode(0);
        const std::string saved = test::SaveWhole(opened.parser.get());
        ASSERT_FALSE(saved.empty());
        test::OpenedDocument reopened = test::OpenEmbedDocument(saved);
        ASSERT_TRUE(reopened.document);
        FtFace subset(ProgramOf(FontOf(reopened.document, 3)), 0);
        ASSERT_TRUE(subset) << "font 3 got no subset";
        EXPECT_NE(FT_Get_Char_Index(subset.Get(), 'I'), 0u);

        const std::string part = test::ReadEntry(saved, c.part);
        const size_t transform = part.find("CGTransform");
        EXPECT_NE(transform, std::string::npos) << part;
        // The characters themselves must stay as they were, in one piece, since only the glyph
        // mapping is added.
        EXPECT_NE(part.find(">Inside<"), std::string::npos) << part;
        // Selects the three cases that carry the marker path. The space after CompositeGraphicUnit
        // matches a start tag with attributes and not the plural element around it.
        if (part.find("CellContent") != std::string::npos || part.find("CompositeGraphicUnit ") != std::string::npos) {
            EXPECT_NE(part.find("M 0 0 L 5 5"), std::string::npos) << "the other objects stay: " << part;
        }
    }
}

// A real builder that cannot write its subset.
class FailingBuilder : public IXK_EmbedFontEx {
public:
    // Takes ownership of the real builder, which must not be null because the forwarding methods
    // use it unchecked. Marking and mapping work as usual, so the failure appears only when the
    // subset is written.
    explicit FailingBuilder(std::unique_ptr<IXK_EmbedFontEx> real) : m_real(std::move(real)) {}
    int32_t MapCode(uint32_t glyph) const override { return m_real->MapCode(glyph); }
    bool WriteSubset(IFileStream*) override { return false; }
    void ResolveComponents() override {}
    bool MarkGlyph(uint32_t glyph) override { return m_real->MarkGlyph(glyph); }
    void MarkCodePoint(uint32_t codePoint) override { m_real->MarkCodePoint(codePoint); }
    bool IsSymbolFont() const override { return m_real->IsSymbolFont(); }
    uint32_t GetGlyphCount() const override { return m_real->GetGlyphCount(); }

private:
    std::unique_ptr<IXK_EmbedFontEx> m_real;
};

// Covers a failure before any glyph is marked and one at the very end. In both, the text must look
// as if the pass had not touched it, since new glyph numbers without the subset would draw wrong
// characters.
TEST(DocFontEmbedder, FailingSubsetLeavesTextAndFontUntouched) {
    REQUIRE_FONT("DejaVuSans");
    REQUIRE_FONT("DejaVuSerif");
    struct Case {
        const char* what;
        bool makeBuilder;
    };
    const Case cases[] = {{"the subset cannot be written", true}, {"no builder can be made", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmbedPackage fixture;
        fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + FontEntry(5, "DejaVu Serif") + "</ofd:Fonts>";
        // The first object already has a transform with glyph 36, which shows whether old glyphs
        // are restored or kept. The second has none, which shows whether a new one is left behind.
        fixture.content = Layer(TextObject(11, "3", {"A"},
                                        "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\" GlyphCount=\"1\">"
                                        "<ofd:Glyphs>36</ofd:Glyphs></ofd:CGTransform>") +
                             TextObject(12, "3", {"plain"}) + TextObject(13, "5", {"serif"}));
        test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
        ASSERT_TRUE(opened.document);
        opened.document->SetFontEmbedMode(0);
        CDocFontEmbedder embedder(opened.document);
        const bool makeBuilder = c.makeBuilder;
        embedder.SetBuilderFactory([makeBuilder](const Font& font) -> std::unique_ptr<IXK_EmbedFontEx> {
            std::unique_ptr<IXK_EmbedFontEx> real = CreateEmbedFontExFromFont(&font);
            // Only DejaVu Sans is made to fail; any other font gets its real builder, so the serif
            // font can show that the pass goes on.
            if (font.GetPostScriptName() != "DejaVuSans") return real;
            if (!makeBuilder) return nullptr;
            return std::make_unique<FailingBuilder>(std::move(real));
        });
        std::vector<std::string> messages;
        embedder.SetMessageCallback([&messages](const std::string& text) { messages.push_back(text); });
        EXPECT_TRUE(embedder.Run());

        CFont* font = FontOf(opened.document, 3);
        EXPECT_TRUE(font->GetFontFile().empty());
        EXPECT_FALSE(font->OpenFontFileStream());
        const CTextObject* transformed = PageText(opened.document, 0);
        // Must hold before the next line, which reads transform 0 of the group.
        ASSERT_EQ(TransformCounts(transformed), std::vector<int>{1});
        EXPECT_EQ(transformed->GetTextCodeGroup(0)->GetCGTransform(0)->GetGlyphs(), std::vector<int>{36});
        EXPECT_EQ(TransformCounts(PageText(opened.document, 1)), std::vector<int>{0});
        // One message for the failed font, although two text objects use it.
        EXPECT_EQ(messages.size(), 1u);
        // The other font goes on.
        EXPECT_TRUE(FontOf(opened.document, 5)->OpenFontFileStream());
        EXPECT_EQ(TransformCounts(PageText(opened.document, 2)), std::vector<int>{1});
    }
}

// The first page at 2 pixels per mm on white.
std::unique_ptr<CFX_DIBitmap> RenderFirstPage(CDocument* document) {
    // 420 by 594 pixels at 2 pixels per mm cover 210 by 297 mm, an A4 page. A null document or a
    // missing page gives a null bitmap, which the callers assert against.
    CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return nullptr;
    return RenderPageToNewBitmap(page, CFX_Matrix(2, 0, 0, 2, 0, 0), 420, 594, 0xFFFFFFFF, nullptr);
}

TEST(DocFontEmbedder, SavedCopyDrawsAsTheOriginalPixelForPixel) {
    // Text in installed fonts as the renderer draws them: a plain face, an
    // italic asked of a face that has none (drawn slanted), Song text with
    // its half-width Latin, and a CGTransform of the producer's font.
    REQUIRE_FONT("DejaVuSans");
    std::string slantedFamily;
    // A family qualifies only if the system returns that very family and not a fallback, the face
    // is upright, a slant angle was set for it, and it has a glyph for A. The first match is used;
    // with none, slantedFamily stays empty and the italic text is left out.
    for (const char* family : {"Lohit Tamil", "DejaVu Math TeX Gyre", "WenQuanYi Zen Hei Sharp"}) {
        std::unique_ptr<Font> probe = LoadSystemFont(family, kFontFlagItalic, family, 0);
        if (probe && probe->GetSubstitute() && probe->GetSubstitute()->family == family &&
            probe->GetSubstitute()->italicAngle != 0 && !probe->IsItalic() && probe->GlyphFromCharCode('A') != 0) {
            slantedFamily = family;
            break;
        }
    }
    // The rows start at 10, 40, 70 and 100 mm and are 20 mm high, so they do not overlap and a
    // difference in one cannot hide in another.
    auto text = [](uint32_t id, const char* font, float y, const std::string& children) {
        return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"10 " + std::to_string(y) +
               " 190 20\" Font=\"" + font + "\" Size=\"8\">" + children + "</ofd:TextObject>";
    };
    EmbedPackage fixture;
    fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") +
                        (slantedFamily.empty() ? "" : "<ofd:Font ID=\"4\" FontName=\"" + slantedFamily + "\" Italic=\"true\"/>") +
                        FontEntry(5, "宋体") + FontEntry(6, "DejaVu Serif") + "</ofd:Fonts>";
    // "g 9 5" repeats an advance of 5 nine times, which places the ten characters of "Plain text"
    // at fixed positions whatever widths the font has.
    std::string objects =
        text(11, "3", 10, "<ofd:TextCode X=\"0\" Y=\"8\" DeltaX=\"g 9 5\">Plain text</ofd:TextCode>") +
        text(13, "5", 70, "<ofd:TextCode X=\"0\" Y=\"8\" DeltaX=\"g 11 4\">OFD 宋体 Reader</ofd:TextCode>") +
        text(14, "6", 100,
             "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"3\" GlyphCount=\"3\"><ofd:Glyphs>77 78 79</ofd:Glyphs>"
             "</ofd:CGTransform><ofd:TextCode X=\"0\" Y=\"8\" DeltaX=\"g 4 5\">Serif</ofd:TextCode>");
    if (!slantedFamily.empty())
        objects += text(12, "4", 40, "<ofd:TextCode X=\"0\" Y=\"8\" DeltaX=\"g 8 6\">Slant AA</ofd:TextCode>");
    fixture.content = Layer(objects);
    test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
    ASSERT_TRUE(opened.document);
    // Must be drawn before the save, which embeds the fonts and rewrites the text of this same
    // document.
    std::unique_ptr<CFX_DIBitmap> before = RenderFirstPage(opened.document);
    ASSERT_TRUE(before);

    opened.document->SetFontEmbedMode(0);
    const std::string saved = test::SaveWhole(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    test::OpenedDocument reopened = test::OpenEmbedDocument(saved);
    ASSERT_TRUE(reopened.document);
    // Without these checks a save that embedded nothing would pass the pixel comparison trivially,
    // both pages being drawn from the installed fonts.
    EXPECT_FALSE(ProgramOf(FontOf(reopened.document, 3)).empty()) << "the plain font is embedded";
    EXPECT_FALSE(ProgramOf(FontOf(reopened.document, 6)).empty()) << "the serif font is embedded";
    if (!slantedFamily.empty()) {
        EXPECT_TRUE(ProgramOf(FontOf(reopened.document, 4)).empty()) << "the synthetic italic stays installed";
    }
    std::unique_ptr<CFX_DIBitmap> after = RenderFirstPage(reopened.document);
    ASSERT_TRUE(after);
    int differing = 0, ink = 0;
    for (int y = 0; y < 594; ++y)
        for (int x = 0; x < 420; ++x) {
            differing += before->GetPixel(x, y) != after->GetPixel(x, y);
            // Counts pixels of the first rendering that are not white. Two blank pages would also
            // have no differences, so the lower limit on ink makes the comparison mean something.
            ink += before->GetPixel(x, y) != 0xFFFFFFFF;
        }
    EXPECT_GT(ink, 500);
    EXPECT_EQ(differing, 0);
    // Comes last so that the other fonts are compared in any case. The skip only reports that the
    // slanted text was not covered, and a failure recorded above still counts as a failure.
    if (slantedFamily.empty()) GTEST_SKIP() << "no installed face without an italic style to check a synthetic one";
}

// Calls the document's own step in place of the embedder class. Its result must say whether the
// pass ran, and the font must have a stream exactly when it did.
TEST(DocFontEmbedder, DocumentStepRunsUnlessModeIsTwo) {
    REQUIRE_FONT("DejaVuSans");
    EmbedPackage fixture;
    fixture.publicRes = "<ofd:Fonts>" + FontEntry(3, "DejaVu Sans") + "</ofd:Fonts>";
    fixture.content = Layer(TextObject(11, "3", {"Step"}));
    for (int mode : {2, 0}) {
        SCOPED_TRACE(mode);
        test::OpenedDocument opened = test::OpenEmbedDocument(test::MakeEmbedPackage(fixture));
        ASSERT_TRUE(opened.document);
        opened.document->SetFontEmbedMode(mode);
        EXPECT_EQ(opened.document->EmbedFonts(), mode != 2);
        EXPECT_EQ(FontOf(opened.document, 3)->OpenFontFileStream().Get() != nullptr, mode != 2);
    }
}

}  // namespace
}  // namespace XK
