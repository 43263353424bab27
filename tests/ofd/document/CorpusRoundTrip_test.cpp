// Every plain OFD package of the shared corpus loads document 0 with its
// pages and template pages, is written with a rewritten Document.xml through
// an update save context into a new file, and reopens equal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// The defaulted comparison covers every member, and comparing two vectors of records covers their
// length and order too. A lost, added or moved page therefore fails the test.
struct PageRecord {
    uint32_t id;
    std::wstring baseLoc;
    // Records whether the part could be opened, without demanding it: a page whose part is absent
    // from the corpus package must be just as absent afterwards.
    bool contentFound;
    bool operator==(const PageRecord&) const = default;
};

struct TemplateRecord {
    uint32_t id;
    std::wstring baseLoc;
    std::wstring name;
    int zOrder;
    bool operator==(const TemplateRecord&) const = default;
};

// What must survive the round trip.
struct DocumentRecord {
    std::vector<PageRecord> pages;
    std::vector<TemplateRecord> templates;
    uint32_t maxUnitId = 0;
    uint32_t areaMask = 0;
    // One row for each box index from 0 to 4, holding x, y, width and height.
    float boxes[5][4] = {};
    int rotate = 0;
    bool operator==(const DocumentRecord&) const = default;
};

// Used before saving and after reopening, so both records go through the same normalisation and
// can be compared directly.
DocumentRecord Describe(CDocument& document) {
    DocumentRecord record;
    for (int i = 0; i < document.GetPageCount(); ++i) {
        CPage* page = document.GetPage(i);
        // Adopt takes over the reference that OpenPartEntry hands out, so the stream is released
        // at the end of each round; a null result turns into contentFound == false.
        CStreamRef content = CStreamRef::Adopt(document.OpenPartEntry(page->GetFilePath()));
        record.pages.push_back({page->GetID(), page->GetBaseLoc(), static_cast<bool>(content)});
    }
    for (int i = 0; i < document.GetTemplatePageCount(); ++i) {
        CTemplatePage* page = document.GetTemplatePage(i);
        record.templates.push_back(
            {page->GetID(), page->GetBaseLoc(), page->GetName(), page->GetZOrder()});
    }
    record.maxUnitId = document.GetMaxUnitID();
    const CPageArea& area = document.GetDocPageArea();
    record.areaMask = area.GetMask();
    for (int i = 0; i < 5; ++i) {
        // A box that is not present counts as the PhysicalBox: the writer
        // leaves out boxes equal to it, and a record that never read a
        // PageArea holds zeros there.
        OfdBox box;
        // For i = 3 with bit 3 unset, box 0 is read and stored in row 3. Box 0 itself is read
        // whether or not its bit is set.
        area.GetBox(i == 0 || area.HasAttribute(1u << i) ? i : 0, box);
        record.boxes[i][0] = box.x;
        record.boxes[i][1] = box.y;
        record.boxes[i][2] = box.width;
        record.boxes[i][3] = box.height;
    }
    record.rotate = area.GetRotate();
    return record;
}

struct CorpusFile {
    std::string relative;
    fs::path path;
};

// Takes the text before the first tab of each index line as a path relative to the corpus; a line
// without a tab is taken whole. ENCRYPTED anywhere in the line leaves the package out.
std::vector<CorpusFile> PlainCorpusPackages() {
    std::vector<CorpusFile> files;
    const fs::path corpus = KR_CORPUS_DIR;
    std::ifstream index(corpus / "INDEX.tsv");
    std::string line;
    while (std::getline(index, line)) {
        if (line.empty() || line.find("ENCRYPTED") != std::string::npos) continue;
        const std::string relative = line.substr(0, line.find('\t'));
        // The length test must come first: size() is unsigned, so for a three-letter name size() -
        // 4 would wrap round and compare would throw. Lines that do not name an .ofd file drop out
        // here too.
        if (relative.size() < 4 || relative.compare(relative.size() - 4, 4, ".ofd") != 0) continue;
        files.push_back({relative, corpus / fs::path(relative)});
    }
    return files;
}

TEST(CorpusRoundTrip, PlainPackagesReopenEqual) {
    if (!fs::exists(fs::path(KR_CORPUS_DIR) / "INDEX.tsv")) GTEST_SKIP() << "no corpus";
    const std::vector<CorpusFile> files = PlainCorpusPackages();
    // A missing index skips the test, but an index that yields no package is a failure, since the
    // loop below would otherwise check nothing.
    ASSERT_FALSE(files.empty());
    // The process ID keeps runs at the same time apart. Within a run the one file is reused, which
    // works because it is opened with truncation for each package.
    const fs::path out = fs::temp_directory_path() / ("kr_roundtrip_" + std::to_string(::getpid()) + ".ofd");
    int checked = 0;
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.relative);
        const std::wstring path = Utf8ToWide(file.path.string());
        std::unique_ptr<CParser> parser(CreateParser(path));
        ASSERT_NE(parser, nullptr);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        const DocumentRecord before = Describe(*document);
        document->SetDocRootModified(true);

        {
            // The block ends before the package is reopened, so that the output stream and the
            // save context are released by the time the new file is read.
            CStreamRef package = CStreamRef::Adopt(OpenFileStream(path, kFileReadOnly));
            ASSERT_TRUE(package);
            std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
            ASSERT_NE(context, nullptr);
            CStreamRef output = CStreamRef::Adopt(
                OpenFileStream(Utf8ToWide(out.string()), kFileCreateTruncate));
            ASSERT_TRUE(output);
            ASSERT_TRUE(context->SetOutput(output.Get()));
            // Just the document is asked to write itself. The page parts that Describe looks for
            // afterwards have to come from the source package given to the context.
            EXPECT_TRUE(document->WritePart(context.get()));
            ASSERT_TRUE(context->Finish());
        }

        std::unique_ptr<CParser> reopened(CreateParser(Utf8ToWide(out.string())));
        ASSERT_NE(reopened, nullptr);
        CDocument* again = reopened->GetDocument(DocRef{0, -1});
        ASSERT_NE(again, nullptr);
        const DocumentRecord after = Describe(*again);
        EXPECT_EQ(after.pages, before.pages);
        EXPECT_EQ(after.templates, before.templates);
        EXPECT_EQ(after.maxUnitId, before.maxUnitId);
        EXPECT_EQ(after.rotate, before.rotate);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(after.boxes[i][k], before.boxes[i][k]);
        }
        // The PhysicalBox is always written, so its bit may appear; boxes
        // equal to it are left out, so theirs may go; no other bit changes.
        EXPECT_GE(after.areaMask & 1u, before.areaMask & 1u);
        // Keeps the bits that are new after saving and ignores bit 0. Going from mask 2 to mask 1
        // leaves 1 & ~2 & ~1 = 0 and passes; a new bit 2 would leave 4 and fail.
        EXPECT_EQ(after.areaMask & ~before.areaMask & ~1u, 0u);
        ++checked;
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal cannot fail the test.
    fs::remove(out, ec);
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace XK
