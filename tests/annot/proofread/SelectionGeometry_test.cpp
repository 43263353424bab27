// The text-marking tools' geometry and drag without a window: the outline
// around selected lines, the insertion box at a point, and the drag's
// steps over the pages of a fake document.
#include <gtest/gtest.h>

#include <memory>

#include "annot/proofread/ProofReadSelectEngine.h"
#include "annot/proofread/SelectionOutline.h"
#include "annot/textsel/CharBoxLookup.h"
#include "ofd/page/CPathData.h"
#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

struct Record {
    float x, y;
    int type;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "(" << r.x << ", " << r.y << " #" << r.type << ")";
}

std::vector<Record> Records(const std::vector<XK::CFX_RectF>& lines) {
    std::unique_ptr<XK::CPathData> path(BuildSelectionOutline(lines));
    std::vector<Record> out;
    for (const XK::CPathPoint& p : path->GetPoints()) out.push_back({p.x, p.y, p.type});
    return out;
}

constexpr int M = XK::kPathMoveTo, L = XK::kPathLineTo, C = XK::kPathClose;

TEST(BuildSelectionOutline, OneLineIsOneClosedRectangle) {
    EXPECT_EQ(Records({{10, 20, 30, 5}}),
              (std::vector<Record>{{10, 20, M}, {40, 20, L}, {40, 25, L}, {10, 25, L}, {10, 20, C}}));
    EXPECT_TRUE(Records({}).empty());
}

TEST(BuildSelectionOutline, LeftEdgesJoinOrStep) {
    // 0.3 mm apart: the left side goes straight down, no step.
    EXPECT_EQ(Records({{10, 20, 30, 5}, {10.25f, 25, 29.75f, 5}}),
              (std::vector<Record>{{40, 20, M}, {40, 25, L}, {40, 25, L}, {40, 25, L}, {40, 30, L},
                                   {10.25f, 30, L}, {10, 25, L}, {10, 20, L}, {40, 20, C}}));
    // 5 mm apart: a step on the left, at the first line's bottom.
    EXPECT_EQ(Records({{10, 20, 30, 5}, {15, 25, 25, 5}}),
              (std::vector<Record>{{40, 20, M}, {40, 25, L}, {40, 25, L}, {40, 25, L}, {40, 30, L},
                                   {15, 30, L}, {15, 25, L}, {15, 25, L}, {10, 25, L}, {10, 20, L}, {40, 20, C}}));
    // A longer second line on the right steps out on the right.
    const std::vector<Record> wider = Records({{10, 20, 20, 5}, {10, 25, 30, 5}});
    ASSERT_FALSE(wider.empty());
    EXPECT_EQ(wider[2], (Record{30, 25, L}));
    EXPECT_EQ(wider[3], (Record{40, 25, L}));
    // A left edge further left steps out at the second line's top.
    const std::vector<Record> outdented = Records({{15, 20, 25, 5}, {10, 25, 30, 5}});
    ASSERT_GE(outdented.size(), 5u);
    const std::vector<Record> tail(outdented.end() - 5, outdented.end());
    EXPECT_EQ(tail, (std::vector<Record>{{10, 25, L}, {15, 25, L}, {15, 25, L}, {15, 20, L}, {40, 20, C}}));
}

TEST(BuildSelectionOutline, LinesWithoutOverlapMakeTwoRectangles) {
    const std::vector<Record> two = Records({{10, 20, 20, 5}, {50, 25, 20, 5}});
    EXPECT_EQ(two, (std::vector<Record>{{30, 20, M}, {30, 25, L}, {10, 25, L}, {10, 20, L}, {30, 20, C},
                                        {70, 25, M}, {70, 30, L}, {50, 30, L}, {50, 25, L}, {70, 25, C}}));
}

TEST(FindInsertBoxAtPoint, TheInsertionPositionAtAPoint) {
    const std::vector<XK::CFX_RectF> line{{10, 10, 4, 5}, {14, 10, 4, 5}, {18, 10, 4, 5}};
    struct Case {
        const char* what;
        QPointF point;
        XK::CFX_RectF want;
    } cases[] = {
        {"right half", {21, 12}, {18, 10, 4, 5}},
        {"left half", {18.5, 12}, {14, 10, 4, 5}},
        {"left half of the first", {10.5, 12}, {6, 10, 4, 5}},
        {"no character", {30, 12}, {}},
        {"above the line", {21, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XK::CFX_RectF got = FindInsertBoxAtPoint(line, c.point);
        EXPECT_FLOAT_EQ(got.left, c.want.left);
        EXPECT_FLOAT_EQ(got.top, c.want.top);
        EXPECT_FLOAT_EQ(got.width, c.want.width);
        EXPECT_FLOAT_EQ(got.height, c.want.height);
    }
    // An earlier neighbour widened to 1.3 times its width covers the point
    // in the right half of the next character: the box moves left.
    const std::vector<XK::CFX_RectF> tight{{10, 10, 10, 5}, {19, 10, 4, 5}};
    const XK::CFX_RectF moved = FindInsertBoxAtPoint(tight, {22, 12});
    EXPECT_FLOAT_EQ(moved.left, 15);
    EXPECT_FLOAT_EQ(moved.width, 4);
    // Widened but not overlapping the character under the point: kept.
    const std::vector<XK::CFX_RectF> apart{{10, 10, 10, 5}, {20, 10, 4, 5}};
    EXPECT_FLOAT_EQ(FindInsertBoxAtPoint(apart, {22.5, 12}).left, 20);
    // Through a page view: its boxes at the device point.
    FakePageView view(0, 0, 0, 10, 100, 100);
    EXPECT_FLOAT_EQ(FindInsertBoxAtPoint(&view, QPoint(210, 120)).width, 0);
    EXPECT_FLOAT_EQ(FindInsertBoxAtPoint(nullptr, QPoint(210, 120)).width, 0);
}

// Five fake pages one under the other, 10 pixels a millimetre.
class SelectEngineTest : public testing::Test {
protected:
    SelectEngineTest() {
        for (int i = 0; i < 5; ++i) m_views.push_back(std::make_unique<FakePageView>(i, 0, i * 3000.0f, 10, 200, 280));
    }
    ToolPage Page(int i) { return ToolPageOf(m_views[static_cast<size_t>(i)].get()); }
    QPoint At(int i, float x, float y) { return m_views[static_cast<size_t>(i)]->At(x, y); }
    static std::vector<int> Pages(const std::vector<ProofReadSelectEngine::Span>& spans) {
        std::vector<int> out;
        for (const auto& s : spans) out.push_back(s.page);
        return out;
    }

    std::vector<std::unique_ptr<FakePageView>> m_views;
    ProofReadSelectEngine m_engine;
};

TEST_F(SelectEngineTest, BackwardsOverThreePages) {
    m_engine.Press(Page(2), At(2, 50, 60));
    const ProofReadSelectEngine::Step step = m_engine.Move(Page(2), Page(0), At(0, 40, 100));
    ASSERT_EQ(Pages(step.select), (std::vector<int>{0, 1, 2}));
    // Page 1 from the pointer to its end, page 2 whole, page 3 from its
    // start to the press.
    EXPECT_EQ(*step.select[0].from, QPointF(40, 100));
    EXPECT_FALSE(step.select[0].to);
    EXPECT_FALSE(step.select[1].from);
    EXPECT_FALSE(step.select[1].to);
    EXPECT_FALSE(step.select[2].from);
    EXPECT_EQ(*step.select[2].to, QPointF(50, 60));
    EXPECT_TRUE(step.drop.empty());
}

TEST_F(SelectEngineTest, PagesBetweenAreSelectedOnce) {
    m_engine.Press(Page(0), At(0, 50, 60));
    EXPECT_EQ(Pages(m_engine.Move(Page(0), Page(3), At(3, 10, 10)).select), (std::vector<int>{0, 1, 2, 3}));
    // On to page 4: the ends again and page 3, which became one between.
    ProofReadSelectEngine::Step step = m_engine.Move(Page(0), Page(4), At(4, 10, 10));
    EXPECT_EQ(Pages(step.select), (std::vector<int>{0, 3, 4}));
    // Within page 4: its end and the press's page only.
    step = m_engine.Move(Page(0), Page(4), At(4, 20, 30));
    EXPECT_EQ(Pages(step.select), (std::vector<int>{0, 4}));
    // Back to page 2: 3 and 4 leave, 2 is the end now.
    step = m_engine.Move(Page(0), Page(2), At(2, 20, 30));
    EXPECT_EQ(Pages(step.select), (std::vector<int>{0, 2}));
    EXPECT_EQ(step.drop, (std::vector<int>{3, 4}));
    // And back to the press's page: a span between two points.
    step = m_engine.Move(Page(0), Page(0), At(0, 90, 200));
    ASSERT_EQ(Pages(step.select), (std::vector<int>{0}));
    EXPECT_EQ(*step.select[0].from, QPointF(50, 60));
    EXPECT_EQ(*step.select[0].to, QPointF(90, 200));
    EXPECT_EQ(step.drop, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_engine.SelectedPages(), (std::vector<int>{0}));
}

TEST_F(SelectEngineTest, SinglePageAndNoDrag) {
    EXPECT_TRUE(m_engine.Move(Page(0), Page(0), At(0, 10, 10)).select.empty());
    m_engine.SetSinglePage(true);
    m_engine.Press(Page(1), At(1, 50, 60));
    EXPECT_TRUE(m_engine.Move(Page(1), Page(2), At(2, 10, 10)).select.empty());
    EXPECT_EQ(m_engine.CurrentPoint(), At(1, 50, 60));
    EXPECT_EQ(Pages(m_engine.Move(Page(1), Page(1), At(1, 80, 90)).select), (std::vector<int>{1}));
    m_engine.Release();
    EXPECT_FALSE(m_engine.IsDragging());
    EXPECT_TRUE(m_engine.SelectedPages().empty());
}

}  // namespace
}  // namespace annottest
