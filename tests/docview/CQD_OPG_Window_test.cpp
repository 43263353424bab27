// OPG packages and OFD packages of several documents in the reader's real
// main window on the offscreen platform: the OPG document's run of pages,
// the list window with its thumbnails and component windows, the merged
// view (zoom steps, layouts, the status bar, what it draws, the signature
// menu), the controllers, and the multi-document list with extraction and
// properties. The packages are built while the tests run from corpus
// components (the project's sample and PDFs written by MuPDF without the
// corpus).
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QSlider>
#include <QToolButton>

#include "app/CQD_StatusBar.h"
#include "app/IQD_SealTransition.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ExportRendering.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/multidoc/CQD_MultiDoc_ChildFrame.h"
#include "docview/opg/CQD_OPG_ChildFrame.h"
#include "docview/opg/CQD_OPG_DisplayView.h"
#include "docview/opg/CQD_OPG_Document.h"
#include "docview/opg/CQD_OPG_Instance.h"
#include "docview/opg/CQD_OPG_PageView.h"
#include "docview/opg/CQD_OPG_RenderProxy.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/IESealProxy.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "support/OpgFixture.h"
#include "support/TextPackageFixture.h"
#include "support/ProtectionFixtures.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/docview/ScriptedPasswords.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

namespace fs = std::filesystem;
using XK::test::OpgComponentSpec;

// A missing file gives an empty string, not a failure. Callers test for that to skip the test or
// to fall back to a package built here, so the suite also runs without the corpus.
std::string CorpusBytes(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? XK::test::ReadFileBytes(path) : std::string();
}

// An OFD package of n pages of text.
std::string OfdOfPages(int n, int rotate = 0) {
    // Each entry is one page holding one line of text, so OfdOfPages(3) has pages reading "page
    // 1", "page 2" and "page 3". The rotation goes into the package as given and is 0 unless a
    // test asks for another.
    XK::test::PageLines pages;
    for (int i = 0; i < n; ++i) pages.push_back({"page " + std::to_string(i + 1)});
    XK::test::TextPackageExtras extras;
    extras.rotate = rotate;
    return XK::test::MakeTextPackage(pages, extras);
}

std::string PdfOfPages(int n) {
    // The parentheses choose the constructor that repeats one value, giving n pages of the same A4
    // size in points.
    return XK::test::SimplePdf(std::vector<std::pair<float, float>>(static_cast<size_t>(n), {595.0f, 842.0f}));
}

// The page tree is present but empty: Kids has no entries and Count is 0. It stands for a
// component that is recognisable as a PDF and still has nothing to show.
const std::string kNoPagesPdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n";

// Fixture for the OPG tests: it adds a temporary folder for the packages to the reader window of
// its base. GoogleTest runs TearDown before it destroys the fixture, so the files are still there
// while the base tears down.
class OpgWindowTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        // Checked before the window is set up. A fatal failure in SetUp makes GoogleTest skip the
        // test body, so no test runs without a folder to write to.
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    // Uses EXPECT because ASSERT needs a function returning void. The path therefore comes back
    // even when the write failed, with the failure already recorded. Writing the same name again
    // is allowed, and one test does so for each of its cases.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(XK::test::WriteFileBytes(path.toStdString(), bytes));
        return path;
    }
    QString WriteOpg(const QString& name, const std::vector<OpgComponentSpec>& components) {
        return Write(name, XK::test::MakeOpg(components));
    }
    // Null when no window is active or the active one is of another kind, so tests assert the
    // result before they use it.
    CQD_OPG_ChildFrame* ActiveOpg() { return dynamic_cast<CQD_OPG_ChildFrame*>(m_window->GetActiveChildFrame()); }
    // Brings the frame to the merged view and returns that view. SwitchMode toggles, so it is
    // called only from list mode; a second call would otherwise go back to the list. The pending
    // events are handled before the view is handed out. The frame must not be null.
    CQD_OPG_DisplayView* Merged(CQD_OPG_ChildFrame* frame) {
        if (frame->IsListMode()) frame->SwitchMode();
        QApplication::processEvents();
        return frame->GetOPGDisplayView();
    }

    // Deletes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// ---- the document -----------------------------------------------------------------------------

TEST_F(OpgWindowTest, TheDocumentRunsTheLoadedComponentsOneAfterAnother) {
    // Component 1 is neither format and drops out, leaving two entries. The OFD takes run pages 0
    // to 2 and the PDF pages 3 and 4, so the second entry starts at 3 and the total is 5. Its
    // component index stays 2 because that counts positions in the package, not entries.
    const QString path = WriteOpg("run.opg", {{"c/a.ofd", OfdOfPages(3)},
                                              {"c/junk.bin", "neither an OFD nor a PDF"},
                                              {"c/b.pdf", PdfOfPages(2), "", ZIP_CM_DEFLATE}});
    CQD_OPG_Document document(m_app.get());
    ASSERT_TRUE(document.Open(path));
    ASSERT_EQ(document.GetDocumentCount(), 2);
    EXPECT_EQ(document.GetEntry(0)->firstPage, 0);
    EXPECT_EQ(document.GetEntry(1)->firstPage, 3);
    EXPECT_EQ(document.GetEntry(1)->componentIndex, 2);
    EXPECT_EQ(document.GetPageCount(), 5);
    EXPECT_TRUE(document.IsOfdDocument(0));
    EXPECT_FALSE(document.IsOfdDocument(1));
    // Page 4 is the last of the run and belongs to the PDF, page 2 is the last of the OFD, and
    // page 5 is one past the end and gives null.
    EXPECT_EQ(document.GetDocumentForPage(4), document.GetDocument(1));
    EXPECT_EQ(document.GetDocumentForPage(2), document.GetDocument(0));
    EXPECT_EQ(document.GetDocumentForPage(5), nullptr);
    EXPECT_EQ(document.GetDocType(), 4);
    // The document reports no file path of its own; the package it was read from is available only
    // as the source file name.
    EXPECT_TRUE(document.GetFilePath().isEmpty());
    EXPECT_EQ(document.GetSourceFileName(), path);
    // The second call must fail without touching the entries already loaded, which the count after
    // it confirms.
    EXPECT_FALSE(document.Open(path)) << "a document opens once";
    EXPECT_EQ(document.GetDocumentCount(), 2);
}

TEST_F(OpgWindowTest, ComponentsThatDoNotLoadHaveNoEntry) {
    struct Case {
        const char* name;
        // The components of one package, the number of entries expected from it, and the component
        // index of the first entry. With no entries that index is not looked at, hence the -1.
        std::vector<OpgComponentSpec> components;
        int entries;
        int firstComponent;
    };
    const std::vector<Case> cases = {
        {"a PDF without pages", {{"x.pdf", kNoPagesPdf}}, 0, -1},
        {"a PDF that does not parse", {{"x.pdf", "%PDF-1.4 and nothing more"}}, 0, -1},
        {"a failed component before one that loads", {{"a.pdf", kNoPagesPdf}, {"b.ofd", OfdOfPages(1)}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, since one that has been opened refuses to open again.
        CQD_OPG_Document document(m_app.get());
        // Open succeeds exactly when at least one component loaded. In the third case the failed
        // PDF is component 0, so the only entry is entry 0 with component index 1.
        EXPECT_EQ(document.Open(WriteOpg("c.opg", c.components)), c.entries > 0);
        ASSERT_EQ(document.GetDocumentCount(), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(document.GetEntry(0)->componentIndex, c.firstComponent);
        }
    }
}

TEST_F(OpgWindowTest, AnOfdComponentOfTwoDocumentsGivesItsFirst) {
    // The documents have 2 and 4 pages, so the page count tells the outcomes apart: 2 means only
    // the first was taken, 4 only the second and 6 both.
    const std::string two = XK::test::MergeOfdPackages({OfdOfPages(2), OfdOfPages(4)});
    ASSERT_FALSE(two.empty());
    CQD_OPG_Document document(m_app.get());
    ASSERT_TRUE(document.Open(WriteOpg("two.opg", {{"two.ofd", two}})));
    ASSERT_EQ(document.GetDocumentCount(), 1);
    EXPECT_EQ(document.GetPageCount(), 2);
}

// A seal proxy that checks, when it goes, that the documents of the
// parsers it was given went before it.
struct RecordingSealProxy : XK::IESealProxy {
    std::vector<std::string> keys;
    bool* documentsGoneFirst;
    explicit RecordingSealProxy(bool* flag) : documentsGoneFirst(flag) {}
    // Looks up each recorded key in the registry while the proxy is being destroyed; a document
    // still found there means it outlived the proxy. Starting from false when there are no keys
    // keeps the test from passing without having checked anything.
    ~RecordingSealProxy() override {
        bool gone = !keys.empty();
        for (const std::string& key : keys) gone = gone && !XK::GetDocumentRegistry()->Find(key);
        *documentsGoneFirst = gone;
    }
    bool GetSealImage(XK::CStreamRef&, XK::CSign*) override { return false; }
};

TEST_F(OpgWindowTest, TheParsersGoBeforeTheSealProxy) {
    // Declared outside the inner block because the proxy's destructor writes to it when the
    // document leaves that block.
    bool documentsGoneFirst = false;
    {
        // The test never deletes the proxy. The flag can become true only if the proxy is
        // destroyed together with the document, so the final check covers that ownership as well
        // as the order. The keys are added after opening, through the pointer, while the document
        // keeps the proxy alive.
        auto* proxy = new RecordingSealProxy(&documentsGoneFirst);
        CQD_OPG_Document document(m_app.get(), proxy);
        ASSERT_TRUE(document.Open(WriteOpg("p.opg", {{"a.ofd", OfdOfPages(1)}, {"b.ofd", OfdOfPages(2)}})));
        for (int i = 0; i < document.GetDocumentCount(); ++i)
            proxy->keys.push_back(document.GetEntry(i)->ofdDocument->GetDocumentKey());
    }
    EXPECT_TRUE(documentsGoneFirst);
}

// ---- the controller -----------------------------------------------------------------------------

TEST_F(OpgWindowTest, TheControllerClaimsOpgFilesAndLeavesNothingOfOthers) {
    auto* module = dynamic_cast<CQD_OPG_Instance*>(m_app->FindInstance("OFD_OPG"));
    ASSERT_NE(module, nullptr);
    CQD_OPG_FileTypeControl* control = module->GetFileTypeControl();
    // Starts as true so that the check after the first call proves the controller wrote false into
    // it.
    bool package = true;
    // The decision rests on the extension, in either case. A file merely named "opg" has no
    // extension and is refused, as is an OFD file.
    EXPECT_TRUE(control->GetFilterForFile("/x/A.OPG", package));
    EXPECT_FALSE(package);
    EXPECT_FALSE(control->GetFilterForFile("/x/opg", package));
    EXPECT_FALSE(control->GetFilterForFile("/x/a.ofd", package));
    EXPECT_TRUE(m_app->GetFileFilters().contains("OPG文档(*.opg)"));

    // The archive has an entry of the expected name, OPG.xml, but its root element is not that of
    // a package, so the name alone is not enough to open it.
    const QString notOpg = Write("plain.opg", XK::test::MakeZip({{"OPG.xml", "<Foo/>"}}));
    EXPECT_FALSE(control->OpenDocument(notOpg));
    // This package is well formed but its only component has no pages. It goes through the window
    // rather than the controller, so the frame count also shows that a failed opening leaves no
    // child window behind.
    const QString nothingLoads = WriteOpg("empty.opg", {{"a.pdf", kNoPagesPdf}});
    EXPECT_FALSE(m_window->OpenDocument(nothingLoads));
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
}

// ---- the list window ------------------------------------------------------------------------------

TEST_F(OpgWindowTest, TheListShowsOneThumbnailPerComponentAndOpensThem) {
    // The component without pages comes first on purpose: rows and component positions then differ
    // by one. Row 0 is component 1, row 1 is component 2 and row 2 is component 3.
    const QString path = WriteOpg("list.opg", {{"c/bad.pdf", kNoPagesPdf},
                                               {"c/a.ofd", OfdOfPages(3)},
                                               {"c/b.pdf", PdfOfPages(2)},
                                               {"c/t.ofd", OfdOfPages(1), "Named"}});
    ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
    CQD_OPG_ChildFrame* frame = ActiveOpg();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocType(), 5);
    EXPECT_TRUE(frame->IsListMode());
    // The values a frame reports while it shows the list: no view commands, zoom 0, layout 2 and
    // page index -1. The status bar widget exists but stays hidden.
    EXPECT_FALSE(frame->SupportsViewCommands());
    EXPECT_EQ(frame->GetZoom(), 0.0f);
    EXPECT_EQ(frame->GetLayoutMode(), 2);
    EXPECT_EQ(frame->GetCurrentPageIndex(), -1);
    ASSERT_NE(frame->GetStatusBarWidget(), nullptr);
    EXPECT_FALSE(frame->GetStatusBarWidget()->isVisible());

    QStandardItemModel* model = frame->GetListModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->item(0)->data(CQD_OPG_ChildFrame::kRoleCaption).toString(), "文档1.ofd");
    EXPECT_EQ(model->item(1)->data(CQD_OPG_ChildFrame::kRoleCaption).toString(), "文档2.pdf");
    // A component with a name in the package is captioned with that name plus the extension of its
    // kind; the unnamed ones above get a numbered caption.
    EXPECT_EQ(model->item(2)->data(CQD_OPG_ChildFrame::kRoleCaption).toString(), "Named.ofd");
    // The stored role is the position in the package. The failed component still counts, so row 1
    // holds 2.
    EXPECT_EQ(model->item(1)->data(CQD_OPG_ChildFrame::kRoleComponent).toInt(), 2);
    EXPECT_FALSE(model->item(0)->icon().isNull());

    QAbstractButton* open = frame->GetListButtons()->button(0);
    EXPECT_FALSE(open->isEnabled());
    QListView* list = frame->GetListView();
    // visualRect gives viewport coordinates, so the mouse events are sent to the viewport and not
    // to the list widget itself.
    const QRect first = list->visualRect(model->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(open->isEnabled());

    // A double click opens the component in a window of its own kind.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    // Handles the events still pending before the windows are counted.
    QApplication::processEvents();
    ASSERT_EQ(m_window->GetChildFrameCount(), 2);
    IQD_ChildFrame* component = m_window->GetActiveChildFrame();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetDocType(), 2);
    // The last argument is the component's position in the package, not its row: 1 here for row 0,
    // and 2 below for the PDF in row 1. This key serves as the file path of the component's
    // document, which also counts as untitled.
    const QString key = CQD_OPG_ChildFrame::ComponentKey(path, 0, 1);
    EXPECT_EQ(component->GetDocument()->GetFilePath(), key);
    EXPECT_TRUE(component->GetDocument()->IsUntitled());
    EXPECT_EQ(component->GetPageCount(), 3);

    // Opening it again brings that window forward.
    m_window->ActivateChildFrame(frame);
    frame->OpenComponentWindow(model->index(0, 0));
    // The list was made active first; otherwise the component's window would already be in front
    // and the active-window check would prove nothing.
    EXPECT_EQ(m_window->GetChildFrameCount(), 2);
    EXPECT_EQ(m_window->GetActiveChildFrame(), component);

    // Its save asks for a target; nothing is ever written under the key.
    QTimer::singleShot(200, [] {
        // Runs while the file dialog holds the test in its own event loop. The timer has to be
        // started before Save is called, because Save does not return until the dialog is closed.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    QString chosen;
    EXPECT_FALSE(component->GetDocument()->Save(chosen));
    EXPECT_FALSE(QFile::exists(key));

    // The PDF component.
    m_window->ActivateChildFrame(frame);
    frame->OpenComponentWindow(model->index(1, 0));
    ASSERT_EQ(m_window->GetChildFrameCount(), 3);
    // The window type follows the component's format: 3 for a PDF, where the OFD component above
    // gave 2.
    EXPECT_EQ(m_window->GetActiveChildFrame()->GetDocType(), 3);
    EXPECT_EQ(m_window->GetActiveChildFrame()->GetDocument()->GetFilePath(), CQD_OPG_ChildFrame::ComponentKey(path, 0, 2));
}

TEST_F(OpgWindowTest, ZoomAndPositionSurviveTwoModeSwitches) {
    ASSERT_TRUE(m_window->OpenDocument(WriteOpg("z.opg", {{"a.ofd", OfdOfPages(3)}, {"b.pdf", PdfOfPages(2)}})));
    CQD_OPG_ChildFrame* frame = ActiveOpg();
    ASSERT_NE(frame, nullptr);
    // The view is kept in a variable across both switches. The later comparison with the frame's
    // view shows that switching reuses the same object instead of building a new one.
    CQD_OPG_DisplayView* view = Merged(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(frame->SupportsViewCommands());
    EXPECT_TRUE(frame->GetStatusBarWidget()->isVisible());
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.0f);
    frame->ZoomStep(true);
    // Two key presses move the view away from its starting position, so a position that was reset
    // by the switches would be noticed.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    const auto position = view->GetEngine()->GetScrollPos();
    const float zoom = frame->GetZoom();
    EXPECT_FLOAT_EQ(zoom, 1.25f);
    frame->SwitchMode();
    EXPECT_TRUE(frame->IsListMode());
    EXPECT_FALSE(frame->GetStatusBarWidget()->isVisible());
    // The frame reports 0 in list mode although the view behind it still holds 1.25, which is what
    // comes back after the second switch.
    EXPECT_EQ(frame->GetZoom(), 0.0f);
    // A step that reached the hidden view would show up below as a zoom other than 1.25.
    frame->ZoomStep(true);  // nothing in list mode
    frame->SwitchMode();
    EXPECT_EQ(frame->GetOPGDisplayView(), view);
    EXPECT_FLOAT_EQ(frame->GetZoom(), zoom);
    EXPECT_EQ(view->GetEngine()->GetScrollPos(), position);
}

TEST_F(OpgWindowTest, WithTwentyFiveWindowsOpenNoWindowIsLeft) {
    const QString ofd = Write("one.ofd", OfdOfPages(1));
    // Copies under different names, so that each opening adds a window of its own until 25 are
    // open.
    for (int i = 0; i < 25; ++i) {
        const QString copy = m_dir.filePath(QStringLiteral("c%1.ofd").arg(i));
        ASSERT_TRUE(QFile::copy(ofd, copy));
        ASSERT_TRUE(m_window->OpenDocument(copy));
    }
    ASSERT_EQ(m_window->GetChildFrameCount(), 25);
    auto* module = dynamic_cast<CQD_OPG_Instance*>(m_app->FindInstance("OFD_OPG"));
    // The controller is called directly with a package that would otherwise open; it has to fail,
    // and the count has to stay at 25.
    EXPECT_FALSE(module->GetFileTypeControl()->OpenDocument(WriteOpg("full.opg", {{"a.ofd", OfdOfPages(1)}})));
    EXPECT_EQ(m_window->GetChildFrameCount(), 25);
}

// ---- the merged view -------------------------------------------------------------------------------

TEST_F(OpgWindowTest, PageViewsKnowTheirKindAndTheirIndexInTheirDocument) {
    // Two OFD pages followed by three PDF pages: run index 3 is the PDF's page 1 (3 - 2), and run
    // index 5 is one past the end.
    ASSERT_TRUE(m_window->OpenDocument(WriteOpg("pv.opg", {{"a.ofd", OfdOfPages(2, 90)}, {"b.pdf", PdfOfPages(3)}})));
    CQD_OPG_DisplayView* view = Merged(ActiveOpg());
    ASSERT_NE(view, nullptr);
    CQD_OPG_PageView* pdf = view->GetPageView(3);
    ASSERT_NE(pdf, nullptr);
    EXPECT_FALSE(pdf->IsOfdPage());
    EXPECT_EQ(pdf->GetLocalIndex(), 1);
    EXPECT_EQ(view->GetPageView(5), nullptr);
    CQD_OPG_RenderProxy proxy(m_app.get(), view);
    EXPECT_TRUE(proxy.IsOpgDocument());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(proxy.IsOfdPage(i), i < 2) << i;
    // Returns 1 for a page of the run and 0 past its end.
    EXPECT_EQ(proxy.LoadOpgPage(4), 1);
    EXPECT_EQ(proxy.LoadOpgPage(5), 0);
    int rotation = 0;
    XK::CFX_RectF box;
    // For an OFD page the rotation is reported beside the box. The area of page 2, the first PDF
    // page, is refused.
    ASSERT_TRUE(proxy.GetPageArea(0, rotation, box));
    EXPECT_EQ(rotation, 90);
    EXPECT_FLOAT_EQ(box.width, 210.0f);
    EXPECT_FALSE(proxy.GetPageArea(2, rotation, box));
    // The document and the view hand out the same page view object for a run index, not two that
    // could drift apart.
    EXPECT_EQ(ActiveOpg()->GetOPGDocument()->GetPageView(3), pdf);
}

TEST_F(OpgWindowTest, ZoomStepsAndLayouts) {
    ASSERT_TRUE(m_window->OpenDocument(WriteOpg("zs.opg", {{"a.ofd", OfdOfPages(3)}, {"b.pdf", PdfOfPages(2)}})));
    CQD_OPG_ChildFrame* frame = ActiveOpg();
    CQD_OPG_DisplayView* view = Merged(frame);
    ASSERT_NE(view, nullptr);
    CQD_RenderEngine* engine = view->GetEngine();
    EXPECT_EQ(engine->GetLayoutMode(), 2);
    EXPECT_EQ(engine->GetZoomMode(), 4);
    // A starting zoom, the direction of the step, whether the step should change anything, and the
    // zoom expected afterwards.
    struct Case {
        float from;
        bool in;
        bool changes;
        float to;
    };
    // The first two cases are the ends of the range, where a step reports no change and leaves the
    // zoom alone. The last shows that a step goes to the next fixed level rather than multiplying:
    // 1.1 goes down to 1.0, not to 1.1 / 1.25 = 0.88.
    const Case cases[] = {{64.0f, true, false, 64.0f},
                          {0.0833f, false, false, 0.0833f},
                          {1.0f, true, true, 1.25f},
                          {1.1f, false, true, 1.0f}};
    for (const Case& c : cases) {
        frame->SetZoom(0, c.from);
        EXPECT_EQ(view->ZoomStep(c.in), c.changes) << c.from;
        EXPECT_FLOAT_EQ(engine->GetZoom(), c.to) << c.from;
    }
    // The last case leaves the zoom at 1.0. Depending on the window size one of the fit zooms may
    // also come out as 1.0, and then the zoom mode is not checked.
    if (!RenderFuzzyEqual(1.0f, engine->GetFitZoom(5)) && !RenderFuzzyEqual(1.0f, engine->GetFitZoom(2)) &&
        !RenderFuzzyEqual(1.0f, engine->GetFitZoom(1))) {
        EXPECT_EQ(engine->GetZoomMode(), 4);
    }

    // The status bar: the zoom, the page count and the slider.
    frame->SetZoom(0, 1.0f);
    auto* bar = dynamic_cast<CQD_StatusBar*>(frame->GetStatusBarWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ZoomButton()->text(), "100.00%");
    EXPECT_TRUE(bar->PageText().endsWith("/ 5")) << bar->PageText().toStdString();
    // The expected value comes from the view's own conversion, so the check is that the slider
    // follows the zoom, not where on its scale 1.0 lies.
    EXPECT_EQ(bar->Slider()->value(), CQD_DisplayViewBase::SliderValueForZoom(1.0f));

    frame->SetLayoutMode(0);
    EXPECT_EQ(frame->GetLayoutMode(), 0);

    // A run of exactly one page starts in layout 0.
    ASSERT_TRUE(m_window->OpenDocument(WriteOpg("one.opg", {{"a.pdf", PdfOfPages(1)}})));
    CQD_OPG_DisplayView* single = Merged(ActiveOpg());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetEngine()->GetLayoutMode(), 0);
}

TEST_F(OpgWindowTest, TheViewDrawsThePdfPageOfTheRunAndPressesOffThePagesDoNothing) {
    ASSERT_TRUE(m_window->OpenDocument(WriteOpg("draw.opg", {{"a.ofd", OfdOfPages(3)}, {"b.pdf", PdfOfPages(2)}})));
    CQD_OPG_ChildFrame* frame = ActiveOpg();
    CQD_OPG_DisplayView* view = Merged(frame);
    ASSERT_NE(view, nullptr);
    // Run page 4 is the second PDF page, after three OFD pages and one PDF page.
    frame->GoToDestination(4);
    QApplication::processEvents();
    CQD_RenderEngine* engine = view->GetEngine();
    ASSERT_TRUE(engine->IsPageVisible(4));
    const RenderRect r = engine->GetPageViewRect(4);
    // The cast relies on the order of the package: entry 1 is the PDF component.
    auto* pdf = static_cast<XK::PdfDocument*>(frame->GetOPGDocument()->GetDocument(1));
    // Renders the PDF's page 1 directly, at the pixel size the page has in the view, so that both
    // pictures have the same scale and can be compared.
    PageBitmap drawn = RenderPdfPageToFit(pdf, 1, static_cast<int>(r.width), static_cast<int>(r.height));
    ASSERT_TRUE(drawn);
    // This image only refers to the bitmap's memory, with the pitch as its line length. The copy
    // passed to the comparison owns its pixels.
    const QImage image(drawn->GetBuffer(), drawn->GetWidth(), drawn->GetHeight(), drawn->GetPitch(),
                       QImage::Format_RGB32);
    apptest::ExpectPageMatches(view, 4, image.copy());

    // The background between the pages is the view's own colour, and a
    // press there changes nothing.
    const int current = view->GetCurrentPage();
    const QPoint outside(2, 2);
    // Makes sure that the point really lies off every page in this window size before it is used
    // as one.
    ASSERT_EQ(view->PageAt(outside), -1);
    QTest::mouseClick(view, Qt::LeftButton, {}, outside);
    EXPECT_EQ(view->GetCurrentPage(), current);
}

// A seal service that records the signature menus it was asked for.
struct RecordingSeal : IQD_SealTransition {
    int menus = 0;
    void* last = nullptr;
    bool ShowSignatureContextMenu(IQD_PageView*, const QPoint&, void* signature) override {
        ++menus;
        last = signature;
        return true;
    }
};

TEST_F(OpgWindowTest, ARightClickOnASignedStampOffersTheSignatureMenu) {
    const std::string signedOfd = CorpusBytes("ofd/ofdrw/ofdrw-converter/src/test/resources/V4RideRight.ofd");
    if (signedOfd.empty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(m_window->OpenDocument(WriteOpg("seal.opg", {{"s.ofd", signedOfd}})));
    CQD_OPG_DisplayView* view = Merged(ActiveOpg());
    ASSERT_NE(view, nullptr);
    RecordingSeal seal;
    m_app->SetSealTransition(&seal);
    CQD_OPG_PageView* page = view->GetPageView(0);
    XK::CSigns* signs = static_cast<XK::CDocument*>(page->GetSdkDocument())->GetSignatures();
    ASSERT_TRUE(signs && signs->GetSignCount() > 0);
    XK::CStamp* stamp = nullptr;
    // A signature may have no stamp, so the loop goes on to the first one that has and stops
    // there.
    for (int i = 0; !stamp && i < signs->GetSignCount(); ++i)
        if (signs->GetSign(i)->GetStampAnnotCount() > 0) stamp = signs->GetSign(i)->GetStampAnnot(0);
    ASSERT_NE(stamp, nullptr);
    const XK::OfdBox& box = stamp->GetBoundary();
    // The stamp's boundary is in page units; the mouse event needs a point in the view.
    const QPoint centre = page->PagePointToDevice(box.x + box.width / 2, box.y + box.height / 2).toPoint();
    // The view's own hit test has to find the stamp first, so that a failure of the click below
    // points at the menu and not at the coordinates.
    ASSERT_NE(view->OfdSignatureAt(page, centre), nullptr);
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    EXPECT_EQ(seal.menus, 1);
    EXPECT_EQ(seal.last, view->OfdSignatureAt(page, centre));
    // Off the stamp the default context menu (the application allows it),
    // no signature menu.
    bool menuShown = false;
    // Started before the click because an open menu can hold the test until something closes it.
    // The flag is set only if a popup was really up when the timer fired.
    QTimer::singleShot(300, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(seal.menus, 1);
    EXPECT_TRUE(menuShown);
    // The service is a local variable, so the application must let go of it before the test
    // returns.
    m_app->SetSealTransition(nullptr);
}

// The PDF component's page after an OFD page: a right click on either of
// its signature fields hands that field of the page's annotation list to
// the seal service; the signed one shows the pointing hand, the one without
// a value leaves the cursor as it was; off the fields the default menu.
TEST_F(OpgWindowTest, ARightClickOnAPdfSignatureFieldOffersTheSignatureMenu) {
    ASSERT_TRUE(m_window->OpenDocument(
        WriteOpg("fields.opg", {{"a.ofd", OfdOfPages(1)}, {"f.pdf", XK::test::SignatureFieldsPdf()}})));
    CQD_OPG_ChildFrame* frame = ActiveOpg();
    CQD_OPG_DisplayView* view = Merged(frame);
    ASSERT_NE(view, nullptr);
    frame->GoToDestination(1);
    QApplication::processEvents();
    CQD_OPG_PageView* page = view->GetPageView(1);
    ASSERT_FALSE(page->IsOfdPage());
    ASSERT_TRUE(view->GetEngine()->IsPageVisible(1));
    // The pointers taken from this list are compared with what the hit test and the seal service
    // return, so they have to point into the list itself.
    const std::vector<XK::PdfAnnotInfo>* annots = page->GetPdfAnnots();
    ASSERT_NE(annots, nullptr) << "the page was drawn, so its annotations are read";
    const XK::PdfAnnotInfo* signedField = nullptr;
    const XK::PdfAnnotInfo* emptyField = nullptr;
    // Iterates by reference for that reason; the address of a copy would match nothing. The fields
    // are told apart by whether they hold a value.
    for (const XK::PdfAnnotInfo& annot : *annots) {
        if (annot.fieldType != "Sig") continue;
        (annot.hasValue ? signedField : emptyField) = &annot;
    }
    ASSERT_NE(signedField, nullptr);
    ASSERT_NE(emptyField, nullptr);
    const QPoint signedAt = page->PageRectToDevice(signedField->rect).center();
    const QPoint emptyAt = page->PageRectToDevice(emptyField->rect).center();
    const QPoint nowhere = page->PagePointToDevice(150, 200).toPoint();
    // All three points have to lie inside the view, or the mouse events would not test what they
    // are meant to.
    for (const QPoint& at : {signedAt, emptyAt, nowhere}) ASSERT_TRUE(view->rect().contains(at));
    // The last argument limits the hit to fields with a value. With true the empty field is not
    // found, with false it is, and a point off the fields gives null either way.
    EXPECT_EQ(view->PdfSignatureAt(page, signedAt, true), signedField);
    EXPECT_EQ(view->PdfSignatureAt(page, emptyAt, true), nullptr);
    EXPECT_EQ(view->PdfSignatureAt(page, emptyAt, false), emptyField);
    EXPECT_EQ(view->PdfSignatureAt(page, nowhere, false), nullptr);

    RecordingSeal seal;
    m_app->SetSealTransition(&seal);
    QStringList menus;
    RecordMenus(menus);
    // Sets the starting cursor. The order of the moves matters: the empty field is entered
    // straight from the signed one, so an unchanged cursor is the pointing hand there.
    QTest::mouseMove(view, nowhere);
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(view, signedAt);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view, emptyAt);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor) << "unchanged over a field without a value";

    QTest::mouseClick(view, Qt::RightButton, {}, signedAt);
    EXPECT_EQ(seal.menus, 1);
    EXPECT_EQ(seal.last, signedField);
    // Unlike the cursor, the menu does not depend on a value: the empty field is offered to the
    // service too.
    QTest::mouseClick(view, Qt::RightButton, {}, emptyAt);
    EXPECT_EQ(seal.menus, 2);
    EXPECT_EQ(seal.last, emptyField);
    // Neither field click may also bring up the default menu. Only the click off the fields adds
    // an entry to this list, and it leaves the service's count at 2.
    EXPECT_TRUE(menus.isEmpty());
    QTest::mouseClick(view, Qt::RightButton, {}, nowhere);
    EXPECT_EQ(seal.menus, 2);
    EXPECT_EQ(menus, QStringList{"menu"});
    m_app->SetSealTransition(nullptr);
}

}  // namespace

// ---- packages of several documents ------------------------------------------------------------------

namespace {

// The test's documents without the corpus: text packages of 3, 5 and 2
// pages; with it, the corpus's full DocInfo document is the second.
std::vector<std::string> ThreeDocuments() {
    std::vector<std::string> documents = {OfdOfPages(3), OfdOfPages(5), OfdOfPages(2)};
    const std::string full = CorpusBytes("ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_01_docinfo_full.ofd");
    // The second document's page count then depends on the corpus, so the test reads it from the
    // opened package instead of assuming 5.
    if (!full.empty()) documents[1] = full;
    return documents;
}

class MultiDocTest : public OpgWindowTest {
protected:
    CQD_Multidoc_ChildFrame* ActiveList() {
        return dynamic_cast<CQD_Multidoc_ChildFrame*>(m_window->GetActiveChildFrame());
    }
};

TEST_F(MultiDocTest, PackagesOfSeveralDocumentsOpenAsTheirList) {
    const QString one = Write("one.ofd", OfdOfPages(2));
    // The upper-case extension checks that the choice of controller does not depend on the case of
    // the name.
    const QString two = Write("TWO.OFD", XK::test::MergeOfdPackages({OfdOfPages(1), OfdOfPages(2)}));
    IQD_FileTypeControl* single = m_app->FindFileTypeControl(one);
    ASSERT_NE(single, nullptr);
    // The filter count serves to tell the two controllers apart: 1 for the one that takes
    // single-document packages, 0 for the one that takes packages of several.
    EXPECT_EQ(single->GetFilterCount(), 1) << "the OFD controller";
    IQD_FileTypeControl* several = m_app->FindFileTypeControl(two);
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->GetFilterCount(), 0) << "the multi-document controller";

    ASSERT_TRUE(m_window->OpenDocument(two)) << m_messages.join('\n').toStdString();
    CQD_Multidoc_ChildFrame* frame = ActiveList();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocType(), 4);
    // The frame stands for a whole package, so it has no single document to offer; callers have to
    // expect null here.
    EXPECT_EQ(frame->GetDocument(), nullptr);
    EXPECT_FALSE(frame->SupportsViewCommands());
    QStandardItemModel* model = frame->GetListModel();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(0)->text(), "文档1");
    EXPECT_EQ(model->item(1)->text(), "文档2");
    for (int id = 0; id < 3; ++id) EXPECT_FALSE(frame->GetButtons()->button(id)->isEnabled());

    // A double click opens the document in an OFD window of its own.
    QListView* list = frame->GetListView();
    const QRect second = list->visualRect(model->index(1, 0));
    // The second row has to be visible in the viewport, otherwise the clicks would miss it.
    ASSERT_TRUE(list->viewport()->rect().contains(second.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QApplication::processEvents();
    ASSERT_EQ(m_window->GetChildFrameCount(), 2) << m_messages.join('\n').toStdString();
    IQD_ChildFrame* opened = m_window->GetActiveChildFrame();
    EXPECT_EQ(opened->GetDocType(), 2);
    // The path is the package's path with "#" and the document's number counted from 1, so row 1
    // gives "#2".
    EXPECT_EQ(opened->GetDocument()->GetFilePath(), two + "#2");
    EXPECT_EQ(opened->GetPageCount(), 2);
    EXPECT_TRUE(frame->GetButtons()->button(1)->isEnabled());
}

TEST_F(MultiDocTest, ADocumentIsExtractedIntoAPackageOfItsOwn) {
    const QString path = Write("three.ofd", XK::test::MergeOfdPackages(ThreeDocuments()));
    ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
    CQD_Multidoc_ChildFrame* frame = ActiveList();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetListModel()->rowCount(), 3);
    // Collects the frame's messages so that the test can check both their text and how many there
    // were.
    QStringList messages;
    frame->SetMessageSink([&messages](const QString& text) { messages.append(text); });

    const int pages = frame->GetPackageDocument(1)->GetPageCount();
    const QString target = m_dir.filePath("second.ofd");
    // The package made here is then checked in two ways: it counts as one document, and it opens
    // with the same number of pages.
    ASSERT_TRUE(frame->ExtractDocument(1, target)) << messages.join('\n').toStdString();
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(m_app.get(), target), 1);
    CQD_OFD_Document reopened(m_app.get());
    ASSERT_TRUE(reopened.Open(target));
    EXPECT_EQ(reopened.GetPageCount(), pages);

    // The package's own file is refused, and it stays as it was.
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    EXPECT_FALSE(frame->ExtractDocument(1, path));
    // The count of one also shows that the successful extraction before it gave no message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("无法另存为此文档"));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);

    // A target that cannot be written shows the failure and leaves no file.
    const QString nowhere = m_dir.filePath("missing/folder/x.ofd");
    EXPECT_FALSE(frame->ExtractDocument(0, nowhere));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], "文档提取失败！");
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(MultiDocTest, ThePropertiesShowTheDocInfoAsStored) {
    const std::string full = CorpusBytes("ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_01_docinfo_full.ofd");
    if (full.empty()) GTEST_SKIP() << "no corpus";
    // The document under test comes second, so the dialog has to use the document it is given and
    // not the first of the package.
    const QString path = Write("info.ofd", XK::test::MergeOfdPackages({OfdOfPages(1), full}));
    ASSERT_TRUE(m_window->OpenDocument(path));
    CQD_Multidoc_ChildFrame* frame = ActiveList();
    ASSERT_NE(frame, nullptr);
    XK::CDocument* document = frame->GetPackageDocument(1);
    ASSERT_NE(document, nullptr);
    cmultidoc_propertydialog dialog(m_app.get(), path, document, frame);
    EXPECT_EQ(dialog.windowTitle(), " 文档属性");
    EXPECT_EQ(dialog.objectName(), "cmultidoc_propertydialog");
    auto text = [&dialog](const char* name) {
        auto* label = dialog.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("label_dodid"), "541ec8c5029d4c84ac3ef492324e92ca");
    EXPECT_EQ(text("label_dodtitle"), "DocInfo 测试文档");
    EXPECT_EQ(text("label_author"), "OF-B 自动化");
    EXPECT_EQ(text("label_creator"), "easyofd-rust OF-B generator");
    EXPECT_EQ(text("label_createtime"), "2026-08-15");
    EXPECT_EQ(text("label_modtime"), "");
    EXPECT_EQ(text("label_3"), "文件ID：");
    auto* file = dialog.findChild<QLineEdit*>("lineEdit");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isReadOnly());
    // Converted back so that the comparison holds whichever separators the field displays.
    EXPECT_EQ(QDir::fromNativeSeparators(file->text()), path);
}

TEST_F(MultiDocTest, DocumentsWithoutPagesAreLeftOutAndExportRightsGateTheSave) {
    const std::string package = XK::test::MergeOfdPackages(
        {OfdOfPages(1), XK::test::MakeTextPackage({}), OfdOfPages(2)},
        [](size_t k, const std::string& name, std::string& bytes) {
            // The callback sees the files of each package in turn. Only the third package (k is 2)
            // is changed, and only its main document file.
            if (k != 2 || name != "Doc_0/Document.xml") return;
            // Inserting before the closing tag makes the permissions the last child of the
            // document element.
            const size_t end = bytes.rfind("</ofd:Document>");
            if (end != std::string::npos)
                bytes.insert(end, "<ofd:Permissions><ofd:Export>false</ofd:Export></ofd:Permissions>");
        });
    ASSERT_TRUE(m_window->OpenDocument(Write("gaps.ofd", package))) << m_messages.join('\n').toStdString();
    CQD_Multidoc_ChildFrame* frame = ActiveList();
    ASSERT_NE(frame, nullptr);
    QStandardItemModel* model = frame->GetListModel();
    // Three documents give two rows because the one without pages is left out. Row 1 still carries
    // number 3 and index 2: both follow the position in the package, not the row.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(1)->text(), "文档3");
    EXPECT_EQ(model->item(1)->data(CQD_Multidoc_ChildFrame::kRoleDocument).toInt(), 2);
    QListView* list = frame->GetListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(0, 0)).center());
    EXPECT_TRUE(frame->GetButtons()->button(1)->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 0)).center());
    // The missing export right turns off button 1 alone; button 0 stays available for the same
    // document.
    EXPECT_TRUE(frame->GetButtons()->button(0)->isEnabled());
    EXPECT_FALSE(frame->GetButtons()->button(1)->isEnabled());
    // Takes the index in the package, so 2 is the restricted document although it is in row 1. The
    // right is checked here as well as on the button, and no file is left behind.
    EXPECT_FALSE(frame->ExtractDocument(2, m_dir.filePath("forbidden.ofd")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("forbidden.ofd")));
}

}  // namespace

namespace {

// Envelope passwords from a script, counting the prompts.
struct ScriptedEnvelopePasswords : apptest::ScriptedPasswords {
    QStringList envelopeAnswers;
    int envelopePrompts = 0;
    QString PromptEnvelopePassword(const QString&) override {
        ++envelopePrompts;
        return envelopeAnswers.isEmpty() ? QString() : envelopeAnswers.takeFirst();
    }
};

class MultiDocEnvelopeTest : public MultiDocTest {
protected:
    void SetUp() override {
        // Remembered answers outlive a single document, so they are dropped before and after each
        // test. One left over from an earlier test could open the envelope without a prompt and
        // upset the counts.
        CQD_OFD_Document::ForgetRememberedAnswers();
        MultiDocTest::SetUp();
        m_previous = m_app->GetEncryptService();
        m_app->SetEncryptService(&m_prompts);
        m_envelope = Write("sealed.ofd", XK::test::PasswordEnvelopeOf(
                                             XK::test::MergeOfdPackages({OfdOfPages(1), OfdOfPages(2)}), "secret"));
    }
    void TearDown() override {
        // The scripted service is a member of this fixture, so the application gets its former
        // service back before the fixture goes.
        m_app->SetEncryptService(m_previous);
        MultiDocTest::TearDown();
        CQD_OFD_Document::ForgetRememberedAnswers();
    }
    ScriptedEnvelopePasswords m_prompts;
    IQD_EncryptMgr* m_previous = nullptr;
    QString m_envelope;
};

TEST_F(MultiDocEnvelopeTest, OnePromptServesTheCountAndTheList) {
    // Opening has to count the documents and then list them. With a single answer available, a
    // second prompt would find nothing to return and would raise the count to 2.
    m_prompts.envelopeAnswers = {"secret"};
    ASSERT_TRUE(m_window->OpenDocument(m_envelope)) << m_messages.join('\n').toStdString();
    EXPECT_EQ(m_prompts.envelopePrompts, 1);
    CQD_Multidoc_ChildFrame* frame = ActiveList();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetListModel()->rowCount(), 2);
}

TEST_F(MultiDocEnvelopeTest, ACancelledPromptOpensNothingAndSaysNothing) {
    // No answers are set, so the first prompt is cancelled. There must be no second prompt, no
    // window and no error message.
    ASSERT_FALSE(m_window->OpenDocument(m_envelope));
    EXPECT_EQ(m_prompts.envelopePrompts, 1);
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

TEST_F(MultiDocEnvelopeTest, AWrongPasswordOpensNoEmptyList) {
    // After the wrong answer any further prompt is cancelled. The opening has to fail as a whole
    // instead of leaving a window with an empty list.
    m_prompts.envelopeAnswers = {"wrong"};
    EXPECT_FALSE(m_window->OpenDocument(m_envelope));
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
}

}  // namespace
