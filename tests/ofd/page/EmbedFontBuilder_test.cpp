// The font subset builders: numbering, outlines and character maps of the
// subsets (read back with FreeType), composite glyphs, symbol fonts and the
// programs they refuse.
#include <gtest/gtest.h>
#include <hb.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/page/IXK_EmbedFont.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/Font.h"
#include "tests/ofd/page/EmbedFixture.h"

namespace XK {
namespace {

using test::Bytes;
using test::FtFace;
using test::GlyphOutline;
using test::ReadInstalledProgram;

// Both builders behind one face: marks, the subset bytes, the numbers.
struct AnyBuilder {
    // MakeBuilder sets at most one of the two, and the methods ask inPlace first. When creation
    // was refused both are null, so check Made before calling the others.
    std::unique_ptr<IXK_EmbedFontEx> inPlace;
    std::unique_ptr<IXK_EmbedFont> copying;

    bool Made() const { return inPlace || copying; }
    // True also for a glyph that is already marked; false for glyph 0 and for one beyond the
    // program.
    bool Mark(uint32_t glyph) { return inPlace ? inPlace->MarkGlyph(glyph) : copying->MarkGlyph(glyph); }
    void MarkCodePoint(uint32_t codePoint) {
        inPlace ? inPlace->MarkCodePoint(codePoint) : copying->MarkCodePoint(codePoint);
    }
    // The numbers exist only after Build has succeeded; until then a marked glyph gives None as
    // well.
    int32_t Map(uint32_t glyph) const { return inPlace ? inPlace->MapCode(glyph) : copying->MapCode(glyph); }
    // The number an unknown glyph gets.
    int32_t None() const { return inPlace ? -1 : 0; }
    // The subset; nullopt when the builder refuses.
    std::optional<std::string> Build() {
        // The two builders deliver differently: this one writes into a stream of the caller and
        // reports success, while the copying one returns a stream of its own, null when it
        // refuses.
        if (inPlace) {
            CStreamRef stream = CreateNamedMemoryStreamShared(L"");
            if (!inPlace->WriteSubset(stream.Get())) return std::nullopt;
            return test::StreamBytes(stream.Get());
        }
        CStreamRef stream = CStreamRef::Adopt(copying->BuildSubset());
        if (!stream) return std::nullopt;
        return test::StreamBytes(stream.Get());
    }
};

// The builder is given a pointer into program, so the tests keep that string alive for as long as
// they use the builder.
AnyBuilder MakeBuilder(bool inPlace, const std::string& program, int face) {
    AnyBuilder builder;
    if (inPlace)
        builder.inPlace = CreateEmbedFontEx(Bytes(program), program.size(), face);
    else
        builder.copying = CreateEmbedFont(Bytes(program), program.size(), face);
    return builder;
}

test::InstalledProgram DejaVuSans() { return ReadInstalledProgram("DejaVuSans"); }

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and let the test run on.
#define REQUIRE_PROGRAM(program, name)                                   \
    if (!(program).found) GTEST_SKIP() << name << " is not installed"

TEST(EmbedFontBuilder, NumbersKeptGlyphsByAscendingSourceGlyph) {
    const test::InstalledProgram program = DejaVuSans();
    REQUIRE_PROGRAM(program, "DejaVu Sans");
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "copying");
        AnyBuilder builder = MakeBuilder(inPlace, program.bytes, 0);
        ASSERT_TRUE(builder.Made());
        // Glyph 40 is marked twice and out of order, to show that neither changes the numbering.
        for (uint32_t glyph : {40u, 7u, 40u, 12u}) EXPECT_TRUE(builder.Mark(glyph));
        // Glyph 0 is .notdef, which has its place in a subset without being marked.
        EXPECT_FALSE(builder.Mark(0));
        EXPECT_EQ(builder.Map(7), builder.None()) << "no numbers before the subset is written";
        ASSERT_TRUE(builder.Build());
        struct Case {
            uint32_t glyph;
            int32_t want;
        };
        const int32_t none = builder.None();
        // The marks 40, 7, 40, 12 sort to 7, 12, 40 and get 1, 2, 3, as 0 stays with .notdef.
        // Glyph 41 exists unmarked and 100000 lies beyond the font; both count as unknown.
        const Case cases[] = {{7, 1}, {12, 2}, {40, 3}, {0, none}, {41, none}, {100000, none}};
        for (const Case& c : cases) EXPECT_EQ(builder.Map(c.glyph), c.want) << "glyph " << c.glyph;
    }
}

TEST(EmbedFontBuilder, SubsetGlyphsKeepOutlinesFlavourAndCharacterMap) {
    struct Case {
        const char* postscriptName;
        std::u32string used;
        char32_t unused;
        const char* flavour;
    };
    const Case cases[] = {
        {"DejaVuSans", U"Hello, world", U'Z', "\0\1\0\0"},
        {"NotoSansCJKsc-Regular", U"中文字体𠮟", U'国', "OTTO"},  // CFF in a collection
        {"UKaiTW", U"楷書", U'國', "\0\1\0\0"},                 // TrueType in a collection, face 2
    };
    // Counts the fonts really tested, so a missing one is passed over and the test is skipped only
    // when none is there.
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postscriptName);
        const test::InstalledProgram program = ReadInstalledProgram(c.postscriptName);
        if (!program.found) {
            std::cout << "skipped: " << c.postscriptName << " is not installed\n";
            continue;
        }
        ++checked;
        FtFace source(program.bytes, program.faceIndex);
        ASSERT_TRUE(source);
        std::unique_ptr<IXK_EmbedFontEx> builder =
            CreateEmbedFontEx(Bytes(program.bytes), program.bytes.size(), program.faceIndex);
        ASSERT_TRUE(builder);
        std::vector<uint32_t> glyphs;
        for (char32_t ch : c.used) {
            glyphs.push_back(FT_Get_Char_Index(source.Get(), ch));
            // Glyph 0 means that the character is missing, and the comparison below would then be
            // about .notdef.
            ASSERT_NE(glyphs.back(), 0u) << "the face lacks U+" << std::hex << static_cast<uint32_t>(ch);
            // The glyph and its code point are marked separately: the first is checked below by
            // its outline, the second by the subset's character map. Repeats are harmless, as with
            // the three l of "Hello, world".
            builder->MarkGlyph(glyphs.back());
            builder->MarkCodePoint(ch);
        }
        CStreamRef stream = CreateNamedMemoryStreamShared(L"");
        ASSERT_TRUE(builder->WriteSubset(stream.Get()));
        const std::string subsetBytes = test::StreamBytes(stream.Get());
        // The length is given because the TrueType tag starts with a zero byte, at which a plain C
        // string would end.
        EXPECT_EQ(test::SfntTag(subsetBytes), std::string(c.flavour, 4));
        EXPECT_LT(subsetBytes.size(), program.bytes.size() / 4);
        FtFace subset(subsetBytes, 0);
        ASSERT_TRUE(subset);
        for (size_t i = 0; i < c.used.size(); ++i) {
            const int32_t fresh = builder->MapCode(glyphs[i]);
            // Zero would be .notdef and -1 an unknown glyph, so a kept glyph must be above both.
            ASSERT_GT(fresh, 0);
            // Compares points, tags, contour ends and advance in font units, under the old number
            // in the source and the new one in the subset.
            EXPECT_EQ(GlyphOutline(subset.Get(), static_cast<uint32_t>(fresh)),
                      GlyphOutline(source.Get(), glyphs[i]))
                << "character " << i;
            // The builder's numbering and the written character map have to agree, since a reader
            // may reach the glyph by either.
            EXPECT_EQ(FT_Get_Char_Index(subset.Get(), c.used[i]), static_cast<FT_UInt>(fresh)) << "character " << i;
        }
        // A character the source could draw but nobody marked must be gone from the character map.
        EXPECT_EQ(FT_Get_Char_Index(subset.Get(), c.unused), 0u);
    }
    if (checked == 0) GTEST_SKIP() << "none of the fonts is installed";
}

TEST(EmbedFontBuilder, CompositeGlyphBringsItsComponents) {
    const test::InstalledProgram program = DejaVuSans();
    REQUIRE_PROGRAM(program, "DejaVu Sans");
    FtFace source(program.bytes, 0);
    ASSERT_TRUE(source);
    // The first accented letter that the font builds from components.
    uint32_t composite = 0;
    std::vector<uint32_t> components;
    for (char32_t ch : std::u32string(U"ÀÁÂÄÅÈÉÊËÌÍÑÒÓÔÖÙÚÜàáâäåèéêëñòóôöùúü")) {
        const uint32_t glyph = FT_Get_Char_Index(source.Get(), ch);
        // NO_RECURSE keeps the glyph as a list of components; a normal load would merge them into
        // one outline and hide which glyphs it uses.
        if (glyph == 0 || FT_Load_Glyph(source.Get(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0) continue;
        if (source.Get()->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) continue;
        composite = glyph;
        for (FT_UInt i = 0; i < source.Get()->glyph->num_subglyphs; ++i) {
            FT_Int index = 0, arg1 = 0, arg2 = 0;
            FT_UInt flags = 0;
            FT_Matrix transform;
            FT_Get_SubGlyph_Info(source.Get()->glyph, i, &index, &flags, &arg1, &arg2, &transform);
            // Only direct components are listed. The glyph count checked below therefore relies on
            // their being distinct and not composite themselves.
            components.push_back(static_cast<uint32_t>(index));
        }
        break;
    }
    ASSERT_NE(composite, 0u) << "no composite glyph found";
    ASSERT_FALSE(components.empty());

    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "copying");
        AnyBuilder builder = MakeBuilder(inPlace, program.bytes, 0);
        // Only the composite is marked; its components have to be pulled in by the builder.
        ASSERT_TRUE(builder.Mark(composite));
        std::optional<std::string> subsetBytes = builder.Build();
        ASSERT_TRUE(subsetBytes);
        FtFace subset(*subsetBytes, 0);
        ASSERT_TRUE(subset);
        // A letter made of a base and an accent has two components, which gives 4 glyphs: .notdef,
        // the composite and the two parts.
        EXPECT_EQ(subset.Get()->num_glyphs, static_cast<FT_Long>(components.size() + 2));  // with .notdef
        for (uint32_t component : components) EXPECT_GT(builder.Map(component), 0) << "component " << component;
        // FreeType resolves the components while loading, so the outlines agree only if the
        // references inside the composite were changed to the new numbers.
        EXPECT_EQ(GlyphOutline(subset.Get(), static_cast<uint32_t>(builder.Map(composite))),
                  GlyphOutline(source.Get(), composite));
    }
}

// The program with its 'name' table replaced by one that gives the name as
// family, full and PostScript name.
std::string Renamed(const std::string& program, const std::string& name) {
    std::string table;
    // Font tables are big-endian, so the high byte goes first: 0x409 becomes 04 09.
    auto put16 = [&table](unsigned value) {
        table += static_cast<char>((value >> 8) & 0xFF);
        table += static_cast<char>(value & 0xFF);
    };
    std::string utf16;
    for (char ch : name) {
        // A zero high byte before each char makes big-endian UTF-16, which is right for ASCII
        // names only.
        utf16 += '\0';
        utf16 += ch;
    }
    const unsigned ids[] = {1, 4, 6};
    put16(0);
    put16(3);
    // Where the strings begin: 6 bytes of header and three records of 12 bytes, so 42. A further
    // entry in ids would have to change the count above and this sum.
    put16(6 + 12 * 3);
    for (unsigned id : ids) {
        put16(3);
        put16(1);
        put16(0x409);
        put16(id);
        // The length is in bytes, not characters: "wingdings" has 9 letters and gives 18.
        put16(static_cast<unsigned>(utf16.size()));
        put16(0);  // all three share one string
    }
    table += utf16;

    // READONLY makes the blob refer to the program without copying it, so program must stay
    // unchanged until the blob is released at the end.
    hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned count = 64;
    // On entry count is the room in tags; on return it is the number of tags written.
    hb_face_get_table_tags(face, 0, &count, tags);
    for (unsigned i = 0; i < count; ++i) {
        // The old table is left out so that the new one added below is the only 'name' table.
        if (tags[i] == HB_TAG('n', 'a', 'm', 'e')) continue;
        hb_blob_t* data = hb_face_reference_table(face, tags[i]);
        hb_face_builder_add_table(builder, tags[i], data);
        // The face builder holds its own reference, so this one can be dropped at once.
        hb_blob_destroy(data);
    }
    hb_blob_t* names = hb_blob_create(table.data(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_DUPLICATE,
                                      nullptr, nullptr);
    hb_face_builder_add_table(builder, HB_TAG('n', 'a', 'm', 'e'), names);
    hb_blob_destroy(names);
    hb_blob_t* built = hb_face_reference_blob(builder);
    unsigned length = 0;
    const char* data = hb_blob_get_data(built, &length);
    // The data belongs to the built blob and has to be copied before that is destroyed.
    std::string out(data, length);
    hb_blob_destroy(built);
    hb_face_destroy(builder);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

TEST(EmbedFontBuilder, SymbolFontsPassThroughWhole) {
    const test::InstalledProgram program = DejaVuSans();
    REQUIRE_PROGRAM(program, "DejaVu Sans");
    struct Case {
        const char* name;
        bool symbol;
    };
    // The glyphs are the same in all cases, so the name alone decides. Case does not matter, but a
    // known name at the start is not enough: "Wingdings4" and "SymbolMono" are subset like
    // ordinary fonts.
    const Case cases[] = {{"wingdings", true},   {"WINGDINGS 3", true}, {"ZapfDingbats", true},
                          {"Symbol", true},      {"Wingdings4", false}, {"SymbolMono", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string renamed = Renamed(program.bytes, c.name);
        std::unique_ptr<IXK_EmbedFontEx> builder = CreateEmbedFontEx(Bytes(renamed), renamed.size(), 0);
        ASSERT_TRUE(builder);
        EXPECT_EQ(builder->IsSymbolFont(), c.symbol);
        // Marked in both kinds of case, to show that a symbol font ignores the mark when written.
        builder->MarkGlyph(40);
        CStreamRef stream = CreateNamedMemoryStreamShared(L"");
        ASSERT_TRUE(builder->WriteSubset(stream.Get()));
        const std::string written = test::StreamBytes(stream.Get());
        if (c.symbol) {
            EXPECT_EQ(written, renamed);
            // The whole program is kept, so glyphs keep their numbers, including 7 and 500, which
            // were never marked.
            for (uint32_t glyph : {40u, 7u, 500u}) EXPECT_EQ(builder->MapCode(glyph), static_cast<int32_t>(glyph));
        } else {
            EXPECT_LT(written.size(), renamed.size());
            // Glyph 40 is the only one marked and so comes first after .notdef; 7 was left out.
            EXPECT_EQ(builder->MapCode(40), 1);
            EXPECT_EQ(builder->MapCode(7), -1);
        }
    }
    // A symbol font needs no marks, and the copying builder passes it on too.
    const std::string renamed = Renamed(program.bytes, "Wingdings");
    std::unique_ptr<IXK_EmbedFont> copying = CreateEmbedFont(Bytes(renamed), renamed.size(), 0);
    ASSERT_TRUE(copying);
    CStreamRef stream = CStreamRef::Adopt(copying->BuildSubset());
    ASSERT_TRUE(stream);
    EXPECT_EQ(test::StreamBytes(stream.Get()), renamed);
    // Unmarked, yet it maps to itself, where an ordinary font would give 0 with this builder.
    EXPECT_EQ(copying->MapCode(12), 12);
}

TEST(EmbedFontBuilder, RefusesWhatItCannotSubset) {
    const test::InstalledProgram program = DejaVuSans();
    REQUIRE_PROGRAM(program, "DejaVu Sans");
    std::string type1;
    for (const InstalledFace& face : *GetInstalledFaces()) {
        // The size test comes first, because a shorter path would make the start position wrap
        // around and substr throw.
        if (face.file.size() > 4 && face.file.substr(face.file.size() - 4) == ".pfb") {
            std::ifstream in(face.file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            type1 = text.str();
            break;
        }
    }
    const std::string garbage(4096, 'x');
    struct Case {
        const char* what;
        const uint8_t* data;
        size_t size;
        int face;
    };
    // The first case has a size but no data, the second data but no size, so each check is tested
    // alone. The regular DejaVu Sans file has a single face, which makes index 1 the first one out
    // of range.
    const Case cases[] = {
        {"no bytes", nullptr, 100, 0},
        {"size 0", Bytes(program.bytes), 0, 0},
        {"not a font", Bytes(garbage), garbage.size(), 0},
        {"face beyond the program", Bytes(program.bytes), program.bytes.size(), 1},
        {"negative face", Bytes(program.bytes), program.bytes.size(), -1},
        {"Type 1 program", Bytes(type1), type1.size(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Type 1 case is recognised by its data pointer and passed over when no .pfb file is
        // installed.
        if (c.data == Bytes(type1) && type1.empty()) continue;
        EXPECT_FALSE(CreateEmbedFontEx(c.data, c.size, c.face));
        EXPECT_FALSE(CreateEmbedFont(c.data, c.size, c.face));
    }
    EXPECT_FALSE(CreateEmbedFontExFromFont(nullptr));
    EXPECT_FALSE(CreateEmbedFontFromFont(nullptr));

    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "copying");
        AnyBuilder builder = MakeBuilder(inPlace, program.bytes, 0);
        ASSERT_TRUE(builder.Made());
        // With no marks there would be nothing but .notdef to write, and the builder refuses.
        EXPECT_FALSE(builder.Build()) << "nothing marked";
        // Valid glyphs run from 0 to count - 1, so count itself is the first one out of range.
        const uint32_t count = CreateEmbedFontEx(Bytes(program.bytes), program.bytes.size(), 0)->GetGlyphCount();
        EXPECT_FALSE(builder.Mark(count));
        // The rejected mark must leave no trace; otherwise this would no longer count as nothing
        // marked.
        EXPECT_FALSE(builder.Build()) << "only an out-of-range glyph marked";
    }
    std::unique_ptr<IXK_EmbedFontEx> builder = CreateEmbedFontEx(Bytes(program.bytes), program.bytes.size(), 0);
    builder->MarkGlyph(40);
    // A null stream is refused without using up the marks: the same builder succeeds with a real
    // stream just after.
    EXPECT_FALSE(builder->WriteSubset(nullptr));
    CStreamRef stream = CreateNamedMemoryStreamShared(L"");
    EXPECT_TRUE(builder->WriteSubset(stream.Get()));
}

TEST(EmbedFontBuilder, LoadedFontGivesTheFaceOfItsCollection) {
    const test::InstalledProgram program = ReadInstalledProgram("NotoSansCJKsc-Regular");
    REQUIRE_PROGRAM(program, "Noto Sans CJK SC");
    // The face must not be the first, or a builder that simply took face 0 would pass too.
    ASSERT_GT(program.faceIndex, 0);
    std::string file;
    // The program read above does not carry its path, which LoadInstalled needs, so the catalogue
    // is searched again.
    for (const InstalledFace& face : *GetInstalledFaces())
        if (face.postscriptName == "NotoSansCJKsc-Regular") file = face.file;
    Font font;
    ASSERT_TRUE(font.LoadInstalled(file, program.faceIndex));
    const uint32_t glyph = font.GlyphFromCharCode(U'中');
    ASSERT_NE(glyph, 0u);

    // No face index is passed here; the builder has to take it from the loaded font.
    std::unique_ptr<IXK_EmbedFontEx> inPlace = CreateEmbedFontExFromFont(&font);
    std::unique_ptr<IXK_EmbedFont> copying = CreateEmbedFontFromFont(&font);
    ASSERT_TRUE(inPlace && copying);
    // The glyph number comes from the loaded face and has a meaning only within it.
    inPlace->MarkGlyph(glyph);
    copying->MarkGlyph(glyph);
    CStreamRef written = CreateNamedMemoryStreamShared(L"");
    ASSERT_TRUE(inPlace->WriteSubset(written.Get()));
    CStreamRef built = CStreamRef::Adopt(copying->BuildSubset());
    ASSERT_TRUE(built);
    for (const std::string& bytes : {test::StreamBytes(written.Get()), test::StreamBytes(built.Get())}) {
        FtFace subset(bytes, 0);
        ASSERT_TRUE(subset);
        // The subset keeps the PostScript name of its source, which shows that the right face of
        // the collection was used.
        EXPECT_STREQ(FT_Get_Postscript_Name(subset.Get()), "NotoSansCJKsc-Regular");
    }
}

}  // namespace
}  // namespace XK
