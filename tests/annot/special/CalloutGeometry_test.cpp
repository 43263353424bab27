// The callout's geometry without a window: the layout of a new callout, the
// leader's knee and attach point, the arrow head, and the Vertices text;
// then the readers, the move and the text alignment over callouts written
// by the test on the generated text page.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>

#include "annot/special/textbox/CQD_CallOutAnnot.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "docview/CQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// A page at k pixels per millimetre, its device rectangle at (10, 20).
CalloutMetrics Metrics(float k, int quarter = 0, float pageW = 210, float pageH = 297) {
    CalloutMetrics m;
    m.pageRect = {10, 20, pageW * k, pageH * k};
    m.quarter = quarter;
    m.pageRectToDevice = [k](const XK::CFX_RectF& box) {
        const int left = static_cast<int>(box.left * k + 0.5f), top = static_cast<int>(box.top * k + 0.5f);
        return QRect(QPoint(left, top), QPoint(left + static_cast<int>(box.width * k + 0.5f) - 1,
                                               top + static_cast<int>(box.height * k + 0.5f) - 1));
    };
    return m;
}

constexpr float kPx = 96.0f / 25.4f;  // 100 %

int Px(float mm) { return static_cast<int>(mm * kPx + 0.5f); }

TEST(CalloutGeometryTest, LayoutFrameAtTheEndPoint) {
    const CalloutMetrics m = Metrics(kPx);
    QPoint anchor(100, 300), knee, attach;
    QRect frame;
    LayoutCallout(m, anchor, QPoint(300, 400), knee, attach, frame);
    EXPECT_EQ(anchor, QPoint(100, 300));
    EXPECT_EQ(frame.left(), 300);
    EXPECT_EQ(frame.width(), Px(35) + 1);   // 35 mm plus one pixel
    EXPECT_EQ(frame.height(), (Px(8) / 2) * 2 + 1);
    EXPECT_EQ(frame.top(), 400 - Px(8) / 2);
    // The anchor lies far left: the knee 3 mm left of the frame.
    EXPECT_EQ(knee, QPoint(300 - Px(3), frame.top() + frame.height() / 2));
    EXPECT_EQ(attach, QPoint(300, knee.y()));

    // Near the page's right edge the frame is moved back inside; an anchor
    // off the page is clamped one pixel inside it.
    const int pageRight = 10 + static_cast<int>(210 * kPx);
    anchor = QPoint(-50, 10);
    LayoutCallout(m, anchor, QPoint(pageRight - 10, 400), knee, attach, frame);
    EXPECT_EQ(anchor, QPoint(11, 21));
    EXPECT_LE(frame.right(), pageRight - 2);
    EXPECT_EQ(frame.width(), Px(35) + 1);

    // A page turned a quarter: width and height swap.
    anchor = QPoint(100, 300);
    LayoutCallout(Metrics(kPx, 1), anchor, QPoint(300, 400), knee, attach, frame);
    EXPECT_EQ(frame.width(), Px(8) + 1);
    EXPECT_EQ(frame.height(), (Px(35) / 2) * 2 + 1);
}

TEST(CalloutGeometryTest, LeaderPlacement) {
    const CalloutMetrics m = Metrics(kPx);
    const QRect frame(QPoint(200, 200), QPoint(331, 230));
    const int d = Px(3), cx = 200 + 132 / 2, cy = 200 + 31 / 2;
    struct Case {
        QPoint anchor;
        QPoint knee;
        QPoint attach;
    };
    const Case cases[] = {
        {{100, 215}, {200 - d, cy}, {200, cy}},  // far left
        {{100, 500}, {200 - d, cy}, {200, cy}},  // far left wins over below
        {{450, 215}, {331 + d, cy}, {331, cy}},  // far right
        {{250, 100}, {cx, 200 - d}, {cx, 200}},  // above
        {{250, 400}, {cx, 230 + d}, {cx, 230}},  // below
        {{210, 215}, {200 - d, cy}, {200, cy}},  // inside, left of the middle
        {{320, 215}, {331 + d, cy}, {331, cy}},  // inside, right of the middle
        {{250, 200 - d + 1}, {200 - d, cy}, {200, cy}},  // less than 3 mm above
        {{200 - d, 215}, {200 - d, cy}, {200, cy}},      // exactly 3 mm left
    };
    for (const Case& c : cases) {
        QPoint knee, attach;
        PlaceCalloutLeader(m, 1.0f, c.anchor, frame, knee, attach);
        EXPECT_EQ(knee, c.knee) << c.anchor.x() << "," << c.anchor.y();
        EXPECT_EQ(attach, c.attach) << c.anchor.x() << "," << c.anchor.y();
    }
}

TEST(CalloutGeometryTest, ArrowHead) {
    const CalloutMetrics m = Metrics(kPx);
    const float len = 2.0f * (Px(3) + 1);
    QPointF p1, p2;
    // A horizontal leader: barbs mirror each other about it, towards the
    // knee, 18 degrees off it.
    ASSERT_TRUE(ComputeArrowHead(m, 1.0f, QPoint(50, 100), QPoint(200, 100), p1, p2));
    EXPECT_NEAR(p1.x(), p2.x(), 1e-4);
    EXPECT_NEAR(p1.y() - 100, 100 - p2.y(), 1e-4);
    EXPECT_LT(p1.x(), 200);
    EXPECT_NEAR(std::hypot(p1.x() - 200, p1.y() - 100), len, 1e-3);
    EXPECT_NEAR(std::atan2(std::fabs(p1.y() - 100), 200 - p1.x()), 0.1 * M_PI, 1e-4);
    // The knee to the right, and a vertical leader in both directions.
    ASSERT_TRUE(ComputeArrowHead(m, 1.0f, QPoint(300, 100), QPoint(200, 100), p1, p2));
    EXPECT_GT(p1.x(), 200);
    EXPECT_NEAR(p1.y() - 100, 100 - p2.y(), 1e-4);
    for (const int kneeY : {0, 300}) {
        ASSERT_TRUE(ComputeArrowHead(m, 1.0f, QPoint(200, kneeY), QPoint(200, 100), p1, p2));
        EXPECT_NEAR(p1.x() - 200, 200 - p2.x(), 1e-4);
        EXPECT_EQ(p1.y() < 100, kneeY < 100);
        EXPECT_TRUE(std::isfinite(p1.x()) && std::isfinite(p2.y()));
    }
    // A knee on the anchor has no direction: no barbs, nothing written.
    p1 = QPointF(7, 7);
    p2 = QPointF(8, 8);
    EXPECT_FALSE(ComputeArrowHead(m, 1.0f, QPoint(200, 100), QPoint(200, 100), p1, p2));
    EXPECT_EQ(p1, QPointF(7, 7));
    EXPECT_EQ(p2, QPointF(8, 8));
    XK::CPathData path;
    AppendCalloutPath(&path, nullptr, nullptr, {10, 10}, {10, 10}, {13, 10}, {13, 5, 35, 8});
    ASSERT_EQ(path.GetPointCount(), 11u);
    for (const XK::CPathPoint& p : path.GetPoints()) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(path.GetPoint(6)->x, 13);
}

TEST(CalloutGeometryTest, VerticesText) {
    // Written under a locale with a decimal comma, read back exactly.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::wstring text = CalloutVerticesText({12.5, 30.25}, {20.125, 40}, {23.5, -1.75});
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, L"12.500000 30.250000 20.125000 40.000000 23.500000 -1.750000 ");
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(text, a, k, t));
    EXPECT_EQ(a, QPointF(12.5, 30.25));
    EXPECT_EQ(k, QPointF(20.125, 40));
    EXPECT_EQ(t, QPointF(23.5, -1.75));
    // Anything but seven parts, six of them numbers, leaves the points.
    for (const wchar_t* bad : {L"1 2 3 4 5 6", L"1 2 3 4 5 ", L"1 2 3 4 5 6 7", L"1  2 3 4 5 6 ", L"1 2 3 x 5 6 ",
                               L"1 2 3 4 5 6  ", L""}) {
        QPointF pa(-1, -1), pk(-2, -2), pt(-3, -3);
        EXPECT_FALSE(ParseCalloutVertices(bad, pa, pk, pt));
        EXPECT_EQ(pa, QPointF(-1, -1));
        EXPECT_EQ(pk, QPointF(-2, -2));
        EXPECT_EQ(pt, QPointF(-3, -3));
    }
    EXPECT_EQ(UnionPointRect(QPoint(5, 50), QRect(QPoint(10, 20), QPoint(30, 40))), QRect(QPoint(5, 20), QPoint(29, 49)));
}

// Callouts written by the test on the generated text page.
class CalloutAnnotTest : public DrawingWindow {
protected:
    void TearDown() override {
        m_callouts.clear();
        DrawingWindow::TearDown();
    }
    // A callout laid out by LayoutCallout from device anchor and end at
    // 100 %, stored as the callout tool stores it, with text object
    // boxes (relative to the Boundary) after the frame.
    CQD_CallOutAnnot* Make(const QPoint& anchorDevice, const QPoint& end, const std::vector<XK::OfdBox>& texts = {}) {
        CQD_PageView* view = PageView(0);
        QPoint anchor = anchorDevice, knee, attach;
        QRect frame;
        LayoutCallout(view, anchor, end, knee, attach, frame);
        QPointF p1, p2;
        const bool head = ComputeArrowHead(view, 1.0f, knee, anchor, p1, p2);
        const QRect spanned = UnionPointRect(anchor, frame);
        const XK::CFX_RectF u = view->DeviceRectToPage(spanned.left(), spanned.top(), spanned.right(), spanned.bottom());
        const XK::CFX_RectF b{u.left - 3, u.top - 3, u.width + 6, u.height + 6};
        auto page = [&](const QPointF& d) { return view->DevicePointToPage(static_cast<int>(d.x()), static_cast<int>(d.y())); };
        const QPointF a = page(anchor), k = page(knee), t = page(attach);
        const XK::CFX_RectF f = view->DeviceRectToPage(frame.left(), frame.top(), frame.right(), frame.bottom());
        XK::CPathData path;
        const QPointF pp1 = page(p1) - QPointF(b.left, b.top), pp2 = page(p2) - QPointF(b.left, b.top);
        const QPointF o(b.left, b.top);
        AppendCalloutPath(&path, head ? &pp1 : nullptr, head ? &pp2 : nullptr, a - o, k - o, t - o,
                          {f.left - b.left, f.top - b.top, f.width, f.height});
        QString data;
        for (const XK::CPathPoint& p : path.GetPoints()) {
            const char* op = p.type == XK::kPathMoveTo ? "M" : p.type == XK::kPathLineTo ? "L" : "C";
            data += p.type == XK::kPathClose ? QStringLiteral("C ") : QStringLiteral("%1 %2 %3 ").arg(op).arg(p.x).arg(p.y);
        }
        QString textXml;
        for (const XK::OfdBox& box : texts)
            textXml += QStringLiteral("<ofd:TextObject Boundary=\"%1 %2 %3 %4\" Font=\"1\" Size=\"5\"/>")
                           .arg(box.x).arg(box.y).arg(box.width).arg(box.height);
        const QString xml = AnnotElement(
            QStringLiteral("Type=\"Path\" Subtype=\"CallOut\" Creator=\"t\" LastModDate=\"2024-01-01T00:00:00\""),
            QStringLiteral("<ofd:Appearance Boundary=\"%1 %2 %3 %4\"><ofd:PathObject Boundary=\"0 0 %3 %4\" "
                           "LineWidth=\"0.3\"><ofd:AbbreviatedData>%5</ofd:AbbreviatedData></ofd:PathObject>%6"
                           "</ofd:Appearance>")
                .arg(b.left).arg(b.top).arg(b.width).arg(b.height).arg(data, textXml));
        const std::string text = xml.toStdString();
        XK::XmlDocumentPtr parsed(XK::XmlParseMemory(text.data(), text.size()));
        XK::CAnnot* model = view->CreateSdkAnnot(XK::XmlGetRootElement(parsed.get()), 1, L"CallOut");
        if (!model) return nullptr;
        model->SetVertices(CalloutVerticesText(a, k, t));
        m_frames.push_back(f);
        m_callouts.push_back(std::make_unique<CQD_CallOutAnnot>(model, view));
        return m_callouts.back().get();
    }
    static XK::CPathObject* Path(IQD_Annot* annot) {
        return static_cast<XK::CPathObject*>(annot->GetAppearance()->GetObject(0));
    }

    std::vector<std::unique_ptr<CQD_CallOutAnnot>> m_callouts;
    std::vector<XK::CFX_RectF> m_frames;
};

TEST_F(CalloutAnnotTest, ReadersOfAFreshLayout) {
    CQD_CallOutAnnot* callout = Make(At(20, 60), At(80, 50));
    ASSERT_NE(callout, nullptr);
    EXPECT_NEAR(GetCalloutLeaderScale(callout), 1.0f, 0.1f);
    EXPECT_NEAR(GetCalloutArrowScale(callout), 1.0f, 0.1f);
    QPointF anchor(-1, -1);
    GetCalloutAnchor(callout, anchor);
    EXPECT_NEAR(anchor.x(), 20, 0.3);
    EXPECT_NEAR(anchor.y(), 60, 0.3);
    XK::CFX_RectF text{-1, -1, -1, -1};
    GetCalloutTextRect(callout, text);
    EXPECT_NEAR(text.left, m_frames[0].left, 1e-3);
    EXPECT_NEAR(text.top, m_frames[0].top, 1e-3);
    EXPECT_NEAR(text.width, m_frames[0].width, 1e-3);
    EXPECT_NEAR(text.height, m_frames[0].height, 1e-3);
    // Through the path's CTM: a scale by 2 about the Boundary's origin.
    Path(callout)->SetCTM(XK::OfdMatrix{2, 0, 0, 2, 0, 0});
    const XK::CFX_RectF b = callout->GetBoundary();
    GetCalloutTextRect(callout, text);
    EXPECT_NEAR(text.left - b.left, 2 * (m_frames[0].left - b.left), 1e-3);
    EXPECT_NEAR(text.width, 2 * m_frames[0].width, 1e-3);
    // Unreadable Vertices leave the caller's point.
    callout->GetXKAnnot()->SetVertices(L"1 2 3 4 5 6");
    QPointF knee(-7, -7);
    GetCalloutKnee(callout, knee);
    EXPECT_EQ(knee, QPointF(-7, -7));
}

TEST_F(CalloutAnnotTest, TranslateMovesVerticesAndKeepsTextBoxes) {
    CQD_CallOutAnnot* callout = Make(At(20, 60), At(80, 50), {{10, 10, 30, 5}});
    ASSERT_NE(callout, nullptr);
    QPointF a0, k0, t0;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    const XK::CFX_RectF b0 = callout->GetBoundary();
    const XK::OfdBox text0 = static_cast<XK::CGraphicUnit*>(callout->GetAppearance()->GetObject(1))->GetBoundary();
    callout->Translate(5, 0);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(a.x(), a0.x() + 5, 1e-4);
    EXPECT_NEAR(k.x(), k0.x() + 5, 1e-4);
    EXPECT_NEAR(t.x(), t0.x() + 5, 1e-4);
    EXPECT_NEAR(a.y(), a0.y(), 1e-4);
    EXPECT_NEAR(callout->GetBoundary().left, b0.left + 5, 1e-4);
    const XK::OfdBox text = static_cast<XK::CGraphicUnit*>(callout->GetAppearance()->GetObject(1))->GetBoundary();
    EXPECT_EQ(text.x, text0.x);
    EXPECT_EQ(text.y, text0.y);
    const XK::OfdBox own = Path(callout)->GetBoundary();
    EXPECT_EQ(own.x, 0);
    EXPECT_NEAR(own.width, b0.width, 1e-4);
}

TEST_F(CalloutAnnotTest, AlignTextObjectsByQuarter) {
    // Two lines: 6 mm apart along the reading direction.
    const std::vector<XK::OfdBox> lines = {{1, 2, 20, 4}, {1, 8, 12, 4}};
    struct Case {
        int q;
        // The expected boxes relative to the text frame (tx, ty, tw, th).
        std::function<XK::OfdBox(const XK::CFX_RectF& t, int line)> want;
    };
    const Case cases[] = {
        {0, [](const XK::CFX_RectF& t, int i) { return XK::OfdBox{t.left, t.top + 6.0f * i, i ? 12.0f : 20.0f, 4}; }},
        {1, [](const XK::CFX_RectF& t, int i) { return XK::OfdBox{t.left, t.top + t.height - 4, i ? 12.0f : 20.0f, 4}; }},
        {2, [](const XK::CFX_RectF& t, int i) {
             const float w = i ? 12.0f : 20.0f;
             return XK::OfdBox{t.left + t.width - w, t.top + t.height - 4 + 6.0f * i, w, 4};
         }},
        {3, [](const XK::CFX_RectF& t, int i) {
             const float w = i ? 12.0f : 20.0f;
             // The line coordinate x + width: 13 against 21.
             return XK::OfdBox{t.left + t.width - w + (i ? -8.0f : 0.0f), t.top, w, 4};
         }},
    };
    for (const Case& c : cases) {
        CQD_CallOutAnnot* callout = Make(At(20, 60), At(80, 50), lines);
        ASSERT_NE(callout, nullptr);
        XK::CFX_RectF frame;
        GetCalloutTextRect(callout, frame);
        const XK::CFX_RectF b = callout->GetBoundary();
        const XK::CFX_RectF t{frame.left - b.left, frame.top - b.top, frame.width, frame.height};
        AlignCalloutTextObjects(callout, c.q);
        for (int i = 0; i < 2; ++i) {
            const XK::OfdBox got = static_cast<XK::CGraphicUnit*>(callout->GetAppearance()->GetObject(1 + i))->GetBoundary();
            const XK::OfdBox want = c.want(t, i);
            EXPECT_NEAR(got.x, want.x, 1e-3) << "q " << c.q << " line " << i;
            EXPECT_NEAR(got.y, want.y, 1e-3) << "q " << c.q << " line " << i;
            EXPECT_NEAR(got.width, want.width, 1e-3);
            EXPECT_NEAR(got.height, want.height, 1e-3);
        }
    }
}

}  // namespace
}  // namespace annottest
