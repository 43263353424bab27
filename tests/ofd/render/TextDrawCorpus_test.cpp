// Real OFD files whose pages are mostly text render every page with their
// fonts found and the device stack balanced, and their pages are not left
// blank. Skipped without the corpus. With KR_RENDER_DUMP set to a folder,
// the renders are written there as PNG files for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ofd/font/FontLookup.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CTextObject.h"
#include "ofd/render/RenderPage.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/WeightedGlyph.h"
#include "ofd/render/CTextRip.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

const char* const kFolder = "ofd/ofdrw/ofdrw-converter/src/test/resources/";
const char* const kFiles[] = {"999.ofd", "zsbk.ofd", "ano.ofd", "文字横向-数科.ofd", "透明度文字.ofd", "pattern类型.ofd"};

// A document of the converter folder; no parser when the file is missing.
struct CorpusDoc {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

CorpusDoc OpenConverterFile(const char* name) {
    CorpusDoc doc;
    const fs::path path = fs::path(KR_CORPUS_DIR) / kFolder / fs::u8path(name);
    if (!fs::exists(path)) return doc;
    doc.parser.reset(CreateParser(Utf8ToWide(path.string())));
    if (doc.parser) doc.document = doc.parser->GetDocument(DocRef{0, -1});
    return doc;
}

// The text object with the ID among the page's layers; null when none.
CTextObject* FindText(CPage* page, uint32_t id) {
    if (!page) return nullptr;
    page->LoadContent();
    for (int l = 0; l < page->GetLayerCount(); ++l)
        for (int o = 0; o < page->GetLayer(l)->GetObjectCount(); ++o) {
            auto* text = dynamic_cast<CTextObject*>(page->GetLayer(l)->GetObject(o));
            if (text && text->GetID() == id) return text;
        }
    return nullptr;
}

// The glyph runs of one TextCode group of the text in the font.
std::vector<GlyphRun> GroupRuns(CTextRip& rip, CTextObject* text, int group, Font* font) {
    std::vector<GlyphRun> runs;
    GlyphRun current;
    current.font = font;
    rip.BuildGlyphRuns(runs, text->GetTextCodeGroup(group), current);
    runs.push_back(current);
    return runs;
}

TEST(TextDrawCorpus, TextPagesRenderWithTheirFonts) {
    const fs::path folder = fs::path(KR_CORPUS_DIR) / kFolder;
    if (!fs::exists(folder)) GTEST_SKIP() << "corpus not present";
    const char* dump = std::getenv("KR_RENDER_DUMP");
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const fs::path path = folder / fs::u8path(name);
        if (!fs::exists(path)) continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(path.string())));
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        int texts = 0;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            CPage* page = document->GetPage(i);
            ASSERT_TRUE(page && page->LoadContent());
            for (int l = 0; l < page->GetLayerCount(); ++l) {
                CLayer* layer = page->GetLayer(l);
                for (int o = 0; layer && o < layer->GetObjectCount(); ++o) {
                    auto* text = dynamic_cast<CTextObject*>(layer->GetObject(o));
                    if (!text) continue;
                    ++texts;
                    EXPECT_TRUE(GetTextObjectFont(page, text)) << "page " << i << " object " << text->GetID();
                }
            }
            // 72 dpi.
            CFX_RectF box;
            page->GetVisibleBox(box);
            const int w = std::max(1, static_cast<int>(box.width * 72 / 25.4f));
            const int h = std::max(1, static_cast<int>(box.height * 72 / 25.4f));
            test::RenderJob job;
            job.items.push_back({page, nullptr});
            job.matrix = GetPageFitMatrix(page, w, h, 0);
            job.width = w;
            job.height = h;
            auto bitmap = test::Render(std::move(job));
            bool ink = false;
            for (int y = 0; y < h && !ink; ++y)
                for (int x = 0; x < w && !ink; ++x) ink = bitmap->GetPixel(x, y) != test::kWhite;
            EXPECT_TRUE(ink) << "page " << i << " is blank";
            if (dump) {
                const std::string file = fs::path(name).stem().string() + "_text_" + std::to_string(i) + ".png";
                std::ofstream(fs::path(dump) / file, std::ios::binary)
                    << test::EncodePng(w, h, 4, [&](int x, int y) { return bitmap->GetPixel(x, y); });
            }
        }
        EXPECT_GT(texts, 0) << "no text objects";
    }
}

TEST(TextDrawCorpus, LigatureTransformsOnAnInstalledFontDrawTheirLetters) {
    // z.ofd page 2: "He affixed his fine sign." in Times New Roman without a
    // font program, both "fi" given as one glyph of the producer's font.
    CorpusDoc doc = OpenConverterFile("z.ofd");
    if (!doc.parser) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(doc.document);
    CPage* page = doc.document->GetPage(1);
    CTextObject* text = FindText(page, 11077);
    ASSERT_TRUE(text);
    Font* font = GetTextObjectFont(page, text);
    ASSERT_TRUE(font && !font->IsEmbedded());
    CTextRip rip(nullptr, nullptr, CFX_Matrix(), page, text);
    const std::vector<GlyphRun> runs = GroupRuns(rip, text, 0, font);
    std::u32string drawn;
    std::vector<float> xs;
    for (const GlyphRun& run : runs)
        for (size_t i = 0; i < run.items.size(); ++i) {
            drawn += static_cast<char32_t>(run.unicodes[i]);
            xs.push_back(run.items[i].originX);
            EXPECT_EQ(run.items[i].glyphIndex, run.font->GlyphFromCharCode(run.unicodes[i])) << i;
            EXPECT_NE(run.items[i].glyphIndex, 0u) << i;
        }
    EXPECT_EQ(drawn, U"Heaffixedhisfinesign.");
    ASSERT_EQ(xs.size(), 21u);
    // Each "fi" takes one slot, and the letters after it stay on the
    // producer's slots: its 'f' at the sum of the first four DeltaX
    // entries, 'x' at the first five, 'n' of "fine" at the first twelve.
    EXPECT_NEAR(xs[4], 10.75f + 10.25f + 6.52f + 4.74f, 1e-3);
    EXPECT_NEAR(xs[6], 10.75f + 10.25f + 6.52f + 4.74f + 9.06f, 1e-3);
    EXPECT_NEAR(xs[14], 10.75f + 10.25f + 6.52f + 4.74f + 9.06f + 7.36f + 6.61f + 12.09f + 7.45f + 4.06f + 9.49f +
                            8.16f,
                1e-3);
    // 'i' of "affixed" follows its 'f' by the face's advance.
    EXPECT_GT(xs[5], xs[4]);
    EXPECT_LT(xs[5], xs[6]);
}

TEST(TextDrawCorpus, LatinInSongTextDoesNotOverlap) {
    // 透明度文字.ofd: "OFD Reader&Writer" in file-less 宋体 at 1.5 mm steps
    // of a Size of 3 mm: half an em per letter.
    CorpusDoc doc = OpenConverterFile("透明度文字.ofd");
    if (!doc.parser) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(doc.document);
    CPage* page = doc.document->GetPage(0);
    CTextObject* text = FindText(page, 4);
    ASSERT_TRUE(text);
    Font* font = GetTextObjectFont(page, text);
    ASSERT_TRUE(font);
    CTextRip rip(nullptr, nullptr, CFX_Matrix(), page, text);
    if (!rip.GetLatinStandInFont()) GTEST_SKIP() << "no half-width face is installed";
    const std::vector<GlyphRun> runs = GroupRuns(rip, text, 0, font);
    struct Placed {
        char32_t ch;
        float left, right;  // ink, mm
    };
    std::vector<Placed> placed;
    const float size = text->GetSize();
    for (const GlyphRun& run : runs)
        for (size_t i = 0; i < run.items.size(); ++i) {
            FontGlyphBox box;
            if (!run.font->GetGlyphBBox(run.items[i].glyphIndex, box)) continue;
            placed.push_back({static_cast<char32_t>(run.unicodes[i]), run.items[i].originX + box.left * size / 1000,
                              run.items[i].originX + box.right * size / 1000});
        }
    int letters = 0;
    for (size_t i = 0; i + 1 < placed.size(); ++i) {
        if (placed[i].ch >= 0x80 || placed[i + 1].ch >= 0x80 || placed[i].ch == ' ' || placed[i + 1].ch == ' ')
            continue;
        ++letters;
        EXPECT_LE(placed[i].right, placed[i + 1].left + 0.05f)
            << static_cast<char>(placed[i].ch) << " runs into " << static_cast<char>(placed[i + 1].ch);
    }
    EXPECT_GE(letters, 12);
}

TEST(TextDrawCorpus, ThaiAndTamilTextFindsFaces) {
    // z.ofd pages 3 and 4: Thai in Tahoma, Tamil in Latha, neither embedded.
    CorpusDoc doc = OpenConverterFile("z.ofd");
    if (!doc.parser) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(doc.document);
    int scriptGlyphs = 0;
    for (int index : {2, 3}) {
        CPage* page = doc.document->GetPage(index);
        ASSERT_TRUE(page && page->LoadContent());
        for (int l = 0; l < page->GetLayerCount(); ++l)
            for (int o = 0; o < page->GetLayer(l)->GetObjectCount(); ++o) {
                auto* text = dynamic_cast<CTextObject*>(page->GetLayer(l)->GetObject(o));
                if (!text) continue;
                Font* font = GetTextObjectFont(page, text);
                ASSERT_TRUE(font);
                CTextRip rip(nullptr, nullptr, CFX_Matrix(), page, text);
                for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
                    for (const GlyphRun& run : GroupRuns(rip, text, g, font))
                        for (size_t i = 0; i < run.items.size(); ++i) {
                            const uint32_t ch = run.unicodes[i];
                            if (!((ch >= 0x0E00 && ch <= 0x0E7F) || (ch >= 0x0B80 && ch <= 0x0BFF))) continue;
                            ++scriptGlyphs;
                            EXPECT_NE(run.items[i].glyphIndex, kInvisibleGlyph)
                                << "page " << index + 1 << " U+" << std::hex << ch;
                        }
                }
            }
    }
    EXPECT_EQ(scriptGlyphs, 8);
}

}  // namespace
}  // namespace XK
