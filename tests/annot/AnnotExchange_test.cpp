// The .ffd commands 导出 and 导入 in the window, and an annotation moved,
// undone and deleted through the window and found so in the saved file.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include "annot/AnnotExchangeCommands.h"
#include "annot/AnnotUiSeams.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "annot/CQD_BA_Instance.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "app/helpers/AppDirs.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/AnnotFixture.h"
#include "ofd/page/CPage.h"
#include "tests/annot/support/AnnotWindow.h"
#include "tests/app/AppFakes.h"
#include "support/ProtectionFixtures.h"

namespace annottest {
namespace {

// Runs the export and import commands on opened documents and judges them by three traces: the
// messages shown, the files left on disk, and a snapshot of the annotations taken by Describe
// before and after. Packages come from sample files, from the corpus, or are built in memory by
// OnePagePackage and written into the test's own folder. The fixture supplies the file dialogs'
// answers beforehand and gathers the messages in m_messages, so a test sets the answer, runs the
// command, then reads the list. The last two tests leave the exchange commands aside and check
// that showing pages modifies nothing and that edits made through the window reach the saved file.
const char* const kAno = "ofd/ofdrw/ofdrw-converter/src/test/resources/ano.ofd";
const char* const k999 = "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
const char* const kGen08 = "ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_08_annotations.ofd";

// Per page: each annotation's subtype and Boundary.
using PageAnnots = std::vector<std::vector<std::tuple<std::wstring, float, float, float, float>>>;

// Two snapshots are equal when pages, lists and annotations come in the same order with identical
// floats; IDs and appearances are not compared. A null document gives an empty result, so a caller
// that indexes page 0 has to check the size or use at().
PageAnnots Describe(XK::CDocument* document) {
    PageAnnots out;
    for (int i = 0; document && i < document->GetPageCount(); ++i) {
        // The entry is added before the lists are read, so a page without annotations still
        // counts: a one-page document without annotations gives size 1 with an empty first entry.
        out.emplace_back();
        for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(i))) {
            for (int j = 0; j < list->GetAnnotCount(); ++j) {
                XK::CAnnot* annot = list->GetAnnot(j);
                float x, y, w, h;
                annot->GetBoundary(x, y, w, h);
                out.back().emplace_back(annot->GetSubtype(), x, y, w, h);
            }
        }
    }
    return out;
}

// Holds the paths of files and folders at all depths, hidden ones included. It shows entries that
// appeared or vanished, while a file rewritten in place leaves the listing unchanged.
QStringList FolderListing(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(it.next());
    // The iterator promises no order, so two listings can be compared only once sorted.
    names.sort();
    return names;
}

// A one-page package written here: an OFD document, or an exchange package
// (entry file "FFD.xml", no page content), with further Document.xml
// children and the page's annotations (none: no annotation list at all).
enum PackageKind { kDocumentKind, kExchangeKind };

// Builds the zip in memory from its parts. The IDs in annots must not clash with the page's ID 5
// and should stay within the MaxUnitID of 100; the callers use 10 to 13.
std::string OnePagePackage(PackageKind kind, const std::string& rest, const std::string& annots) {
    const bool exchange = kind == kExchangeKind;
    std::string entry = XK::test::OfdXml({"Doc_0/Document.xml"});
    // The 13 is the length of DocType="OFD" with its quotes. If OfdXml wrote the attribute
    // differently, find would return npos and replace would throw, so a wrong entry file cannot
    // slip through unnoticed.
    if (exchange) entry.replace(entry.find("DocType=\"OFD\""), 13, "DocType=\"FFD\"");
    std::string documentRest = rest;
    // The reference is added under the same condition as the two parts pushed below, so
    // Document.xml does not point to an annotation list that is not in the package.
    if (!annots.empty()) documentRest += "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
    std::vector<XK::test::PartText> parts = {
        {exchange ? "FFD.xml" : "OFD.xml", entry},
        {"Doc_0/Document.xml",
         XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                               "</ofd:PhysicalBox></ofd:PageArea>",
                               "<ofd:Page ID=\"5\" BaseLoc=\"Pages/Page_0/Content.xml\"/>", documentRest)},
        {"Doc_0/Pages/Page_0/Content.xml",
         exchange ? std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + XK::test::kOfdNs +
                        "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area></ofd:Page>"
                  : XK::test::PageXml()}};
    if (!annots.empty()) {
        // The paths have to agree: the FileLoc Page_0/Annotation.xml is relative to the folder of
        // Annotations.xml, which gives Doc_0/Annots/Page_0/Annotation.xml, and PageID 5 is the ID
        // given to the page in Document.xml.
        parts.push_back({"Doc_0/Annots/Page_0/Annotation.xml", XK::test::PageAnnotXml(annots)});
        parts.push_back({"Doc_0/Annots/Annotations.xml",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") +
                             XK::test::kOfdNs +
                             "><ofd:Page PageID=\"5\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>"
                             "</ofd:Annotations>"});
    }
    return XK::test::MakePackage(parts);
}

// A failed ASSERT leaves this helper but not the calling test, which then goes on with the failure
// recorded. The file is closed when the helper returns, so the caller can open it straight away.
void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// The share of pixels that differ by more than a little.
double DifferentShare(const QImage& a, const QImage& b) {
    // Images of different sizes count as wholly different. Two null images have equal sizes, so
    // the null test is what keeps the division at the end from being by zero.
    if (a.size() != b.size() || a.isNull()) return 1.0;
    qint64 different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The three colour differences are added up and alpha is left out. With 8 + 8 + 8 = 24
            // a pixel still counts as equal, with 9 + 8 + 8 = 25 it counts as different, which
            // lets slight antialiasing differences pass.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24)
                ++different;
        }
    return static_cast<double>(different) / (a.width() * a.height());
}

// Wraps the two commands so that a test names just the file. The commands act on the active
// document of m_app.
class ExchangeTest : public AnnotWindow {
protected:
    bool ExportEnabled() { return IsExchangeCommandEnabled(m_app.get(), kCommandAnnotExport); }
    bool ImportEnabled() { return IsExchangeCommandEnabled(m_app.get(), kCommandAnnotImport); }
    void Export(const QString& target) {
        // The command asks for the target while it runs, so the answer has to be in place first.
        // Import does the same with m_openAnswer, where an empty string stands for a cancelled
        // dialog.
        m_saveAnswer = target;
        ExecuteExchangeCommand(m_app.get(), kCommandAnnotExport);
    }
    void Import(const QString& file) {
        m_openAnswer = file;
        ExecuteExchangeCommand(m_app.get(), kCommandAnnotImport);
    }
};

TEST_F(ExchangeTest, TheCommandsAreEnabledByTheDocumentsAnnotationsAndRights) {
    const QString only = CorpusFile(k999), gen = CorpusFile(kGen08);
    if (only.isEmpty() || gen.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(only));  // only a "SignatureInFile" stamp
    EXPECT_FALSE(ExportEnabled());
    EXPECT_TRUE(ImportEnabled());
    ASSERT_TRUE(Open(gen));
    EXPECT_TRUE(ExportEnabled());
    // The document had export enabled a moment ago, so the change to disabled comes from the
    // withdrawn right and not from a lack of annotations.
    Document()->RestrictPermissions(kPermissionExport);
    EXPECT_FALSE(ExportEnabled());
    Document()->RestrictPermissions(kPermissionAnnot);
    EXPECT_FALSE(ImportEnabled());
    // A PDF window takes neither.
    const QString pdfFile = CorpusFile("pdf/pdfsign/testdoc/hello.pdf");
    // This part depends on the corpus and on a PDF that opens; otherwise it is passed over and the
    // fake document below still covers the case of a document of another kind.
    if (!pdfFile.isEmpty() && m_window->OpenDocument(pdfFile)) {
        ASSERT_EQ(Document(), nullptr);
        EXPECT_FALSE(ExportEnabled());
        EXPECT_FALSE(ImportEnabled());
    }
    // Nor does any other kind of document.
    apptest::FakeApp fake;
    apptest::FakeDocument pdf(&fake, 3);
    fake.activeDocument = &pdf;
    EXPECT_FALSE(IsExchangeCommandEnabled(&fake, kCommandAnnotExport));
    EXPECT_FALSE(IsExchangeCommandEnabled(&fake, kCommandAnnotImport));
}

TEST_F(ExchangeTest, ExportThenImportIntoAnEmptiedCopyRoundTrips) {
    const QString ano = CorpusFile(kAno);
    if (ano.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(ano));
    // Snapshot and pictures are taken before the export, so they describe the file as it was
    // opened and serve as the reference for the reimported copy at the end.
    const PageAnnots original = Describe(Document()->GetSdkDocument());
    std::vector<QImage> pictures;
    for (int i = 0; i < Document()->GetPageCount(); ++i)
        pictures.push_back(RenderPage(Document()->GetSdkDocument(), i, 2.0f));
    const QString data = GetDataDir();
    const QStringList dataBefore = FolderListing(data);
    // A temporary folder of the test's own: others write to the system's.
    const QByteArray systemTemp = qgetenv("TMPDIR");
    // The folder is made before TMPDIR is changed, so a failure here leaves the environment as it
    // was. On Unix QDir::tempPath follows TMPDIR, so the listings before and after the export see
    // this folder alone.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("tmp"));
    qputenv("TMPDIR", TempPath("tmp").toUtf8());
    const QStringList tempBefore = FolderListing(QDir::tempPath());
    const QString ffd = TempPath("ano.ffd");
    Export(ffd);
    const QStringList tempAfter = FolderListing(QDir::tempPath());
    // The variable is put back before the expectations and the further steps. qgetenv gives an
    // empty array for an unset variable as well as for an empty one, and both end up unset.
    if (systemTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", systemTemp);
    // QList::value gives an empty string for an index out of range, so a missing message fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(m_messages.value(m_messages.size() - 1), QStringLiteral("导出成功"));
    EXPECT_EQ(m_saveProposals.value(0), TempPath("ano_annots.ffd"));
    EXPECT_TRUE(QFile::exists(ffd));
    // The export may leave nothing behind besides its target: neither the data folder nor the
    // temporary folder may have gained or lost an entry.
    EXPECT_EQ(FolderListing(data), dataBefore);
    EXPECT_EQ(tempAfter, tempBefore);

    // A copy whose annotation lists are emptied.
    QFile::copy(ano, TempPath("copy.ofd"));
    ASSERT_TRUE(Open(TempPath("copy.ofd")));
    XK::CDocument* model = Document()->GetSdkDocument();
    // Removing index 0 until the list is empty avoids skipping entries, since the rest move down
    // after a removal. The lists themselves stay in the model.
    for (int i = 0; i < model->GetPageCount(); ++i)
        for (XK::CAnnots* list : model->GetPageAnnotLists(model->GetPage(i)))
            while (list->GetAnnotCount() > 0) list->RemoveAnnot(0);
    // The records were removed behind the views' backs, so the page views have to reload before
    // the window is used again.
    for (int i = 0; i < Document()->GetPageCount(); ++i) PageView(i)->ReloadAnnots();
    // Emptying the lists was itself a change. With the flag cleared here, the IsModified check
    // after the import can be met only by what the import did.
    Document()->ClearModified();
    Import(ffd);
    EXPECT_EQ(m_messages.value(m_messages.size() - 1), QStringLiteral("导入成功"));
    EXPECT_TRUE(Document()->IsModified());
    // The comparison uses a document parsed from the saved file and not the live model, so it also
    // covers the writing of the imported annotations.
    std::unique_ptr<XK::CParser> saved = SaveAndReopen("reimported.ofd");
    ASSERT_NE(saved, nullptr);
    XK::CDocument* reread = saved->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Describe(reread), original);
    // Describe does not see appearances, so the pages are rendered again at the same scale of 2.
    // Fewer than 0.2 percent of the pixels may differ: on a page of 1,000,000 pixels, at most
    // 1,999.
    for (int i = 0; i < reread->GetPageCount(); ++i)
        EXPECT_LT(DifferentShare(RenderPage(reread, i, 2.0f), pictures[static_cast<size_t>(i)]), 0.002) << i;
}

TEST_F(ExchangeTest, ProposedPathsAndRefusedTargets) {
    // Just the last suffix is cut off, so report.final.ofd keeps its inner dot and gives
    // report.final_annots.ffd in the same folder. An empty path falls back to the desktop and a
    // fixed name.
    EXPECT_EQ(ProposedExportPath("/a/b/report.final.ofd"), QStringLiteral("/a/b/report.final_annots.ffd"));
    EXPECT_EQ(ProposedExportPath(QString()),
              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/未命名_annots.ffd");
    ASSERT_TRUE(Open(SampleFile("annots.ofd")));
    // A folder that cannot be written.
    Module()->Seams().dirWritable = [](const QString&) { return false; };
    Export(TempPath("refused.ffd"));
    EXPECT_EQ(m_messages.value(m_messages.size() - 1), QStringLiteral("此路径没有写文件权限，请重新选择"));
    EXPECT_FALSE(QFile::exists(TempPath("refused.ffd")));
    // The folder check now passes, so the next refusal has to come from the write itself, which
    // has a message of its own.
    Module()->Seams().dirWritable = [](const QString&) { return true; };
    // A target the write cannot replace (a folder of that name).
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("taken.ffd"));
    Export(TempPath("taken.ffd"));
    EXPECT_EQ(m_messages.value(m_messages.size() - 1), QStringLiteral("导出失败"));
    // The folder in the way must survive, and the emptiness check below shows that nothing was put
    // into it instead.
    EXPECT_TRUE(QFileInfo(TempPath("taken.ffd")).isDir());
    EXPECT_TRUE(QDir(TempPath("taken.ffd")).isEmpty());
}

TEST_F(ExchangeTest, ImportFailuresSayWhyAndChangeNothing) {
    const QString hello = SampleFile("text.ofd");
    ASSERT_TRUE(Open(SampleFile("annots.ofd")));
    // An ordinary OFD renamed .ffd, a missing file, bytes that are no package.
    QFile::copy(hello, TempPath("hello.ffd"));
    QFile garbage(TempPath("garbage.ffd"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The bytes begin with the signature of a zip entry but no archive follows. The size passed to
    // write is one less than the array's, which leaves out the terminating zero.
    static const char kGarbage[] = "PK\x03\x04 this is no package";
    garbage.write(kGarbage, sizeof(kGarbage) - 1);
    garbage.close();
    // The texts are compared exactly, punctuation included: the message for the missing file has
    // an ASCII comma, the other two a full-width one.
    const std::pair<QString, QString> cases[] = {
        {TempPath("hello.ffd"), "导入失败，注释文件错误"},
        {TempPath("missing.ffd"), "导入失败,无效的参数"},
        {TempPath("garbage.ffd"), "导入失败，注释文件错误"},
    };
    const PageAnnots before = Describe(Document()->GetSdkDocument());
    Document()->ClearModified();
    for (const auto& [file, message] : cases) {
        // Clearing the list for each case lets the comparison with a one-element list prove that
        // exactly one message was shown, and not just that the last one was right.
        m_messages.clear();
        Import(file);
        EXPECT_EQ(m_messages, QStringList{message}) << file.toStdString();
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_EQ(Describe(Document()->GetSdkDocument()), before);
    }
    // An exchange package without an annotation list.
    WriteFile(TempPath("empty.ffd"), OnePagePackage(kExchangeKind, {}, {}));
    m_messages.clear();
    Import(TempPath("empty.ffd"));
    EXPECT_EQ(m_messages, QStringList{"导入失败，没有注释可导入"});
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(Describe(Document()->GetSdkDocument()), before);
    // Cancelled: nothing at all.
    m_messages.clear();
    Import(QString());
    EXPECT_TRUE(m_messages.isEmpty());
}

// Watermarks travel out of a document that forbids them, and nothing comes
// back in: the exchange file holds only watermarks, which the document's
// permissions refuse.
TEST_F(ExchangeTest, OnlyWatermarksIntoADocumentForbiddingThemImportNothing) {
    const QString path = TempPath("marks.ofd");
    WriteFile(path, OnePagePackage(kDocumentKind, "<ofd:Permissions><ofd:Watermark>false</ofd:Watermark></ofd:Permissions>",
                                   "<ofd:Annot ID=\"10\" Type=\"Watermark\"><ofd:Appearance Boundary=\"20 20 60 30\">"
                                   "<ofd:PathObject ID=\"11\" Boundary=\"0 0 60 30\"><ofd:AbbreviatedData>M 0 0 L 60 30"
                                   "</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance></ofd:Annot>"));
    ASSERT_TRUE(Open(path));
    // The refused watermark permission does not disable the export command: the watermark is still
    // an annotation that can be taken out.
    ASSERT_TRUE(ExportEnabled());
    Export(TempPath("marks.ffd"));
    ASSERT_EQ(m_messages, QStringList{"导出成功"});
    const PageAnnots before = Describe(Document()->GetSdkDocument());
    // The snapshot must hold the one watermark. Were it empty, the comparison at the end would
    // match two empty pages and prove nothing.
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(before[0].size(), 1u);
    m_messages.clear();
    Import(TempPath("marks.ffd"));
    // An import that takes nothing has its own message, distinct from both success and failure,
    // and it must leave the document unmodified.
    EXPECT_EQ(m_messages, QStringList{"没有导入注释"});
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(Describe(Document()->GetSdkDocument()), before);
}

// The annotations of an Encryptions.xml package export from its deciphered
// copy in memory and import into the plain package as they were; the
// package itself stays protected. A protection that refuses decrypted
// copies refuses the export.
TEST_F(ExchangeTest, AProtectedPackageExportsItsAnnotations) {
    XK::test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string annotated = OnePagePackage(
        kDocumentKind, {},
        AnnotElement("ID=\"10\" Type=\"Path\" Subtype=\"Rectangle\"",
                     "<ofd:Appearance Boundary=\"20 30 40 25\"><ofd:PathObject ID=\"11\" Boundary=\"0 0 40 25\">"
                     "<ofd:AbbreviatedData>M 0 0 L 40 0 L 40 25 L 0 25 C</ofd:AbbreviatedData></ofd:PathObject>"
                     "</ofd:Appearance>")
                .toStdString() +
            AnnotElement("ID=\"12\" Type=\"Path\" Subtype=\"Line\"",
                         "<ofd:Appearance Boundary=\"60 80 30 10\"><ofd:PathObject ID=\"13\" Boundary=\"0 0 30 10\">"
                         "<ofd:AbbreviatedData>M 0 0 L 30 10</ofd:AbbreviatedData></ofd:PathObject>"
                         "</ofd:Appearance>")
                .toStdString());
    // The fake application is declared before the documents that hold a pointer to it, so it is
    // destroyed after them.
    apptest::FakeApp fake;
    // Writes the annotated package protected under the given seed and opens it. The provider
    // folder is set before Open, which needs it to decipher the package. A package that does not
    // open gives null, which the callers assert on.
    auto open = [&](const QString& name, const char* seed) -> std::unique_ptr<CQD_OFD_Document> {
        const QString path = TempPath(name);
        WriteFile(path, XK::test::ProtectedPackage(annotated, folder, seed));
        auto document = std::make_unique<CQD_OFD_Document>(&fake);
        document->SetProviderFolder(QString::fromStdWString(folder.Root()));
        if (!document->Open(path)) return nullptr;
        return document;
    };
    // The seams of the window's module are passed to the direct ExportAnnots calls, so the
    // fixture's dialog answers and message list work for documents that are not in the window.
    const AnnotUiSeams& ui = Module()->Seams();

    std::unique_ptr<CQD_OFD_Document> protectedDocument = open("protected.ofd", "identity");
    ASSERT_TRUE(protectedDocument);
    // Reading both annotations here shows that the package was deciphered, and the snapshot is the
    // reference for the import further down.
    const PageAnnots annotations = Describe(protectedDocument->GetSdkDocument());
    ASSERT_EQ(annotations.size(), 1u);
    ASSERT_EQ(annotations[0].size(), 2u);
    fake.activeDocument = protectedDocument.get();
    m_saveAnswer = TempPath("protected.ffd");
    ExportAnnots(&fake, ui);
    EXPECT_EQ(m_messages, QStringList{"导出成功"});
    // Saved afterwards, the package is protected still.
    QString chosen;
    ASSERT_TRUE(protectedDocument->Save(chosen));
    QFile saved(TempPath("protected.ofd"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string savedBytes = saved.readAll().toStdString();
    EXPECT_TRUE(XK::test::HasEntry(savedBytes, "Encryptions.xml"));
    // OnePagePackage wrote an <ofd:Page element into this part. Its absence from the raw entry
    // shows that the saved part is not in plain text.
    EXPECT_EQ(XK::test::ReadEntry(savedBytes, "Doc_0/Annots/Annotations.xml").find("<ofd:Page"), std::string::npos);

    // Into the plain package without annotations, through the window.
    const QString bare = TempPath("bare.ofd");
    WriteFile(bare, OnePagePackage(kDocumentKind, {}, {}));
    ASSERT_TRUE(Open(bare));
    m_messages.clear();
    Import(TempPath("protected.ffd"));
    EXPECT_EQ(m_messages, QStringList{"导入成功"});
    EXPECT_EQ(Describe(Document()->GetSdkDocument()), annotations);

    // The same annotations under another seed, so the different outcome of the export comes from
    // the protection and not from the content.
    std::unique_ptr<CQD_OFD_Document> refusing = open("refusing.ofd", "no-export");
    ASSERT_TRUE(refusing);
    fake.activeDocument = refusing.get();
    m_messages.clear();
    m_saveAnswer = TempPath("refusing.ffd");
    ExportAnnots(&fake, ui);
    EXPECT_EQ(m_messages, QStringList{"导出失败"});
    EXPECT_FALSE(QFile::exists(TempPath("refusing.ffd")));
    // The fake outlives both documents, so its pointer is cleared before they are destroyed.
    fake.activeDocument = nullptr;
}

TEST_F(ExchangeTest, AnnotationsStayUnmodifiedWhenEveryPageIsShown) {
    // The generated sample, and the corpus's packages of other producers
    // where the corpus is there.
    for (const QString& file : {SampleFile("annots.ofd"), CorpusFile(kGen08), CorpusFile(kAno)}) {
        if (file.isEmpty()) continue;
        const std::string name = file.toStdString();
        ASSERT_TRUE(Open(file));
        // A handler for every subtype the document holds.
        XK::CDocument* model = Document()->GetSdkDocument();
        // An annotation needs a handler for its subtype to become an object on the page. The
        // lookup before AddHandler keeps a subtype that occurs several times from being registered
        // twice.
        for (const auto& page : Describe(model))
            for (const auto& entry : page)
                if (!Manager()->FindHandler(QString::fromStdWString(std::get<0>(entry))))
                    AddHandler(QString::fromStdWString(std::get<0>(entry)));
        for (int i = 0; i < Document()->GetPageCount(); ++i) {
            // The reload comes after the handlers are registered, so the objects are made with
            // them; then the page is brought into view and painted, which is where an unwanted
            // change could arise.
            PageView(i)->ReloadAnnots();
            View()->GoToPageTop(i);
            Paint();
        }
        // The modified state is kept at three levels, the window's document, the model and each
        // annotation list, and a change noted at any one of them fails the test.
        EXPECT_FALSE(Document()->IsModified()) << name;
        EXPECT_FALSE(model->IsModified()) << name;
        for (int i = 0; i < model->GetPageCount(); ++i)
            for (XK::CAnnots* list : model->GetPageAnnotLists(model->GetPage(i)))
                EXPECT_FALSE(list->IsModified()) << name << " page " << i;
        m_window->CloseAllChildFrames();
    }
}

TEST_F(ExchangeTest, AMovedBoxIsSavedMovedItsUndoSavedBackAndItsDeletionSavedGone) {
    ASSERT_TRUE(Open(SampleFile("text.ofd")));
    AddHandler();
    IQD_Annot* box = AddBox(0, {30, 30, 40, 20});
    ASSERT_NE(box, nullptr);
    const uint32_t id = box->GetXKAnnot()->GetID();
    // Saves under the given name, parses the file and returns the boundaries on page 0. If the
    // save or the parsing fails, Describe returns an empty vector and at(0) throws, which ends the
    // test as a failure.
    auto saved = [&](const QString& name) {
        std::unique_ptr<XK::CParser> parser = SaveAndReopen(name);
        std::vector<XK::CFX_RectF> boxes;
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        const PageAnnots pages = Describe(document);
        for (const auto& entry : pages.at(0))
            boxes.push_back({std::get<1>(entry), std::get<2>(entry), std::get<3>(entry), std::get<4>(entry)});
        return boxes;
    };
    const QPoint from = BoxRect(PageView(0), box).center();
    // The drag is given in view pixels but the boundary is in page units. Converting both ends
    // gives the expected shift: the left edge should land at 30 plus the page distance of 20
    // pixels, whatever the zoom.
    const QPointF p0 = PagePoint(0, from);
    const QPointF p1 = PagePoint(0, from + QPoint(20, 0));
    Drag(from, from + QPoint(20, 0));
    std::vector<XK::CFX_RectF> boxes = saved("moved.ofd");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].left, 30 + (p1.x() - p0.x()), 1e-3);
    EXPECT_NEAR(boxes[0].top, 30, 1e-3);

    Undo()->Undo(Document());
    boxes = saved("undone.ofd");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].left, 30, 1e-3);

    // The object is fetched from the page again after the undo instead of using the old pointer,
    // and its ID shows that it stands for the same annotation.
    IQD_Annot* again = PageView(0)->GetAnnotObjects().front();
    EXPECT_EQ(again->GetXKAnnot()->GetID(), id);
    // Delete acts on the current annotation, so the click has to come first.
    Click(BoxRect(PageView(0), again).center());
    EXPECT_EQ(Document()->GetCurrentAnnot(), again);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(PageView(0)->GetAnnotObjects().empty());
    const std::vector<XK::CFX_RectF> left = saved("deleted.ofd");
    EXPECT_TRUE(left.empty()) << left.size() << " " << (left.empty() ? 0 : left[0].left);
}

}  // namespace
}  // namespace annottest
