// The base of the outline-and-symbol proof-reading marks (change font,
// delete, note), through a test mark derived from it: the working path and
// the first and second paths in page millimetres, the stroke hit test over
// both paths, the pop-up at the outline's lower right, the selection
// outline and the double click that shows and hides the pop-up.
#include <gtest/gtest.h>

#include <memory>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/IQD_PopupMgr.h"
#include "annot/proofread/CQD_ProofReadBaseAnnot.h"
#include "annot/proofread/ProofReadMarks.h"
#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPathData.h"
#include "tests/annot/support/AnnotWindow.h"

namespace annottest {
namespace {

class OutlineMark : public CQD_ProofReadBaseAnnot {
public:
    OutlineMark(XK::CAnnot* annot, IQD_PageView* view) : CQD_ProofReadBaseAnnot(annot, view) {
        SetSubtype(L"TestOutline");
    }
    std::wstring GetSubtype() override { return L"TestOutline"; }
};

class OutlineMarkHandler : public CQD_ProofReadBaseAnnotHandler {
public:
    using CQD_ProofReadBaseAnnotHandler::CQD_ProofReadBaseAnnotHandler;
    QString GetSubtype() override { return QStringLiteral("TestOutline"); }
    QString GetHandlerName() override { return QStringLiteral("TestOutlineHandler"); }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new OutlineMark(annot, view) : nullptr;
    }
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override {
        return WrapAnnot(CreateProofReadAnnot(m_app, view, subtype), view);
    }
    bool IsEnabled(int kind) override { return kind <= 2; }
};

std::vector<QPointF> Points(const XK::CPathData* path) {
    std::vector<QPointF> out;
    for (const XK::CPathPoint& p : path->GetPoints()) out.emplace_back(p.x, p.y);
    return out;
}

// An outline box and a symbol line below it, the box's path closed.
QString Mark(const char* boundary) {
    return AnnotElement(
        QStringLiteral("ID=\"900\" Type=\"Path\" Subtype=\"TestOutline\""),
        QStringLiteral("<ofd:Appearance Boundary=\"%1\">"
                       "<ofd:PathObject ID=\"901\" Boundary=\"2 2 30 10\" LineWidth=\"0.3\">"
                       "<ofd:AbbreviatedData>M 0 0 L 30 0 L 30 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>"
                       "<ofd:PathObject ID=\"902\" Boundary=\"2 14 30 2\" LineWidth=\"0.3\">"
                       "<ofd:AbbreviatedData>M 0 1 L 30 1</ofd:AbbreviatedData></ofd:PathObject>"
                       "</ofd:Appearance>")
            .arg(QLatin1String(boundary)));
}

class ProofReadBaseAnnotTest : public AnnotWindow {
protected:
    void SetUp() override {
        AnnotWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Open(KR_SAMPLE_HELLO));
        Manager()->RegisterHandler(new OutlineMarkHandler(m_app.get()));
        m_app->GetProviderMgr()->GetOFDProvider()->SetCurrentTool(QStringLiteral("Hand"));
    }
    QPoint At(float x, float y) { return Device(0, x, y); }
};

TEST_F(ProofReadBaseAnnotTest, PathsInPageMillimetres) {
    auto* mark = dynamic_cast<OutlineMark*>(AddAnnotXml(0, Mark("40 60 40 20")));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetXKAnnot()->GetSubtype(), L"TestOutline");
    EXPECT_TRUE(mark->HasPopup());
    // The close record repeats the point before it.
    EXPECT_EQ(Points(mark->GetWorkingPath()),
              (std::vector<QPointF>{{42, 62}, {72, 62}, {72, 72}, {42, 72}, {42, 72}, {42, 75}, {72, 75}}));
    const std::unique_ptr<XK::CPathData> first(mark->GetFirstPathPoints());
    EXPECT_EQ(Points(first.get()), (std::vector<QPointF>{{42, 62}, {72, 62}, {72, 72}, {42, 72}, {42, 72}}));
    EXPECT_EQ(first->GetPoints().back().type, XK::kPathClose);
    const std::unique_ptr<XK::CPathData> second(mark->GetSecondPathPoints());
    EXPECT_EQ(Points(second.get()), (std::vector<QPointF>{{42, 75}, {72, 75}}));
    // The note hangs at the outline's lower right.
    const QPointF corner = PageView(0)->PagePointToDevice(72, 72);
    EXPECT_EQ(mark->GetPopupAnchor(), QPoint(static_cast<int>(corner.x()), static_cast<int>(corner.y())));
    QRect rect;
    Manager()->FindHandler(QStringLiteral("TestOutline"))->GetDeviceRect(rect, PageView(0), mark);
    XK::CFX_RectF box{42, 62, 30, 13};
    EXPECT_EQ(rect, PageView(0)->PageRectToDevice(box));
}

TEST_F(ProofReadBaseAnnotTest, ABoundaryWithoutAreaKeepsTheLocalSpace) {
    auto* mark = dynamic_cast<OutlineMark*>(AddAnnotXml(0, Mark("40 60 0 20")));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(Points(mark->GetWorkingPath()).front(), QPointF(2, 2));
}

TEST_F(ProofReadBaseAnnotTest, HitOnBothPathsAndPopupToggle) {
    auto* mark = dynamic_cast<OutlineMark*>(AddAnnotXml(0, Mark("40 60 40 20")));
    ASSERT_NE(mark, nullptr);
    IQD_AnnotHandler* handler = Manager()->FindHandler(QStringLiteral("TestOutline"));
    EXPECT_TRUE(handler->HitTest(PageView(0), mark, At(42, 67)));   // the closing edge
    EXPECT_TRUE(handler->HitTest(PageView(0), mark, At(57, 75)));   // the symbol
    EXPECT_FALSE(handler->HitTest(PageView(0), mark, At(57, 67)));  // inside the box
    EXPECT_EQ(handler->GetDragMode(), 1);
    // Selected, its outline is drawn; a double click shows, the next hides
    // its pop-up.
    Click(At(42, 67));
    EXPECT_TRUE(mark->IsSelected());
    IQD_PopupMgr* popups = m_app->GetProviderMgr()->GetOFDProvider()->GetPopupMgr();
    ASSERT_NE(popups, nullptr);
    DoubleClick(At(42, 67));
    EXPECT_TRUE(popups->IsPopupVisible(Document(), mark));
    DoubleClick(At(42, 67));
    EXPECT_FALSE(popups->IsPopupVisible(Document(), mark));
}

}  // namespace
}  // namespace annottest
