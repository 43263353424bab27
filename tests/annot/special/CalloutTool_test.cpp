// The callout tool in the reader's window at 100 %: placing a callout by
// press-drag-release, by two clicks and through a double click, the live
// preview in the page view's feedback path and its cancelling, the editor
// that opens at once with only the callout's text hidden, the text lined up
// in the frame afterwards, reopening by a double click, and the callout
// saved and read again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/special/textbox/CQD_CallOutToolHandler.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "annot/special/textbox/CalloutRecord.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "tests/annot/special/CalloutWindow.h"

namespace annottest {
namespace {

const QColor kInk(117, 157, 184);

class CalloutToolTest : public CalloutWindow {
protected:
    size_t Count() { return PageView(0)->GetAnnotObjects().size(); }
    IQD_Annot* Last() { return PageView(0)->GetAnnotObjects().back(); }
    QImage Shot() {
        Paint();
        return View()->grab().toImage();
    }
    // Moves from one point to another in steps of a few pixels.
    void MoveAlong(const QPoint& from, const QPoint& to) {
        const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 5);
        for (int i = 1; i <= steps; ++i) Move(from + (to - from) * i / steps);
    }
    // Whether the preview's frame shows: the middle of its top edge in the
    // feedback colour, its inside not.
    bool PreviewShown(const QPoint& anchor, const QPoint& end) {
        QPoint a = anchor, k, t;
        QRect frame;
        LayoutCallout(PageView(0), a, end, k, t, frame);
        const QImage shot = Shot();
        return NearColour(shot, QPoint(frame.center().x(), frame.top()), kInk, 1) &&
               !NearColour(shot, frame.center(), kInk, 1);
    }
    // The callout laid out from anchor to end, as stored.
    void ExpectLayout(IQD_Annot* callout, const QPoint& anchor, const QPoint& end) {
        CalloutDeviceLayout d;
        d.anchor = anchor;
        LayoutCallout(PageView(0), d.anchor, end, d.knee, d.attach, d.frame);
        d.head = ComputeArrowHead(PageView(0), 1.0f, d.knee, d.anchor, d.p1, d.p2);
        const CalloutPageLayout want = CalloutLayoutToPage(PageView(0), d);
        EXPECT_EQ(callout->GetXKAnnot()->GetVertices(), CalloutVerticesText(want.anchor, want.knee, want.attach));
        const XK::CFX_RectF frame = Frame(callout);
        EXPECT_NEAR(frame.left, want.frame.left, 1e-3);
        EXPECT_NEAR(frame.top, want.frame.top, 1e-3);
        EXPECT_NEAR(frame.width, want.frame.width, 1e-3);
        EXPECT_NEAR(callout->GetBoundary().left, want.boundary.left, 1e-3);
        EXPECT_NEAR(callout->GetBoundary().height, want.boundary.height, 1e-3);
    }
    static std::vector<XK::CTextObject*> Texts(IQD_Annot* annot) {
        std::vector<XK::CTextObject*> out;
        XK::CPageBlockObject* appearance = annot->GetAppearance();
        for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i)
            if (appearance->GetObject(i)->GetObjectKind() == XK::kObjectText)
                out.push_back(static_cast<XK::CTextObject*>(appearance->GetObject(i)));
        return out;
    }
};

TEST_F(CalloutToolTest, PressDragReleasePlacesACalloutAndOpensTheEditor) {
    const size_t before = Count();
    const QPoint anchor = At(30, 60), end = At(60, 60);
    Press(anchor);
    MoveAlong(anchor, end);
    EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(PreviewShown(anchor, end));
    Release(end);
    Paint();
    ASSERT_EQ(Count(), before + 1);
    IQD_Annot* callout = Last();
    EXPECT_EQ(callout->GetSubtype(), L"CallOut");
    EXPECT_EQ(callout->GetXKAnnot()->GetType(), XK::kAnnotPath);
    ExpectLayout(callout, anchor, end);
    // The frame starts at the release point; the leader ends at the middle
    // of its left edge.
    const XK::CFX_RectF frame = Frame(callout);
    EXPECT_NEAR(frame.left, 60, 0.3);
    EXPECT_NEAR(frame.width, 35, 0.3);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(a.x(), 30, 0.3);
    EXPECT_NEAR(t.x(), frame.left, 1e-3);
    EXPECT_NEAR(t.y(), frame.top + frame.height / 2, 0.3);
    EXPECT_NEAR(t.x() - k.x(), 3, 0.3);
    // One empty text object inside the frame, half the line width in.
    const std::vector<XK::CTextObject*> texts = Texts(callout);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0]->GetSize(), 5.0f);
    // The editor is open at once, the preview gone, the creation one undo
    // step.
    EXPECT_TRUE(Tool()->IsEditing());
    EXPECT_EQ(Tool()->EditedAnnot(), callout);
    EXPECT_FALSE(Tool()->IsPlacing());
    EXPECT_FALSE(PreviewShown(anchor, end));
    EXPECT_TRUE(Undo()->CanUndo(Document()));
}

TEST_F(CalloutToolTest, ClickMoveClickPlacesTheSameCallout) {
    const size_t before = Count();
    const QPoint anchor = At(30, 60), end = At(60, 60);
    Click(anchor);
    EXPECT_TRUE(Tool()->IsPlacing());
    EXPECT_EQ(Count(), before);
    MoveAlong(anchor, end);
    EXPECT_TRUE(PreviewShown(anchor, end));
    Click(end);
    ASSERT_EQ(Count(), before + 1);
    ExpectLayout(Last(), anchor, end);
    EXPECT_TRUE(Tool()->IsEditing());
}

TEST_F(CalloutToolTest, DoubleClickDuringPlacementMakesOneCallout) {
    const size_t before = Count();
    const QPoint anchor = At(30, 60), end = At(60, 60);
    Click(anchor);
    DoubleClick(anchor + QPoint(1, 0));
    EXPECT_TRUE(Tool()->IsPlacing());
    EXPECT_TRUE(Tool()->IsFinishMarked());
    EXPECT_EQ(Count(), before);
    // The button goes down once more and is let go 30 mm away.
    Press(anchor + QPoint(1, 0));
    MoveAlong(anchor, end);
    Release(end);
    Paint();
    EXPECT_EQ(Count(), before + 1);
    EXPECT_FALSE(Tool()->IsFinishMarked());
    EXPECT_TRUE(Tool()->IsEditing());
}

TEST_F(CalloutToolTest, AnyKeyOrARightPressCancels) {
    const size_t before = Count();
    const QPoint anchor = At(30, 60), end = At(60, 60);
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_A), int(Qt::Key_Return), -1}) {
        SCOPED_TRACE(key);
        Click(anchor);
        MoveAlong(anchor, end);
        ASSERT_TRUE(PreviewShown(anchor, end));
        if (key >= 0) {
            Key(key);
        } else {
            Press(end, {}, Qt::RightButton);
            Release(end, {}, Qt::RightButton);
        }
        EXPECT_FALSE(Tool()->IsPlacing());
        EXPECT_FALSE(PreviewShown(anchor, end));
        // A later release creates nothing.
        Release(end);
        Paint();
        EXPECT_EQ(Count(), before);
    }
    EXPECT_FALSE(Undo()->CanUndo(Document()));
}

TEST_F(CalloutToolTest, OnlyTheWidthFromTheAnchorCounts) {
    const size_t before = Count();
    const QPoint anchor = At(30, 60), low = At(34, 110);
    // 4 mm to the side and 50 mm down: no preview, the cross, no callout.
    Press(anchor);
    MoveAlong(anchor, low);
    EXPECT_EQ(View()->cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(PreviewShown(anchor, low));
    Release(low);
    Paint();
    EXPECT_TRUE(Tool()->IsPlacing());
    EXPECT_EQ(Count(), before);
    // The placement goes on: a click 30 mm to the side places it.
    MoveAlong(low, At(60, 110));
    Click(At(60, 110));
    EXPECT_EQ(Count(), before + 1);
    ExpectLayout(Last(), anchor, At(60, 110));
}

TEST_F(CalloutToolTest, OnlyTheTextIsHiddenWhileEditingAndLinedUpAfter) {
    const QPoint anchor = At(30, 60), end = At(60, 60);
    Drag(anchor, end);
    IQD_Annot* callout = Last();
    ASSERT_TRUE(Tool()->IsEditing());
    EXPECT_TRUE(callout->GetXKAnnot()->IsVisible());
    for (XK::CTextObject* text : Texts(callout)) EXPECT_FALSE(text->IsVisible());
    auto* path = static_cast<XK::CPathObject*>(callout->GetAppearance()->GetObject(0));
    EXPECT_TRUE(path->IsVisible());
    // The arrow head stays drawn on the page under the editor.
    const QImage page = RenderPage(Document()->GetSdkDocument(), 0, 4.0f);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    XK::CFX_RectF area;
    Document()->GetSdkDocument()->GetPage(0)->GetVisibleBox(area);
    const QPointF mid = (a + k) / 2;
    const QPoint pixel(static_cast<int>((mid.x() - area.left) * 4), static_cast<int>((mid.y() - area.top) * 4));
    EXPECT_TRUE(NearColour(page, pixel, QColor(255, 0, 0), 2));

    QTest::keyClicks(View(), QStringLiteral("Hi"));
    Key(Qt::Key_Return);
    QTest::keyClicks(View(), QStringLiteral("there"));
    Click(At(150, 120));
    ASSERT_FALSE(Tool()->IsEditing());
    callout = Last();
    const std::vector<XK::CTextObject*> texts = Texts(callout);
    ASSERT_EQ(texts.size(), 2u);
    // Lined up from the frame's top-left corner, one line under the other.
    const XK::CFX_RectF b = callout->GetBoundary();
    const XK::CFX_RectF frame = Frame(callout);
    EXPECT_NEAR(texts[0]->GetBoundary().x, frame.left - b.left, 1e-3);
    EXPECT_NEAR(texts[0]->GetBoundary().y, frame.top - b.top, 1e-3);
    EXPECT_NEAR(texts[1]->GetBoundary().x, frame.left - b.left, 1e-3);
    EXPECT_GT(texts[1]->GetBoundary().y, texts[0]->GetBoundary().y);
    for (XK::CTextObject* text : texts) EXPECT_TRUE(text->IsVisible());
    // Creation and text: two undo steps.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Texts(Last()).size(), 1u);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Texts(Last()).size(), 2u);

    // A double click inside the frame opens it again.
    Document()->SetCurrentAnnot(Last());
    DoubleClick(PageView(0)->PageRectToDevice(Frame(Last())).center());
    EXPECT_TRUE(Tool()->IsEditing());
    Click(At(150, 120));
    EXPECT_FALSE(Tool()->IsEditing());
}

TEST_F(CalloutToolTest, SaveAndReopenKeepsVerticesAndPath) {
    const QPoint anchor = At(30, 60), end = At(60, 80);
    Drag(anchor, end);
    QTest::keyClicks(View(), QStringLiteral("Note"));
    Click(At(150, 120));
    IQD_Annot* callout = Last();
    const std::wstring vertices = callout->GetXKAnnot()->GetVertices();
    const uint32_t id = callout->GetXKAnnot()->GetID();
    const std::vector<XK::CPathPoint> points = PagePoints(callout);
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("callout.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* document = reopened->GetDocument({0, -1});
    ASSERT_NE(document, nullptr);
    XK::CAnnot* saved = FindAnnot(document, 0, id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetSubtype(), L"CallOut");
    EXPECT_EQ(saved->GetVertices(), vertices);
    XK::CPageBlockObject* appearance = saved->GetAppearance();
    ASSERT_NE(appearance, nullptr);
    ASSERT_EQ(appearance->GetObject(0)->GetObjectKind(), XK::kObjectPath);
    const std::vector<XK::CPathPoint>& back =
        static_cast<XK::CPathObject*>(appearance->GetObject(0))->GetPathData()->GetPoints();
    ASSERT_EQ(back.size(), points.size());
    ASSERT_EQ(back.size(), 11u);
    float x = 0, y = 0, w = 0, h = 0;
    saved->GetBoundary(x, y, w, h);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].type, points[i].type);
        EXPECT_NEAR(back[i].x + x, points[i].x, 1e-3);
        EXPECT_NEAR(back[i].y + y, points[i].y, 1e-3);
    }
    // The text objects are visible in the file.
    ASSERT_GE(appearance->GetObjectCount(), 2);
    EXPECT_TRUE(static_cast<XK::CGraphicUnit*>(appearance->GetObject(1))->IsVisible());
}

// A callout edit ends when its document is deactivated, whether the main
// window or a dialog has the focus (a text box edit stays open under a
// dialog).
TEST_F(CalloutToolTest, DeactivationEndsTheEditAlsoUnderADialog) {
    Drag(At(30, 60), At(60, 60));
    ASSERT_TRUE(Tool()->IsEditing());
    QTest::keyClicks(View(), QStringLiteral("Hi"));
    QDialog dialog(m_window.get());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
    m_provider->BroadcastDocumentDeactivated(Document());
    EXPECT_FALSE(Tool()->IsEditing());
    EXPECT_FALSE(m_provider->IsTextEditing());
    const std::vector<XK::CTextObject*> texts = Texts(Last());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0]->IsVisible());
    std::wstring text;
    for (int i = 0; i < texts[0]->GetTextCodeGroupCount(); ++i)
        if (XK::CTextCode* code = texts[0]->GetTextCodeGroup(i)->GetTextCode()) text += code->GetText();
    EXPECT_EQ(text, L"Hi");
    dialog.close();
}

// The pixels of a rectangle that look like text of the colour (black: dark
// in every channel; a colour: its strongest channel well above the others,
// which antialiased strokes keep), their count and bounding box.
struct Ink {
    int count = 0;
    QRect box;
};
Ink InkOf(const QImage& image, const QRect& area, const QColor& colour) {
    Ink ink;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool like = colour == QColor(0, 0, 0)
                                  ? std::max({c.red(), c.green(), c.blue()}) < 128
                                  : c.green() - c.red() > 40 && c.green() - c.blue() > 40;
            if (!like) continue;
            ++ink.count;
            ink.box |= QRect(x, y, 1, 1);
        }
    return ink;
}

QString TextOf(XK::CTextObject* object) {
    std::wstring text;
    for (int i = 0; i < object->GetTextCodeGroupCount(); ++i)
        if (XK::CTextCode* code = object->GetTextCodeGroup(i)->GetTextCode()) text += code->GetText();
    return QString::fromStdWString(text);
}

// Text typed into a callout keeps through a box-wide change made on the
// ribbon's Format page (the size typed into its size box and Enter, or a
// colour from its colour button): written back with the change, shown on
// the page, saved and read again. A size change alone once left the editor
// with nothing laid out, and the callout got only the empty placeholder.
TEST_F(CalloutToolTest, TypedTextKeepsThroughABoxWideChangeOnTheFormatPage) {
    struct Case {
        const char* name;
        bool size;
        QColor ink;
    };
    const Case cases[] = {{"size 16", true, QColor(0, 0, 0)}, {"colour", false, QColor(0, 160, 0)}};
    CQD_RibbonBar* bar = m_window->UIMgr()->GetRibbonBar();
    CQD_RibbonItem* sizeItem = bar->FindItem(QStringLiteral("Ribbon_Item_Format_Font_FontSize"));
    CQD_RibbonItem* colourItem = bar->FindItem(QStringLiteral("Ribbon_Item_Format_Font_TextColor"));
    ASSERT_TRUE(sizeItem && sizeItem->GetComboBox() && sizeItem->GetComboBox()->lineEdit() && colourItem);
    QLineEdit* sizeBox = sizeItem->GetComboBox()->lineEdit();
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float y = 40.0f + 40.0f * static_cast<float>(row++);
        Drag(At(30, y), At(60, y));
        ASSERT_TRUE(Tool()->IsEditing());
        IQD_Annot* callout = Tool()->EditedAnnot();
        const uint32_t id = callout->GetXKAnnot()->GetID();
        QTest::keyClicks(View(), QStringLiteral("Hi"));
        Paint();
        if (c.size) {
            sizeBox->selectAll();
            QTest::keyClicks(sizeBox, QStringLiteral("16"));
            QTest::keyClick(sizeBox, Qt::Key_Return);
        } else {
            emit colourItem->colorChanged(c.ink);
        }
        Paint();
        ASSERT_TRUE(Tool()->IsEditing());
        Click(At(150, 120));
        ASSERT_FALSE(Tool()->IsEditing());

        callout = FindObject(id);
        ASSERT_NE(callout, nullptr);
        std::vector<XK::CTextObject*> texts = Texts(callout);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(TextOf(texts[0]), QStringLiteral("Hi"));
        EXPECT_FLOAT_EQ(texts[0]->GetSize(), c.size ? 16.0f : 5.0f);
        ASSERT_NE(texts[0]->GetFillColor(false), nullptr);
        EXPECT_EQ(texts[0]->GetFillColor(false)->GetRGB(true), c.ink.rgb() & 0xFFFFFF);
        EXPECT_TRUE(texts[0]->IsVisible());

        // The view shows the text in the frame, at its size ("Hi" at 16 mm
        // is over 10 mm wide, at 5 mm under 5 mm; the height of a 16 mm
        // text is cut by the callout's Boundary).
        const XK::CFX_RectF frame = Frame(callout);
        const QRect inside = PageView(0)->PageRectToDevice(frame).adjusted(3, 3, -3, 0);
        const float pixelsPerMm = static_cast<float>(inside.width() + 6) / frame.width;
        const Ink shown = InkOf(Shot(), inside, c.ink);
        EXPECT_GT(shown.count, 20) << shown.count;
        if (c.size) EXPECT_GT(shown.box.width(), 10.0f * pixelsPerMm) << shown.box.width();
        else EXPECT_LT(shown.box.width(), 5.0f * pixelsPerMm) << shown.box.width();

        // Saved and read again: the same text object, drawn in the frame.
        std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("callout-%1.ofd").arg(row));
        ASSERT_NE(reopened, nullptr);
        XK::CDocument* saved = reopened->GetDocument({0, -1});
        XK::CAnnot* stored = FindAnnot(saved, 0, id);
        ASSERT_NE(stored, nullptr);
        XK::CPageBlockObject* appearance = stored->GetAppearance();
        ASSERT_NE(appearance, nullptr);
        ASSERT_EQ(appearance->GetObjectCount(), 2);
        ASSERT_EQ(appearance->GetObject(1)->GetObjectKind(), XK::kObjectText);
        auto* back = static_cast<XK::CTextObject*>(appearance->GetObject(1));
        EXPECT_EQ(TextOf(back), QStringLiteral("Hi"));
        EXPECT_FLOAT_EQ(back->GetSize(), c.size ? 16.0f : 5.0f);
        EXPECT_TRUE(back->IsVisible());
        const float scale = 4.0f;
        const QImage page = RenderPage(saved, 0, scale);
        ASSERT_FALSE(page.isNull());
        XK::CFX_RectF area;
        saved->GetPage(0)->GetVisibleBox(area);
        const QRect drawn(static_cast<int>((frame.left - area.left + 1) * scale),
                          static_cast<int>((frame.top - area.top + 1) * scale),
                          static_cast<int>((frame.width - 2) * scale), static_cast<int>(frame.height * scale));
        const Ink ink = InkOf(page, drawn, c.ink);
        EXPECT_GT(ink.count, 40) << ink.count;
        if (c.size) EXPECT_GT(ink.box.width(), 10.0f * scale) << ink.box.width();
        else EXPECT_LT(ink.box.width(), 5.0f * scale) << ink.box.width();
    }
}

// ---- document events, two windows --------------------------------------------------------

class CalloutTwoWindowsTest : public CalloutToolTest {
protected:
    void SetUp() override {
        CalloutToolTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_a = Document();
        CQD_OFD_ChildFrame* frameA = ActiveFrame();
        const QString copy = TempPath(QStringLiteral("second.ofd"));
        ASSERT_TRUE(QFile::copy(SampleFile("text.ofd"), copy));
        ASSERT_TRUE(Open(copy));
        m_b = Document();
        ASSERT_NE(m_a, m_b);
        m_window->ActivateChildFrame(frameA);
        Paint();
        ASSERT_EQ(Document(), m_a);
        Use(QStringLiteral("CalloutBox"));
    }
    bool FormatPageShown() {
        CQD_RibbonTab* page = m_window->UIMgr()->GetRibbonBar()->FindTab(QStringLiteral("Ribbon_Page_Format"));
        return page && !page->GetWidget()->isHidden();
    }

    CQD_OFD_Document* m_a = nullptr;
    CQD_OFD_Document* m_b = nullptr;
};

// Every document event of the text module's list ends a callout edit of its
// own document, the typed text written back and shown, and leaves an edit
// of another document open (deactivation here with the main window active;
// under a dialog, above).
TEST_F(CalloutTwoWindowsTest, EachDocumentEventEndsOnlyAnEditOfItsDocument) {
    IQD_OFD_Provider* provider = m_provider;
    struct Case {
        const char* name;
        void (IQD_OFD_Provider::*broadcast)(IQD_Base_Document*);
    };
    const Case cases[] = {
        {"closed", &IQD_OFD_Provider::BroadcastDocumentClosed},
        {"saving", &IQD_OFD_Provider::BroadcastDocumentSaving},
        {"deactivated", &IQD_OFD_Provider::BroadcastDocumentDeactivated},
        {"printing", &IQD_OFD_Provider::BroadcastDocumentPrinting},
        {"closing", &IQD_OFD_Provider::BroadcastDocumentClosing},
        {"exporting", &IQD_OFD_Provider::BroadcastDocumentExporting},
    };
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == m_window->windowHandle(); }));
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float y = 30.0f + 20.0f * static_cast<float>(row++);
        Drag(At(30, y), At(60, y));
        ASSERT_TRUE(Tool()->IsEditing());
        IQD_Annot* callout = Tool()->EditedAnnot();
        QTest::keyClicks(View(), QStringLiteral("Hi"));
        (provider->*c.broadcast)(m_b);
        EXPECT_TRUE(Tool()->IsEditingAnnot(callout));
        EXPECT_TRUE(provider->IsTextEditing());
        for (XK::CTextObject* text : Texts(callout)) EXPECT_FALSE(text->IsVisible());

        (provider->*c.broadcast)(m_a);
        EXPECT_FALSE(Tool()->IsEditing());
        EXPECT_FALSE(provider->IsTextEditing());
        EXPECT_FALSE(FormatPageShown());
        const std::vector<XK::CTextObject*> texts = Texts(callout);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(TextOf(texts[0]), QStringLiteral("Hi"));
        EXPECT_TRUE(texts[0]->IsVisible());
    }
}

}  // namespace
}  // namespace annottest
