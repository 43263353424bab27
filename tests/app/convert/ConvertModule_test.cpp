// The conversion module in the reader's window: made at start-up with its
// converter on the OFD provider, the blank document of 10803, its command
// set, and its file-type controller, whose items join the open dialog's
// filters and which opens a text or image file by converting it beside
// the source.
#include "app/convert/CQD_Convertor_Instance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTabBar>
#include <QTemporaryDir>

#include "app/IQD_ProviderMgr.h"
#include "app/convert/CQD_Convertor_FileTypeControl.h"
#include "app/convert/CQD_OFD_Convertor.h"
#include "app/ui/AppCommands.h"
#include "app/ui/UiCommandSet.h"
#include "docview/FileFilterItem.h"
#include "docview/IQD_OFD_Convertor.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

// Conversions by opening a file write beside the source, so the sources go into a temporary
// directory that is removed with its results.
class ConvertModuleTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        apptest::ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Gives an empty text when there is no tab bar or no current tab, so a comparison fails
    // instead of crashing.
    QString ActiveTabText() {
        auto* area = m_window->findChild<QMdiArea*>();
        auto* tabs = area ? area->findChild<QTabBar*>() : nullptr;
        return tabs ? tabs->tabText(tabs->currentIndex()) : QString();
    }
    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }

    QTemporaryDir m_dir;
};

TEST_F(ConvertModuleTest, TheModuleStartsAfterTextSelectionWithItsConverterOnTheProvider) {
    CQD_Convertor_Instance* module = CQD_Convertor_Instance::Get(m_app.get());
    ASSERT_NE(module, nullptr);
    // The same object, not just one of the same kind: what the provider converts with is the
    // module's own converter.
    EXPECT_EQ(Provider()->GetConvertor(), module->GetConvertor());
    // Its commands: always enabled, never checked; an id of its own that it
    // does not know is taken and does nothing.
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), "OFD_Convertor", kCmdConvertBatch));
    EXPECT_FALSE(DispatchUiIsChecked(m_app.get(), "OFD_Convertor", kCmdConvertBatch));
    // True means that the set took the id, not that something was done; the frame count of 0 below
    // shows that no document came of it.
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Convertor", 10403));
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
    // 10803 shows once the module installed its runner.
    EXPECT_TRUE(AppIsCommandVisible(m_app.get(), kCmdBlankDocument));
}

TEST_F(ConvertModuleTest, BlankDocumentOpensOneA4PageTitledUntitledWithItsDates) {
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), kAppInstanceName, kCmdBlankDocument));
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);
    EXPECT_EQ(ActiveTabText(), QStringLiteral("无标题.ofd"));
    // The active document comes as a more general type; the cast gives null for one that is not
    // OFD, and the test stops there.
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    XK::CDocument* model = document->GetSdkDocument();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetPageCount(), 1);
    // Both boxes are checked because each is stored on its own: they must agree on the full A4
    // sheet, 210 x 297 mm.
    const XK::CFX_RectF physical = model->GetPage(0)->GetBox(0);
    const XK::CFX_RectF crop = model->GetPage(0)->GetBox(4);
    EXPECT_FLOAT_EQ(physical.width, 210.0f);
    EXPECT_FLOAT_EQ(physical.height, 297.0f);
    EXPECT_FLOAT_EQ(crop.width, 210.0f);
    EXPECT_FLOAT_EQ(crop.height, 297.0f);
    XK::CDocInfo* info = model->GetDocInfo(false);
    // The dates can be read just when the document has its info object, so a null ends the test
    // first.
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->GetCreationDate().empty());
    EXPECT_FALSE(info->GetModDate().empty());
    // 10401 of the module's set makes another one.
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Convertor", kCmdConvertBlankDocument));
    // The first blank document stays open, so the count goes from 1 to 2: the command does not
    // reuse the untouched one.
    EXPECT_EQ(m_window->GetChildFrameCount(), 2);
}

TEST_F(ConvertModuleTest, FilterItemsJoinTheOpenDialogsFilters) {
    CQD_Convertor_FileTypeControl* control = CQD_Convertor_Instance::Get(m_app.get())->GetFileTypeControl();
    ASSERT_EQ(control->GetFilterCount(), 3);
    // The row index is the index asked of the controller, so this table fixes the order of the
    // items as well as their texts.
    const struct {
        const char* patterns;
        const char* english;
        const char* chinese;
    } kItems[] = {
        {"*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif", "Image Files(*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif)",
         "图像文件(*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif)"},
        {"*.txt", "Text Files(*.txt)", "文本文件(*.txt)"},
        {"*.ceb", "Ceb Files(*.ceb)", "Ceb文件(*.ceb)"},
    };
    for (int i = 0; i < 3; ++i) {
        const FileFilterItem* item = control->GetFilterInfo(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->patterns, kItems[i].patterns);
        EXPECT_EQ(item->englishText, kItems[i].english);
        EXPECT_EQ(item->chineseText, QString::fromUtf8(kItems[i].chinese));
    }
    // An index outside 0 to 2 gives null at either end, so a caller may walk the items until null.
    EXPECT_EQ(control->GetFilterInfo(3), nullptr);
    EXPECT_EQ(control->GetFilterInfo(-1), nullptr);
    EXPECT_FALSE(control->CanSaveAs("ofd", nullptr));

    const QStringList filters = m_app->GetFileFilters();
    ASSERT_FALSE(filters.isEmpty());
    // The module's patterns stand in the controller's order, after OFD and PDF and before OPG. The
    // whole string is compared, so a changed pattern or order shows here.
    EXPECT_EQ(filters.front(), QStringLiteral("所有支持的文件(*.ofd *.pdf *.bmp *.jpg *.jpeg *.png *.tiff *.tif "
                                              "*.gif *.txt *.ceb *.opg)"));
    // These entries are looked for anywhere in the list; their order among themselves is not
    // checked.
    for (const char* entry : {"OFD文档(*.ofd)", "PDF文档(*.pdf)", "图像文件(*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif)",
                              "文本文件(*.txt)", "Ceb文件(*.ceb)", "OPG文档(*.opg)"})
        EXPECT_TRUE(filters.contains(QString::fromUtf8(entry))) << entry;

    // The claim is a substring test of "*." + the lower-case suffix.
    bool package = false;
    // "TIFF" becomes "*.tiff", which is in the image patterns. "*.jp" is found too, as the start
    // of "*.jpg", although no such type is listed.
    EXPECT_TRUE(control->GetFilterForFile("/a/b.TIFF", package));
    EXPECT_TRUE(control->GetFilterForFile("/a/b.jp", package));
    EXPECT_FALSE(control->GetFilterForFile("/a/b.pdf", package));
    // A name without a suffix has to be turned away before the substring test: a bare "*." is part
    // of every pattern list and would match. The path ending in a slash has no file name at all.
    EXPECT_FALSE(control->GetFilterForFile("/a/b", package));
    EXPECT_FALSE(control->GetFilterForFile("/a/b/", package));
}

TEST_F(ConvertModuleTest, OpeningATextOrImageFileConvertsItBesideAndOpensTheResult) {
    ASSERT_TRUE(apptest::WriteFile(Path("notes.txt"), "第一行\nsecond line\n"));
    // This file takes the plain output name before the conversion, so the result has to go
    // elsewhere.
    ASSERT_TRUE(apptest::WriteFile(Path("notes.ofd"), "a file of the user"));
    ASSERT_TRUE(m_window->OpenDocument(Path("notes.txt")));
    // One # is added because notes.ofd is taken; the next check shows that the user's file kept
    // its bytes.
    EXPECT_TRUE(QFile::exists(Path("notes#.ofd")));
    EXPECT_EQ(apptest::ReadAll(Path("notes.ofd")), QByteArray("a file of the user"));
    EXPECT_EQ(ActiveTabText(), QStringLiteral("notes#.ofd"));
    // Again: the next name.
    m_window->CloseAllChildFrames();
    // Closing the frames leaves notes#.ofd on disk, so both earlier names are taken and a second #
    // is added. The old result is not reused.
    ASSERT_TRUE(m_window->OpenDocument(Path("notes.txt")));
    EXPECT_TRUE(QFile::exists(Path("notes##.ofd")));

    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(Path("picture.png")));
    ASSERT_TRUE(m_window->OpenDocument(Path("picture.png")));
    // No picture.ofd was there, so the result has the plain name without a #.
    EXPECT_EQ(ActiveTabText(), QStringLiteral("picture.ofd"));

    // A name the filter takes but the converter refuses opens nothing.
    ASSERT_TRUE(apptest::WriteFile(Path("cut.jp"), "x"));
    // The picture's document is still open, so the count is compared with the one before the
    // attempt, not with zero.
    const int before = m_window->GetChildFrameCount();
    EXPECT_FALSE(m_window->OpenDocument(Path("cut.jp")));
    EXPECT_EQ(m_window->GetChildFrameCount(), before);
    // The refusal comes without an output file left beside the source.
    EXPECT_FALSE(QFile::exists(Path("cut.ofd")));
}

}  // namespace
