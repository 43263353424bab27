// Signature seals on a rendered page: the stamp clip, the blend into the
// pixels already drawn, grey seals, seal documents given as OFD packages
// (rendered at the stamp's device size, turned with the page), the branch
// for devices that cannot read their pixels, and what is skipped.
#include "ofd/render/CSealRip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RenderFixture.h"
#include "SealFixture.h"
#include "SheetFixture.h"
#include "ofd/pdfext/RenderDevice.h"

namespace XK {
namespace {

using test::FilledRect;
using test::kBlack;
using test::kBlue;
using test::kRed;
using test::kWhite;

constexpr uint32_t kNearWhite = 0xFFFCFDFB;
constexpr uint32_t kLiftedRed = 0xFF7F0000;

bool SameRect(const CFX_RectF& a, const CFX_RectF& b) {
    return std::fabs(a.left - b.left) < 1e-4f && std::fabs(a.top - b.top) < 1e-4f &&
           std::fabs(a.width - b.width) < 1e-4f && std::fabs(a.height - b.height) < 1e-4f;
}

TEST(RenderSeals, ClipRectTable) {
    struct Case {
        const char* name;
        OfdBox boundary, clip;
        CFX_RectF want;
    };
    const Case cases[] = {
        {"clip relative to the boundary", {50, 60, 20, 20}, {1, 1, 10, 10}, {51, 61, 10, 10}},
        {"no clip", {50, 60, 20, 20}, {0, 0, 0, 0}, {50, 60, 20, 20}},
        {"clip cut to the boundary", {50, 60, 20, 20}, {15, 15, 10, 10}, {65, 75, 5, 5}},
        {"clip narrower than 0.0001", {50, 60, 20, 20}, {1, 1, 0.00005f, 10}, {50, 60, 20, 20}},
        {"clip outside the boundary", {50, 60, 20, 20}, {30, 30, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFX_RectF got = CSealRip::GetClipRect(c.boundary, c.clip);
        EXPECT_TRUE(SameRect(got, c.want)) << got.left << " " << got.top << " " << got.width << " " << got.height;
    }
}

TEST(RenderSeals, SealPageSizeKeepsTheBoxAspect) {
    CFX_Matrix quarterTurn;
    CPage::GetDisplayMatrix(quarterTurn, {0, 0, 64, 64}, 0, 0, 128, 128, 1);
    struct Case {
        const char* name;
        OfdBox box;
        CFX_Matrix matrix;
        float width, height;
    };
    const Case cases[] = {
        {"wide box, upright", {10, 10, 40, 20}, CFX_Matrix::Scaling(2, 2), 80, 40},
        {"wide box, quarter turn: its own size", {10, 10, 40, 20}, quarterTurn, 80, 40},
        {"tall box, quarter turn", {10, 10, 20, 40}, quarterTurn, 40, 80},
        {"square box, quarter turn", {10, 10, 30, 30}, quarterTurn, 60, 60},
        {"stretched wide box", {0, 0, 40, 20}, CFX_Matrix::Scaling(1, 4), 40, 80},
        {"eighth turn", {0, 0, 40, 20}, {0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 0, 0}, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float w = 0, h = 0;
        CSealRip::GetSealPageSize(CSealRip::GetSealMatrix(c.box, c.matrix), w, h);
        EXPECT_NEAR(w, c.width, 1e-3);
        EXPECT_NEAR(h, c.height, 1e-3);
    }
    // A box far larger than the cap renders at the cap, with its aspect.
    float w = 0, h = 0;
    OfdBox huge{0, 0, 40, 20};
    CSealRip::GetSealPageSize(CSealRip::GetSealMatrix(huge, CFX_Matrix::Scaling(1000, 1000)), w, h);
    EXPECT_LE(static_cast<double>(w) * h, CSealRip::kMaxSealPagePixels * 1.001);
    EXPECT_NEAR(w / h, 2.0, 1e-3);
}

TEST(RenderSeals, StampClipsToClipAndBoundary) {
    test::FixedSealProxy red(test::SolidPng(8, 8, kRed));
    struct Case {
        const char* name;
        OfdBox clip;
        int inX, inY;    // inside the clip
        int outX, outY;  // inside the Boundary, outside the clip
    };
    const Case cases[] = {
        {"no clip: the boundary", {0, 0, 0, 0}, 12, 12, 55, 55},
        {"clip (5, 5, 10, 10)", {5, 5, 10, 10}, 17, 17, 12, 12},
        {"fractional clip", {5.5f, 5.5f, 10, 10}, 20, 20, 30, 30},
        {"clip beyond the boundary", {30, 30, 40, 40}, 45, 45, 35, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(""))}, "");
        ASSERT_TRUE(test::AddStamp(doc.document, doc.Page(0), {10, 10, 40, 40}, c.clip, red));
        auto bitmap = test::RenderPage(doc.Page(0));
        EXPECT_PIXEL(*bitmap, c.inX, c.inY, kRed);
        EXPECT_PIXEL(*bitmap, c.outX, c.outY, kWhite);
        EXPECT_PIXEL(*bitmap, 5, 5, kWhite);
    }
}

// The picture: its left half near white (the paper of the seal), its right
// half red. Page content: a black bar standing for text across both halves.
struct BlendScene {
    test::FixedSealProxy proxy{test::EncodePng(8, 8, 4, [](int x, int) { return x < 4 ? kNearWhite : kRed; })};
    test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(FilledRect(1, 20, 20, 20, 10, "0 0 0")))}, "");
    CStamp* stamp = test::AddStamp(doc.document, doc.Page(0), {10, 10, 40, 40}, {}, proxy);
};

TEST(RenderSeals, SealBlendsIntoThePage) {
    struct Case {
        const char* name;
        bool sealGray;
        int mode;
        bool stampGrey;
        uint32_t overWhite, overText;
    };
    const Case cases[] = {
        {"colour", false, 0, false, kRed, kLiftedRed},
        {"SealGray", true, 0, false, 0xFF4C4C4C, 0xFF0B0B0B},
        {"colour mode 5", false, 5, false, 0xFF4C4C4C, 0xFF0B0B0B},
        {"failed signature", false, 0, true, 0xFF4C4C4C, 0xFF0B0B0B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendScene scene;
        ASSERT_TRUE(scene.stamp);
        scene.stamp->SetGrey(c.stampGrey);
        auto options = test::Options(0, c.mode);
        options->SealGray = c.sealGray;
        auto bitmap = test::RenderPage(scene.doc.Page(0), std::move(options));
        EXPECT_PIXEL(*bitmap, 45, 15, c.overWhite);
        EXPECT_PIXEL(*bitmap, 35, 25, c.overText);
        // Under the seal's near-white half the page stays as drawn.
        EXPECT_PIXEL(*bitmap, 25, 25, kBlack);
        EXPECT_PIXEL(*bitmap, 15, 15, kWhite);
    }
}

// Where the device cannot give its pixels (a clip that is not a rectangle
// is open) the seal is put over white; only SealGray and mode 5 grey it.
TEST(RenderSeals, DeviceWithoutReadBackGetsPictureOverWhite) {
    struct Case {
        const char* name;
        bool readable;
        bool stampGrey, grey;
        uint32_t overText, overPaper;
    };
    const Case cases[] = {
        {"readable", true, false, false, kLiftedRed, kWhite},
        {"not readable", false, false, false, kRed, kNearWhite},
        {"not readable, failed signature", false, true, false, kRed, kNearWhite},
        {"not readable, grey", false, false, true, 0xFF4C4C4C, kNearWhite},
    };
    auto picture = CFX_DIBitmap::Create(8, 8, DibFormat::kBgra);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, x < 4 ? kRed : kNearWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = CFX_DIBitmap::Create(32, 32, DibFormat::kBgra);
        bitmap->Clear(kBlack);
        auto device = RenderDevice::Create(bitmap.get());
        ASSERT_TRUE(device);
        device->SaveState();
        if (!c.readable) {
            CFX_PathData diamond;
            diamond.AppendPoint(-32, 16, CFX_PathData::kMoveTo);
            diamond.AppendPoint(16, -32, CFX_PathData::kLineTo);
            diamond.AppendPoint(64, 16, CFX_PathData::kLineTo);
            diamond.AppendPoint(16, 64, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
            device->SetClip_PathFill(diamond, nullptr, kFillWinding);
        }
        CSealRip rip(device.get(), nullptr, {0, 0, 32, 32});
        EXPECT_EQ(rip.DrawPicture(*picture, CFX_Matrix(32, 0, 0, 32, 0, 0), {0, 0, 32, 32}, c.stampGrey, c.grey), 0);
        device->RestoreState();
        test::ExpectBalanced(*device);
        device.reset();
        EXPECT_PIXEL(*bitmap, 8, 16, c.overText);
        // The seal's paper: the page shows through where pixels are read,
        // white covers it where they are not.
        EXPECT_PIXEL(*bitmap, 24, 16, c.readable ? kBlack : c.overPaper);
    }
}

// The page printed at 600 dpi and its sheet drawn again at 4 pixels per
// millimetre.
std::unique_ptr<CFX_DIBitmap> PrintAndDrawAgain(CPage* page, std::unique_ptr<RipOptions> options) {
    const float perMm = PrintSheetWriter::kDpi / 25.4f;
    const int side = static_cast<int>(std::ceil(64 * perMm));
    return test::PrintAndDrawAgain(page, std::move(options), CFX_Matrix(perMm, 0, 0, perMm, 0, 0), side, side,
                                   4 * 25.4f);
}

// On a print sheet, which cannot read its pixels back, the seal blends into
// the page as on screen, and the page's own drawing shows where the seal's
// picture is clear.
TEST(RenderSeals, OnAPrintSheetTheSealBlendsIntoThePageAsOnScreen) {
    struct Case {
        const char* name;
        int mode;
        bool showSeals;
        uint32_t overWhite, overText;
    };
    const Case cases[] = {
        {"colour", 0, true, kRed, kLiftedRed},
        {"colour mode 5", 5, true, 0xFF4C4C4C, 0xFF0B0B0B},
        {"seals hidden", 0, false, kWhite, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendScene scene;
        ASSERT_TRUE(scene.stamp);
        auto options = test::Options(c.showSeals ? 0u : uint32_t{RIP_NO_SEALS}, c.mode);
        std::unique_ptr<CFX_DIBitmap> sheet = PrintAndDrawAgain(scene.doc.Page(0), std::move(options));
        ASSERT_TRUE(sheet);
        // Millimetre (x, y) at the centre of its 4 x 4 pixels.
        auto at = [&](int x, int y) { return sheet->GetPixel(4 * x + 2, 4 * y + 2); };
        EXPECT_TRUE(test::Near(at(45, 15), c.overWhite, 3)) << test::Hex(at(45, 15));
        EXPECT_TRUE(test::Near(at(35, 25), c.overText, 3)) << test::Hex(at(35, 25));
        // Under the seal's clear half the text stays as printed, and the
        // paper around the seal stays white.
        EXPECT_TRUE(test::Near(at(25, 25), kBlack, 3)) << test::Hex(at(25, 25));
        EXPECT_TRUE(test::Near(at(15, 15), kWhite, 3)) << test::Hex(at(15, 15));
        EXPECT_TRUE(test::Near(at(55, 55), kWhite, 3)) << test::Hex(at(55, 55));
    }
}

// A seal given as an OFD document: its page (40 x 20 mm, red left half,
// blue right half) fills a 40 x 20 mm stamp upright and on a page turned
// clockwise, where the left half lands at the top.
TEST(RenderSeals, SealDocumentTurnsWithThePage) {
    std::string seal = test::SealPackage(40, 20, FilledRect(1, 0, 0, 20, 20, "255 0 0") +
                                                     FilledRect(2, 20, 0, 20, 20, "0 0 255"));
    ASSERT_FALSE(seal.empty());
    test::FixedSealProxy proxy(seal);
    struct Case {
        const char* name;
        int quarterTurns;
        int redX, redY, blueX, blueY;
    };
    const Case cases[] = {
        {"upright", 0, 30, 40, 90, 40},       // page (15, 20) and (45, 20) at 2 px/mm
        {"quarter turn", 1, 88, 30, 88, 90},  // (x, y) -> (128 - 2y, 2x)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(""))}, "");
        CStamp* stamp = test::AddStamp(doc.document, doc.Page(0), {10, 10, 40, 20}, {}, proxy);
        ASSERT_TRUE(stamp);
        ASSERT_TRUE(stamp->IsRawSealImage());
        test::RenderJob job;
        job.items.push_back({doc.Page(0), nullptr});
        job.width = job.height = 128;
        CPage::GetDisplayMatrix(job.matrix, {0, 0, 64, 64}, 0, 0, 128, 128, c.quarterTurns);
        auto bitmap = test::Render(std::move(job));
        EXPECT_PIXEL(*bitmap, c.redX, c.redY, kRed);
        EXPECT_PIXEL(*bitmap, c.blueX, c.blueY, kBlue);
        EXPECT_PIXEL(*bitmap, 4, 4, kWhite);
    }
}

TEST(RenderSeals, MissingPiecesDrawNothing) {
    const std::string redPng = test::SolidPng(8, 8, kRed);
    struct Case {
        const char* name;
        std::string picture;
        OfdBox boundary, clip;
        uint32_t flags;
        uint32_t want;  // at (30, 30)
    };
    const Case cases[] = {
        {"drawn", redPng, {10, 10, 40, 40}, {}, 0, kRed},
        {"seals hidden", redPng, {10, 10, 40, 40}, {}, RIP_NO_SEALS, kWhite},
        {"annotations hidden only", redPng, {10, 10, 40, 40}, {}, RIP_NO_ANNOTATIONS, kRed},
        {"no picture", "", {10, 10, 40, 40}, {}, 0, kWhite},
        {"picture neither image nor package", std::string(64, 'x'), {10, 10, 40, 40}, {}, 0, kWhite},
        {"broken package", "PK\x03\x04" + std::string(60, '\0'), {10, 10, 40, 40}, {}, 0, kWhite},
        {"package without pages", test::MakePackage({{"OFD.xml", test::OfdXml({})}}), {10, 10, 40, 40}, {}, 0, kWhite},
        {"empty boundary", redPng, {10, 10, 0, 40}, {}, 0, kWhite},
        {"clip outside the boundary", redPng, {10, 10, 40, 40}, {50, 50, 5, 5}, 0, kWhite},
        {"boundary off the page", redPng, {100, 100, 40, 40}, {}, 0, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FixedSealProxy proxy(c.picture);
        test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(""))}, "");
        ASSERT_TRUE(test::AddStamp(doc.document, doc.Page(0), c.boundary, c.clip, proxy));
        auto bitmap = test::RenderPage(doc.Page(0), test::Options(c.flags));
        EXPECT_PIXEL(*bitmap, 30, 30, c.want);
    }
}

TEST(RenderSeals, EveryStampOfThePageIsDrawn) {
    test::FixedSealProxy red(test::SolidPng(4, 4, kRed));
    test::FixedSealProxy blue(test::SolidPng(4, 4, kBlue));
    test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(""))}, "");
    ASSERT_TRUE(test::AddStamp(doc.document, doc.Page(0), {2, 2, 20, 20}, {}, red));
    ASSERT_TRUE(test::AddStamp(doc.document, doc.Page(0), {30, 30, 20, 20}, {}, blue));
    ASSERT_EQ((doc.Page(0)->StampsEnd() - doc.Page(0)->StampsBegin()), 2);
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 10, 10, kRed);
    EXPECT_PIXEL(*bitmap, 40, 40, kBlue);
    EXPECT_PIXEL(*bitmap, 26, 26, kWhite);
}

// The read-back the seal drawing relies on, at the device's edges: pixels
// outside the device come back transparent, the others as drawn.
TEST(RenderSeals, ReadBackCutsAtTheDeviceEdge) {
    auto target = CFX_DIBitmap::Create(4, 4, DibFormat::kBgra);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) target->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(16 * y + x));
    auto device = RenderDevice::Create(target.get());
    ASSERT_TRUE(device);
    struct Case {
        int left, top;
        DibFormat format;
    };
    const Case cases[] = {{-2, -1, DibFormat::kBgra}, {2, 3, DibFormat::kBgra}, {-2, -1, DibFormat::kBgr},
                          {3, 1, DibFormat::kBgr},    {-5, 0, DibFormat::kBgra}, {0, 0, DibFormat::kBgra}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
        auto back = CFX_DIBitmap::Create(4, 3, c.format);
        back->Clear(kRed);
        ASSERT_TRUE(device->GetDIBits(back.get(), c.left, c.top));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                int sx = c.left + x, sy = c.top + y;
                bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                uint32_t want = inside ? 0xFF000000u | static_cast<uint32_t>(16 * sy + sx)
                                       : (c.format == DibFormat::kBgra ? 0u : kBlack);
                EXPECT_EQ(back->GetPixel(x, y), want) << x << ", " << y;
            }
    }
}

}  // namespace
}  // namespace XK
