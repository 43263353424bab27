// The drawing module's commands 10501-10545 (tools, soft-pen sizes and
// colour, checked and enabled states) and the soft pen: strokes become one
// picture annotation per page, committed or cancelled from the context
// menu, saved as a PNG made in memory, reopened and drawn, upright on
// turned pages, the canvas bounded.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDirIterator>
#include <QMenu>

#include "annot/graphic/CQD_Graphical_Instance.h"
#include "annot/graphic/CQD_SoftPen_ToolHandler.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResources.h"
#include "ofd/render/CInkCanvas.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// Fixture that gives commands by their number through the module's own entry points and not
// through menu or toolbar actions. SoftPenTest builds on it.
class DrawingCommandsTest : public DrawingWindow {
protected:
    bool Command(int id) { return GraphicOnCommand(m_app.get(), id); }
    bool Checked(int id) { return GraphicIsCommandChecked(m_app.get(), id); }
    QString Current() { return m_provider->GetCurrentToolName(); }
    CQD_SoftPen_ToolHandler* Pen() {
        // Null if no handler is filed as SoftPen or if it has another class, so tests check it
        // before the first use.
        return dynamic_cast<CQD_SoftPen_ToolHandler*>(m_provider->GetToolHandler(QStringLiteral("SoftPen")));
    }
};

TEST_F(DrawingCommandsTest, ToolCommandsMakeTheirToolCurrent) {
    struct Case {
        int id;
        const char* tool;
    } cases[] = {{10501, "Line"},   {10502, "Arrow"},    {10503, "Rectangle"}, {10504, "Ellipse"},
                 {10505, "Pencil"}, {10535, "Polygon"},  {10536, "PolyLine"},  {10537, "Cloudy"},
                 {10543, "Distance"}, {10544, "Perimeter"}, {10545, "Area"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Each row starts from the hand tool, so its result does not depend on the row before it.
        Use("Hand");
        EXPECT_TRUE(Command(c.id));
        EXPECT_EQ(Current(), QLatin1String(c.tool));
        EXPECT_TRUE(Checked(c.id));
        // One other tool's command must be unchecked at the same time: 10502 for every row but its
        // own, which uses 10503.
        EXPECT_FALSE(Checked(c.id == 10502 ? 10503 : 10502));
    }
    // The polygon command after the polyline one draws closed polygons.
    ASSERT_TRUE(Command(10536));
    // The name is asked of the handler itself and not of the provider. Should both tool names lead
    // to one handler object, this shows that the command also switched what it draws.
    EXPECT_EQ(m_provider->GetCurrentToolHandler()->GetName(), "PolyLine");
    ASSERT_TRUE(Command(10535));
    EXPECT_EQ(m_provider->GetCurrentToolHandler()->GetName(), "Polygon");
    // The menu button and unknown ids do nothing.
    EXPECT_FALSE(Command(10538));
    EXPECT_FALSE(Command(10599));
    EXPECT_FALSE(Checked(10538));
    // 10542 opens the colour chooser; it is a command that works but has no checked state.
    EXPECT_FALSE(Checked(10542));
}

TEST_F(DrawingCommandsTest, EraserCommandClearsTheSelectionFirst) {
    AddHandler();
    IQD_Annot* box = AddBox(0, {30, 30, 20, 20});
    ASSERT_NE(box, nullptr);
    // The box is made both selected and current, so the eraser command starts with something to
    // clear.
    Document()->AddSelectedAnnot(box);
    Document()->SetCurrentAnnot(box);
    ASSERT_TRUE(Command(10506));
    EXPECT_EQ(Current(), "Eraser");
    EXPECT_FALSE(box->IsSelected());
}

TEST_F(DrawingCommandsTest, SoftPenSizesUpTo400Percent) {
    ASSERT_NE(Pen(), nullptr);
    // Size 2 is the one a new handler starts with and belongs to command 10539.
    EXPECT_EQ(Pen()->GetPenSize(), 2);
    // Exactly 400 percent is still accepted; the refusal further down uses 4.001, just above it.
    ActiveFrame()->SetZoom(0, 4.0f);
    ASSERT_FLOAT_EQ(PageView(0)->GetZoom(), 4.0f);
    Paint();
    struct Case {
        // The numbers run against the sizes: size = 10541 - id, so 10541 gives 0 and 10539 gives
        // 2.
        int id, size;
    } cases[] = {{10541, 0}, {10540, 1}, {10539, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(Command(c.id));
        EXPECT_EQ(Current(), "SoftPen");
        EXPECT_EQ(Pen()->GetPenSize(), c.size);
        // Exactly one of the three size commands is checked at a time.
        for (int other : {10539, 10540, 10541}) EXPECT_EQ(Checked(other), other == c.id) << other;
    }
    Use("Hand");
    ActiveFrame()->SetZoom(0, 4.001f);
    Paint();
    // Emptied first, so the comparison below proves that the refusal shows this one message and
    // nothing else.
    m_messages.clear();
    EXPECT_FALSE(Command(10541));
    EXPECT_EQ(m_messages, QStringList{"请在 400% 缩放率以下使用软笔工具"});
    EXPECT_EQ(Current(), "Hand");
    // The refused command asked for size 0, but the size stays at 2 from the last row. 10539
    // belongs to that size and is still unchecked, because the current tool is the hand.
    EXPECT_EQ(Pen()->GetPenSize(), 2);
    EXPECT_FALSE(Checked(10539));
}

TEST_F(DrawingCommandsTest, SoftPenColourThroughTheChooser) {
    // The setting keeps red in the low byte, so 255 is pure red, the same colour that the chooser
    // answers first.
    m_settings->SetValue("SoftPen/LineColor", 255, "Annot");
    m_colorAnswer = QColor(255, 0, 0);
    // Cleared after the preparation, so that the list holds just what the command writes.
    m_writes.clear();
    EXPECT_TRUE(Command(10542));
    EXPECT_EQ(m_colorAsked, 1);
    // Choosing the colour already set counts as success but writes nothing.
    EXPECT_TRUE(m_writes.isEmpty());
    m_colorAnswer = QColor(0, 128, 255);
    EXPECT_TRUE(Command(10542));
    EXPECT_EQ(m_writes, QStringList{"Annot/SoftPen/LineColor"});
    // Blue goes to the third byte: 0 + 128 × 256 + 255 × 65536 = 16744448. A Qt QRgb value would
    // have red and blue the other way round.
    EXPECT_EQ(m_settings->Value("SoftPen/LineColor", 0, "Annot").toInt(), 0 | 128 << 8 | 255 << 16);
    EXPECT_EQ(Current(), "SoftPen");
    EXPECT_EQ(Pen()->Style().LineColor, 0 | 128 << 8 | 255 << 16);
    // An invalid QColor is what a cancelled colour dialog returns; the command then answers false.
    m_colorAnswer = QColor();
    EXPECT_FALSE(Command(10542));
}

TEST_F(DrawingCommandsTest, EnabledOnlyWithAnnotateAndEdit) {
    EXPECT_TRUE(GraphicIsCommandEnabled(m_app.get(), 10503));
    // With no document open, running a command and asking for its two states must all answer false
    // without reaching for an active document.
    m_window->CloseAllChildFrames();
    for (int id : {10501, 10503, 10506, 10539, 10542, 10543}) {
        EXPECT_FALSE(Command(id)) << id;
        EXPECT_FALSE(Checked(id)) << id;
        EXPECT_FALSE(GraphicIsCommandEnabled(m_app.get(), id)) << id;
    }
}

TEST_F(DrawingCommandsTest, SizeCommandsWithoutACurrentPageViewAnswerFalse) {
    // A copy without pages: its document is active, with no page view.
    Document()->GetSdkDocument()->DeletePage(0, true, true);
    const QString empty = TempPath(QStringLiteral("nopages.ofd"));
    ASSERT_TRUE(Document()->SaveAs(empty));
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(m_window->OpenDocument(empty));
    Paint();
    ASSERT_NE(m_app->GetActiveDocument(), nullptr);
    // The state this test needs: an active document whose current page view is null. The size
    // commands depend on the page's zoom, and here there is no page to ask.
    ASSERT_EQ(m_app->GetActiveDocument()->GetCurrentPageView(), nullptr);
    Use("Hand");
    m_messages.clear();
    for (int id : {10539, 10540, 10541}) {
        EXPECT_FALSE(Command(id)) << id;
        EXPECT_FALSE(Checked(id)) << id;
    }
    EXPECT_EQ(Current(), "Hand");
    // No message either, so this is not the refusal for too high a zoom.
    EXPECT_TRUE(m_messages.isEmpty());
}

// The reader without the annotation module, which files the line tool.
class NoLineToolTest : public apptest::ReaderWindowTest {
protected:
    // Builds everything itself and does not call the base SetUp, since the instance factory has to
    // be in the parts before the app is constructed.
    void SetUp() override {
        CQD_AppParts parts;
        parts.registry = [this] {
            auto store = std::make_unique<apptest::MemoryRegistry>();
            // The store's ownership goes to the app through the return value. m_settings is a
            // plain pointer to it, valid only while the app keeps the store.
            m_settings = store.get();
            return store;
        };
        // Null for this one name leaves the module out; every other name goes to the normal
        // factory.
        parts.instanceFactory = [](const QString& name, IQD_App* app) -> IQD_Instance* {
            return name == QLatin1String("OFD_BaseAnnot") ? nullptr : CreateInstanceByName(name, app);
        };
        m_app = std::make_unique<CQD_App>(std::move(parts));
        m_window = std::make_unique<CQD_MainWindow>(m_app.get());
        m_window->InitMainFrame();
        // Message boxes are recorded and answered with No, so that none waits for a user.
        m_window->SetMessageBox([this](QWidget*, const QString& text, int, const QStringList&, const QList<int>&) {
            m_messages.append(text);
            return kMessageBoxNo;
        });
        m_window->resize(m_windowSize);
        m_window->show();
    }
};

TEST_F(NoLineToolTest, LineCommandAnswersFalse) {
    ASSERT_TRUE(m_window->OpenDocument(SampleFile("text.ofd")));
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    // Confirms that the line tool really is absent; otherwise the refusal below would prove
    // nothing.
    ASSERT_EQ(provider->GetToolHandler(QStringLiteral("Line")), nullptr);
    provider->SetCurrentTool(QStringLiteral("Hand"));
    EXPECT_FALSE(GraphicOnCommand(m_app.get(), 10501));
    // The line command looks for its handler before it switches, so a failure leaves the current
    // tool as it was.
    EXPECT_EQ(provider->GetCurrentToolName(), "Hand");
    // The other tool commands name their tool without asking for it.
    EXPECT_TRUE(GraphicOnCommand(m_app.get(), 10503));
    EXPECT_EQ(provider->GetCurrentToolName(), "Rectangle");
    provider->SetCurrentTool(QStringLiteral("Hand"));
}

// ---- the soft pen -----------------------------------------------------------------------------

class SoftPenTest : public DrawingCommandsTest {
protected:
    void SetUp() override {
        DrawingCommandsTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the lines below would run on a window that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        m_settings->SetValue("SoftPen/LineColor", 255 << 8, "Annot");  // green
        Use("SoftPen");
        ASSERT_NE(Pen(), nullptr);
        // The handler reads m_clock in place of real time, so the times of a stroke's points are
        // the same on every run.
        Pen()->SetClock([this] { return m_clock; });
    }
    // A stroke from one page point to another in steps of 16 ms.
    void Stroke(int page, QPointF from, QPointF to, int steps = 12) {
        // The pointer goes in equal steps and reaches the end point on the last move, with the
        // clock advanced before each event so that no two share a time. From (40, 40) to (90, 45)
        // in 12 steps, the sixth is (65, 42.5). The release comes 13 × 16 = 208 ms after the
        // press.
        Press(Device(page, from.x(), from.y()));
        for (int i = 1; i <= steps; ++i) {
            m_clock += 16;
            const QPointF p = from + (to - from) * i / steps;
            Move(Device(page, p.x(), p.y()));
        }
        m_clock += 16;
        Release(Device(page, to.x(), to.y()));
        Paint();
    }
    std::vector<XK::CAnnot*> SoftPens(XK::CDocument* document, int page) {
        std::vector<XK::CAnnot*> out;
        // A page can have several annotation lists, so all of them are searched. The pointers
        // belong to the document and are fetched again after each change.
        for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(page)))
            for (int j = 0; j < list->GetAnnotCount(); ++j)
                if (list->GetAnnot(j)->GetSubtype() == L"SoftPen") out.push_back(list->GetAnnot(j));
        return out;
    }
    void ChooseFromMenu(int id) {
        // Has to be set before the right click that opens the menu. Actions are matched by the
        // number in their data; if none matches, null is returned and nothing is chosen.
        static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([id](QMenu* menu, const QPoint&) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->data().toInt() == id) return action;
            return nullptr;
        });
    }
    static QStringList FilesUnder(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out.append(it.next());
        // Sorted because the iterator's order is not defined; two listings can then be compared
        // directly.
        out.sort();
        return out;
    }

    // Milliseconds, moved forward by hand with each simulated event.
    int64_t m_clock = 1000;
};

TEST_F(SoftPenTest, StrokesBecomeOnePictureSavedReopenedAndDrawn) {
    // Listed before the first stroke, so a picture file written at any later point would show up
    // in the comparison.
    const QStringList dataBefore = FilesUnder(GetDataDir());
    Stroke(0, {40, 40}, {90, 45});
    Stroke(0, {40, 55}, {90, 60});
    // Until the commit the strokes are held by the tool, and the document has no annotation yet.
    EXPECT_TRUE(Pen()->HasPendingStrokes());
    EXPECT_TRUE(SoftPens(Document()->GetSdkDocument(), 0).empty());
    // 11520 commits the pending strokes; 11521 drops them, as in the cancel test.
    ChooseFromMenu(11520);
    Click(Device(0, 60, 50), {}, Qt::RightButton);
    std::vector<XK::CAnnot*> pens = SoftPens(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(pens.size(), 1u);
    XK::CAnnot* annot = pens[0];
    // The annotation's type is path although its appearance holds a single image.
    EXPECT_EQ(annot->GetType(), XK::kAnnotPath);
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    ASSERT_NE(appearance, nullptr);
    ASSERT_EQ(appearance->GetObjectCount(), 1);
    ASSERT_EQ(appearance->GetObject(0)->GetObjectKind(), XK::kObjectImage);
    float x, y, w, h;
    annot->GetBoundary(x, y, w, h);
    // The Boundary is in whole millimetres and still covers the strokes, which run from x = 40 to
    // x = 90.
    EXPECT_EQ(x, std::floor(x));
    EXPECT_EQ(w, std::floor(w));
    EXPECT_LE(x, 40);
    EXPECT_GE(x + w, 90);
    IQD_Annot* object = PageView(0)->FindAnnotObject(annot);
    EXPECT_EQ(Document()->GetCurrentAnnot(), object);
    EXPECT_TRUE(object && object->IsSelected());

    // The stored PNG: transparent around the strokes, the pen's colour on
    // them without a dark fringe.
    auto* image = static_cast<XK::CImageObject*>(appearance->GetObject(0));
    // The ID finds the same annotation in the reopened document, where the pointers of the open
    // one mean nothing.
    const uint32_t id = annot->GetID();
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("softpen.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    XK::CAnnot* saved = FindAnnot(reread, 0, id);
    ASSERT_NE(saved, nullptr);
    auto* savedImage = static_cast<XK::CImageObject*>(saved->GetAppearance()->GetObject(0));
    // The image object holds only a resource ID; the picture itself is found through the
    // document's resources.
    auto media = std::dynamic_pointer_cast<XK::CMultimedia>(reread->GetResources()->GetResourceByID(savedImage->GetResourceID()));
    ASSERT_NE(media, nullptr);
    XK::CStreamRef stream = media->GetMediaFileStream();
    ASSERT_TRUE(stream);
    std::string bytes;
    ASSERT_TRUE(XK::ReadWholeStream(stream.Get(), bytes));
    const QImage png = QImage::fromData(QByteArray::fromStdString(bytes), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(png.isNull());
    int opaque = 0, clear = 0;
    for (int py = 0; py < png.height(); ++py)
        for (int px = 0; px < png.width(); ++px) {
            const QColor c = png.pixelColor(px, py);
            if (c.alpha() == 0) ++clear;
            // Only fully opaque pixels have their colour checked. The partly covered ones at a
            // stroke's edge count as neither opaque nor clear.
            if (c.alpha() == 255) {
                ++opaque;
                EXPECT_LE(std::abs(c.red() - 0), 1);
                EXPECT_LE(std::abs(c.green() - 255), 1);
                EXPECT_LE(std::abs(c.blue() - 0), 1);
            }
        }
    EXPECT_GT(opaque, 0);
    // The picture spans the box around two thin strokes, so most of what is counted must be empty.
    EXPECT_GT(clear, opaque);
    (void)image;
    const QImage page = RenderPage(reread, 0, 4.0f);
    // The page is drawn at 4 pixels per millimetre. (65, 42.5) is the middle of the first stroke
    // and becomes pixel (260, 170).
    EXPECT_TRUE(NearColour(page, QPoint(65 * 4, static_cast<int>(42.5 * 4)), QColor(0, 255, 0), 4));
    // No picture file was written anywhere.
    EXPECT_EQ(FilesUnder(GetDataDir()), dataBefore);

    // Undo removes it, redo restores it.
    ASSERT_TRUE(Undo()->Undo(Document()));
    // Both strokes go with one undo, since the commit stored them as one annotation.
    EXPECT_TRUE(SoftPens(Document()->GetSdkDocument(), 0).empty());
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(SoftPens(Document()->GetSdkDocument(), 0).size(), 1u);
}

TEST_F(SoftPenTest, APressOnAnotherPageCommitsTheFirst) {
    ASSERT_TRUE(Open(SampleFile("hello.ofd")));
    // Pages 1 and 2 on screen.
    ActiveFrame()->SetZoom(0, 0.3f);
    Paint();
    Use("SoftPen");
    Stroke(0, {40, 40}, {120, 50});
    Stroke(0, {40, 70}, {120, 80});
    ASSERT_TRUE(Pen()->HasPendingStrokes());
    // A press alone, with no release yet: the first page is committed before the new stroke is
    // finished.
    Press(Device(1, 60, 60));
    XK::CDocument* document = Document()->GetSdkDocument();
    std::vector<XK::CAnnot*> first = SoftPens(document, 0);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0]->GetAppearance()->GetObjectCount(), 1);
    EXPECT_TRUE(SoftPens(document, 1).empty());
    // The pending work now belongs to the second page's view.
    EXPECT_EQ(Pen()->PendingView(), PageView(1));
    for (int i = 1; i <= 8; ++i) {
        m_clock += 16;
        Move(Device(1, 60 + 5 * i, 62));
    }
    Release(Device(1, 100, 62));
    EXPECT_TRUE(Pen()->HasPendingStrokes());
    Pen()->CommitStroke();
    EXPECT_EQ(SoftPens(document, 1).size(), 1u);
    // The second commit must not store the first page's strokes again.
    EXPECT_EQ(SoftPens(document, 0).size(), 1u);
}

TEST_F(SoftPenTest, CancelLeavesNothing) {
    Stroke(0, {40, 40}, {90, 45});
    ChooseFromMenu(11521);
    Click(Device(0, 60, 50), {}, Qt::RightButton);
    EXPECT_FALSE(Pen()->HasPendingStrokes());
    EXPECT_TRUE(SoftPens(Document()->GetSdkDocument(), 0).empty());
    // The canvas is released and not just wiped.
    EXPECT_EQ(Pen()->Canvas(), nullptr);
}

TEST_F(SoftPenTest, AResizeTo2MillimetresOrLessIsIgnored) {
    Stroke(0, {40, 40}, {90, 60});
    Pen()->CommitStroke();
    std::vector<XK::CAnnot*> pens = SoftPens(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(pens.size(), 1u);
    IQD_Annot* annot = PageView(0)->FindAnnotObject(pens[0]);
    ASSERT_NE(annot, nullptr);
    Use("Hand");
    const XK::CFX_RectF box = annot->GetBoundary();
    auto resize = [&](const QPoint& to) {
        // The click goes to the centre of the original box. That works for every call because the
        // refused resizes leave the picture in place.
        Click(Device(0, box.left + box.width / 2, box.top + box.height / 2));
        // ASSERT_TRUE needs a lambda that returns void, and on failure it leaves just the lambda,
        // not the test.
        ASSERT_TRUE(annot->IsSelected());
        const QRect r = PageBoxToDevice(PageView(0), annot->GetBoundary());
        // The pointer hovers first, so that the handler knows which handle the press takes.
        Move(r.bottomRight());
        Drag(r.bottomRight(), to);
    };
    // The bottom-right handle next to the left edge, then next to the top
    // edge (the frame about 2 mm): ignored.
    const QRect r = PageBoxToDevice(PageView(0), box);
    resize(QPoint(r.left() + 1, r.bottom()));
    EXPECT_NEAR(annot->GetBoundary().width, box.width, 1e-4);
    EXPECT_NEAR(annot->GetBoundary().height, box.height, 1e-4);
    resize(QPoint(r.right(), r.top() + 1));
    EXPECT_NEAR(annot->GetBoundary().width, box.width, 1e-4);
    EXPECT_NEAR(annot->GetBoundary().height, box.height, 1e-4);
    // About 10 mm wide: stretched.
    resize(QPoint(r.left() + 32, r.bottom()));
    // At 96 dpi and zoom 1, 32 pixels are about 8.5 mm, which the margin of 2 about 10 takes in.
    EXPECT_NEAR(annot->GetBoundary().width, 10, 2);
    EXPECT_NEAR(annot->GetBoundary().height, box.height, 2);
}

TEST_F(SoftPenTest, RefusedWithoutAnnotatePermission) {
    Document()->RestrictPermissions(kPermissionAnnot);
    Stroke(0, {40, 40}, {90, 45});
    // The press is refused already, so nothing is left pending that a later commit could store.
    EXPECT_FALSE(Pen()->HasPendingStrokes());
}

TEST_F(SoftPenTest, TurnedPagesKeepThePictureUpright) {
    const QString original = SampleFile("text.ofd");
    for (int rotate : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotate);
        // A turned copy, opened with the whole page on screen.
        ASSERT_TRUE(Open(original));
        // The turn goes into a saved copy that holds no strokes yet, so each angle starts with an
        // empty page and ends with exactly one picture.
        Document()->GetSdkDocument()->GetPage(0)->SetRotate(rotate);
        const QString turned = TempPath(QStringLiteral("turned%1.ofd").arg(rotate));
        ASSERT_TRUE(Document()->SaveAs(turned));
        m_window->CloseAllChildFrames();
        ASSERT_TRUE(Open(turned));
        ActiveFrame()->SetZoom(0, 0.5f);
        Paint();
        Use("SoftPen");
        Stroke(0, {50, 50}, {80, 60});
        Pen()->CommitStroke();
        std::vector<XK::CAnnot*> pens = SoftPens(Document()->GetSdkDocument(), 0);
        ASSERT_EQ(pens.size(), 1u);
        float x, y, w, h;
        pens[0]->GetBoundary(x, y, w, h);
        auto* image = static_cast<XK::CImageObject*>(pens[0]->GetAppearance()->GetObject(0));
        const XK::OfdMatrix m = image->GetCTM();
        // The function takes quarter turns, so 270 degrees is passed as 3. The six values are
        // compared exactly because the stored matrix should come from the same calculation.
        const XK::OfdMatrix want = UprightImageMatrix(w, h, rotate / 90);
        EXPECT_EQ(m.a, want.a);
        EXPECT_EQ(m.b, want.b);
        EXPECT_EQ(m.c, want.c);
        EXPECT_EQ(m.d, want.d);
        EXPECT_EQ(m.e, want.e);
        EXPECT_EQ(m.f, want.f);
        // Drawn where it was drawn: the pen's colour on the stroke's middle
        // (the page drawn unturned, in page millimetres).
        const QImage page = RenderPage(Document()->GetSdkDocument(), 0, 4.0f);
        // The middle of the stroke from (50, 50) to (80, 60) is (65, 55). A turn about the centre
        // would leave this point covered, so it does not prove the direction by itself.
        EXPECT_TRUE(NearColour(page, QPoint(65 * 4, 55 * 4), QColor(0, 255, 0), 6));
        // Along the stroke, and not beside it within its box: the picture
        // is not turned or stretched.
        for (const QPointF& on : {QPointF(57.5, 52.5), QPointF(65, 55), QPointF(72.5, 57.5)})
            EXPECT_TRUE(NearColour(page, (on * 4).toPoint(), QColor(0, 255, 0), 2)) << on.x();
        // At x = 55 the stroke is at y = 51.67 and at x = 75 at 58.33, so both points are over 6
        // mm away. A picture flipped top to bottom would run through 58.33 and 51.67 instead,
        // right beside them.
        for (const QPointF& off : {QPointF(55, 58), QPointF(75, 52)})
            EXPECT_FALSE(NearColour(page, (off * 4).toPoint(), QColor(0, 255, 0), 2)) << off.x();
        m_window->CloseAllChildFrames();
    }
}

TEST(SoftPenCanvas, AtMost16MegapixelsOnA0At400Percent) {
    const XK::FX_RECT a0{0, 0, 841, 1189};
    // Without a limit, 96 dpi at 400 percent is 15.12 pixels per millimetre, or about 228 million
    // pixels for this page. With the limit the scale falls to about 4.
    const float s = SoftPenCanvasScale(a0, 96, 4.0f, 1.0f);
    // Both sides are rounded up to whole pixels before multiplying, so the limit has to hold for
    // the rounded size too.
    const double pixels = std::ceil(a0.Width() * s) * std::ceil(a0.Height() * s);
    EXPECT_LE(pixels, kSoftPenMaxCanvasPixels);
    // The lower bound keeps the scale from being cut further than needed. A4 at 100 percent has
    // about 0.9 million pixels, far below the limit, and so keeps its full 96 / 25.4.
    EXPECT_GT(pixels, 0.95 * kSoftPenMaxCanvasPixels);
    // A4 at 100 % is not lowered.
    EXPECT_FLOAT_EQ(SoftPenCanvasScale({0, 0, 210, 297}, 96, 1.0f, 1.0f), 96 / 25.4f);
}

}  // namespace
}  // namespace annottest
