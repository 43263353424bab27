// The document font cache: one font per program, shared by byte-identical
// programs, forgotten when a program changes; installed fonts by family.
#include "ofd/font/CDocFontCache.h"

#include <gtest/gtest.h>

#include <mutex>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ofd/font/FontLookup.h"
#include "ofd/font/FontNames.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontAliases.h"
#include "tests/ofd/font/FontFixture.h"
#include "tests/ofd/font/TinyFont.h"

namespace XK {
namespace {

using namespace XK::test;

std::string Program(const std::string& family, const std::string& salt = "Qq") {
    TinyFontRecipe recipe;
    recipe.family = family;
    recipe.nameSalt = salt;
    return MakeTinyFont(recipe);
}

std::unique_ptr<CTextObject> TextIn(uint32_t fontId) {
    auto text = std::make_unique<CTextObject>();
    text->SetFontID(fontId);
    return text;
}

size_t CachedFonts(CDocument* document) {
    std::lock_guard<std::mutex> guard(document->GetFontLock());
    return document->GetFontCache()->GetFontCount();
}

TEST(CDocFontCache, ChecksumTakesBytesAsSigned) {
    const uint8_t bytes[] = {0x01, 0x80, 0xFF};
    // ((1 * 31) + -128) * 31 + -1, modulo 2^32.
    EXPECT_EQ(CDocFontCache::Checksum(bytes, 3), static_cast<uint32_t>((31 - 128) * 31 - 1));
    EXPECT_EQ(CDocFontCache::Checksum(bytes, 0), 0u);
}

TEST(CDocFontCache, IdenticalProgramsShareOneFont) {
    const std::string program = Program("Shared Tiny");
    FontPackage package = OpenFontPackage("<ofd:Fonts>" + FontXml("10", "Shared Tiny", "a.ttf") +
                                              FontXml("11", "Shared Tiny", "b.ttf") +
                                              FontXml("12", "Shared Tiny", "c.ttf") + "</ofd:Fonts>",
                                          {{"a.ttf", program}, {"b.ttf", program}, {"c.ttf", program}});
    ASSERT_NE(package.page, nullptr);
    auto t10 = TextIn(10), t11 = TextIn(11), t12 = TextIn(12);
    Font* first = GetTextObjectFont(package.page, t10.get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEmbedded());
    EXPECT_EQ(GetTextObjectFont(package.page, t11.get()), first);
    EXPECT_EQ(GetTextObjectFont(package.page, t10.get()), first);
    EXPECT_EQ(CachedFonts(package.document), 1u);
    // GetFontByID never shares between IDs.
    Font* own = GetFontByID(package.page, "11");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, first);

    // The first program changes: the second ID knows its checksum but finds
    // no font for it, loads its own and keeps it.
    ForgetDocumentFont(package.document->GetDocumentKey(), "10");
    Font* second = GetTextObjectFont(package.page, t11.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetTextObjectFont(package.page, t11.get()), second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->GetProgramData()), second->GetProgramSize()),
              program);
    // It did not become the owner of the checksum (it was known before).
    Font* third = GetTextObjectFont(package.page, t12.get());
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);
}

size_t ProgramReads(CDocument* document) {
    std::lock_guard<std::mutex> guard(document->GetFontLock());
    return document->GetFontCache()->GetProgramReadCount();
}

// Two IDs over one program file: the second ID's match is kept, so many text
// objects of both IDs cost one read of the program each ID at most, and the
// share goes with the font whose program changed.
TEST(CDocFontCache, AnIDThatSharesAProgramReadsItOnce) {
    const std::string program = Program("Once Tiny");
    FontPackage package = OpenFontPackage("<ofd:Fonts>" + FontXml("10", "Once Tiny", "f.ttf") +
                                              FontXml("11", "Once Tiny", "f.ttf") + "</ofd:Fonts>",
                                          {{"f.ttf", program}});
    ASSERT_NE(package.page, nullptr);
    auto t10 = TextIn(10), t11 = TextIn(11);
    Font* font = GetTextObjectFont(package.page, t10.get());
    ASSERT_NE(font, nullptr);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(GetTextObjectFont(package.page, t11.get()), font);
        ASSERT_EQ(GetTextObjectFont(package.page, t10.get()), font);
    }
    EXPECT_EQ(ProgramReads(package.document), 2u);
    EXPECT_EQ(CachedFonts(package.document), 1u);

    // The sharer's own program changes: only its share goes; it reads its
    // program once more and shares again.
    ForgetDocumentFont(package.document->GetDocumentKey(), "11");
    EXPECT_EQ(GetTextObjectFont(package.page, t10.get()), font);
    EXPECT_EQ(ProgramReads(package.document), 2u);
    EXPECT_EQ(GetTextObjectFont(package.page, t11.get()), font);
    EXPECT_EQ(GetTextObjectFont(package.page, t11.get()), font);
    EXPECT_EQ(ProgramReads(package.document), 3u);

    // The owner's program changes: its font and the share go, and the other
    // ID loads the program once more and keeps what it loaded.
    ForgetDocumentFont(package.document->GetDocumentKey(), "10");
    Font* own = GetTextObjectFont(package.page, t11.get());
    ASSERT_NE(own, nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(GetTextObjectFont(package.page, t11.get()), own);
    EXPECT_EQ(ProgramReads(package.document), 4u);
    EXPECT_EQ(CachedFonts(package.document), 1u);
}

// The font programs a document reads add up to its budget: past it a font's
// program is not read at all and the installed font of its name stands in,
// so many huge programs cost bounded time and memory, the text still drawn.
TEST(CDocFontCache, ProgramsPastTheDocumentsBudgetAreNotRead) {
    std::string fonts;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 8; ++i) {
        const std::string id = std::to_string(20 + i), file = "f" + id + ".ttf";
        fonts += FontXml(id, "Budget Tiny", file);
        files.emplace_back(file, Program("Budget Tiny", "Q" + std::string(1, static_cast<char>('a' + i))));
    }
    FontPackage package = OpenFontPackage("<ofd:Fonts>" + fonts + "</ofd:Fonts>", files);
    ASSERT_NE(package.page, nullptr);
    const uint64_t each = files[0].second.size();
    {
        std::lock_guard<std::mutex> guard(package.document->GetFontLock());
        package.document->GetFontCache()->SetProgramBudget(3 * each + each / 2);
    }
    auto record = std::make_shared<CDiagnostics>();
    CDiagnosticsScope scope(record, "Doc_0/PublicRes.xml");
    int embedded = 0, standIns = 0;
    for (int i = 0; i < 8; ++i) {
        auto text = TextIn(20 + i);
        Font* font = GetTextObjectFont(package.page, text.get());
        ASSERT_NE(font, nullptr) << i;
        (font->IsEmbedded() ? embedded : standIns) += 1;
        // Asked again, the answer is kept: nothing more is read.
        EXPECT_EQ(GetTextObjectFont(package.page, text.get()), font);
    }
    EXPECT_EQ(embedded, 3);
    EXPECT_EQ(standIns, 5);
    EXPECT_EQ(ProgramReads(package.document), 3u);
    {
        std::lock_guard<std::mutex> guard(package.document->GetFontLock());
        EXPECT_EQ(package.document->GetFontCache()->GetProgramBytesCharged(), 3 * each);
    }
    size_t said = 0;
    for (const Diagnostic& entry : record->Entries())
        if (entry.message.find("font programs pass") != std::string::npos) said += entry.count;
    EXPECT_EQ(said, 5u);
}

TEST(CDocFontCache, EqualChecksumsOfDifferentProgramsGiveTwoFonts) {
    const std::string one = Program("Clash Tiny", "Qq");
    // Raise one byte by 1 and lower the next by 31: the checksum stays.
    std::string two = one;
    const size_t at = two.find(std::string("\0Q\0q", 4));
    ASSERT_NE(at, std::string::npos);
    two[at + 1] = static_cast<char>(two[at + 1] + 1);
    two[at + 2] = static_cast<char>(two[at + 2] - 31);
    ASSERT_NE(one, two);
    ASSERT_EQ(CDocFontCache::Checksum(reinterpret_cast<const uint8_t*>(one.data()), one.size()),
              CDocFontCache::Checksum(reinterpret_cast<const uint8_t*>(two.data()), two.size()));

    FontPackage package = OpenFontPackage("<ofd:Fonts>" + FontXml("10", "Clash Tiny", "a.ttf") +
                                              FontXml("11", "Clash Tiny", "b.ttf") +
                                              FontXml("12", "Clash Tiny", "c.ttf") + "</ofd:Fonts>",
                                          {{"a.ttf", one}, {"b.ttf", two}, {"c.ttf", two}});
    ASSERT_NE(package.page, nullptr);
    auto t10 = TextIn(10), t11 = TextIn(11), t12 = TextIn(12);
    Font* first = GetTextObjectFont(package.page, t10.get());
    Font* second = GetTextObjectFont(package.page, t11.get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->GetProgramData()), second->GetProgramSize()),
              two);
    // A third program equal to the second one shares the second's font.
    EXPECT_EQ(GetTextObjectFont(package.page, t12.get()), second);
}

TEST(CDocFontCache, WhatAFontResourceLoadsAs) {
    struct Case {
        const char* note;
        std::string fontXml;
        std::string file;
        bool loads;
        bool embedded;
    };
    const Case cases[] = {
        {"a program", FontXml("10", "Tiny", "f.ttf"), Program("Tiny"), true, true},
        {"an empty program: no font, no fallback", FontXml("10", "宋体", "f.ttf"), "", false, false},
        {"a program that is no font: the installed font of its name", FontXml("10", "宋体", "f.ttf"),
         "not a font program", true, false},
        {"a missing program file: the installed font", FontXml("10", "宋体", "missing.ttf"), "", true, false},
        {"no program: the installed font", FontXml("10", "宋体", ""), "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        FontPackage package =
            OpenFontPackage("<ofd:Fonts>" + c.fontXml + "</ofd:Fonts>", {{"f.ttf", c.file}});
        ASSERT_NE(package.page, nullptr);
        auto text = TextIn(10);
        Font* font = GetTextObjectFont(package.page, text.get());
        ASSERT_EQ(font != nullptr, c.loads);
        EXPECT_EQ(CachedFonts(package.document), c.loads ? 1u : 0u);
        if (!font) continue;
        EXPECT_TRUE(font->HasFace());
        EXPECT_EQ(font->IsEmbedded(), c.embedded);
        if (!c.embedded) {
            ASSERT_NE(font->GetSubstitute(), nullptr);
            EXPECT_NE(font->GlyphFromCharCode(0x5B8B), 0u);  // 宋
        }
    }
}

TEST(CDocFontCache, FontNamingAnotherResourceGivesNothing) {
    FontPackage package =
        OpenFontPackage("<ofd:DrawParams><ofd:DrawParam ID=\"20\"/></ofd:DrawParams><ofd:Fonts>" +
                        FontXml("10", "Tiny", "") + "</ofd:Fonts>");
    ASSERT_NE(package.page, nullptr);
    auto drawParam = TextIn(20);
    EXPECT_EQ(GetTextObjectFont(package.page, drawParam.get()), nullptr);
    EXPECT_EQ(GetTextObjectFont(package.page, nullptr), nullptr);
    EXPECT_EQ(GetTextObjectFont(nullptr, drawParam.get()), nullptr);
    EXPECT_EQ(GetFontByID(package.page, "30"), nullptr);
    EXPECT_EQ(CachedFonts(package.document), 0u);
}

// Text whose Font names nothing keeps its text: every such ID gets the
// document's one default font, and no ID is cached for it.
TEST(CDocFontCache, FontNamingNoResourceGetsTheDefaultFont) {
    FontPackage package = OpenFontPackage("<ofd:Fonts>" + FontXml("10", "Tiny", "") + "</ofd:Fonts>");
    ASSERT_NE(package.page, nullptr);
    auto missing = TextIn(30), another = TextIn(31);
    Font* font = GetTextObjectFont(package.page, missing.get());
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasFace());
    EXPECT_NE(font->GlyphFromCharCode('H'), 0u);
    EXPECT_EQ(GetTextObjectFont(package.page, another.get()), font);
    std::unique_ptr<Font> simsun = LoadDefaultFont();
    ASSERT_NE(simsun, nullptr);
    EXPECT_EQ(font->GetFaceName(), simsun->GetFaceName());
    EXPECT_EQ(CachedFonts(package.document), 0u);
}

TEST(CDocFontCache, NewProgramOfAResourceIsLoadedAnew) {
    const std::string before = Program("Before Tiny");
    const std::string after = Program("After Tiny");
    FontPackage package =
        OpenFontPackage("<ofd:Fonts>" + FontXml("10", "Tiny", "f.ttf") + "</ofd:Fonts>", {{"f.ttf", before}});
    ASSERT_NE(package.page, nullptr);
    auto text = TextIn(10);
    Font* old = GetTextObjectFont(package.page, text.get());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetFamilyName(), "Before TinyQq");
    auto* resource = dynamic_cast<CFont*>(package.document->GetResources()->FindResource("10").get());
    ASSERT_NE(resource, nullptr);
    ASSERT_TRUE(resource->SetFontFileData(CreateMemoryStreamCopy(after.data(), after.size()), false));
    Font* renewed = GetTextObjectFont(package.page, text.get());
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->GetFamilyName(), "After TinyQq");
}

TEST(CDocFontCache, SystemFontIsCachedByFamilyAlone) {
    FontPackage package = OpenFontPackage("");
    ASSERT_NE(package.page, nullptr);
    Font* bold = GetCachedSystemFont(package.page, "Kelvane Sans Test", kFontFlagBold, 0);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(bold->GetSubstitute(), nullptr);
    EXPECT_EQ(bold->GetSubstitute()->weight, 700);
    EXPECT_EQ(GetCachedSystemFont(package.page, "Kelvane Sans Test", 0, 936), bold);
    EXPECT_EQ(bold->GetSubstitute()->weight, 700);
    // Uncached: a new font each time, owned by the caller.
    std::unique_ptr<Font> one = LoadFamilyFont("Kelvane Sans Test", kFontFlagItalic, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one.get(), bold);
    EXPECT_EQ(one->GetSubstitute()->italicAngle, -12);
}

}  // namespace
}  // namespace XK
