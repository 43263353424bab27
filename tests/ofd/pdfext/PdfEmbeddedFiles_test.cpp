// The embedded files of PDF documents: the EmbeddedFiles name tree walked
// by its own rules (Names before Kids, odd counts, later duplicates, direct
// values, cycles), the names in Filespec dictionaries (UF, else F in
// GB18030) and the decoded data read in blocks; fixtures written by MuPDF
// and the corpus's attachment samples.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<PdfDocument> OpenBytes(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return PdfDocument::Open(stream.Get());
}

std::unique_ptr<PdfDocument> OpenCorpus(const std::string& relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    if (!fs::exists(path)) return nullptr;
    CStreamRef stream = CStreamRef::Adopt(OpenFileStream(path.wstring(), kFileReadOnly));
    return stream ? PdfDocument::Open(stream.Get()) : nullptr;
}

// A one-page PDF whose catalogue's Names/EmbeddedFiles is object 4; the
// objects from 4 on are given.
std::string PdfWithTree(const std::vector<std::string>& objects) {
    std::vector<std::string> all = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    all.insert(all.end(), objects.begin(), objects.end());
    return test::RewritePdf(test::BuildPdfText(all));
}

std::vector<std::string> Names(const std::vector<PdfEmbeddedFile>& files) {
    std::vector<std::string> names;
    for (const PdfEmbeddedFile& file : files) names.push_back(file.name);
    return names;
}

std::string ReadAll(const PdfDocument& document, uint32_t spec, bool* ok = nullptr, size_t* blocks = nullptr) {
    std::string data;
    size_t count = 0;
    const bool read = document.OpenEmbeddedFile(spec, [&](const char* bytes, size_t size) {
        data.append(bytes, size);
        ++count;
        return true;
    });
    if (ok) *ok = read;
    if (blocks) *blocks = count;
    return data;
}

TEST(PdfEmbeddedFiles, KidsThreeDeepListEveryLeafInNameOrder) {
    // 4 root → 5, 6; 5 → 7 → 8 (leaves at the third level).
    auto document = OpenBytes(PdfWithTree({
        "<< /Kids [5 0 R 6 0 R] >>",
        "<< /Kids [7 0 R] >>",
        "<< /Names [(b.txt) 9 0 R] >>",
        "<< /Kids [8 0 R] >>",
        "<< /Names [(c.txt) 9 0 R (a.txt) 10 0 R] >>",
        "<< /Type /Filespec /F (b.txt) /EF << /F 11 0 R >> >>",
        "<< /Type /Filespec /UF (a.txt) /EF << /F 11 0 R >> >>",
        test::PdfStreamObject("/Type /EmbeddedFile", "hello"),
    }));
    ASSERT_NE(document, nullptr);
    const std::vector<PdfEmbeddedFile> files = document->ListEmbeddedFiles();
    EXPECT_EQ(Names(files), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    for (const PdfEmbeddedFile& file : files) EXPECT_NE(file.specObject, 0u) << file.name;
    EXPECT_EQ(document->GetFileSpecName(files[0].specObject), "a.txt");
    EXPECT_EQ(ReadAll(*document, files[0].specObject), "hello");
}

TEST(PdfEmbeddedFiles, TreeRulesOddCountsDuplicatesDirectValuesAndCycles) {
    auto document = OpenBytes(PdfWithTree({
        // Names win over Kids in the same node; an odd count drops its last.
        "<< /Names [(x) 8 0 R (y) << /Type /Filespec /F (y) >> (odd)] /Kids [5 0 R] >>",
        // A cycle: 5 → 6 → 5, and 6 lists x again later in the walk.
        "<< /Kids [6 0 R] >>",
        "<< /Kids [5 0 R 7 0 R] >>",
        "<< /Names [(z) 9 0 R] >>",
        "<< /Type /Filespec /F (first) >>",
        "<< /Type /Filespec /F (later) >>",
    }));
    ASSERT_NE(document, nullptr);
    const std::vector<PdfEmbeddedFile> files = document->ListEmbeddedFiles();
    // The Kids of the root were never followed: its Names came first.
    ASSERT_EQ(Names(files), (std::vector<std::string>{"x", "y"}));
    EXPECT_NE(files[0].specObject, 0u);
    EXPECT_EQ(files[1].specObject, 0u);  // a direct value: listed, not opened

    // A cyclic Kids tree ends; a later duplicate wins.
    auto cyclic = OpenBytes(PdfWithTree({
        "<< /Kids [5 0 R 6 0 R] >>",
        "<< /Kids [6 0 R 4 0 R] >>",
        "<< /Kids [5 0 R 4 0 R 7 0 R] >>",
        "<< /Names [(dup) 8 0 R] >>",
        "<< /Type /Filespec /F (first) >>",
    }));
    ASSERT_NE(cyclic, nullptr);
    // 5 and 6 lead back to each other and to the root; 7 holds the name.
    EXPECT_EQ(Names(cyclic->ListEmbeddedFiles()), (std::vector<std::string>{"dup"}));

    auto duplicate = OpenBytes(PdfWithTree({
        "<< /Kids [5 0 R 6 0 R] >>",
        "<< /Names [(same) 7 0 R] >>",
        "<< /Names [(same) 8 0 R] >>",
        "<< /Type /Filespec /F (first) >>",
        "<< /Type /Filespec /F (later) >>",
    }));
    ASSERT_NE(duplicate, nullptr);
    const std::vector<PdfEmbeddedFile> same = duplicate->ListEmbeddedFiles();
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(duplicate->GetFileSpecName(same[0].specObject), "later");
    // Listing twice gives the same: the walk leaves no marks behind.
    EXPECT_EQ(duplicate->ListEmbeddedFiles().size(), 1u);
}

TEST(PdfEmbeddedFiles, FilespecNamesAndData) {
    std::string big(3 * 1024 * 1024 + 5, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    auto document = OpenBytes(PdfWithTree({
        "<< /Names [(a) 5 0 R (b) 6 0 R (c) 7 0 R (d) 8 0 R] >>",
        // "发票.pdf" in GB18030, F only.
        "<< /Type /Filespec /F <B7A2C6B12E706466> /EF << /F 9 0 R >> >>",
        // UF wins over F.
        "<< /Type /Filespec /F (old.ofd) /UF (invoice.OFD) /EF << /F 10 0 R >> >>",
        // No EF: nothing to read.
        "<< /Type /Filespec /F (none.txt) >>",
        "<< /Type /Filespec /F (notastream.txt) /EF << /F 5 0 R >> >>",
        test::PdfStreamObject("/Type /EmbeddedFile", "%PDF-1.4 inner"),
        test::PdfStreamObject("/Type /EmbeddedFile", big),
    }));
    ASSERT_NE(document, nullptr);
    const std::vector<PdfEmbeddedFile> files = document->ListEmbeddedFiles();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(document->GetFileSpecName(files[0].specObject), "发票.pdf");
    EXPECT_EQ(document->GetFileSpecName(files[1].specObject), "invoice.OFD");
    EXPECT_EQ(document->GetFileSpecName(0), "");
    EXPECT_EQ(document->GetFileSpecName(100000), "");

    EXPECT_EQ(ReadAll(*document, files[0].specObject), "%PDF-1.4 inner");
    bool ok = false;
    size_t blocks = 0;
    EXPECT_EQ(ReadAll(*document, files[1].specObject, &ok, &blocks), big);
    EXPECT_TRUE(ok);
    EXPECT_GE(blocks, 4u);  // handed over in blocks of at most 1 MiB
    for (const PdfEmbeddedFile& file : {files[2], files[3]}) {
        std::string error;
        EXPECT_FALSE(document->OpenEmbeddedFile(file.specObject, [](const char*, size_t) { return true; }, &error));
        EXPECT_FALSE(error.empty());
    }
    // A sink that refuses ends the read.
    EXPECT_FALSE(document->OpenEmbeddedFile(files[1].specObject, [](const char*, size_t) { return false; }));
}

TEST(PdfEmbeddedFiles, CorpusAttachments) {
    auto test = OpenCorpus("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (!test) GTEST_SKIP() << "corpus not present";
    const std::vector<PdfEmbeddedFile> files = test->ListEmbeddedFiles();
    EXPECT_EQ(Names(files), (std::vector<std::string>{"helloworld.ofd", "img.jpg", "log4j2.xml"}));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(ReadAll(*test, files[0].specObject).substr(0, 4), std::string("PK\3\4"));

    if (auto signFile = OpenCorpus("pdf/pdfsign/testfiles/testfile21.pdf")) {
        const std::vector<PdfEmbeddedFile> signFiles = signFile->ListEmbeddedFiles();
        ASSERT_EQ(signFiles.size(), 1u);
        EXPECT_EQ(signFile->GetFileSpecName(signFiles[0].specObject), "test.zip");
    }
    if (auto empty = OpenCorpus("pdf/ofdrw/ofdrw-converter/src/test/resources/xbrl-001.pdf")) {
        EXPECT_TRUE(empty->ListEmbeddedFiles().empty());
    }
}

}  // namespace
}  // namespace XK
