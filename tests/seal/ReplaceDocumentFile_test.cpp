// Putting a signed copy in place of an open document's file: the checks on
// the copy, the commit, and the document reading its file again; every
// failure keeps the file and leaves no temporary file behind.
#include "seal/ReplaceDocumentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "docview/CQD_OFD_Document.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "tests/app/AppFakes.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/seal/SealPlacementFixture.h"

namespace {

namespace fs = std::filesystem;
using sealtest::FileMode;
using sealtest::FolderNames;
using sealtest::PagesPackage;
using sealtest::ReadBytes;
using sealtest::WriteBytes;

// Has the signature of rename() and returns its failure value, so a test can make the commit fail
// without a real file system fault.
int FailingRename(const char*, const char*) { return -1; }

// Each test gets its own folder and application. Documents are locals of the tests, so they are
// destroyed before app, whose address they were given, and before dir removes the folder.
struct ReplaceTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    fs::path Folder() const { return fs::path(dir.path().toStdString()); }
    // The document's file and its sibling holding bytes.
    fs::path Write(const std::string& name, const std::string& bytes, mode_t mode = 0640) {
        // The mode is set by a separate chmod because the mode of a newly created file depends on
        // the umask, and the tests compare it exactly.
        const fs::path path = Folder() / name;
        WriteBytes(path, bytes);
        ::chmod(path.c_str(), mode);
        return path;
    }
    QString Sibling(const fs::path& target, const std::string& bytes) {
        // The copy lies next to the target because a rename cannot cross file systems. The test
        // does not remove it: ReplaceDocumentFile has to consume it, which the folder listings
        // check.
        const std::wstring temp = XK::OpenSiblingTempFile(target.wstring());
        EXPECT_FALSE(temp.empty());
        WriteBytes(fs::path(XK::WideToUtf8(temp)), bytes);
        return QString::fromStdWString(temp);
    }
    std::unique_ptr<CQD_OFD_Document> OpenOfd(const fs::path& path) {
        auto document = std::make_unique<CQD_OFD_Document>(&app);
        // Set before Open, so that messages raised while opening go to the empty sink too.
        document->SetMessageSink([](const QString&) {});
        EXPECT_TRUE(document->Open(QString::fromStdString(path.string())));
        return document;
    }
    // The size of the file the package reads now.
    static XK::FileSize SourceSize(CQD_OFD_Document& document) {
        // Without an archive or a stream the result is 0, which no package compared here has as
        // its size, so a detached document fails the comparison.
        XK::CPackageArchive* archive = document.GetSdkDocument()->GetParser()->GetArchive();
        return archive && archive->GetSourceStream() ? archive->GetSourceStream()->GetSize() : 0;
    }

    QTemporaryDir dir;
    apptest::FakeApp app;
};

TEST_F(ReplaceTest, AnAcceptedCopyReplacesTheFileKeepsItsModeAndIsReadAgain) {
    // One page against three: the sizes tell afterwards which of the two files the document is
    // reading.
    const std::string original = PagesPackage(1);
    const std::string copy = PagesPackage(3);
    const fs::path file = Write("doc.ofd", original);
    auto document = OpenOfd(file);
    document->SetModified(true);  // what signing leaves
    const QString temp = Sibling(file, copy);
    ASSERT_TRUE(ReplaceDocumentFile(document.get(), temp));
    EXPECT_EQ(ReadBytes(file), copy);
    // The copy was created as a file of its own, so 0640 here means the mode was carried over from
    // the replaced file.
    EXPECT_EQ(FileMode(file), 0640u);
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"doc.ofd"});
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(SourceSize(*document), static_cast<XK::FileSize>(copy.size()));
}

TEST_F(ReplaceTest, EveryFailureKeepsTheFileAndRemovesTheCopy) {
    struct Row {
        const char* name;
        std::function<std::string()> copy;
        // Run on the document before the replacement.
        std::function<void(CQD_OFD_Document&)> prepare;
        bool failRename = false;
    };
    // The first two copies cannot be opened at all. The third is a complete package that only
    // fails against the state of the open document, and the fourth passes the checks and fails at
    // the commit.
    const std::vector<Row> rows = {
        {"not a package", [] { return std::string("PK\x03\x04 truncated"); }, nullptr},
        {"an empty file", [] { return std::string(); }, nullptr},
        {"the copy lacks the new signature", [] { return PagesPackage(1); },
         [](CQD_OFD_Document& document) {
             // The open document now has a signature that the plain one-page copy lacks. A failing
             // ASSERT_TRUE leaves only this lambda, not the test.
             ASSERT_TRUE(document.GetSdkDocument()->CreateSignatures()->AddSign(-1));
         }},
        {"the rename fails", [] { return PagesPackage(2); }, nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string original = PagesPackage(1);
        const fs::path file = Write("doc.ofd", original);
        auto document = OpenOfd(file);
        if (row.prepare) row.prepare(*document);
        // Taken after prepare, which may itself change the flag, so the later comparison covers
        // the replacement alone.
        const bool modified = document->IsModified();
        const QString temp = Sibling(file, row.copy());
        // The hook is global to the process: it is set after the copy exists and taken out right
        // after the call, before it can affect another row.
        if (row.failRename) XK::SetRenameFunctionForTesting(&FailingRename);
        const bool replaced = ReplaceDocumentFile(document.get(), temp);
        XK::SetRenameFunctionForTesting(nullptr);
        EXPECT_FALSE(replaced);
        EXPECT_EQ(ReadBytes(file), original);
        EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"doc.ofd"});
        EXPECT_EQ(document->IsModified(), modified);
        // The document still reads its (unchanged) file.
        EXPECT_EQ(SourceSize(*document), static_cast<XK::FileSize>(original.size()));
        // An unchanged size does not show that the stream can still be read, so a page is loaded
        // through it.
        XK::CPage* page = document->GetSdkDocument()->GetPage(0);
        EXPECT_TRUE(page && page->LoadContent());
        // The document is closed before its file is removed, as the next row writes doc.ofd under
        // the same name.
        document.reset();
        fs::remove(file);
    }
}

TEST_F(ReplaceTest, ADocumentWithoutFileOrATemporaryPathIsRefused) {
    apptest::FakeDocument fake(&app, 2);
    const fs::path file = Write("doc.ofd", PagesPackage(1));
    // The refused copy has to go as well: the folder listing at the end of the test would show it.
    EXPECT_FALSE(ReplaceDocumentFile(&fake, Sibling(file, PagesPackage(1))));
    EXPECT_FALSE(ReplaceDocumentFile(nullptr, QString()));
    auto document = OpenOfd(file);
    EXPECT_FALSE(ReplaceDocumentFile(document.get(), QString()));
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"doc.ofd"});
}

TEST_F(ReplaceTest, APdfCopyMustOpen) {
    // One page in the original and two in the copy, so the page count tells which file was read.
    const std::string original = XK::test::SimplePdf({{200, 100}});
    const std::string copy = XK::test::SimplePdf({{200, 100}, {300, 100}});
    const fs::path file = Write("doc.pdf", original);
    CQD_PDF_Document document(&app);
    document.SetMessageSink([](const QString&) {});
    ASSERT_TRUE(document.OpenDocument(QString::fromStdString(file.string())));
    // No bytes at all, then a PDF header with no objects behind it. Both run on the same open
    // document, so the first refusal must leave it fit for the second, and both fit for the good
    // copy below.
    for (const std::string& bad : {std::string(), std::string("%PDF-1.7\nnothing else")}) {
        EXPECT_FALSE(ReplaceDocumentFile(&document, Sibling(file, bad)));
        EXPECT_EQ(ReadBytes(file), original);
        EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"doc.pdf"});
        EXPECT_EQ(document.GetPageCount(), 1);
    }
    // Set by hand, so that the cleared flag below is the work of the replacement.
    document.SetModified(true);
    ASSERT_TRUE(ReplaceDocumentFile(&document, Sibling(file, copy)));
    EXPECT_EQ(ReadBytes(file), copy);
    EXPECT_EQ(FileMode(file), 0640u);
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"doc.pdf"});
}

}  // namespace
