// The proof-reading module in the reader's window: the twelve commands of
// the ribbon's group "批注" (current tool, checked, enabled only for an OFD
// document that allows annotating and editing), and the near and far
// exchange marks made, hovered, selected, moved, resized, given a pop-up,
// undone, saved and drawn, on a copy of the generated text page.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/graphic/CQD_Graphical_Instance.h"
#include "annot/IQD_PopupMgr.h"
#include "annot/proofread/CQD_ExchangeAnnot.h"
#include "annot/proofread/CQD_ExchangeAnnotHandler.h"
#include "annot/proofread/CQD_ExchangeToolHandler.h"
#include "annot/proofread/CQD_ProofRead_Instance.h"
#include "annot/proofread/ProofReadMarks.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "tests/annot/graphic/DrawingWindow.h"
#include "tests/support/OfdFixture.h"

namespace annottest {
namespace {

const QString kInstance = QStringLiteral("OFD_ProofRead");
constexpr int kFirstCommand = 10523;
constexpr int kLastCommand = 10534;

XK::CPathObject* FirstPath(IQD_Annot* annot) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    XK::CGraphicObject* first = appearance && appearance->GetObjectCount() ? appearance->GetObject(0) : nullptr;
    return first && first->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(first) : nullptr;
}

std::vector<QPointF> RelativePoints(IQD_Annot* annot) {
    std::vector<QPointF> out;
    XK::CPathObject* path = FirstPath(annot);
    if (!path || !path->GetPathData()) return out;
    for (const XK::CPathPoint& p : path->GetPathData()->GetPoints()) out.emplace_back(p.x, p.y);
    return out;
}

void ExpectNear(const std::vector<QPointF>& got, const std::vector<QPointF>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), tolerance) << "point " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), tolerance) << "point " << i;
    }
}

void ExpectBoxNear(const XK::CFX_RectF& got, const XK::CFX_RectF& want, float tolerance) {
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

// A one-page package whose Document.xml carries the permissions.
std::string PackageWithPermissions(const std::string& permissions) {
    return XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                "</ofd:PhysicalBox></ofd:PageArea>",
                                "<ofd:Page ID=\"5\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                                "<ofd:Permissions>" + permissions + "</ofd:Permissions>")},
         {"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml()}});
}

class ProofReadTest : public DrawingWindow {
protected:
    bool Command(int id) { return DispatchUiTrigger(m_app.get(), kInstance, id); }
    bool Checked(int id) { return DispatchUiIsChecked(m_app.get(), kInstance, id); }
    bool Enabled(int id) { return DispatchUiIsEnabled(m_app.get(), kInstance, id); }
    QString Current() { return m_provider->GetCurrentToolName(); }
    CQD_ExchangeAnnotHandler* Handler(const char* subtype) {
        return dynamic_cast<CQD_ExchangeAnnotHandler*>(Manager()->FindHandler(QLatin1String(subtype)));
    }
    // The annotations of page 0 in list order.
    std::vector<XK::CAnnot*> PageAnnots() {
        std::vector<XK::CAnnot*> out;
        XK::CDocument* document = Document()->GetSdkDocument();
        for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(0)))
            for (int i = 0; i < list->GetAnnotCount(); ++i) out.push_back(list->GetAnnot(i));
        return out;
    }
    IQD_Annot* Wrapper(XK::CAnnot* annot) { return annot ? PageView(0)->FindAnnotObject(annot) : nullptr; }
    // Drags a far (or near) mark over the page box with its tool.
    IQD_Annot* DragMark(const char* tool, const XK::CFX_RectF& box) {
        Use(QLatin1String(tool));
        const size_t before = PageAnnots().size();
        Drag(At(box.left, box.top), At(box.right(), box.bottom()));
        Paint();
        const std::vector<XK::CAnnot*> annots = PageAnnots();
        return annots.size() == before + 1 ? Wrapper(annots.back()) : nullptr;
    }
    int CursorShape(const QPoint& at) {
        Move(at);
        return View()->cursor().shape();
    }
    IQD_PopupMgr* Popups() { return m_provider->GetPopupMgr(); }
};

// ---- the module ------------------------------------------------------------------------------

TEST_F(ProofReadTest, FarExchangeCommandMakesItsToolCurrentAndChecksItAlone) {
    ASSERT_NE(m_app->FindInstance(kInstance), nullptr);
    for (int id = kFirstCommand; id <= kLastCommand; ++id) {
        EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_TRUE(ProofReadIsCommandEnabled(m_app.get(), id)) << id;
    }
    ASSERT_TRUE(Command(10533));
    EXPECT_EQ(Current(), "ProofRead_FarExchange");
    for (int id = kFirstCommand; id <= kLastCommand; ++id) EXPECT_EQ(Checked(id), id == 10533) << id;
    ASSERT_TRUE(Command(10532));
    EXPECT_EQ(Current(), "ProofRead_NearExchange");
    for (int id = kFirstCommand; id <= kLastCommand; ++id) EXPECT_EQ(Checked(id), id == 10532) << id;
    // The hand tool unchecks them all.
    Use("Hand");
    for (int id = kFirstCommand; id <= kLastCommand; ++id) EXPECT_FALSE(Checked(id)) << id;
    // Every command makes its own tool current and checks itself alone.
    for (int id = kFirstCommand; id <= kLastCommand; ++id) {
        ASSERT_TRUE(ProofReadOnCommand(m_app.get(), id)) << id;
        EXPECT_EQ(Current(), QLatin1String(ProofReadToolOf(id))) << id;
        for (int other = kFirstCommand; other <= kLastCommand; ++other)
            EXPECT_EQ(Checked(other), other == id) << id << " " << other;
    }
    Use("Hand");
    // Ids beside the table are neither handled nor checked.
    for (int id : {10522, 10535}) {
        EXPECT_FALSE(ProofReadOnCommand(m_app.get(), id)) << id;
        EXPECT_FALSE(ProofReadIsCommandChecked(m_app.get(), id)) << id;
        EXPECT_EQ(ProofReadToolOf(id), nullptr);
    }
    // The checked state reads the current tool, whoever set it.
    m_provider->SetCurrentTool(QStringLiteral("ProofRead_FarExchange"));
    EXPECT_TRUE(ProofReadIsCommandChecked(m_app.get(), 10533));
    EXPECT_FALSE(ProofReadIsCommandChecked(m_app.get(), 10532));
}

TEST_F(ProofReadTest, CommandsDisabledForPdfAndForDocumentsForbiddingAnnotsOrEdits) {
    m_window->CloseAllChildFrames();
    for (int id = kFirstCommand; id <= kLastCommand; ++id) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(ProofReadOnCommand(m_app.get(), id)) << id;
    }
    ASSERT_TRUE(m_window->OpenDocument(SampleFile("text.pdf")));
    Paint();
    ASSERT_NE(m_app->GetActiveDocument(), nullptr);
    for (int id = kFirstCommand; id <= kLastCommand; ++id) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(ProofReadIsCommandEnabled(m_app.get(), id)) << id;
    }
    m_window->CloseAllChildFrames();
    struct Case {
        const char* name;
        std::string permissions;
        bool enabled;
    } cases[] = {{"annot.ofd", "<ofd:Annot>false</ofd:Annot>", false},
                 {"edit.ofd", "<ofd:Edit>false</ofd:Edit>", false},
                 {"print.ofd", "<ofd:Print>false</ofd:Print>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TempPath(QLatin1String(c.name));
        const std::string bytes = PackageWithPermissions(c.permissions);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        ASSERT_TRUE(m_window->OpenDocument(path));
        Paint();
        for (int id = kFirstCommand; id <= kLastCommand; ++id)
            EXPECT_EQ(ProofReadIsCommandEnabled(m_app.get(), id), c.enabled) << id;
        EXPECT_EQ(Enabled(10533), c.enabled);
        // The drawing module asks the same question.
        EXPECT_EQ(GraphicIsCommandEnabled(m_app.get(), 10503), c.enabled);
        m_window->CloseAllChildFrames();
    }
}

// ---- making a mark ----------------------------------------------------------------------------

// At 100 % a pixel is 0.26 mm, at 200 % 0.13 mm: the dragged box lands
// within a pixel of the page box asked for.
TEST_F(ProofReadTest, DragMakesAFarMarkInOneUndoStep) {
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        ActiveFrame()->SetZoom(0, zoom);
        Paint();
        PageView(0)->ScrollToPoint(30, 80);
        Paint();
        Document()->SetModified(false);
        ASSERT_TRUE(Command(10533));
        IQD_Annot* mark = DragMark("ProofRead_FarExchange", {50, 100, 30, 8});
        ASSERT_NE(mark, nullptr);
        const float tolerance = 0.3f / zoom;
        EXPECT_EQ(mark->GetSubtype(), L"FarExchange");
        EXPECT_EQ(mark->GetXKAnnot()->GetType(), XK::kAnnotPath);
        EXPECT_EQ(mark->GetCreator(), m_app->GetUserName().toStdWString());
        EXPECT_TRUE(mark->GetRemark().empty());
        ExpectBoxNear(mark->GetBoundary(), {47, 97, 36, 14}, tolerance);
        ExpectNear(RelativePoints(mark), {{3, 3}, {3, 11}, {13, 11}, {13, 3}, {23, 3}, {23, 11}, {33, 11}, {33, 3}},
                   tolerance);
        XK::CPathObject* path = FirstPath(mark);
        ASSERT_NE(path, nullptr);
        const XK::OfdBox own = path->GetBoundary();
        EXPECT_FLOAT_EQ(own.x, 0);
        EXPECT_FLOAT_EQ(own.y, 0);
        EXPECT_FLOAT_EQ(own.width, mark->GetBoundary().width);
        EXPECT_FALSE(path->IsFill());
        EXPECT_TRUE(path->IsStroke());
        EXPECT_FLOAT_EQ(path->GetLineWidth(false), 0.3f);
        EXPECT_TRUE(mark->IsSelected());
        EXPECT_EQ(Document()->GetCurrentAnnot(), mark);
        EXPECT_TRUE(Document()->IsModified());
        // One step: undo takes the mark away, and nothing else is left.
        ASSERT_TRUE(Undo()->CanUndo(Document()));
        ASSERT_TRUE(Undo()->Undo(Document()));
        EXPECT_TRUE(PageAnnots().empty());
        EXPECT_FALSE(Undo()->CanUndo(Document()));
        ASSERT_TRUE(Undo()->Redo(Document()));
        ASSERT_EQ(PageAnnots().size(), 1u);
        EXPECT_EQ(PageAnnots()[0]->GetSubtype(), L"FarExchange");
        ASSERT_TRUE(Undo()->Undo(Document()));
    }
}

TEST_F(ProofReadTest, NearMarkHasTwoPanels) {
    IQD_Annot* mark = DragMark("ProofRead_NearExchange", {40, 60, 20, 10});
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetSubtype(), L"NearExchange");
    ExpectBoxNear(mark->GetBoundary(), {37, 57, 26, 16}, 0.55f);
    ExpectNear(RelativePoints(mark), {{3, 3}, {3, 13}, {13, 13}, {13, 3}, {23, 3}, {23, 13}}, 0.55);
}

TEST_F(ProofReadTest, RectanglesAtTheLimitsMakeNothing) {
    Document()->SetModified(false);
    struct Case {
        const char* tool;
        XK::CFX_RectF box;
    } cases[] = {{"ProofRead_FarExchange", {50, 100, 9.5f, 20}},
                 {"ProofRead_FarExchange", {50, 100, 30, 4.5f}},
                 {"ProofRead_NearExchange", {50, 100, 6.3f, 20}},
                 {"ProofRead_NearExchange", {50, 100, 30, 4.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(DragMark(c.tool, c.box), nullptr);
        EXPECT_TRUE(PageAnnots().empty());
        EXPECT_FALSE(Undo()->CanUndo(Document()));
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_FALSE(dynamic_cast<CQD_ExchangeToolHandler*>(Tool(c.tool))->Engine().IsDragging());
    }
    // A press beside the page starts nothing.
    Use("ProofRead_FarExchange");
    auto* tool = dynamic_cast<CQD_ExchangeToolHandler*>(Tool("ProofRead_FarExchange"));
    EXPECT_FALSE(tool->OnLButtonDown(PageView(0), PageView(0)->PageRectToDevice({-20, -20, 1, 1}).topLeft()));
    EXPECT_FALSE(tool->HasCapture());
}

TEST_F(ProofReadTest, MarksTakeTheStyleOfTheirSubtype) {
    AnnotToolStyle style;
    style.LineWidth = 9;
    LoadProofReadStyle(m_app.get(), QStringLiteral("FarExchange"), style);
    EXPECT_FLOAT_EQ(style.LineWidth, 0.3f);
    EXPECT_EQ(style.Alpha, 255);
    EXPECT_EQ(style.LineColor, 255);
    EXPECT_TRUE(style.Creator.isEmpty());
    EXPECT_TRUE(style.Remark.isEmpty());
    const QString group = QStringLiteral("Annot");
    m_settings->SetValue(QStringLiteral("FarExchange/LineColor"), 65280, group);
    m_settings->SetValue(QStringLiteral("FarExchange/Alpha"), 300, group);
    m_settings->SetValue(QStringLiteral("FarExchange/LineWidth"), 0.8, group);
    m_settings->SetValue(QStringLiteral("FarExchange/Creator"), QStringLiteral("校对"), group);
    m_settings->SetValue(QStringLiteral("NearExchange/LineWidth"), QStringLiteral("wide"), group);
    LoadProofReadStyle(m_app.get(), QStringLiteral("NearExchange"), style);
    EXPECT_FLOAT_EQ(style.LineWidth, 0.0f);
    IQD_Annot* mark = DragMark("ProofRead_FarExchange", {50, 100, 30, 8});
    ASSERT_NE(mark, nullptr);
    XK::CPathObject* path = FirstPath(mark);
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->GetLineWidth(false), 0.8f);
    XK::CColor* stroke = path->GetStrokeColor(false);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetRGB(true), 0x00FF00u);
    // A hand-written 300 is clamped, not cut to its low byte (44).
    EXPECT_EQ(stroke->GetAlpha(), 255);
    // The exchange marks keep the user's name.
    EXPECT_EQ(mark->GetCreator(), m_app->GetUserName().toStdWString());
}

// ---- hover, select, move, resize ---------------------------------------------------------------

TEST_F(ProofReadTest, HoverOnASelectedFarMarkChoosesTheSegment) {
    IQD_Annot* mark = DragMark("ProofRead_FarExchange", {50, 100, 30, 8});
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->IsSelected());
    CQD_ExchangeAnnotHandler* handler = Handler("FarExchange");
    // Handles sit in the middle of the segments: the left edge's at
    // (50, 104), the bottom-left row's at (55, 108).
    EXPECT_EQ(CursorShape(At(55, 108)), Qt::SizeVerCursor);
    EXPECT_EQ(handler->HoveredHandle(), 2);
    EXPECT_EQ(handler->GetDragMode(), 2);
    EXPECT_EQ(CursorShape(At(50, 104)), Qt::SizeHorCursor);
    EXPECT_EQ(handler->HoveredHandle(), 1);
    EXPECT_EQ(CursorShape(At(50, 101)), Qt::SizeAllCursor);
    EXPECT_EQ(handler->HoveredHandle(), 0);
    EXPECT_EQ(handler->GetDragMode(), 1);
    // Not selected: no handles.
    Document()->ClearAnnotSelection();
    CursorShape(At(55, 108));
    EXPECT_EQ(handler->HoveredHandle(), -1);
    EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ProofReadTest, SegmentResizeLandsOnWholeMillimetresAndUndoes) {
    IQD_Annot* mark = DragMark("ProofRead_FarExchange", {50, 100, 30, 8});
    ASSERT_NE(mark, nullptr);
    auto* exchange = dynamic_cast<CQD_ExchangeAnnot*>(mark);
    ASSERT_NE(exchange, nullptr);
    const std::string made = AnnotXml(mark->GetXKAnnot());
    // The second vertical dragged to within 2 mm of the first pushes the
    // first to 3 mm from it.
    Move(At(60, 104));
    ASSERT_EQ(Handler("FarExchange")->HoveredHandle(), 3);
    Drag(At(60, 104), At(52.6f, 104));
    Paint();
    std::vector<XK::CPathPoint> p = exchange->GetWorkingPath()->GetPoints();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_FLOAT_EQ(p[2].x, 52);
    EXPECT_FLOAT_EQ(p[3].x, 52);
    EXPECT_FLOAT_EQ(p[0].x, 49);
    EXPECT_FLOAT_EQ(p[1].x, 49);
    EXPECT_FLOAT_EQ(mark->GetBoundary().left, 46);
    EXPECT_NEAR(p[4].x, 70, 0.3f);
    const std::string once = AnnotXml(mark->GetXKAnnot());
    // The top row dragged below the bottom row stops 3 mm above it.
    const QPointF handle((p[3].x + p[4].x) / 2, p[3].y);
    Move(At(static_cast<float>(handle.x()), static_cast<float>(handle.y())));
    ASSERT_EQ(Handler("FarExchange")->HoveredHandle(), 4);
    Drag(At(static_cast<float>(handle.x()), static_cast<float>(handle.y())), At(static_cast<float>(handle.x()), 120));
    Paint();
    p = exchange->GetWorkingPath()->GetPoints();
    for (const size_t top : {0, 3, 4, 7}) EXPECT_FLOAT_EQ(p[top].y, p[1].y - 3) << top;
    // Each gesture is one step; undo gives the mark back as it was.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(AnnotXml(mark->GetXKAnnot()), once);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(AnnotXml(mark->GetXKAnnot()), made);
    EXPECT_NEAR(exchange->GetWorkingPath()->GetPoints()[2].x, 60, 0.3f);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(PageAnnots().empty());
}

// At half size the view shows the grey beside the page, where the pointer
// leaves it.
TEST_F(ProofReadTest, MoveByDragStaysOnThePageAndUndoes) {
    ActiveFrame()->SetZoom(0, 0.5f);
    Paint();
    IQD_Annot* mark = DragMark("ProofRead_FarExchange", {20, 100, 30, 8});
    ASSERT_NE(mark, nullptr);
    auto* exchange = dynamic_cast<CQD_ExchangeAnnot*>(mark);
    const XK::CFX_RectF made = mark->GetBoundary();
    const std::string before = AnnotXml(mark->GetXKAnnot());
    Use("Hand");
    Click(At(20, 101));
    ASSERT_TRUE(mark->IsSelected());
    Move(At(20, 101.5f));
    ASSERT_EQ(Handler("FarExchange")->HoveredHandle(), 0);
    const QPoint beside(At(0, 121.5f).x() - 10, At(0, 121.5f).y());
    ASSERT_TRUE(View()->rect().contains(beside));
    Drag(At(20, 101.5f), beside);
    Paint();
    const XK::CFX_RectF moved = mark->GetBoundary();
    EXPECT_NEAR(moved.top, made.top + 20, 0.6f);
    // The meander (3 mm inside the Boundary) stops at the page's edge.
    EXPECT_NEAR(moved.left + 3, 0, 0.6f);
    EXPECT_FLOAT_EQ(moved.width, made.width);
    EXPECT_NEAR(exchange->GetWorkingPath()->GetPoints()[0].y, moved.top + 3, 0.01f);
    const std::string after = AnnotXml(mark->GetXKAnnot());
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(AnnotXml(mark->GetXKAnnot()), before);
    EXPECT_NEAR(exchange->GetWorkingPath()->GetPoints()[0].x, made.left + 3, 0.01f);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(AnnotXml(mark->GetXKAnnot()), after);
    EXPECT_NEAR(exchange->GetWorkingPath()->GetPoints()[0].x, moved.left + 3, 0.01f);
}

TEST_F(ProofReadTest, MarksTakeThePointerUnderTheirToolOrTheHand) {
    IQD_Annot* near = DragMark("ProofRead_NearExchange", {40, 60, 20, 10});
    ASSERT_NE(near, nullptr);
    Document()->ClearAnnotSelection();
    // Under its own tool a press on the mark selects it, no new mark.
    Use("ProofRead_NearExchange");
    Click(At(40, 62));
    EXPECT_TRUE(near->IsSelected());
    EXPECT_EQ(PageAnnots().size(), 1u);
    // A drag beside it makes a new one.
    Drag(At(100, 60), At(130, 75));
    EXPECT_EQ(PageAnnots().size(), 2u);
    // The far tool leaves near marks alone; so does the text tool.
    for (const char* tool : {"TextSel", "ProofRead_FarExchange"}) {
        SCOPED_TRACE(tool);
        Document()->ClearAnnotSelection();
        Use(QLatin1String(tool));
        Click(At(40, 62));
        EXPECT_FALSE(near->IsSelected());
    }
    Document()->ClearAnnotSelection();
    Use("Hand");
    Click(At(40, 62));
    EXPECT_TRUE(near->IsSelected());
    // Moves and deletions are always allowed.
    CQD_ExchangeAnnotHandler* handler = Handler("NearExchange");
    EXPECT_TRUE(handler->IsEnabled(1));
    EXPECT_TRUE(handler->IsEnabled(2));
    EXPECT_FALSE(handler->IsEnabled(3));
}

TEST_F(ProofReadTest, TwoDoubleClicksShowAndHideThePopup) {
    IQD_Annot* mark = DragMark("ProofRead_FarExchange", {50, 100, 30, 8});
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(Popups(), nullptr);
    Use("Hand");
    EXPECT_TRUE(mark->HasPopup());
    // The note hangs at the upper right of the meander (its last point).
    const XK::CPathPoint corner = dynamic_cast<CQD_ExchangeAnnot*>(mark)->GetWorkingPath()->GetPoints()[7];
    const QPointF anchor = PageView(0)->PagePointToDevice(corner.x, corner.y);
    EXPECT_EQ(mark->GetPopupAnchor(), QPoint(static_cast<int>(anchor.x()), static_cast<int>(anchor.y())));
    DoubleClick(At(50, 102));
    EXPECT_TRUE(Popups()->IsPopupVisible(Document(), mark));
    DoubleClick(At(50, 102));
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), mark));
}

// ---- saved and drawn ------------------------------------------------------------------------------

TEST_F(ProofReadTest, SavedMarksReopenAndDrawRedOnTheMeanderOnly) {
    IQD_Annot* mark = DragMark("ProofRead_FarExchange", {50, 100, 30, 8});
    ASSERT_NE(mark, nullptr);
    const XK::CFX_RectF boundary = mark->GetBoundary();
    const std::vector<QPointF> points = RelativePoints(mark);
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("marked.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* document = reopened->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    XK::CAnnot* saved = FindAnnot(document, 0, mark->GetXKAnnot()->GetID());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetSubtype(), L"FarExchange");
    EXPECT_EQ(saved->GetType(), XK::kAnnotPath);
    XK::CFX_RectF b;
    saved->GetBoundary(b.left, b.top, b.width, b.height);
    ExpectBoxNear(b, boundary, 0.001f);
    XK::CPageBlockObject* appearance = saved->GetAppearance();
    ASSERT_NE(appearance, nullptr);
    ASSERT_EQ(appearance->GetObjectCount(), 1);
    ASSERT_EQ(appearance->GetObject(0)->GetObjectKind(), XK::kObjectPath);
    auto* path = static_cast<XK::CPathObject*>(appearance->GetObject(0));
    std::vector<QPointF> savedPoints;
    for (const XK::CPathPoint& p : path->GetPathData()->GetPoints()) savedPoints.emplace_back(p.x, p.y);
    ExpectNear(savedPoints, points, 0.001);
    EXPECT_FLOAT_EQ(path->GetLineWidth(false), 0.3f);
    XK::CColor* stroke = path->GetStrokeColor(false);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetRGB(true), 0xFF0000u);
    EXPECT_EQ(stroke->GetAlpha(), 255);
    constexpr float kScale = 8;
    const QImage page = RenderPage(document, 0, kScale).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const QColor red(255, 0, 0);
    // On the meander: the middle of the top segment and of each vertical.
    for (const QPointF& at : {QPointF(b.left + 3, b.top + 7), QPointF(b.left + 18, b.top + 3),
                              QPointF(b.left + 28, b.top + 11), QPointF(b.left + 33, b.top + 7)}) {
        const int x = static_cast<int>(at.x() * kScale), y = static_cast<int>(at.y() * kScale);
        EXPECT_TRUE(NearColour(page, QPoint(x, y), red, 2)) << at.x() << ", " << at.y();
    }
    int outside = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const float px = x / kScale, py = y / kScale;
            if (px >= b.left && px <= b.right() && py >= b.top && py <= b.bottom()) continue;
            outside += qRed(line[x]) > 200 && qGreen(line[x]) < 80 && qBlue(line[x]) < 80;
        }
    }
    EXPECT_EQ(outside, 0);
}

// Leaving the tool or the document in the middle of a drag drops the
// preview and makes nothing; the wheel is the tool's while the button is
// held.
TEST_F(ProofReadTest, ADragEndsWithTheToolOrItsDocument) {
    Use("ProofRead_FarExchange");
    auto* tool = dynamic_cast<CQD_ExchangeToolHandler*>(Tool("ProofRead_FarExchange"));
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->OnMouseWheel(PageView(0), 120, At(60, 104)));
    Press(At(50, 100));
    Move(At(80, 108));
    ASSERT_TRUE(tool->HasCapture());
    EXPECT_TRUE(tool->OnMouseWheel(PageView(0), 120, At(60, 104)));
    m_provider->SetCurrentTool(QStringLiteral("Hand"));
    EXPECT_FALSE(tool->HasCapture());
    Release(At(80, 108));
    Paint();
    EXPECT_TRUE(PageAnnots().empty());
    const QImage shown = View()->grab().toImage();
    EXPECT_GE(qGray(shown.pixel(At(60, 104))), 200) << "the preview is gone";
    // The document closes under a drag: the tool forgets its page view.
    Use("ProofRead_FarExchange");
    Press(At(50, 100));
    Move(At(80, 108));
    ASSERT_TRUE(tool->HasCapture());
    m_window->CloseAllChildFrames();
    EXPECT_FALSE(tool->HasCapture());
    EXPECT_TRUE(tool->OnLButtonUp(nullptr, QPoint()));
    // A new document draws again.
    ASSERT_TRUE(Open(SampleFile("text.ofd")));
    EXPECT_NE(DragMark("ProofRead_FarExchange", {50, 100, 30, 8}), nullptr);
}

// What the view shows: the meander in red, the selected mark's outline
// and handles in the selection colour, the current one's handles filled,
// and the preview while dragging.
TEST_F(ProofReadTest, TheViewShowsTheMarkItsHandlesAndThePreview) {
    ActiveFrame()->SetZoom(0, 2.0f);
    Paint();
    PageView(0)->ScrollToPoint(30, 80);
    Paint();
    Use("ProofRead_FarExchange");
    // The preview while the button is held.
    Press(At(50, 100));
    Move(At(65, 104));
    Move(At(80, 108));
    QImage shown = View()->grab().toImage();
    // The ink preview in the view's own pen, over a white page.
    auto inked = [&shown](const QPoint& at) {
        for (int dx = -2; dx <= 2; ++dx)
            if (shown.valid(at + QPoint(dx, 0)) && qGray(shown.pixel(at + QPoint(dx, 0))) < 200) return true;
        return false;
    };
    EXPECT_TRUE(inked(At(60, 104))) << "the preview's second vertical";
    EXPECT_FALSE(inked(At(55, 104))) << "inside the first panel";
    const QColor red(255, 0, 0);
    Release(At(80, 108));
    Paint();
    ASSERT_EQ(PageAnnots().size(), 1u);
    IQD_Annot* mark = Wrapper(PageAnnots()[0]);
    ASSERT_TRUE(mark->IsSelected());
    shown = View()->grab().toImage();
    const QColor selection(120, 160, 185);
    auto* exchange = dynamic_cast<CQD_ExchangeAnnot*>(mark);
    const std::vector<XK::CPathPoint>& p = exchange->GetWorkingPath()->GetPoints();
    // The handle of the top segment, filled: the mark is current.
    const QPoint handle = At((p[3].x + p[4].x) / 2, p[3].y);
    EXPECT_TRUE(IsColour(shown.pixelColor(handle), selection));
    // The meander drawn by the page (a third of the way along the bottom
    // right segment, off the handles).
    EXPECT_TRUE(NearColour(shown, At(p[5].x + 2, p[5].y), red, 3));
    // Not current: white handles with a selection-coloured frame.
    Document()->SetCurrentAnnot(nullptr);
    Paint();
    shown = View()->grab().toImage();
    EXPECT_TRUE(IsColour(shown.pixelColor(handle), QColor(Qt::white)));
    EXPECT_TRUE(IsColour(shown.pixelColor(handle + QPoint(3, 0)), selection));
    // Not selected: neither outline nor handles.
    Document()->ClearAnnotSelection();
    Paint();
    shown = View()->grab().toImage();
    EXPECT_FALSE(IsColour(shown.pixelColor(handle + QPoint(3, 0)), selection));
}

// Marks come from files: one without path objects, or with a path of one
// point, is never framed, hit or resized, and its pop-up hangs at its
// Boundary's origin.
TEST_F(ProofReadTest, MarksWithoutAPathAreInert) {
    Use("Hand");
    struct Case {
        const char* what;
        QString children;
        bool onePoint;
    } cases[] = {
        {"no appearance", {}, false},
        {"an empty appearance", QStringLiteral("<ofd:Appearance Boundary=\"47 97 36 14\"/>"), false},
        {"one point",
         QStringLiteral("<ofd:Appearance Boundary=\"47 97 36 14\"><ofd:PathObject ID=\"901\" Boundary=\"0 0 36 14\">"
                        "<ofd:AbbreviatedData>M 3 3</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance>"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IQD_Annot* mark = AddAnnotXml(
            0, AnnotElement(QStringLiteral("ID=\"900\" Type=\"Path\" Subtype=\"FarExchange\""),
                            c.children));
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(dynamic_cast<CQD_FarExchangeAnnot*>(mark), nullptr);
        CQD_ExchangeAnnotHandler* handler = Handler("FarExchange");
        EXPECT_FALSE(handler->HitTest(PageView(0), mark, At(50, 100)));
        EXPECT_FALSE(handler->HitTest(PageView(0), mark, At(50, 103)));
        // Without points at the Boundary's origin; a lone point holds it.
        const XK::CFX_RectF b = mark->GetBoundary();
        const QPointF origin = PageView(0)->PagePointToDevice(b.left + (c.onePoint ? 3 : 0), b.top + (c.onePoint ? 3 : 0));
        EXPECT_EQ(mark->GetPopupAnchor(), QPoint(static_cast<int>(origin.x()), static_cast<int>(origin.y())));
        EXPECT_EQ(HitExchangeHandle(PageView(0), mark, At(50, 100)), 0);
        const std::string before = AnnotXml(mark->GetXKAnnot());
        handler->OnLButtonDown(PageView(0), mark, At(50, 100));
        handler->OnResizeEnd(PageView(0), mark, At(60, 120));
        handler->OnResizeDrag(PageView(0), mark, At(60, 120));
        EXPECT_EQ(AnnotXml(mark->GetXKAnnot()), before);
        // Selected, it is drawn without frame or handles.
        Document()->AddSelectedAnnot(mark);
        Paint();
        Document()->ClearAnnotSelection();
        PageView(0)->DeleteAnnot(mark->GetXKAnnot(), false);
        Manager()->ReleaseAnnot(mark, true);
    }
}

}  // namespace
}  // namespace annottest
