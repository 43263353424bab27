// The cross-page seal layout: the groups of pages, their positions along the
// edge, and each page's slice (Boundary and Clip) for the four page turns.
#include "seal/PageSealLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "seal/CSeal_Sign.h"
#include "support/OfdFixture.h"
#include "tests/seal/SealPlacementFixture.h"

namespace {

// Reduces a group to its first and last page, so that a whole grouping compares with one
// EXPECT_EQ. The two ends describe a group fully because the loop checks that no page between them
// is skipped or repeated. front() and back() need a group with at least one page.
std::vector<std::pair<int, int>> Ranges(const std::vector<PageSealGroup>& groups) {
    std::vector<std::pair<int, int>> ranges;
    for (const PageSealGroup& group : groups) {
        // Every group is a run of consecutive pages.
        for (size_t i = 1; i < group.pages.size(); ++i) EXPECT_EQ(group.pages[i], group.pages[i - 1] + 1);
        ranges.emplace_back(group.pages.front(), group.pages.back());
    }
    return ranges;
}

TEST(PageSealLayout, GroupsOfTenSharingAPage) {
    struct Row {
        int pages;
        std::vector<std::pair<int, int>> groups;
    };
    // Groups start nine pages apart, so neighbours share a page: 19 pages give 0..9 and 9..18. A
    // last group that would run past the end is moved back to hold ten pages again. With 11 pages
    // it would start at 9 and is moved to 1..10; with 20 pages the third would start at 18 and
    // becomes 10..19.
    const std::vector<Row> rows = {
        {1, {{0, 0}}},
        {3, {{0, 2}}},
        {10, {{0, 9}}},
        {11, {{0, 9}, {1, 10}}},
        {19, {{0, 9}, {9, 18}}},
        {20, {{0, 9}, {9, 18}, {10, 19}}},
        {28, {{0, 9}, {9, 18}, {18, 27}}},
    };
    for (const Row& row : rows) EXPECT_EQ(Ranges(PageSealGroups(row.pages)), row.groups) << row.pages << " pages";
    EXPECT_TRUE(PageSealGroups(0).empty());
    EXPECT_TRUE(PageSealGroups(-3).empty());
}

// The first group is centred on the edge: 297 / 2 - 42 / 2 = 127.5. Later ones step by 40, and the
// direction flips once a position has passed a quarter bound, not before: 207.5 is still below
// 222.75, so 247.5 follows, and 87.5 is still above 74.25, so 47.5 follows.
TEST(PageSealLayout, PositionsStepFortyMillimetresAndTurnAtTheQuarterBounds) {
    const XK::CFX_RectF portrait{0, 0, 210, 297};
    std::vector<PageSealGroup> groups(10);
    PlacePageSealGroups(groups, 0, portrait, 42);
    // Bounds 74.25 and 222.75: up to 247.5, down to 47.5, up again.
    const std::vector<float> expected = {127.5f, 167.5f, 207.5f, 247.5f, 207.5f,
                                         167.5f, 127.5f, 87.5f,  47.5f,  87.5f};
    for (size_t g = 0; g < groups.size(); ++g) EXPECT_FLOAT_EQ(groups[g].position, expected[g]) << g;

    // Half the seal is an integer half: 43 mm starts where 42 mm does.
    std::vector<PageSealGroup> odd(1);
    // 43 / 2 is 21 in integers, and 148.5 - 21 = 127.5; a float half of 21.5 would give 127.
    PlacePageSealGroups(odd, 0, portrait, 43);
    EXPECT_FLOAT_EQ(odd[0].position, 127.5f);

    // Turned pages measure the other edge and start going down for q = 2, 3.
    struct Row {
        int q;
        float first;
        float second;
    };
    // q = 1 and 3 use the 210 side: 105 - 21 = 84, then 124 going up or 44 going down. q = 2 keeps
    // the 297 side with its start at 127.5 and goes down to 87.5.
    for (const Row& row : {Row{1, 84.0f, 124.0f}, Row{2, 127.5f, 87.5f}, Row{3, 84.0f, 44.0f}}) {
        std::vector<PageSealGroup> turned(2);
        PlacePageSealGroups(turned, row.q, portrait, 42);
        EXPECT_FLOAT_EQ(turned[0].position, row.first) << row.q;
        EXPECT_FLOAT_EQ(turned[1].position, row.second) << row.q;
    }
}

// The boundary keeps the full 40 x 42 size on each page and is shifted so that the wanted strip
// lies at the edge; the clip, measured from the boundary's corner, hides the rest. Page 0 has x =
// 206 and clip 0..4, page 9 has x = 170 and clip 36..40.
TEST(PageSealLayout, TenUnturnedPagesShowFourMillimetreSlicesAtTheRightEdge) {
    const XK::CFX_RectF box{0, 0, 210, 297};
    for (int i = 0; i < 10; ++i) {
        const PageSealStampBox slice = PageSealStamp(0, box, 127.5f, i, 10, 40, 42);
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(slice.boundary.x, 210.0f - 4.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(slice.boundary.y, 127.5f);
        EXPECT_FLOAT_EQ(slice.boundary.width, 40.0f);
        EXPECT_FLOAT_EQ(slice.boundary.height, 42.0f);
        EXPECT_FLOAT_EQ(slice.clip.x, 4.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(slice.clip.width, 4.0f);
        // The visible strip is the page's last 4 mm.
        EXPECT_FLOAT_EQ(slice.boundary.x + slice.clip.x, 206.0f);
    }
    // One page holds the whole seal against its right edge.
    const PageSealStampBox whole = PageSealStamp(0, box, 127.5f, 0, 1, 40, 42);
    EXPECT_FLOAT_EQ(whole.boundary.x, 170.0f);
    EXPECT_FLOAT_EQ(whole.clip.width, 40.0f);
}

// q = 0 and 2 cut the seal across its width, q = 1 and 3 across its height, and the position of
// 100 becomes y or x to match. With the box at the origin, q = 1 gives y = 12.6 - 42 = -29.4 and
// clip y = 29.4, so the strip shows at y = 0 with height 4.2.
TEST(PageSealLayout, BoundaryAndClipForEachQuarterTurn) {
    // Slice 2 of 10, a 40 x 42 seal at 100 mm, on a box starting at the
    // origin and on one that does not.
    struct Row {
        int q;
        XK::CFX_RectF box;
        XK::OfdBox boundary;
        XK::OfdBox clip;
    };
    const float w = 4.0f;   // 40 / 10
    const float h = 4.2f;   // 42 / 10
    const std::vector<Row> rows = {
        {0, {0, 0, 210, 297}, {210 - 3 * w, 100, 40, 42}, {2 * w, 0, w, 42}},
        {1, {0, 0, 210, 297}, {100, 3 * h - 42, 40, 42}, {0, 42 - 3 * h, 40, h}},
        {2, {0, 0, 210, 297}, {3 * w - 40, 100, 40, 42}, {40 - 3 * w, 0, w, 42}},
        {3, {0, 0, 210, 297}, {100, -2 * h, 40, 42}, {0, 2 * h, 40, h}},
        {0, {5, 7, 200, 280}, {205 - 3 * w, 100, 40, 42}, {2 * w, 0, w, 42}},
        {1, {5, 7, 200, 280}, {100, 7 + 3 * h - 42, 40, 42}, {0, 42 - 3 * h - 7, 40, h}},
        {2, {5, 7, 200, 280}, {5 + 3 * w - 40, 100, 40, 42}, {40 - 3 * w - 5, 0, w, 42}},
        {3, {5, 7, 200, 280}, {100, 7 - 2 * h, 40, 42}, {0, 2 * h, 40, h}},
    };
    for (const Row& row : rows) {
        const PageSealStampBox slice = PageSealStamp(row.q, row.box, 100.0f, 2, 10, 40, 42);
        SCOPED_TRACE("q=" + std::to_string(row.q) + " left=" + std::to_string(row.box.left));
        EXPECT_FLOAT_EQ(slice.boundary.x, row.boundary.x);
        EXPECT_FLOAT_EQ(slice.boundary.y, row.boundary.y);
        EXPECT_FLOAT_EQ(slice.boundary.width, row.boundary.width);
        EXPECT_FLOAT_EQ(slice.boundary.height, row.boundary.height);
        EXPECT_FLOAT_EQ(slice.clip.x, row.clip.x);
        EXPECT_FLOAT_EQ(slice.clip.y, row.clip.y);
        EXPECT_FLOAT_EQ(slice.clip.width, row.clip.width);
        EXPECT_FLOAT_EQ(slice.clip.height, row.clip.height);
    }
    // Degrees are brought into 0..3 quarter turns: 450 is five quarters, which leaves 1, and -90
    // wraps to 3 instead of staying negative.
    EXPECT_EQ(PageSealQuarterTurns(270), 3);
    EXPECT_EQ(PageSealQuarterTurns(450), 1);
    EXPECT_EQ(PageSealQuarterTurns(-90), 3);
}

// The layout applied to a document: one stamp per page of every group,
// each on its page and turned with it.
TEST(PageSealLayout, LayoutAddsOneStampPerGroupPage) {
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(sealtest::PagesPackage(11));
    ASSERT_TRUE(parser);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetPageCount(), 11);
    // Page 10 belongs to the second group alone, so the turn affects one stamp, the last, and
    // shows that the turn is read per page and not per group.
    document->GetPage(10)->SetRotate(90);
    XK::CSign* sign = document->CreateSignatures()->AddSign(-1);
    ASSERT_TRUE(sign);
    SealInfo seal;
    seal.imageInfo.width = 40;
    seal.imageInfo.height = 40;
    CSeal_Sign service(nullptr, nullptr);
    service.LayoutPageSeal(document, sign, seal);
    ASSERT_EQ(service.GetPageSealGroups().size(), 2u);
    // Two groups of ten make 20 stamps for 11 pages, as pages 1..9 carry one from each group.
    ASSERT_EQ(sign->GetStampAnnotCount(), 20);
    // Group 0 on pages 0..9 at 128.5, group 1 on pages 1..10 at 168.5.
    for (int n = 0; n < 20; ++n) {
        // Stamps are stored group after group: n = 10 is page 1 and n = 19 is page 10. n % 10 is
        // the slice number within the group.
        const int page = n < 10 ? n : n - 9;
        const int q = page == 10 ? 1 : 0;
        const XK::CStamp* stamp = sign->GetStampAnnot(n);
        XK::CFX_RectF box;
        document->GetPage(page)->GetVisibleBox(box);
        // The expected box comes from PageSealStamp itself, so this loop checks the page, turn,
        // slice and position handed to it; the geometry has its own tests above. The turned page
        // uses its group's 168.5 too.
        const PageSealStampBox expected =
            PageSealStamp(q, box, n < 10 ? 128.5f : 168.5f, n % 10, 10, 40, 40);
        SCOPED_TRACE(n);
        EXPECT_EQ(stamp->GetPageRef(), document->GetPage(page)->GetID());
        EXPECT_FLOAT_EQ(stamp->GetBoundary().x, expected.boundary.x);
        EXPECT_FLOAT_EQ(stamp->GetBoundary().y, expected.boundary.y);
        EXPECT_FLOAT_EQ(stamp->GetClip().x, expected.clip.x);
        EXPECT_FLOAT_EQ(stamp->GetClip().y, expected.clip.y);
        EXPECT_FLOAT_EQ(stamp->GetClip().height, expected.clip.height);
    }
    service.ClearPageSealGroups();
    EXPECT_TRUE(service.GetPageSealGroups().empty());
}

TEST(PageSealLayout, NothingForADocumentWithoutPagesOrASealWithoutSize) {
    const std::string empty = XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          XK::test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                "</ofd:PhysicalBox></ofd:PageArea>",
                                "")}});
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(empty);
    ASSERT_TRUE(parser);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPageCount(), 0);
    XK::CSign* sign = document->CreateSignatures()->AddSign(-1);
    ASSERT_TRUE(sign);
    SealInfo seal;
    seal.imageInfo.width = 40;
    seal.imageInfo.height = 40;
    CSeal_Sign service(nullptr, nullptr);
    service.LayoutPageSeal(document, sign, seal);
    EXPECT_EQ(sign->GetStampAnnotCount(), 0);
    EXPECT_TRUE(service.GetPageSealGroups().empty());
    // A null document is turned away without adding to the signature given with it.
    service.LayoutPageSeal(nullptr, sign, seal);
    EXPECT_EQ(sign->GetStampAnnotCount(), 0);

    std::unique_ptr<XK::CParser> pages = XK::test::OpenPackage(sealtest::PagesPackage(2));
    XK::CDocument* two = pages->GetDocument(XK::DocRef{0, -1});
    XK::CSign* other = two->CreateSignatures()->AddSign(-1);
    // This document has pages, so the missing image size of a default SealInfo is what stops the
    // layout.
    service.LayoutPageSeal(two, other, SealInfo{});
    EXPECT_EQ(other->GetStampAnnotCount(), 0);
}

}  // namespace
