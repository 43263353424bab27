// The shared base of the text-marking proof-reading tools, through a test
// tool derived from it, on a generated package of three text pages: drags
// over several pages (backwards too), the pages that leave the drag, the
// single-page flag, the wheel while the button is held, and one drag with
// the mouse in the window.
#include <gtest/gtest.h>

#include <QFile>

#include "annot/proofread/CQD_ProofRead_ToolHandler.h"
#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "tests/annot/support/AnnotWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace annottest {
namespace {

const QString kToolName = QStringLiteral("ProofRead_TestMark");

// Keeps the selection map its release saw.
class TestMarkTool : public CQD_ProofRead_ToolHandler {
public:
    using CQD_ProofRead_ToolHandler::CQD_ProofRead_ToolHandler;
    QString GetName() override { return kToolName; }
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override {
        released = Selection();
        ++releases;
        return CQD_ProofRead_ToolHandler::OnLButtonUp(view, point);
    }
    SelectionMap released;
    int releases = 0;
};

// Five lines of ten characters a page; line i lies at y 20 + 6i to
// 26 + 6i, its characters 4.2 mm apart from x = 10.
constexpr int kLines = 5;

class TextMarkToolTest : public AnnotWindow {
protected:
    void SetUp() override {
        AnnotWindow::SetUp();
        if (HasFatalFailure()) return;
        XK::test::PageLines pages(3);
        for (int page = 0; page < 3; ++page)
            for (int line = 0; line < kLines; ++line)
                pages[static_cast<size_t>(page)].push_back("Line" + std::to_string(page) + std::to_string(line) +
                                                           "abcd");
        const std::string bytes = XK::test::MakeTextPackage(pages);
        ASSERT_FALSE(bytes.empty());
        const QString path = TempPath(QStringLiteral("three.ofd"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        ASSERT_TRUE(Open(path));
        m_provider = m_app->GetProviderMgr()->GetOFDProvider();
        m_tool = new TestMarkTool(m_app.get());
        m_provider->RegisterToolHandler(m_tool);
        m_provider->SetCurrentTool(kToolName);
    }
    void TearDown() override {
        if (m_provider) m_provider->SetCurrentTool(QStringLiteral("Hand"));
        AnnotWindow::TearDown();
    }
    // The middle of character column of line on page (0-based).
    QPoint Char(int page, int line, int column) {
        const QPointF d = PageView(page)->PagePointToDevice(10 + 4.2f * column + 2.1f, 20 + 6.0f * line + 3);
        return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
    }
    const QVector<XK::CFX_RectF>* Entry(int page) {
        const auto& map = m_tool->Selection();
        const auto it = map.find(PageView(page));
        return it == map.end() ? nullptr : &it->second;
    }
    size_t Highlights(int page) {
        std::vector<XK::CFX_RectF> rects;
        PageView(page)->GetTextSelectionRects(rects);
        return rects.size();
    }

    IQD_OFD_Provider* m_provider = nullptr;
    TestMarkTool* m_tool = nullptr;
};

TEST_F(TextMarkToolTest, BackwardDragOverThreePages) {
    ASSERT_TRUE(m_tool->OnLButtonDown(PageView(2), Char(2, 2, 3)));
    EXPECT_TRUE(m_tool->HasCapture());
    m_tool->OnMouseMove(PageView(1), Char(1, 1, 1));
    m_tool->OnMouseMove(PageView(0), Char(0, 1, 3));
    ASSERT_EQ(m_tool->Selection().size(), 3u);
    // Page 1 from the pointer's line to its end, the pointer's character
    // first.
    const QVector<XK::CFX_RectF>* first = Entry(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size(), kLines - 1);
    EXPECT_NEAR((*first)[0].top, 26, 1.5f);
    EXPECT_GT((*first)[0].left, 10 + 4.2f * 3 - 0.5f);
    EXPECT_LT((*first)[1].left, 10.5f);
    for (int i = 1; i < first->size(); ++i) EXPECT_GT((*first)[i].top, (*first)[i - 1].top);
    // Page 2 whole, one rectangle a line.
    ASSERT_NE(Entry(1), nullptr);
    EXPECT_EQ(Entry(1)->size(), kLines);
    // Page 3 from its start to the press, which ends its third line.
    const QVector<XK::CFX_RectF>* last = Entry(2);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->size(), 3);
    EXPECT_LT(last->back().right(), 10 + 4.2f * 4 + 0.5f);
    EXPECT_GT(last->front().right(), 10 + 4.2f * 9);
    // The highlights are the line rectangles.
    EXPECT_EQ(Highlights(0), static_cast<size_t>(kLines - 1));
    EXPECT_EQ(Highlights(1), static_cast<size_t>(kLines));
    EXPECT_EQ(Highlights(2), 3u);
    // The release hands the map over and ends the drag.
    EXPECT_TRUE(m_tool->OnLButtonUp(PageView(0), Char(0, 1, 3)));
    EXPECT_EQ(m_tool->released.size(), 3u);
    EXPECT_FALSE(m_tool->HasSelection());
    EXPECT_FALSE(m_tool->HasCapture());
}

TEST_F(TextMarkToolTest, PagesLeavingTheDragLoseEntryAndHighlight) {
    ASSERT_TRUE(m_tool->OnLButtonDown(PageView(0), Char(0, 1, 2)));
    m_tool->OnMouseMove(PageView(2), Char(2, 3, 3));
    ASSERT_EQ(m_tool->Selection().size(), 3u);
    m_tool->OnMouseMove(PageView(0), Char(0, 3, 5));
    EXPECT_EQ(m_tool->Selection().size(), 1u);
    ASSERT_NE(Entry(0), nullptr);
    EXPECT_EQ(Entry(0)->size(), 3);
    EXPECT_EQ(Highlights(0), 3u);
    EXPECT_EQ(Highlights(1), 0u);
    EXPECT_EQ(Highlights(2), 0u);
    // Back to the press point: nothing selected, no entry.
    m_tool->OnMouseMove(PageView(0), Char(0, 1, 2));
    EXPECT_FALSE(m_tool->HasSelection());
    EXPECT_EQ(Highlights(0), 0u);
    m_tool->OnLButtonUp(PageView(0), Char(0, 1, 2));
}

TEST_F(TextMarkToolTest, SinglePageFlagAndWheel) {
    m_tool->SetSinglePage(true);
    EXPECT_FALSE(m_tool->OnMouseWheel(PageView(0), 120, Char(0, 0, 0)));
    ASSERT_TRUE(m_tool->OnLButtonDown(PageView(0), Char(0, 0, 1)));
    EXPECT_TRUE(m_tool->OnMouseWheel(PageView(0), 120, Char(0, 0, 0)));
    m_tool->OnMouseMove(PageView(0), Char(0, 2, 4));
    ASSERT_NE(Entry(0), nullptr);
    const QVector<XK::CFX_RectF> before = *Entry(0);
    m_tool->OnMouseMove(PageView(1), Char(1, 4, 4));
    EXPECT_EQ(m_tool->Selection().size(), 1u);
    ASSERT_NE(Entry(0), nullptr);
    EXPECT_EQ(Entry(0)->size(), before.size());
    EXPECT_EQ(Highlights(1), 0u);
    m_tool->OnLButtonUp(PageView(1), Char(1, 4, 4));
    EXPECT_FALSE(m_tool->OnMouseWheel(PageView(0), 120, Char(0, 0, 0)));
    // A double click empties the map.
    ASSERT_TRUE(m_tool->OnLButtonDown(PageView(0), Char(0, 0, 1)));
    m_tool->OnMouseMove(PageView(0), Char(0, 2, 4));
    EXPECT_TRUE(m_tool->HasSelection());
    EXPECT_TRUE(m_tool->OnLButtonDblClk(PageView(0), Char(0, 2, 4)));
    EXPECT_FALSE(m_tool->HasSelection());
    m_tool->OnLButtonUp(PageView(0), Char(0, 2, 4));
}

// The mouse in the window: the view hands the held drag to the tool.
TEST_F(TextMarkToolTest, MouseDragSelectsTheLinesBetween) {
    Drag(Char(0, 0, 2), Char(0, 2, 6));
    ASSERT_EQ(m_tool->releases, 1);
    ASSERT_EQ(m_tool->released.size(), 1u);
    const auto& lines = m_tool->released.begin()->second;
    EXPECT_EQ(m_tool->released.begin()->first, PageView(0));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(View()->cursor().shape(), Qt::IBeamCursor);
    // The tool's activation clears what the drag left highlighted.
    m_provider->SetCurrentTool(QStringLiteral("Hand"));
    m_provider->SetCurrentTool(kToolName);
    EXPECT_EQ(Highlights(0), 0u);
}

// Closing the document drops every page view the tool kept.
TEST_F(TextMarkToolTest, ForgettingTheDocumentDropsItsPageViews) {
    ASSERT_TRUE(m_tool->OnLButtonDown(PageView(0), Char(0, 0, 1)));
    m_tool->OnMouseMove(PageView(1), Char(1, 2, 2));
    ASSERT_TRUE(m_tool->HasSelection());
    m_tool->ForgetDocument(Document());
    EXPECT_FALSE(m_tool->HasSelection());
    EXPECT_FALSE(m_tool->HasCapture());
    EXPECT_EQ(m_tool->StartPageView(), nullptr);
    m_window->CloseAllChildFrames();
    EXPECT_FALSE(m_tool->HasSelection());
}

}  // namespace
}  // namespace annottest
