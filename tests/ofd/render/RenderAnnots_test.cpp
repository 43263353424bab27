// Annotation appearances on a rendered page: the Boundary as origin and
// clip, Highlight multiplied into the page (dark content stays dark), the
// show flags, and the colour mode of the layer a Highlight is drawn in.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "RenderFixture.h"
#include "SealFixture.h"

namespace XK {
namespace {

using test::FilledRect;
using test::kBlack;
using test::kRed;
using test::kWhite;

constexpr uint32_t kYellow = 0xFFFFFF00;

// Page content: a black square (10 x 10 mm at 20, 20) standing for text.
std::string DarkContent() { return test::Content(test::Layer(FilledRect(1, 20, 20, 10, 10, "0 0 0"))); }

// A yellow appearance larger than the Boundary (15, 15, 30, 20): it starts
// 5 mm above and left of the Boundary's origin, where the Boundary clips.
std::string BoundedAnnot(const std::string& type, const std::string& annotAttributes = {}) {
    return test::AnnotXml(type, "Boundary=\"15 15 30 20\"", FilledRect(501, -5, -5, 40, 30, "255 255 0"),
                          annotAttributes);
}

std::unique_ptr<CFX_DIBitmap> RenderFirstPage(const test::RenderDoc& doc, std::unique_ptr<RipOptions> options) {
    CPage* page = doc.Page(0);
    if (!page) {
        ADD_FAILURE() << "no page";
        return nullptr;
    }
    return test::RenderPage(page, std::move(options));
}

TEST(RenderAnnots, HighlightMultipliesWhileOtherTypesPaint) {
    struct Case {
        const char* name;
        std::string annot;
        uint32_t onDark;     // (25, 25), over the black square
        uint32_t inside;     // (17, 17), inside the Boundary
        uint32_t clipped;    // (12, 12), appearance outside the Boundary
        uint32_t outside;    // (50, 50)
    };
    const Case cases[] = {
        {"highlight", BoundedAnnot("Highlight"), kBlack, kYellow, kWhite, kWhite},
        {"path annotation", BoundedAnnot("Path"), kYellow, kYellow, kWhite, kWhite},
        {"stamp annotation", BoundedAnnot("Stamp"), kYellow, kYellow, kWhite, kWhite},
        // A translucent highlight: half the yellow over white, black stays.
        {"translucent highlight",
         test::AnnotXml("Highlight", "Boundary=\"15 15 30 20\"",
                        FilledRect(501, -5, -5, 40, 30, "255 255 0", "Alpha=\"128\"")),
         kBlack, 0xFFFFFF7F, kWhite, kWhite},
        // Without a Boundary the appearance is in page coordinates and the
        // layer covers its objects.
        {"highlight without boundary", test::AnnotXml("Highlight", "", FilledRect(501, 15, 15, 30, 20, "255 255 0")),
         kBlack, kYellow, kWhite, kWhite},
        {"nested page block",
         test::AnnotXml("Highlight", "Boundary=\"15 15 30 20\"",
                        "<ofd:PageBlock ID=\"502\">" + FilledRect(501, 0, 0, 30, 20, "255 255 0") + "</ofd:PageBlock>"),
         kBlack, kYellow, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenAnnotDoc({DarkContent()}, c.annot);
        auto bitmap = RenderFirstPage(doc, nullptr);
        ASSERT_TRUE(bitmap);
        EXPECT_PIXEL(*bitmap, 25, 25, c.onDark);
        EXPECT_PIXEL(*bitmap, 17, 17, c.inside);
        EXPECT_PIXEL(*bitmap, 40, 32, c.inside);
        EXPECT_PIXEL(*bitmap, 12, 12, c.clipped);
        EXPECT_PIXEL(*bitmap, 50, 50, c.outside);
    }
}

TEST(RenderAnnots, HiddenAnnotationsAreNotDrawn) {
    struct Case {
        const char* name;
        std::string annotAttributes;
        uint32_t flags;
        uint32_t want;
    };
    const Case cases[] = {
        {"visible", "", 0, kYellow},
        {"Visible false", "Visible=\"false\"", 0, kWhite},
        {"annotations hidden", "", RIP_NO_ANNOTATIONS, kWhite},
        // Print, NoZoom and NoRotate are left to the views.
        {"not printed, no zoom", "Print=\"false\" NoZoom=\"true\" NoRotate=\"true\"", 0, kYellow},
        {"seals hidden only", "", RIP_NO_SEALS, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenAnnotDoc({DarkContent()}, BoundedAnnot("Path", c.annotAttributes));
        auto bitmap = RenderFirstPage(doc, test::Options(c.flags));
        ASSERT_TRUE(bitmap);
        EXPECT_PIXEL(*bitmap, 17, 17, c.want);
    }
}

// Real text under a Highlight keeps its dark pixels; the highlight colour
// shows around them.
TEST(RenderAnnots, HighlightOverTextLeavesTheTextDark) {
    const std::string font =
        "<ofd:Fonts><ofd:Font ID=\"3\" FontName=\"DejaVu Sans\" FamilyName=\"DejaVu Sans\"/></ofd:Fonts>";
    const std::string text =
        "<ofd:TextObject ID=\"2\" Boundary=\"16 16 40 15\" Font=\"3\" Size=\"12\"><ofd:FillColor Value=\"0 0 0\"/>"
        "<ofd:TextCode X=\"1\" Y=\"12\">HHHH</ofd:TextCode></ofd:TextObject>";
    test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(text))}, BoundedAnnot("Highlight"), font);
    CPage* page = doc.Page(0);
    ASSERT_TRUE(page);
    auto plain = test::RenderPage(page, test::Options(RIP_NO_ANNOTATIONS), 128);
    auto highlighted = test::RenderPage(page, nullptr, 128);
    int dark = 0, yellow = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            uint32_t before = plain->GetPixel(x, y), after = highlighted->GetPixel(x, y);
            if (((before >> 8) & 0xFF) < 64) {
                ++dark;
                EXPECT_LT((after >> 8) & 0xFF, 64u) << x << ", " << y;
            } else if (test::Near(after, kYellow)) {
                ++yellow;
            }
        }
    if (dark == 0) GTEST_SKIP() << "no font drew the text";
    EXPECT_GT(yellow, 100);
}

// Highlight layers render with colour mode 0, except that grey stays grey;
// other annotation types draw with the page's mode.
TEST(RenderAnnots, HighlightLayerKeepsOnlyGreyMode) {
    constexpr uint32_t kGreyYellow = 0xFFE2E2E2;  // (30 + 59) x 255 / 100 = 226
    struct Case {
        const char* type;
        int mode;
        uint32_t want;
    };
    const Case cases[] = {
        {"Highlight", 0, kYellow},
        {"Highlight", 1, kYellow},  // no ForeColor replacement in the layer
        {"Highlight", 2, kYellow},
        {"Highlight", 5, kGreyYellow},
        {"Path", 1, kRed},
        {"Path", 5, kGreyYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        test::RenderDoc doc = test::OpenAnnotDoc({DarkContent()}, BoundedAnnot(c.type));
        auto options = test::Options(0, c.mode);
        options->ForeColor = kRed;
        auto bitmap = RenderFirstPage(doc, std::move(options));
        ASSERT_TRUE(bitmap);
        EXPECT_PIXEL(*bitmap, 17, 17, c.want);
    }
}

// A Highlight on a page drawn at 2 px/mm and turned: the layer follows the
// page matrix, and the device clip and group stack end balanced (checked by
// the render helper).
TEST(RenderAnnots, HighlightFollowsTurnedMatrix) {
    test::RenderDoc doc = test::OpenAnnotDoc({DarkContent()}, BoundedAnnot("Highlight"));
    CPage* page = doc.Page(0);
    ASSERT_TRUE(page);
    test::RenderJob job;
    job.items.push_back({page, nullptr});
    job.width = job.height = 128;
    CPage::GetDisplayMatrix(job.matrix, {0, 0, 64, 64}, 0, 0, 128, 128, 1);
    auto bitmap = test::Render(std::move(job));
    // Page (x, y) lands at device (128 - 2y, 2x) after a clockwise turn.
    auto at = [](float x, float y) {
        return std::pair<int, int>{static_cast<int>(128 - 2 * y), static_cast<int>(2 * x)};
    };
    auto [dx, dy] = at(25, 25);
    EXPECT_PIXEL(*bitmap, dx, dy, kBlack);
    std::tie(dx, dy) = at(17, 17);
    EXPECT_PIXEL(*bitmap, dx, dy, kYellow);
    std::tie(dx, dy) = at(44, 34);
    EXPECT_PIXEL(*bitmap, dx, dy, kYellow);
    std::tie(dx, dy) = at(12, 12);
    EXPECT_PIXEL(*bitmap, dx, dy, kWhite);
}

TEST(RenderAnnots, EveryAnnotationSetOfThePageIsDrawn) {
    // A document keeps its annotations in the index or in the further
    // indexes of its annotation directory: a yellow or a red appearance.
    const std::string yellow = test::AnnotXml("Path", "Boundary=\"10 10 10 10\"", FilledRect(501, 0, 0, 10, 10, "255 255 0"));
    const std::string red = test::AnnotXml("Path", "Boundary=\"40 40 10 10\"", FilledRect(601, 0, 0, 10, 10, "255 0 0"));
    struct Case {
        const char* name;
        std::string index, directory;
        uint32_t first, second;  // (15, 15) and (45, 45)
    };
    const Case cases[] = {
        {"the index", yellow, {}, kYellow, kWhite},
        {"the directory", {}, red, kWhite, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenAnnotDoc({test::Content(test::Layer(""))}, c.index, {},
                                                 "<ofd:PhysicalBox>0 0 64 64</ofd:PhysicalBox>", c.directory);
        auto bitmap = RenderFirstPage(doc, nullptr);
        ASSERT_TRUE(bitmap);
        EXPECT_PIXEL(*bitmap, 15, 15, c.first);
        EXPECT_PIXEL(*bitmap, 45, 45, c.second);
        EXPECT_PIXEL(*bitmap, 30, 30, kWhite);
    }
}

}  // namespace
}  // namespace XK
