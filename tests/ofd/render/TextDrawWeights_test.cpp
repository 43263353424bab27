// Weighted glyphs: the emboldening strengths, the outline of a stem at
// weights 100, 400 and 700, the clamp to 100 ... 900 on every route, the
// outline cache's sharing by weight / 16, and the device-text and outline
// routes placing a text at the same spot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ofd/font/FontLookup.h"
#include "ofd/pdfext/CGlyphCache.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/WeightedGlyph.h"
#include "tests/ofd/render/TextDrawFixture.h"

namespace XK {
namespace {

constexpr float kEmUnit = 1.0f / 4096;  // 1/64 pixel at 64 pixels per em, in em

TEST(TextDrawWeights, EmboldenStrengthsFollowTheWeight) {
    struct Case {
        long em;
        int weight;
        int xs, ys;
    };
    const Case cases[] = {
        {4096, 700, 100, 50}, {4096, 100, -100, -50}, {4096, 400, 0, 0}, {4096, 410, 3, 1},
        {4096, 900, 168, 84}, {4096, 99, 0, 0},       {2048, 700, 50, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        int xs = -1, ys = -1;
        GetEmboldenStrength(c.em, c.weight, xs, ys);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
    }
}

TEST(TextDrawWeights, WeightWidensOrThinsTheStemByItsStrength) {
    // The stem of 'A' is 0.2 em wide and 0.7 em high, from (0.1, 0). 700
    // adds 100/4096 em across and 50/4096 em up; 100 takes the same away;
    // 400 is FreeType's outline as designed.
    Font font;
    const std::string program = test::MakeDrawFont({});
    ASSERT_TRUE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    struct Case {
        int weight;
        float dx, dy;
    };
    const Case cases[] = {{400, 0, 0}, {700, 100 * kEmUnit, 50 * kEmUnit}, {100, -100 * kEmUnit, -50 * kEmUnit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        std::unique_ptr<CFX_PathData> path = LoadWeightedGlyphPath(font, 1, c.weight);
        ASSERT_TRUE(path);
        CFX_FloatRect box = path->GetBoundingBox();
        EXPECT_NEAR(box.right - box.left, 0.2f + c.dx, kEmUnit);
        EXPECT_NEAR(box.top - box.bottom, 0.7f + c.dy, kEmUnit);
        // FreeType keeps the left and bottom edges where they were.
        EXPECT_NEAR(box.left, 0.1f, kEmUnit);
        EXPECT_NEAR(box.bottom, 0.0f, kEmUnit);
    }
    EXPECT_FALSE(LoadWeightedGlyphPath(font, 0, 400)) << "glyph 0 has no outline";
    EXPECT_FALSE(LoadWeightedGlyphPath(font, kInvisibleGlyph, 400));
    EXPECT_FALSE(LoadWeightedGlyphPath(font, 99, 400)) << "no such glyph";
}

TEST(TextDrawWeights, WeightIsClampedOnTheOutlineRoute) {
    // The setter stores any Weight: 50 draws as 100, 1000 and 5000 as 900.
    auto outlineWidth = [](int weight) {
        test::RenderDoc doc = test::OpenDoc(
            test::TextDocSpec(test::TextXml("", "<ofd:TextCode X=\"10\" Y=\"20\">A</ofd:TextCode>", "10", "40")));
        CTextObject* text = test::FirstText(doc.Page(0));
        EXPECT_TRUE(text);
        if (!text) return 0.0f;
        text->SetWeight(weight);
        CFX_PathData path;
        CTextRip(nullptr, nullptr, CFX_Matrix(), doc.Page(0), text).BuildTextOutline(nullptr, nullptr, path);
        CFX_FloatRect box = path.GetBoundingBox();
        return box.right - box.left;
    };
    const float w100 = outlineWidth(100);
    const float w400 = outlineWidth(400);
    const float w900 = outlineWidth(900);
    EXPECT_LT(w100, w400);
    EXPECT_LT(w400, w900);
    EXPECT_FLOAT_EQ(outlineWidth(50), w100);
    EXPECT_FLOAT_EQ(outlineWidth(1000), w900);
    EXPECT_FLOAT_EQ(outlineWidth(5000), w900);
}

TEST(TextDrawWeights, CacheSharesOutlinesWithinSixteenWeightSteps) {
    Font font;
    const std::string program = test::MakeDrawFont({});
    ASSERT_TRUE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    CGlyphCache cache;
    std::shared_ptr<const CFX_PathData> at400 = cache.LoadGlyphPath(font, 1, 400);
    ASSERT_TRUE(at400);
    EXPECT_EQ(cache.LoadGlyphPath(font, 1, 410), at400);
    EXPECT_EQ(cache.LoadGlyphPath(font, 1, 415), at400);
    std::shared_ptr<const CFX_PathData> at416 = cache.LoadGlyphPath(font, 1, 416);
    ASSERT_TRUE(at416);
    EXPECT_NE(at416, at400);
    EXPECT_EQ(cache.LoadGlyphPath(font, 2, 400), cache.LoadGlyphPath(font, 2, 400));
    // A glyph that does not load is remembered as such.
    EXPECT_FALSE(cache.LoadGlyphPath(font, 99, 400));
    EXPECT_EQ(cache.GetOutlineCount(), 4u);
    EXPECT_EQ(cache.GetFaceCount(), 1u);
    // A second font over another copy of the program is another face.
    Font other;
    ASSERT_TRUE(other.LoadEmbedded(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    EXPECT_NE(cache.LoadGlyphPath(other, 1, 400), at400);
    EXPECT_EQ(cache.GetFaceCount(), 2u);
}

TEST(TextDrawWeights, LargeGlyphIndicesDoNotMeetOtherWeights) {
    // In a 65,535-glyph CJK font, glyph 40000 at weight 400 and glyph 7232
    // at weight 416 would share one packed 32-bit key (40000 + 25 * 2^15 =
    // 7232 + 26 * 2^15); the cache keeps them apart.
    std::unique_ptr<Font> font = LoadFamilyFont("宋体", 0, 134);
    if (!font || !LoadWeightedGlyphPath(*font, 40000, 400) || !LoadWeightedGlyphPath(*font, 7232, 400))
        GTEST_SKIP() << "no installed CJK font with 40,000 glyphs";
    CGlyphCache cache;
    std::shared_ptr<const CFX_PathData> high = cache.LoadGlyphPath(*font, 40000, 400);
    std::shared_ptr<const CFX_PathData> low = cache.LoadGlyphPath(*font, 7232, 416);
    ASSERT_TRUE(high && low);
    EXPECT_NE(high, low);
    EXPECT_EQ(cache.GetOutlineCount(), 2u);
}

// The darkness of a bitmap over white (the ink's area in pixels) and its
// centre.
struct Darkness {
    double total = 0, x = 0, y = 0;
};

Darkness MeasureDarkness(const CFX_DIBitmap& bitmap) {
    Darkness d;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const double v = (255 - static_cast<int>(bitmap.GetPixel(x, y) & 0xFF)) / 255.0;
            d.total += v, d.x += v * (x + 0.5), d.y += v * (y + 0.5);
        }
    if (d.total > 0) d.x /= d.total, d.y /= d.total;
    return d;
}

TEST(TextDrawWeights, DeviceTextAndOutlinesPutTheGlyphsAtTheSameSpot) {
    // Weight 400 is device text, 401 the outline route with the same outline
    // (its strength truncates to 0): the same ink at the same place. MuPDF's
    // glyph cache snaps device glyphs to its pixel grid, so edges may differ
    // by a pixel and the ink's centre by half of one.
    auto draw = [](int weight, const std::string& extra) {
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml(
            extra,
            "<ofd:TextCode X=\"3.3\" Y=\"15.7\" DeltaX=\"7.1 6.2\">ABC</ofd:TextCode>"
            "<ofd:TextCode X=\"4.6\" Y=\"40.2\" DeltaX=\"11\">CA</ofd:TextCode>",
            "10", "12")));
        CTextObject* text = test::FirstText(doc.Page(0));
        EXPECT_TRUE(text);
        if (text) text->SetWeight(weight);
        return test::DrawText(doc.Page(0), text, 255, nullptr, 2.0f, 128);
    };
    const char* variants[] = {"", "CharDirection=\"90\" HScale=\"0.7\"", "Italic=\"true\" CTM=\"1 0.2 -0.1 1 2 3\""};
    for (const char* extra : variants) {
        SCOPED_TRACE(extra);
        auto device = draw(400, extra);
        auto outline = draw(401, extra);
        const Darkness a = MeasureDarkness(*device), b = MeasureDarkness(*outline);
        ASSERT_GT(a.total, 200);
        EXPECT_NEAR(a.total, b.total, a.total * 0.03);
        EXPECT_NEAR(a.x, b.x, 0.5);
        EXPECT_NEAR(a.y, b.y, 0.5);
        const test::InkBox p = test::FindInk(*device), q = test::FindInk(*outline);
        EXPECT_NEAR(p.left, q.left, 1);
        EXPECT_NEAR(p.top, q.top, 1);
        EXPECT_NEAR(p.right, q.right, 1);
        EXPECT_NEAR(p.bottom, q.bottom, 1);
    }
}

TEST(TextDrawWeights, HeavierWeightsDrawMoreInk) {
    int previous = 0;
    for (const char* weight : {"100", "400", "700", "900"}) {
        SCOPED_TRACE(weight);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml(
            std::string("Weight=\"") + weight + "\"", "<ofd:TextCode X=\"5\" Y=\"50\" DeltaX=\"12\">AAAA</ofd:TextCode>",
            "10", "40")));
        auto bitmap = test::DrawText(doc.Page(0), test::FirstText(doc.Page(0)));
        int ink = test::FindInk(*bitmap, 128).count;
        EXPECT_GT(ink, previous);
        previous = ink;
    }
}

}  // namespace
}  // namespace XK
