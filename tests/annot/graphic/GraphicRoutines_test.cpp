// The shared routines of the drawing annotations over real model objects:
// the tool style from the settings, the appearance of a new annotation,
// the boxes of paths, path objects and blocks, each class's write-back of
// its working path, and the device path; and, without a window, the
// routines that reach the document through a fake page view.
#include "annot/graphic/GraphicRoutines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "tests/annot/graphic/DrawingWindow.h"
#include "tests/app/AppFakes.h"

namespace annottest {
namespace {

std::unique_ptr<XK::CPathData> Path(std::initializer_list<XK::CPathPoint> points) {
    auto path = std::make_unique<XK::CPathData>();
    path->AppendPoints(points);
    return path;
}

XK::CPathObject* FirstPath(IQD_Annot* annot) {
    XK::CPageBlockObject* block = annot->GetAppearance();
    XK::CGraphicObject* first = block && block->GetObjectCount() ? block->GetObject(0) : nullptr;
    return first && first->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(first) : nullptr;
}

class GraphicRoutinesTest : public DrawingWindow {
protected:
    // A new annotation of the subtype with the appearance of path.
    IQD_Annot* Build(const QString& subtype, const XK::CPathData& path, AnnotToolStyle style, bool close = false) {
        IQD_Annot* annot = PageView(0)->CreateAnnotObject(subtype);
        if (annot) BuildPathAppearance(m_app.get(), annot, &path, style, close);
        return annot;
    }
    static CQD_Graphic_BaseAnnot* G(IQD_Annot* annot) { return dynamic_cast<CQD_Graphic_BaseAnnot*>(annot); }
};

// An OFD document with no window and no model that records what the
// drawing routines ask of it.
class RecordingOfdDocument : public apptest::FakeDocumentOf<IQD_OFD_Document> {
public:
    XK::CDocument* GetSdkDocument() override { return nullptr; }
    const OFDPageArea* GetPageArea(int) override { return nullptr; }
    int GetPageAreaRecordCount() override { return 0; }
    bool IsPageAreaScanDone() override { return true; }
    void ClearPageAreas() override {}
    bool CheckNamespaces(std::map<std::string, QString>&) override { return true; }
    bool IsOfdA() override { return false; }
    bool IsDestroyAfterReading() override { return false; }

    void SetModified(bool value) override {
        FakeDocumentOf::SetModified(value);
        calls.push_back(value ? "modified" : "unmodified");
    }
    void UpdateView(bool refresh) override { calls.push_back(refresh ? "update view and pages" : "update view"); }
    void RefreshPages() override { calls.push_back("clear text selections"); }
    IQD_Annot* GetCurrentAnnot() const override { return current; }
    void SetCurrentAnnot(IQD_Annot* annot) override {
        current = annot;
        calls.push_back("current");
    }
    void AddSelectedAnnot(IQD_Annot* annot) override {
        selected.push_back(annot);
        calls.push_back("select");
    }
    void ClearAnnotSelection() override {
        selected.clear();
        calls.push_back("clear annotation selection");
    }
    int GetSelectedAnnotCount() const override { return static_cast<int>(selected.size()); }

    std::vector<std::string> calls;
    std::vector<IQD_Annot*> selected;
    IQD_Annot* current = nullptr;
};

// A page view of a document, nothing more.
class DocumentPageView : public IQD_PageView {
public:
    DocumentPageView(IQD_Base_Document* document, int index) : m_document(document), m_index(index) {}
    IQD_Base_Document* GetDocument() override { return m_document; }
    int GetPageIndex() const override { return m_index; }

private:
    IQD_Base_Document* m_document;
    int m_index;
};

TEST(GraphicRoutinesOnFakes, TheDocumentIsFoundThroughTheInterfacesOnly) {
    RecordingOfdDocument ofd;
    apptest::FakeDocument pdf(nullptr, 3);
    DocumentPageView ofdPage(&ofd, 0), pdfPage(&pdf, 0), nowhere(nullptr, 0);
    EXPECT_EQ(OfdDocumentOf(&ofdPage), &ofd);
    EXPECT_EQ(OfdDocumentOf(&pdfPage), nullptr);
    EXPECT_EQ(OfdDocumentOf(&nowhere), nullptr);
    EXPECT_EQ(OfdDocumentOf(nullptr), nullptr);

    apptest::FakeApp app;
    EXPECT_EQ(ActiveOfdDocument(&app), nullptr);
    app.activeDocument = &pdf;
    EXPECT_EQ(ActiveOfdDocument(&app), nullptr);
    app.activeDocument = &ofd;
    EXPECT_EQ(ActiveOfdDocument(&app), &ofd);
    EXPECT_EQ(ActiveOfdDocument(nullptr), nullptr);
}

TEST(GraphicRoutinesOnFakes, DrawingNeedsAnnotateAndEditOnARealPage) {
    struct Case {
        uint32_t permissions;
        int pageIndex;
        bool canDraw;
    };
    const Case kCases[] = {
        {kPermissionAll, 0, true},
        {kPermissionAnnot | kPermissionEdit, 3, true},
        {kPermissionAll & ~kPermissionAnnot, 0, false},
        {kPermissionAll & ~kPermissionEdit, 0, false},
        {kPermissionAll, -1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.permissions << " page " << c.pageIndex);
        RecordingOfdDocument document;
        document.permissions = c.permissions;
        DocumentPageView view(&document, c.pageIndex);
        EXPECT_EQ(CanDrawOn(&view), c.canDraw);
    }
    apptest::FakeDocument pdf(nullptr, 3);
    DocumentPageView pdfPage(&pdf, 0);
    EXPECT_FALSE(CanDrawOn(&pdfPage));
    EXPECT_FALSE(CanDrawOn(nullptr));
}

TEST(GraphicRoutinesOnFakes, ToolsClearTheSelectionsOfTheActiveDocumentInTheirOrder) {
    apptest::FakeApp app;
    RecordingOfdDocument document;
    app.activeDocument = &document;
    ClearSelectionsForTool(&app);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"clear text selections", "clear annotation selection"}));
    document.calls.clear();
    ClearSelectionsForTool(&app, true);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"clear annotation selection", "clear text selections"}));
    document.calls.clear();
    ClearAnnotSelection(&app);
    EXPECT_EQ(document.calls, std::vector<std::string>{"clear annotation selection"});
}

TEST(GraphicRoutinesOnFakes, AFinishedAnnotationIsSelectedMarksTheDocumentAndRedraws) {
    RecordingOfdDocument document;
    DocumentPageView view(&document, 0);
    IQD_Annot annot;
    FinishCreation(nullptr, &view, &annot);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"select", "current", "modified", "update view and pages"}));
    EXPECT_EQ(document.selected, std::vector<IQD_Annot*>{&annot});
    EXPECT_EQ(document.current, &annot);
    EXPECT_TRUE(document.IsModified());

    RecordingOfdDocument unselected;
    DocumentPageView other(&unselected, 0);
    FinishCreation(nullptr, &other, &annot, false);
    EXPECT_EQ(unselected.calls, (std::vector<std::string>{"modified", "update view and pages"}));
    EXPECT_EQ(unselected.current, nullptr);
}

TEST(GraphicBoxes, InflatedAndPointBounds) {
    XK::CFX_RectF box;
    XK::CPathData empty;
    InflatedPathBounds(box, &empty);
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(-4.f, -4.f, 8.f, 8.f));
    InflatedPathBounds(box, nullptr);
    EXPECT_EQ(box.width, 8.f);
    const auto one = Path({{10, 20, 2}});
    InflatedPathBounds(box, one.get());
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(6.f, 16.f, 8.f, 8.f));
    PathPointsBounds(box, one.get());
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(10.f, 20.f, 1.f, 1.f));
    // A close record adds nothing (it may carry any coordinates).
    const auto closed = Path({{10, 20, 2}, {30, 25, 3}, {-50, -50, 7}});
    InflatedPathBounds(box, closed.get());
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(6.f, 16.f, 28.f, 13.f));
    PathPointsBounds(box, closed.get());
    EXPECT_EQ(std::tie(box.left, box.width, box.height), std::make_tuple(10.f, 20.f, 5.f));
}

TEST_F(GraphicRoutinesTest, PathObjectThroughItsCtmAndNestedBlocks) {
    IQD_Annot* annot = PageView(0)->CreateAnnotObject(QStringLiteral("Rectangle"));
    ASSERT_NE(annot, nullptr);
    XK::CPageBlockObject* outer = G(annot)->GetOrCreateAppearance();
    ASSERT_NE(outer, nullptr);
    auto* path = static_cast<XK::CPathObject*>(outer->AddObject(XK::kObjectPath, -1));
    path->SetBoundary(XK::OfdBox{5, 5, 20, 10});
    auto* data = XK::CPathData::Create();
    data->AppendPoints({{0, 0, 2}, {10, 0, 3}, {10, 4, 3}});
    path->SetPathData(data);
    XK::CFX_RectF box;
    PathObjectBox(box, path);
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(5.f, 5.f, 10.f, 4.f));
    // A quarter turn: (x, y) → (-y, x).
    path->SetCTM(XK::OfdMatrix{0, 1, -1, 0, 0, 0});
    PathObjectBox(box, path);
    EXPECT_FLOAT_EQ(box.left, -9);
    EXPECT_FLOAT_EQ(box.top, 5);
    EXPECT_FLOAT_EQ(box.width, 4);
    EXPECT_FLOAT_EQ(box.height, 10);
    path->SetCTM(XK::OfdMatrix{1, 0, 0, 1, 0, 0});
    // A nested block's path unites with the outer one.
    auto* inner = static_cast<XK::CPageBlockObject*>(outer->AddObject(XK::kObjectPageBlock, -1));
    ASSERT_NE(inner, nullptr);
    auto* deep = static_cast<XK::CPathObject*>(inner->AddObject(XK::kObjectPath, -1));
    deep->SetBoundary(XK::OfdBox{40, 30, 5, 5});
    auto* deepData = XK::CPathData::Create();
    deepData->AppendPoints({{0, 0, 2}, {2, 3, 3}});
    deep->SetPathData(deepData);
    PageBlockBox(box, outer);
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(5.f, 5.f, 37.f, 28.f));
    XK::CFX_RectF none{1, 2, 3, 4};
    PathObjectBox(none, nullptr);
    EXPECT_EQ(none.width, 0.f);
}

TEST_F(GraphicRoutinesTest, ToolStyleFromTheSettings) {
    AnnotToolStyle style;
    style.Creator = QStringLiteral("held");
    style.Remark = QStringLiteral("kept");
    style.Join = 2;
    style.Cap = 1;
    style.LineColor = 7;
    LoadAnnotToolStyle(m_app.get(), QStringLiteral("Cloudy"), style);
    EXPECT_FLOAT_EQ(style.LineWidth, 0.3f);
    EXPECT_EQ(style.Alpha, 255);
    EXPECT_EQ(style.LineColor, 255);
    EXPECT_EQ(style.FillColor, 255);
    EXPECT_FALSE(style.bFillColor);
    EXPECT_EQ(style.LineStyle, 0);
    EXPECT_EQ(style.Creator, QStringLiteral("held"));
    EXPECT_EQ(style.Remark, QStringLiteral("kept"));
    EXPECT_EQ(style.Join, 2);
    EXPECT_EQ(style.Cap, 1);
    for (const QVariant& any : {QVariant(false), QVariant(0), QVariant(QStringLiteral("no"))}) {
        m_settings->SetValue(QStringLiteral("Cloudy/bFillColor"), any, QStringLiteral("Annot"));
        LoadAnnotToolStyle(m_app.get(), QStringLiteral("Cloudy"), style);
        EXPECT_TRUE(style.bFillColor) << any.toString().toStdString();
    }
    m_settings->SetValue(QStringLiteral("Cloudy/Creator"), QStringLiteral("writer"), QStringLiteral("Annot"));
    m_settings->SetValue(QStringLiteral("Cloudy/LineWidth"), 1.5, QStringLiteral("Annot"));
    LoadAnnotToolStyle(m_app.get(), QStringLiteral("Cloudy"), style);
    EXPECT_EQ(style.Creator, QStringLiteral("writer"));
    EXPECT_FLOAT_EQ(style.LineWidth, 1.5f);
}

TEST_F(GraphicRoutinesTest, NewAppearance) {
    AnnotToolStyle style;
    style.Cap = 1;
    style.Join = 2;
    style.LineStyle = 4;
    style.bFillColor = true;
    style.FillColor = 0x00FF00;
    style.Alpha = 128;
    style.Creator = QStringLiteral("me");
    const auto path = Path({{30, 40, 2}, {70, 40, 3}, {70, 60, 3}});
    IQD_Annot* annot = Build(QStringLiteral("Rectangle"), *path, style, true);
    ASSERT_NE(annot, nullptr);
    const XK::CFX_RectF b = annot->GetBoundary();
    EXPECT_EQ(std::tie(b.left, b.top, b.width, b.height), std::make_tuple(26.f, 36.f, 48.f, 28.f));
    EXPECT_EQ(annot->GetCreator(), L"me");
    XK::CPathObject* object = FirstPath(annot);
    ASSERT_NE(object, nullptr);
    const XK::OfdBox own = object->GetBoundary();
    EXPECT_EQ(std::tie(own.x, own.y, own.width, own.height), std::make_tuple(0.f, 0.f, 48.f, 28.f));
    EXPECT_EQ(object->GetPathData()->GetPointCount(), 4u);
    EXPECT_EQ(object->GetPathData()->GetPoint(0)->x, 4.f);
    EXPECT_EQ(object->GetPathData()->GetPoint(3)->type, XK::kPathClose);
    // Colours in the document's RGB colour space.
    XK::CColor* stroke = object->GetStrokeColor(false);
    XK::CColor* fill = object->GetFillColor(false);
    ASSERT_TRUE(stroke && fill);
    const uint32_t rgb = GetRgbColorSpaceId(Document()->GetSdkDocument()->GetResources());
    EXPECT_EQ(stroke->GetColorSpaceID(), rgb);
    EXPECT_EQ(fill->GetColorSpaceID(), rgb);
    EXPECT_EQ(stroke->GetRGB(true), 0xFF0000u);
    EXPECT_EQ(fill->GetRGB(true), 0x00FF00u);
    EXPECT_EQ(stroke->GetAlpha(), 128);
    EXPECT_TRUE(object->IsFill());
    EXPECT_EQ(object->GetCap(false), 1);
    EXPECT_EQ(object->GetJoin(false), 2);
    const std::vector<float> dash = object->GetDashPattern(false);
    ASSERT_EQ(dash.size(), 4u);
    EXPECT_FLOAT_EQ(dash[0], 3.84f);
    EXPECT_FLOAT_EQ(dash[1], 2.88f);
    EXPECT_FLOAT_EQ(dash[2], 0.96f);
    EXPECT_FLOAT_EQ(dash[3], 2.88f);
    // The ellipse keeps the default cap and join.
    IQD_Annot* ellipse = Build(QStringLiteral("Ellipse"), *path, style);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(FirstPath(ellipse)->GetCap(false), 0);
    EXPECT_EQ(FirstPath(ellipse)->GetJoin(false), 0);
    // Nothing without a path.
    EXPECT_EQ(BuildPathAppearance(m_app.get(), ellipse, nullptr, style, false).width, 0.f);
    // Without objects the appearance box is the Boundary.
    IQD_Annot* bare = PageView(0)->CreateAnnotObject(QStringLiteral("Line"));
    ASSERT_NE(bare, nullptr);
    bare->SetBoundary({5, 6, 7, 8});
    XK::CFX_RectF box;
    G(bare)->GetAppearanceBox(box);
    EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::make_tuple(5.f, 6.f, 7.f, 8.f));
}

TEST_F(GraphicRoutinesTest, WriteBackPerClass) {
    AnnotToolStyle style;
    // A rectangle of move, three lines and a close keeps its fourth side.
    IQD_Annot* rect = Build(QStringLiteral("Rectangle"),
                            *Path({{10, 10, 2}, {30, 10, 3}, {30, 20, 3}, {10, 20, 3}, {10, 10, 7}}), style);
    ASSERT_NE(rect, nullptr);
    G(rect)->LoadWorkingPath();
    rect->UpdateAppearance();
    std::vector<XK::CPathPoint> points = FirstPath(rect)->GetPathData()->GetPoints();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[3].type, XK::kPathLineTo);
    EXPECT_EQ(points[4].type, XK::kPathClose);
    EXPECT_FLOAT_EQ(points[4].x, points[3].x);  // the close takes the point before it
    EXPECT_FLOAT_EQ(points[3].y, 20 - 6);

    // An ellipse 10 mm wide or less keeps its old path; a wider one gets
    // four Béziers fitted into its Boundary inset by 4.
    IQD_Annot* ellipse = Build(QStringLiteral("Ellipse"), *Path({{40, 40, 2}, {41, 45, 3}}), style);
    ASSERT_NE(ellipse, nullptr);
    const std::vector<XK::CPathPoint> old = FirstPath(ellipse)->GetPathData()->GetPoints();
    ellipse->SetBoundary({36, 36, 10, 20});
    ellipse->UpdateAppearance();
    EXPECT_EQ(FirstPath(ellipse)->GetPathData()->GetPoints(), old);
    ellipse->SetBoundary({36, 36, 28, 20});
    ellipse->UpdateAppearance();
    points = FirstPath(ellipse)->GetPathData()->GetPoints();
    ASSERT_EQ(points.size(), 13u);
    EXPECT_EQ(points[0], (XK::CPathPoint{4, 10, 2}));  // (L, cy)
    EXPECT_EQ(points[1].type, XK::kPathBezierTo);
    EXPECT_FLOAT_EQ(points[1].y, 10 - 6 * 0.5522848f);  // cy - ky
    EXPECT_FLOAT_EQ(points[2].x, 14 - 10 * 0.5522848f);  // cx - kx
    EXPECT_EQ(points[3], (XK::CPathPoint{14, 4, 0}));   // (cx, T)
    EXPECT_EQ(points[12], (XK::CPathPoint{4, 10, 0}));

    // A line writes its two points back relative to its Boundary.
    IQD_Annot* line = Build(QStringLiteral("Line"), *Path({{10, 50, 2}, {40, 60, 3}}), style);
    ASSERT_NE(line, nullptr);
    G(line)->SetWorkingPathPoints({{12, 52, 2}, {38, 58, 3}});
    line->UpdateAppearance();
    points = FirstPath(line)->GetPathData()->GetPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 12 - line->GetBoundary().left);
}

TEST_F(GraphicRoutinesTest, DevicePathOfClosedSubpaths) {
    const auto path = Path({{10, 10, 2}, {20, 10, 3}, {20, 20, 3}, {10, 10, 7}, {30, 30, 2}, {40, 30, 3}, {40, 40, 3}, {30, 30, 7}});
    XK::CFX_PathData device;
    PathDataToDevicePath(path.get(), &device, PageView(0));
    ASSERT_EQ(device.GetPointCount(), 6u);
    int figures = 0, closed = 0;
    for (const XK::CFX_PathData::Point& p : device.GetPoints()) {
        figures += p.Type() == XK::CFX_PathData::kMoveTo;
        closed += p.ClosesFigure();
    }
    EXPECT_EQ(figures, 2);
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(device.GetPoint(2).ClosesFigure());
    EXPECT_TRUE(device.GetPoint(5).ClosesFigure());
    const QPointF first = PageView(0)->PagePointToDevice(10, 10);
    EXPECT_FLOAT_EQ(device.GetPoint(0).x, static_cast<float>(first.x()));
    // A Bézier's three points carry the curve flag on the first only.
    const auto curve = Path({{0, 0, 2}, {1, 1, 5}, {2, 2, 0}, {3, 0, 0}});
    PathDataToDevicePath(curve.get(), &device, PageView(0));
    ASSERT_EQ(device.GetPointCount(), 4u);
    EXPECT_EQ(device.GetPoint(1).flag, XK::CFX_PathData::kBezierTo);
    EXPECT_EQ(device.GetPoint(2).flag, 0);
}

}  // namespace
}  // namespace annottest
