// The export module in the reader's window: the command 转换到 (10408)
// through its dialog into page images, long pictures and text, the enabled
// rules of its commands, and the command line's "/e" through the module's
// manager.
#include "app/COFDExport_Instance.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include "app/CQD_CommandLine.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/FileHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "dialogs/CConvertDlg.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using apptest::FileNames;
using apptest::TestPage;

// Unlike the fixture for extracting images, this one does not fetch the module in SetUp.
// TheModuleIsMadeOnFirstRequestAndRegistersItsManager needs an application in which nobody has
// asked for it yet, so the tests get it through Module() when they need it.
class ExportModuleTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        apptest::ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Out()));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Out() const { return m_dir.filePath("out"); }

    // Gets the module and puts the recording prompts in place on each call, so calling it again is
    // harmless. The overwrite answer is read from m_overwrite when the question comes, not when
    // the prompt is installed.
    COFDExport_Instance* Module() {
        COFDExport_Instance* module = COFDExport_Instance::Get(m_app.get());
        if (module) {
            module->Prompts().message = [this](const QString& text, int) { m_shown.append(text); };
            module->Prompts().confirmOverwrite = [this](const QString& path) {
                m_asked.append(QFileInfo(path).fileName());
                return m_overwrite;
            };
        }
        return module;
    }

    // Runs 10408 with the dialog driven by drive, then its export button.
    void RunDialog(const std::function<void(CConvertDlg&)>& drive) {
        COFDExport_Instance* module = Module();
        ASSERT_NE(module, nullptr);
        // The hook takes the place of the user at the dialog: it sets the controls, presses export
        // and reports whether the dialog was accepted. When the dialog refuses the input, it stays
        // unaccepted and the hook returns false.
        module->SetDialogHook([&](CConvertDlg& dialog) {
            drive(dialog);
            dialog.findChild<QPushButton*>("pushButton_export")->click();
            return dialog.result() == QDialog::Accepted;
        });
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Export", kCmdExportConvert));
        // The hook refers to drive and to this call's locals, so it must be gone before the
        // function returns.
        module->SetDialogHook({});
    }

    // The name must be the object name of a QToolButton in the dialog; there is no check for a
    // name that isn't found.
    static void Click(CConvertDlg& dialog, const char* name) { dialog.findChild<QToolButton*>(name)->click(); }
    // Chooses the range mode first and then sets both ends, counted from 1. The ends are not put
    // in order here, which lets a test enter a range that runs backwards.
    static void Range(CConvertDlg& dialog, int first, int last) {
        Click(dialog, "toolButton_rangepage");
        dialog.findChild<QSpinBox*>("spinBox_pagebegin")->setValue(first);
        dialog.findChild<QSpinBox*>("spinBox_pageend")->setValue(last);
    }
    // Goes through the dialog's own button instead of setting the field, so the folder passes the
    // dialog's check as a user's choice would.
    void SetFolder(CConvertDlg& dialog) {
        dialog.SetFolderFunction([this](const QString&, const QString&) { return Out(); });
        dialog.findChild<QPushButton*>("pushButton_choosepath")->click();
    }

    QTemporaryDir m_dir;
    QStringList m_shown;
    QStringList m_asked;
    bool m_overwrite = false;
};

TEST_F(ExportModuleTest, PageImagesOfARangeAreNamedByTheDocumentAndPage) {
    apptest::WritePackage(Path("a.ofd"), {TestPage{}, TestPage{"0 0 100 50"}, TestPage{}});
    ASSERT_TRUE(m_window->OpenDocument(Path("a.ofd")));
    RunDialog([&](CConvertDlg& dialog) {
        SetFolder(dialog);
        Click(dialog, "toolButton_png");
        Range(dialog, 2, 3);
    });
    // Page 1 is outside the range, and the names carry the page's number in the document, not its
    // place in the range.
    EXPECT_EQ(FileNames(Out()), (QStringList{"a_page2.png", "a_page3.png"}));
    // 100 / 25.4 * 96 is 377.95 and 50 / 25.4 * 96 is 188.98, both rounded to the nearest pixel.
    EXPECT_EQ(QImage(Out() + "/a_page2.png").size(), QSize(378, 189));  // 100 x 50 mm at 96 dpi
    EXPECT_EQ(m_shown, QStringList{"转换成功"});

    // Again: the first existing target asks once; "否" gives every page its
    // copy name.
    m_shown.clear();
    RunDialog([&](CConvertDlg& dialog) {
        SetFolder(dialog);
        Click(dialog, "toolButton_png");
        Range(dialog, 2, 3);
    });
    // a_page3.png exists as well, but the answer given for page 2 holds for the rest of the run.
    EXPECT_EQ(m_asked, QStringList{"a_page2.png"});
    EXPECT_EQ(FileNames(Out()), (QStringList{"a_page2 - 副本 .png", "a_page2.png", "a_page3 - 副本 .png",
                                             "a_page3.png"}));
}

// Three pages of different widths, the middle one too large to draw: one long
// picture as wide as the widest drawn page, as high as the drawn pages
// together, named by the range; the page left out is named in the message.
TEST_F(ExportModuleTest, LongPictureSkipsAPageThatCannotBeDrawnAndKeepsTheRange) {
    // At 96 dpi a side of 100000 mm is about 378000 pixels, far beyond what a page bitmap may
    // hold, so page 2 fails while its neighbours are drawn.
    apptest::WritePackage(Path("long.ofd"), {TestPage{"0 0 100 50"}, TestPage{"0 0 100000 100000"}, TestPage{"0 0 50 100"}});
    ASSERT_TRUE(m_window->OpenDocument(Path("long.ofd")));
    RunDialog([&](CConvertDlg& dialog) {
        SetFolder(dialog);
        Click(dialog, "toolButton_bmp");
        dialog.findChild<QCheckBox*>("checkBox_LongPicture")->setChecked(true);
    });
    // The name tells the range asked for, 1 to 3, even though page 2 is not in the picture.
    EXPECT_EQ(FileNames(Out()), QStringList{"long_page1-3.bmp"});
    const QImage picture(Out() + "/long_page1-3.bmp");
    // The width comes from the 100 mm page; the height is 50 mm and 100 mm one below the other,
    // 189 + 378 = 567 pixels.
    EXPECT_EQ(picture.size(), QSize(378, 189 + 378));
    // The narrower page is centred on white.
    EXPECT_EQ(picture.pixel(5, 189 + 10) & 0xFFFFFF, 0xFFFFFFu);
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(m_shown[0].startsWith("转换成功")) << m_shown[0].toStdString();
    EXPECT_TRUE(m_shown[0].contains("page 2")) << m_shown[0].toStdString();
}

TEST_F(ExportModuleTest, TextOfTheDialogIsTheCommandLinesBytes) {
    // The second page has no text, to show what becomes of an empty page between two others.
    const std::string package = XK::test::MakeTextPackage({{"first page"}, {}, {"第三页 third"}});
    ASSERT_TRUE(apptest::WriteFile(Path("t.ofd"), package));
    ASSERT_TRUE(m_window->OpenDocument(Path("t.ofd")));
    RunDialog([&](CConvertDlg& dialog) {
        SetFolder(dialog);
        Click(dialog, "toolButton_txt");
        EXPECT_FALSE(dialog.IsContentRowShown());
        EXPECT_FALSE(dialog.IsLongPictureRowShown());
    });
    EXPECT_EQ(m_shown, QStringList{"转换成功"});
    const QByteArray fromDialog = apptest::ReadAll(Out() + "/t.txt");
    // The empty page gets no heading, yet the third page keeps its number. Blank lines separate
    // heading, text and pages, and no line break follows the last text.
    EXPECT_EQ(fromDialog, QByteArray("第1页内容\r\n\r\nfirst page\r\n\r\n第3页内容\r\n\r\n第三页 third"));

    // "/e file=" through the module's manager writes the same bytes.
    IQD_OFD_ExportMgr* manager = m_app->GetProviderMgr()->GetOFDProvider()->GetExportModule();
    // The provider and the module must hand out the same manager, otherwise the comparison of the
    // two outputs below would say nothing about the module's own.
    ASSERT_EQ(manager, Module()->GetManager());
    CommandLineServices services;
    services.exportMgr = manager;
    CQD_CommandLine commandLine(services);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The arguments are the program's name, the document, the switch and the target, as they would
    // come from a shell.
    EXPECT_EQ(commandLine.Process({"KelvaneReaderPer", Path("t.ofd"), "/e", "file=" + Path("cli.txt")}, out, err),
              kExitOk)
        << errText.toStdString();
    EXPECT_EQ(apptest::ReadAll(Path("cli.txt")), fromDialog);
}

TEST_F(ExportModuleTest, CommandsFollowTheExportRight) {
    struct Case {
        const char* what;
        std::string tail;  // the document's Permissions
        bool enabled;
    };
    const Case kCases[] = {
        {"export granted", "", true},
        {"export refused", "<ofd:Permissions><ofd:Export>false</ofd:Export></ofd:Permissions>", false},
    };
    // These two checks must run before the loop opens the first document.
    EXPECT_FALSE(IsExportCommandEnabled(m_app.get(), kCmdExportConvert));  // no document
    EXPECT_FALSE(ExportCommand(m_app.get(), kCmdExportConvert));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        XK::test::TextPackageExtras extras;
        extras.documentTail = c.tail;
        // The flag becomes part of the name, p1.ofd or p0.ofd, so the two documents don't share a
        // file.
        const QString path = Path(QString("p%1.ofd").arg(c.enabled));
        ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage({{"text"}}, extras)));
        ASSERT_TRUE(m_window->OpenDocument(path));
        EXPECT_EQ(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExportConvert), c.enabled);
        EXPECT_EQ(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExtractImages), c.enabled);
        // Both documents are OFD, so the command for PDF documents stays disabled whatever the
        // export right says.
        EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExportPdfOnly));
        EXPECT_FALSE(DispatchUiIsChecked(m_app.get(), "OFD_Export", kCmdExportConvert));
        // Triggering the reserved command counts as handled in both cases, with or without the
        // right.
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Export", kCmdExportReserved));
        // The manager refuses by itself, whatever the command's state.
        auto* ofd = dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument());
        ASSERT_NE(ofd, nullptr);
        ExportReport report;
        // Calls the manager directly, past the command's enabled state. A refusal must show in the
        // return value and leave no file.
        EXPECT_EQ(Module()->GetManager()->ExportDocumentText(ofd->GetSdkDocument(), Path("x.txt"), &report),
                  c.enabled);
        EXPECT_EQ(QFile::exists(Path("x.txt")), c.enabled);
        // The granted case leaves x.txt behind; without removing it the refused case would find a
        // file it did not write.
        QFile::remove(Path("x.txt"));
        // Closes the document only after its last use above, so the next case starts with its own
        // document as the active one.
        m_window->CloseAllChildFrames();
    }
}

TEST_F(ExportModuleTest, TheModuleIsMadeOnFirstRequestAndRegistersItsManager) {
    // Must come before anything that asks for the module, since the request on the next line
    // creates it.
    EXPECT_EQ(m_app->FindInstance("OFD_Export"), nullptr);
    IQD_OFD_ExportMgr* manager = m_app->GetProviderMgr()->GetOFDProvider()->GetExportModule();
    ASSERT_NE(manager, nullptr);
    auto* module = dynamic_cast<COFDExport_Instance*>(m_app->FindInstance("OFD_Export"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(manager, module->GetManager());
}

TEST_F(ExportModuleTest, AFolderThatTakesNoFilesIsRefusedBeforeDrawing) {
    apptest::WritePackage(Path("a.ofd"), {TestPage{}});
    ASSERT_TRUE(m_window->OpenDocument(Path("a.ofd")));
    ExportChoice choice;
    choice.folder = Path("a.ofd");  // a file, not a folder
    COFDExport_Instance* module = Module();
    // Runs without the dialog, which would turn such a folder down by itself. Page images, TIFF,
    // PDF and text must each stop with the same message.
    for (int format : {kExportPng, kExportTiff, kExportPdf, kExportText}) {
        SCOPED_TRACE(format);
        m_shown.clear();
        choice.formatCode = format;
        EXPECT_FALSE(RunExportChoice(m_app.get(), *module->GetManager(), choice, module->Prompts()));
        EXPECT_EQ(m_shown, QStringList{"此文件夹没有写权限"});
    }
    EXPECT_EQ(FileNames(m_dir.path()), QStringList{"a.ofd"});
}

// The dialog's rows by format and document kind, and its checks.
TEST_F(ExportModuleTest, DialogRowsCollapseWithTheFormat) {
    // Nine pages leave room for the range 5 to 3 entered below.
    apptest::WritePackage(Path("a.ofd"), std::vector<TestPage>(9, TestPage{}));
    ASSERT_TRUE(m_window->OpenDocument(Path("a.ofd")));
    {
        // The inner block ends this dialog's life before the document's window is closed.
        CConvertDlg dialog(m_app.get(), m_window.get());
        QStringList messages;
        dialog.SetMessageFunction([&](const QString& text, int) { messages.append(text); });
        auto* exportButton = dialog.findChild<QPushButton*>("pushButton_export");
        // The starting position is kept, so the checks below depend on the row heights and not on
        // the layout's absolute place.
        const int exportY = exportButton->y();
        EXPECT_EQ(dialog.windowTitle(), "格式转换");
        EXPECT_EQ(dialog.height(), 345);
        EXPECT_TRUE(dialog.IsContentRowShown());
        EXPECT_TRUE(dialog.IsLongPictureRowShown());
        EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_savepath")->text(), QDir::toNativeSeparators(m_dir.path()));
        Click(dialog, "toolButton_txt");
        EXPECT_FALSE(dialog.IsContentRowShown());
        EXPECT_FALSE(dialog.IsLongPictureRowShown());
        // The content row is 41 pixels high and the long picture row 28, so text brings the dialog
        // from 345 down to 276, and the export button moves up by the same 69.
        EXPECT_EQ(dialog.height(), 345 - 41 - 28);
        EXPECT_EQ(exportButton->y(), exportY - 41 - 28);
        Click(dialog, "toolButton_jpg");
        // Going back to a format with both rows must restore the exact size, so the collapsing
        // does not add up over several changes.
        EXPECT_EQ(dialog.height(), 345);
        EXPECT_EQ(exportButton->y(), exportY);
        Click(dialog, "toolButton_tiff");
        EXPECT_TRUE(dialog.IsContentRowShown());
        EXPECT_FALSE(dialog.IsLongPictureRowShown());
        Click(dialog, "toolButton_pdf");
        EXPECT_EQ(dialog.GetFormat(), kExportPdf);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("checkBox_LongPicture")->isEnabled());

        // Pages: the range may not run backwards; "当前页" takes the current page.
        Range(dialog, 5, 3);
        // The backward range is accepted by the spin boxes and reported only when the export is
        // pressed; the dialog then stays open.
        exportButton->click();
        EXPECT_EQ(messages, QStringList{"导出起始页码不能大于结束页码"});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        Click(dialog, "toolButton_curpage");
        EXPECT_EQ(dialog.findChild<QSpinBox*>("spinBox_pagebegin")->value(), 1);
        EXPECT_FALSE(dialog.findChild<QSpinBox*>("spinBox_pageend")->isEnabled());

        // A folder that takes no files is refused and the field emptied;
        // then the export asks for a folder.
        messages.clear();
        dialog.SetFolderFunction([this](const QString&, const QString&) { return Path("missing/folder"); });
        dialog.findChild<QPushButton*>("pushButton_choosepath")->click();
        EXPECT_EQ(messages, QStringList{"本文件夹没有写权限，请重新选择"});
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("lineEdit_savepath")->text().isEmpty());
        exportButton->click();
        // The earlier refusal is still in the list, so only the last message is compared.
        EXPECT_EQ(messages.last(), "请选择保存路径");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    m_window->CloseAllChildFrames();

    // A PDF: no content row, "ofd" for the fifth format, no "txt".
    ASSERT_TRUE(apptest::WriteFile(Path("s.pdf"), XK::test::SimplePdf({{300, 200}})));
    ASSERT_TRUE(m_window->OpenDocument(Path("s.pdf")));
    CConvertDlg dialog(m_app.get(), m_window.get());
    EXPECT_FALSE(dialog.IsContentRowShown());
    EXPECT_TRUE(dialog.IsLongPictureRowShown());
    // Only the content row is gone here: 345 - 41 = 304.
    EXPECT_EQ(dialog.height(), 345 - 41);
    EXPECT_EQ(dialog.findChild<QToolButton*>("toolButton_pdf")->text(), "ofd");
    // The dialog is never shown, so isVisible would be false for each of its children. isVisibleTo
    // tells whether the button would appear once the dialog does.
    EXPECT_FALSE(dialog.findChild<QToolButton*>("toolButton_txt")->isVisibleTo(&dialog));
    // The same button that stands for PDF with an OFD document now chooses OFD, so GetFormat
    // depends on the kind of the open document.
    Click(dialog, "toolButton_pdf");
    EXPECT_EQ(dialog.GetFormat(), kExportOfd);
    EXPECT_FALSE(dialog.IsLongPictureRowShown());
    Click(dialog, "toolButton_jpg");
    EXPECT_TRUE(dialog.IsLongPictureRowShown());
}

}  // namespace
