// The add-content tool and its dialog through the reader's window: a drag
// of more than 10 pixels opens the dialog (run through the module's seams,
// its file picker scripted), whose preview, spin box and modes work as the
// user sees them; OK copies the chosen page into the box in a new layer,
// with no undo step; an OFD and a PDF source (converted, its temporary
// folder gone), and the failures that keep the target as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/addcontent/CQD_AddContentToolHandler.h"
#include "pageobj/addcontent/CQD_AddContentWidget.h"
#include "pageobj/addcontent/CQD_POO_Preview.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/pageobj/support/PageObjectWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using pageobjtest::PageObjectWindow;

// The module name that goes with command 11244 when it is triggered or its checked state is asked.
const QString kModule = QStringLiteral("OFD_PageObjectOperate");

// A source of three pages, each a filled rectangle at 10 10 40 30 beside
// its two text lines.
std::string ThreePages() {
    XK::test::TextPackageExtras extras;
    // The rectangle covers x 10 to 50 and y 40 to 70 mm, with the path drawn relative to the
    // Boundary's corner. It comes after the text lines, so it is object 2 of a copied page, and
    // its colour is what the pixel checks look for.
    extras.objects = "<ofd:PathObject ID=\"900\" Boundary=\"10 40 40 30\" Fill=\"true\" Stroke=\"false\">"
                     "<ofd:FillColor Value=\"30 160 30\"/><ofd:AbbreviatedData>M 0 0 L 40 0 L 40 30 L 0 30 C"
                     "</ofd:AbbreviatedData></ofd:PathObject>";
    return XK::test::MakeTextPackage({{"Page one", "first"}, {"Page two", "second"}, {"Page three", "third"}},
                                     extras);
}

// Replaces the module's message box, file picker and dialog loop with recorders and scripts, so
// that a drag runs the whole tool without waiting for a user. A test sets m_answer and m_script
// first and then drags; the script has finished when Drag returns.
class AddContentTest : public PageObjectWindow {
protected:
    void SetUp() override {
        PageObjectWindow::SetUp();
        // Held by reference, so the assignments below change the module's own seams and not a
        // copy.
        PageObjectUiSeams& seams = Module()->Seams();
        seams.message = [this](QWidget*, const QString& text) { m_messages.append(text); };
        seams.openFile = [this](QWidget*, const QString& caption, const QString&, const QString& filter) {
            m_asked.append(caption + QLatin1Char('|') + filter);
            return m_answer;
        };
        // Shows the dialog without entering an event loop and runs the script at once; the
        // script's return value stands for that of exec. The cast is unchecked, so this seam must
        // be given no other kind of dialog. Without a script the dialog counts as rejected.
        seams.exec = [this](QDialog* dialog) {
            ++m_dialogs;
            auto* widget = static_cast<CQD_AddContentWidget*>(dialog);
            widget->show();
            return m_script ? m_script(widget) : QDialog::Rejected;
        };
    }
    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    CQD_AddContentToolHandler* Tool() {
        // Null when the tool is not registered or is of another type, hence the dynamic cast.
        return dynamic_cast<CQD_AddContentToolHandler*>(Provider()->GetToolHandler(QStringLiteral("AddContent")));
    }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    XK::CPage* Page() { return PageView()->GetSdkPage(); }
    // Opens a one-page target, sets the zoom and selects the tool. The zoom comes before any call
    // of Device, whose pixel positions depend on it. False means that the document did not open,
    // the command was refused or another tool is current.
    bool OpenWithTool() {
        if (!OpenBytes(XK::test::MakeTextPackage({{"Alpha line", "Beta line"}}), QStringLiteral("target.ofd")))
            return false;
        // Half size, so that the whole page shows.
        ActiveFrame()->SetZoom(0, 0.5f);
        Paint();
        return DispatchUiTrigger(m_app.get(), kModule, 11244) && Provider()->GetCurrentToolName() == "AddContent";
    }
    // The file is closed when the local QFile goes out of scope, so the bytes are on disk before
    // the caller uses the path. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString WriteFile(const QString& name, const std::string& bytes) {
        QFile file(TempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return file.fileName();
    }
    template <typename T>
    static T* Child(QWidget* dialog, const char* name) {
        // Finds by object name and type; a name that does not match the dialog's gives null, and
        // callers use the result unchecked.
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    static void Press(QWidget* dialog, const char* button) {
        QTest::mouseClick(Child<QAbstractButton>(dialog, button), Qt::LeftButton);
    }
    // Picks the file, chooses page (1-based) and mode, presses OK.
    std::function<int(CQD_AddContentWidget*)> Choose(int page, int mode) {
        // Page and mode are captured by value because the script runs after Choose has returned.
        // Browsing has to come first: OK is disabled until a file is loaded, and the spin box
        // takes its maximum from that file's page count. Mode 0 keeps the source size, any other
        // value scales to the box.
        return [page, mode](CQD_AddContentWidget* dialog) {
            Press(dialog, "pushButton_browser");
            Child<QSpinBox>(dialog, "spinBox")->setValue(page);
            Press(dialog, mode == 0 ? "radioButton_srcsize" : "radioButton_scale2box");
            Press(dialog, "pushButton_ok");
            return dialog->result();
        };
    }

    // The path the scripted picker returns; set it before the drag that opens the dialog.
    QString m_answer;
    QStringList m_asked;
    // Counts dialogs run, so a test can tell that its script, and the checks inside it, really
    // ran.
    int m_dialogs = 0;
    std::function<int(CQD_AddContentWidget*)> m_script;
};

TEST_F(AddContentTest, TenPixelsOpenNoDialogElevenDo) {
    ASSERT_TRUE(OpenWithTool());
    EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), kModule, 11244));
    const QPoint from = Device(40, 150);
    // The distance is measured along the diagonal: the root of 36 + 64 is 10, which is not yet
    // more than 10.
    Drag(from, from + QPoint(6, 8));  // exactly 10 pixels
    EXPECT_EQ(m_dialogs, 0);
    Drag(from, from + QPoint(11, 0));
    EXPECT_EQ(m_dialogs, 1);
    // A press beside the page is not taken.
    const XK::CFX_RectF pixels = PageView()->GetPageRect();
    const QPoint outside(static_cast<int>(pixels.left) - 5, static_cast<int>(pixels.top) + 50);
    // The drag ends 55 pixels inside the left edge, so it is the place of the press that rules it
    // out.
    Drag(outside, outside + QPoint(60, 60));
    EXPECT_EQ(m_dialogs, 1);
    // A drag past the page's edge stops at it.
    Drag(Device(150, 200), Device(260, 270));
    EXPECT_EQ(m_dialogs, 2);
    // The page is 210 mm wide, so the right side stops there instead of at 260, while the bottom
    // at 270 lies on the page and stays. The tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(Tool()->GetBox().right(), 210, 1.0);
    EXPECT_NEAR(Tool()->GetBox().bottom(), 270, 1.0);
}

TEST_F(AddContentTest, ThePageGoesIntoTheBoxInANewLayerWithoutAnUndoStep) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WriteFile(QStringLiteral("three.ofd"), ThreePages());
    int pages = 0;
    QString count;
    // Capturing locals by reference works because the script runs inside the Drag call below,
    // while they still exist.
    m_script = [&](CQD_AddContentWidget* dialog) {
        Press(dialog, "pushButton_browser");
        QSpinBox* spin = Child<QSpinBox>(dialog, "spinBox");
        EXPECT_TRUE(spin->isEnabled());
        pages = spin->maximum();
        EXPECT_EQ(spin->minimum(), 1);
        count = Child<QLabel>(dialog, "label_pages")->text();
        spin->setValue(3);
        // The spin box counts from 1 and the preview from 0.
        EXPECT_EQ(dialog->Preview()->GetPageIndex(), 2);
        EXPECT_FALSE(dialog->Preview()->Picture().isNull());
        Press(dialog, "pushButton_ok");
        XK::CDocument* source = nullptr;
        int index = -1, mode = -1;
        dialog->GetResult(source, index, mode);
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(index, 2);
        // The script presses neither radio button, so source size is the default mode.
        EXPECT_EQ(mode, 0);
        return dialog->result();
    };
    const size_t steps = UndoSteps();
    const int layers = Page()->GetLayerCount();
    Drag(Device(20, 150), Device(120, 250));
    ASSERT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("请选择文件|文件 (*.ofd *pdf)")});
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(count, QStringLiteral("3"));
    // The third page's lines and rectangle, moved by the box's origin, in
    // a new layer; no undo step.
    ASSERT_EQ(Page()->GetLayerCount(), layers + 1);
    // The new layer is the last one, so its index equals the old layer count.
    XK::CLayer* layer = Page()->GetLayer(layers);
    ASSERT_EQ(layer->GetObjectCount(), 3);
    auto* rect = static_cast<XK::CGraphicUnit*>(layer->GetObject(2));
    // Source size shifts without scaling: 10 mm on the source page plus a box left of about 20
    // gives about 30.
    EXPECT_NEAR(rect->GetBoundary().x, 10 + Tool()->GetBox().left, 1e-3);
    ASSERT_NE(rect->GetClips(), nullptr);
    // The rectangle lies wholly inside the 100 by 100 mm region, yet it still carries a clip.
    EXPECT_EQ(rect->GetClips()->GetClipCount(), 1);
    // The document counts as modified although no undo step was added, so the two checks belong
    // together.
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_TRUE(Document()->IsModified());
    // Drawn: green where the rectangle went.
    const QImage shown = Grab();
    const XK::OfdBox box = rect->GetBoundary();
    const QPoint centre = Device(box.x + box.width / 2, box.y + box.height / 2);
    const QColor colour = shown.pixelColor(centre);
    // Green above 120 rules out a dark pixel, and red below 80 rules out the white page.
    EXPECT_GT(colour.green(), 120) << colour.name().toStdString();
    EXPECT_LT(colour.red(), 80) << colour.name().toStdString();
    // The new objects are page objects of the view.
    EXPECT_NE(Object(rect->GetID()), nullptr);
}

TEST_F(AddContentTest, CancelAndAnEmptyRegionLeaveTheDocumentUnmodified) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WriteFile(QStringLiteral("three.ofd"), ThreePages());
    const int layers = Page()->GetLayerCount();
    m_script = [](CQD_AddContentWidget* dialog) {
        Press(dialog, "pushButton_browser");
        Press(dialog, "pushButton_cancel");
        return dialog->result();
    };
    Drag(Device(20, 150), Device(120, 250));
    EXPECT_EQ(Page()->GetLayerCount(), layers);
    EXPECT_FALSE(Document()->IsModified());
    // A box smaller than the source page's empty top-left corner: the
    // region (0 0 5 5) meets nothing.
    m_script = Choose(1, 0);
    // A drag of 12 by 12 pixels is about 17 long, enough to open the dialog while the box stays
    // tiny.
    Drag(Device(20, 150), Device(20, 150) + QPoint(12, 12));
    // Shows that the second dialog did open; otherwise the unchanged layer count would prove
    // nothing.
    EXPECT_EQ(m_dialogs, 2);
    EXPECT_EQ(Page()->GetLayerCount(), layers);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(AddContentTest, TheModesRenderOncePerChangeAndSayWhatTheyDo) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WriteFile(QStringLiteral("three.ofd"), ThreePages());
    m_script = [](CQD_AddContentWidget* dialog) {
        QLabel* description = Child<QLabel>(dialog, "label_des");
        EXPECT_EQ(description->text(), QStringLiteral("选择页虚线框中的内容以原始尺寸添加到内容框中。"));
        EXPECT_EQ(dialog->size(), QSize(460, 587));
        EXPECT_FALSE(Child<QPushButton>(dialog, "pushButton_ok")->isEnabled());
        Press(dialog, "pushButton_browser");
        CQD_POO_Preview* preview = dialog->Preview();
        // Taken after browsing, since loading the file renders the preview too.
        const int renders = preview->RenderCount();
        const QImage withRegion = preview->Picture();
        Press(dialog, "radioButton_scale2box");
        EXPECT_EQ(preview->RenderCount(), renders + 1);
        EXPECT_EQ(description->text(), QStringLiteral("选择页全部内容以缩放模式添加到内容框中。"));
        // The dashed region is drawn in source-size mode only.
        EXPECT_NE(preview->Picture(), withRegion);
        // Pressing the button that is already checked changes no mode and must not render again.
        Press(dialog, "radioButton_scale2box");
        EXPECT_EQ(preview->RenderCount(), renders + 1);
        Press(dialog, "radioButton_srcsize");
        EXPECT_EQ(preview->RenderCount(), renders + 2);
        // Going back must give the same pixels, dashed region included.
        EXPECT_EQ(preview->Picture(), withRegion);
        Press(dialog, "pushButton_cancel");
        return dialog->result();
    };
    Drag(Device(20, 150), Device(120, 250));
    EXPECT_EQ(m_dialogs, 1);
}

TEST_F(AddContentTest, AResizedPreviewShowsThePageAgainAtItsNewSize) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WriteFile(QStringLiteral("three.ofd"), ThreePages());
    m_script = [](CQD_AddContentWidget* dialog) {
        Press(dialog, "pushButton_browser");
        CQD_POO_Preview* preview = dialog->Preview();
        const int renders = preview->RenderCount();
        // An A4 page into 200 x 300 less 3 pixels a side: bound by the
        // width (194 / 210 × 297 = 274), centred down.
        preview->resize(200, 300);
        EXPECT_EQ(preview->RenderCount(), renders + 1);
        EXPECT_EQ(preview->Picture().size(), QSize(195, 275));
        // The left edge is the 3 pixel margin; the top is half of what 274 leaves of 300, which is
        // 13.
        EXPECT_EQ(preview->PictureRect(), QRect(3, 13, 195, 275));
        const QImage shown = preview->grab().toImage();
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(200, 200, 200));
        // The page's green rectangle (10 40 40 30 mm) where the page puts it.
        const double scale = 195.0 / 210.0;
        // The rectangle's middle is at 30, 55 mm. Scaled by 195 / 210 and cut to whole pixels that
        // is 27, 51, so pixel 30, 64 of the widget is read. So far from the edges the colour can
        // be compared exactly.
        EXPECT_EQ(shown.pixelColor(3 + static_cast<int>(30 * scale), 13 + static_cast<int>(55 * scale)),
                  QColor(30, 160, 30));
        Press(dialog, "pushButton_cancel");
        return dialog->result();
    };
    Drag(Device(20, 150), Device(120, 250));
    EXPECT_EQ(m_dialogs, 1);
}

TEST_F(AddContentTest, FilesThatDoNotOpenAreToldAndChangeNothing) {
    ASSERT_TRUE(OpenWithTool());
    const int layers = Page()->GetLayerCount();
    // Not a package: the message, the path emptied, OK off.
    m_answer = WriteFile(QStringLiteral("broken.OFD"), "not a package");
    m_script = [this](CQD_AddContentWidget* dialog) {
        Press(dialog, "pushButton_browser");
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("所选文档无法打开，请检查")});
        EXPECT_TRUE(Child<QLineEdit>(dialog, "lineEdit")->text().isEmpty());
        EXPECT_FALSE(Child<QPushButton>(dialog, "pushButton_ok")->isEnabled());
        Press(dialog, "pushButton_cancel");
        return dialog->result();
    };
    Drag(Device(20, 150), Device(120, 250));
    // A PDF whose conversion fails: the message, the dialog kept open.
    m_messages.clear();
    m_answer = WriteFile(QStringLiteral("one.pdf"), XK::test::SimplePdf({{595, 842}}, {"Hello"}));
    // Stands in for the real converter and fails. Browsing still gives no message, because the PDF
    // is converted when OK is pressed and not when it is chosen.
    Tool()->SetConverter([](const QString&, const QString&, int) { return false; });
    m_script = [this](CQD_AddContentWidget* dialog) {
        Press(dialog, "pushButton_browser");
        EXPECT_TRUE(m_messages.isEmpty());
        Press(dialog, "pushButton_ok");
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("所选文档无法打开，请检查")});
        // A dialog that was never accepted has the result Rejected anyway, so visibility is what
        // shows that the failed OK did not close it.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // The temporary folder is gone after a failed conversion too, while the dialog is still
        // open.
        EXPECT_FALSE(QDir(dialog->Source().LastConversionFolder()).exists());
        Press(dialog, "pushButton_cancel");
        return dialog->result();
    };
    Drag(Device(20, 150), Device(120, 250));
    EXPECT_EQ(m_dialogs, 2);
    EXPECT_EQ(Page()->GetLayerCount(), layers);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(AddContentTest, APdfPageIsConvertedAndItsFolderRemoved) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WriteFile(QStringLiteral("two.pdf"), XK::test::SimplePdf({{595, 842}, {595, 842}}, {"Hello"}));
    QString folder;
    m_script = [&](CQD_AddContentWidget* dialog) {
        Press(dialog, "pushButton_browser");
        EXPECT_EQ(Child<QSpinBox>(dialog, "spinBox")->maximum(), 2);
        EXPECT_FALSE(dialog->Preview()->Picture().isNull());
        Child<QSpinBox>(dialog, "spinBox")->setValue(2);
        Press(dialog, "radioButton_scale2box");
        Press(dialog, "pushButton_ok");
        XK::CDocument* source = nullptr;
        // Starting from -1 makes a value that GetResult leaves unset fail the checks.
        int index = -1, mode = -1;
        dialog->GetResult(source, index, mode);
        EXPECT_NE(source, nullptr);
        if (source) {
            // Page 2 was chosen, but the converted document holds that page alone, so the index to
            // copy from is 0 and not 1.
            EXPECT_EQ(source->GetPageCount(), 1);
        }
        EXPECT_EQ(index, 0);
        EXPECT_EQ(mode, 1);
        // The path is noted while the dialog is there to ask; whether the folder is gone is
        // checked after the drag, when the page has been copied.
        folder = dialog->Source().LastConversionFolder();
        return dialog->result();
    };
    const int layers = Page()->GetLayerCount();
    Drag(Device(20, 150), Device(120, 250));
    // Must come first: QDir takes an empty path as the current directory, which exists.
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(Page()->GetLayerCount(), layers + 1);
    EXPECT_TRUE(Document()->IsModified());
}

TEST_F(AddContentTest, TheCorpusPdfConvertsIntoTheBox) {
    const std::filesystem::path file = std::filesystem::path(KR_CORPUS_DIR) / "pdf/pdfsign/testdoc/hello_hsm.pdf";
    // Skipping ends the test here, so a machine without the corpus reports a skip and not a
    // failure.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus file missing";
    ASSERT_TRUE(OpenWithTool());
    m_answer = QString::fromStdString(file.string());
    // No converter is set in this test, so the tool's own one does the work; the added layer shows
    // that it succeeded.
    m_script = Choose(1, 1);
    const int layers = Page()->GetLayerCount();
    Drag(Device(20, 150), Device(120, 250));
    EXPECT_EQ(Page()->GetLayerCount(), layers + 1);
}

}  // namespace
