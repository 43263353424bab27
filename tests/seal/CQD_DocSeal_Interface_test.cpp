// The document-seal service in the reader's real window on the offscreen
// platform: the seal chooser answered as a user would, the picture file in
// the data folder, the seal applied through the seal tool, and the removal
// of the pictures of earlier runs.
#include "seal/CQD_DocSeal_Interface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppDirs.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "support/SealProviderFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/docview/FindWindowFixture.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace {

namespace fs = std::filesystem;
using findtest::WaitFor;
using sealtest::EnvScope;
using sealtest::ModalScript;
using XK::test::CSealProviderFolder;

// Called from the fixture's initializer list, so the scratch folder has to be constructed by then.
// EXPECT is used because a function with a result cannot hold ASSERT.
std::string ProviderHome(CSealProviderFolder& scratch) {
    EXPECT_TRUE(scratch.Add("p"));
    return scratch.Path("p");
}

// Picks the provider's first seal in the chooser and accepts it.
void ChooseFirstSeal(QWidget* dialog) {
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    // The tree has two levels, providers at the top and their seals below, so the seal is row 0
    // under row 0.
    const QModelIndex seal = tree->model()->index(0, 0, tree->model()->index(0, 0));
    // Scrolling opens a collapsed provider row and brings the seal into view; the rectangle of an
    // item that is not shown is empty, and the click would miss it.
    tree->scrollTo(seal);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(seal).center());
    dialog->findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
}

void Cancel(QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("pushButton_canel"))->click(); }

// The reader's window with the test seal provider (or none) and a home of
// its own, so that the data folder is the test's.
class DocSealTest : public findtest::FindWindowTest {
protected:
    // The argument chooses the environment the module sees: true points OES_HOME at the scratch
    // provider, false gives it no value.
    explicit DocSealTest(bool provider = true)
        : m_userHome("HOME", m_homeDir.path().toStdString()),
          m_oes("OES_HOME", provider ? std::optional<std::string>(ProviderHome(m_scratch)) : std::nullopt),
          m_v2("OESV2_HOME", std::nullopt) {}

    IQD_DocSeal* Service() { return m_app->GetProviderMgr()->GetOFDProvider()->GetDocSeal(); }
    CQD_OFD_Document* Document() { return ActiveView() ? ActiveView()->GetDocument() : nullptr; }
    // A document may have no signature list at all, which counts as 0 here.
    int SignCount() {
        XK::CSigns* signs = Document()->GetSdkDocument()->GetSignatures();
        return signs ? signs->GetSignCount() : 0;
    }
    void OpenPages(int pages) {
        m_file = WriteFile(QStringLiteral("doc.ofd"), sealtest::PagesPackage(pages));
        ASSERT_TRUE(Open(m_file));
        // Page views may come after Open has returned, so tests wait for the first one before
        // using the service.
        ASSERT_TRUE(WaitFor([this] { return ActiveView() && ActiveView()->GetPageView(0); }));
    }

    // The order of these members matters: they are built from top to bottom, and m_userHome and
    // m_oes each take their value from the folder declared just above. They are destroyed in
    // reverse, so the scopes end before those folders are removed.
    QTemporaryDir m_homeDir;
    EnvScope m_userHome;
    CSealProviderFolder m_scratch;
    EnvScope m_oes, m_v2;
    QString m_file;
};

class DocSealWithoutProviderTest : public DocSealTest {
protected:
    // Google Test builds a fixture with its default constructor, so the other choice needs a class
    // of its own.
    DocSealWithoutProviderTest() : DocSealTest(false) {}
};

TEST_F(DocSealWithoutProviderTest, WithoutAProviderTheMessageAndNoChooser) {
    OpenPages(1);
    ASSERT_NE(Service(), nullptr);
    ModalScript script;
    EXPECT_EQ(Service()->PrepareSealImage(), QString());
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, QStringLiteral("没有可用的印模进行应用签章"));
    EXPECT_EQ(script.boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(script.boxes[0].hasParent);
    EXPECT_EQ(script.driven, 0);
}

TEST_F(DocSealTest, ACancelledChooserGivesNoPicture) {
    OpenPages(1);
    ModalScript script({Cancel});
    EXPECT_EQ(Service()->PrepareSealImage(), QString());
    EXPECT_EQ(script.driven, 1);
    EXPECT_TRUE(script.boxes.empty());
    // HOME points to this test's folder, so a single match would be a file left by the cancelled
    // call.
    EXPECT_TRUE(QDir(GetDataDir()).entryList({QStringLiteral("seal_*.png")}, QDir::Files).isEmpty());
}

TEST_F(DocSealTest, TheChosenSealsPictureIsAPrivateFileAndApplySealAnswersTheTool) {
    OpenPages(2);
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    ModalScript script({ChooseFirstSeal});
    const QString path = Service()->PrepareSealImage();
    // The name holds the time in seconds, and the clock may tick over while the chooser is open.
    // Times from before and after the call allow for both names.
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    EXPECT_EQ(script.driven, 1);
    ASSERT_FALSE(path.isEmpty());
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(QFileInfo(path).absolutePath(), GetDataDir());
    EXPECT_TRUE(name == "seal_" + before + ".png" || name == "seal_" + after + ".png") << name.toStdString();
    EXPECT_EQ(sealtest::FileMode(path.toStdString()), 0600u);
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    CSeal_Sign* sign = CQD_Seal_Instance::From(m_app.get())->GetSealSign();
    ASSERT_TRUE(sign->GetCurrentSeal());
    EXPECT_EQ(picture.size(), sign->GetCurrentSeal()->imageInfo.pImage.size());
    // Both sides go to one format first, because a PNG may load with another pixel format than the
    // image that was saved.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
              sign->GetCurrentSeal()->imageInfo.pImage.convertToFormat(QImage::Format_ARGB32));

    // The seal tool's answer: refused for a page that is not there, applied
    // at the rectangle on page 2.
    EXPECT_FALSE(Service()->ApplySeal(7, QRectF(30, 50, 40, 40)));
    EXPECT_EQ(SignCount(), 0);
    // Pages count from 0: 1 is the second page, while 7 above lies past the end of two. The corner
    // 30, 50 of the rectangle has to come back as the stamp's boundary.
    ASSERT_TRUE(Service()->ApplySeal(1, QRectF(30, 50, 40, 40)));
    EXPECT_TRUE(script.boxes.empty()) << script.boxes.size();
    ASSERT_EQ(SignCount(), 1);
    const XK::CStamp* stamp = Document()->GetSdkDocument()->GetSignatures()->GetSign(0)->GetStampAnnot(0);
    EXPECT_EQ(stamp->GetPageRef(), Document()->GetSdkDocument()->GetPage(1)->GetID());
    EXPECT_FLOAT_EQ(stamp->GetBoundary().x, 30);
    EXPECT_FLOAT_EQ(stamp->GetBoundary().y, 50);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(DocSealTest, APictureIsNeverWrittenThroughALink) {
    OpenPages(1);
    // Links under every name of the next seconds, to a file of the test.
    QDir().mkpath(GetDataDir());
    const QString target = m_homeDir.filePath(QStringLiteral("target.txt"));
    sealtest::WriteBytes(target.toStdString(), "keep");
    const QDateTime now = QDateTime::currentDateTime();
    // The picture's name is the time of saving, so links for s from 0 to 29 cover a save within
    // the next 30 seconds, whichever second it falls in.
    for (int s = 0; s < 30; ++s) {
        const QString link = GetDataDir() + QStringLiteral("/seal_%1.png")
                                                .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")));
        ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    }
    ModalScript script({ChooseFirstSeal});
    EXPECT_EQ(Service()->PrepareSealImage(), QString()) << "the save failed";
    EXPECT_EQ(sealtest::ReadBytes(target.toStdString()), "keep");
}

// Two pictures under one name (two calls in the same second): the second
// replaces the first, and a file left wider by someone else is made private.
TEST(SealPictures, ASecondPictureReplacesTheFirstAndStaysPrivate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("seal_20200101000000.png"));
    // Size and colour both differ from the second picture, so remains of the first would show in
    // the comparison.
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(30, 30, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(WriteSealPicture(red, path));
    // Widens the mode on purpose: 0600 afterwards shows that the second write sets the mode and
    // does not take over that of the old file.
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(WriteSealPicture(blue, path));
    EXPECT_EQ(sealtest::FileMode(path.toStdString()), 0600u);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), blue);
    // A picture without pixels is refused, and no empty file may stay behind; a missing folder
    // gives false as well.
    EXPECT_FALSE(WriteSealPicture(QImage(), dir.filePath(QStringLiteral("seal_none.png"))));
    EXPECT_FALSE(WriteSealPicture(red, dir.filePath(QStringLiteral("missing/seal_x.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("seal_none.png"))));
}

TEST(SealPictures, OnlyRegularSealPicturesOfTheFolderGo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    sealtest::WriteBytes(outside / "seal_target.png", "target");
    for (const char* name : {"seal_20200101000000.png", "seal_.png", "seal_x.png.bak", "seal_y.PNG", "myseal_1.png",
                             "other.png"})
        sealtest::WriteBytes(folder / name, "x");
    fs::create_directories(folder / "seal_folder.png");
    sealtest::WriteBytes(folder / "seal_folder.png" / "seal_inner.png", "x");
    fs::create_symlink(outside / "seal_target.png", folder / "seal_link.png");
    fs::create_symlink(outside / "seal_gone.png", folder / "seal_dangling.png");

    // The two are seal_20200101000000.png and seal_.png, where the part after the prefix is empty.
    // The rest stay: seal_x.png.bak has another ending, seal_y.PNG differs in case, myseal_1.png
    // and other.png lack the prefix, and the folder and both links are not regular files.
    EXPECT_EQ(RemoveOldSealPictures(QString::fromStdString(folder.string())), 2);
    EXPECT_EQ(sealtest::FolderNames(folder),
              (std::vector<std::string>{"myseal_1.png", "other.png", "outside", "seal_dangling.png", "seal_folder.png",
                                        "seal_link.png", "seal_x.png.bak", "seal_y.PNG"}));
    EXPECT_EQ(sealtest::ReadBytes(outside / "seal_target.png"), "target");
    EXPECT_TRUE(fs::exists(folder / "seal_folder.png" / "seal_inner.png"));
    EXPECT_EQ(RemoveOldSealPictures(QString::fromStdString((folder / "missing").string())), 0);
}

TEST(SealPictures, TheModuleRemovesThePicturesOfEarlierRunsWhenItStarts) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Set before GetDataDir is called and before the module starts, since both have to arrive at
    // the same data folder under this home.
    EnvScope scope("HOME", home.path().toStdString());
    const fs::path data = GetDataDir().toStdString();
    fs::create_directories(data);
    sealtest::WriteBytes(data / "seal_20200101000000.png", "old");
    sealtest::WriteBytes(data / "store.dat", "kept");
    apptest::FakeApp app;
    {
        // The removal happens in the constructor, so it is checked at once. The inner scope also
        // ends the module before the app it was given.
        CQD_Seal_Instance module(&app);
        EXPECT_FALSE(fs::exists(data / "seal_20200101000000.png"));
        EXPECT_TRUE(fs::exists(data / "store.dat"));
    }
}

}  // namespace
