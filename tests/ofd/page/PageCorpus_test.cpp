// Pages of the shared corpus: every page of every plain package has a size
// and its content; for a few packages every page written anew reads back to
// the same model. Skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CContentDir.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTemplatePage.h"
#include "tests/ofd/page/PageFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return fs::path(KR_CORPUS_DIR); }

// Returns the index's .ofd paths relative to the corpus directory. If the index cannot be opened,
// the first getline fails and the list is empty.
std::vector<std::string> PlainPackages() {
    std::vector<std::string> files;
    std::ifstream index(CorpusDir() / "INDEX.tsv");
    std::string line;
    while (std::getline(index, line)) {
        // The marker is searched in the whole line, so it excludes a package whichever column it
        // stands in.
        if (line.empty() || line.find("ENCRYPTED") != std::string::npos) continue;
        // The path is the first tab-separated column. Without a tab, find returns npos and substr
        // takes the whole line.
        const std::string relative = line.substr(0, line.find('\t'));
        // The length is tested first because size() - 4 would wrap around for a shorter string.
        // The suffix match is case-sensitive.
        if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".ofd") == 0)
            files.push_back(relative);
    }
    return files;
}

// Every page and template page of the document, in order.
std::vector<CPage*> AllPages(CDocument& document) {
    // The list only borrows the pages, so it must not outlive the document. Its order matters too:
    // RegeneratedPagesReadBackEqual pairs the models of two documents by position.
    std::vector<CPage*> pages;
    for (int i = 0; i < document.GetPageCount(); ++i) pages.push_back(document.GetPage(i));
    for (int i = 0; i < document.GetTemplatePageCount(); ++i) pages.push_back(document.GetTemplatePage(i));
    return pages;
}

TEST(PageCorpus, EveryPageHasItsSizeAndContent) {
    if (!fs::exists(CorpusDir() / "INDEX.tsv")) GTEST_SKIP() << "no corpus";
    int pagesChecked = 0;
    for (const std::string& relative : PlainPackages()) {
        SCOPED_TRACE(relative);
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide((CorpusDir() / fs::u8path(relative)).string())));
        ASSERT_NE(parser, nullptr);
        for (int d = 0; d < parser->GetDocumentCount(); ++d) {
            CDocument* document = parser->GetDocument(DocRef{d, -1});
            // A document that cannot be had is passed over, not counted as a failure; the total at
            // the end still demands that some page was checked.
            if (!document) continue;
            for (CPage* page : AllPages(*document)) {
                SCOPED_TRACE(WideToUtf8(page->GetPartPath()));
                const CFX_RectF box = page->GetBox(0);
                EXPECT_GT(box.width, 0);
                EXPECT_GT(box.height, 0);
                page->LoadContent();
                // The part was parsed for its content; what it names is there.
                if (!page->IsParsed()) continue;  // a listed part that is missing
                // Content takes precedence, and ContentDir is looked at only without it. A page
                // with neither element has nothing more to prove but still counts as checked.
                if (page->FindPartElement("Content", 0)) {
                    EXPECT_NE(page->GetContent(), nullptr);
                } else if (page->FindPartElement("ContentDir", 0)) {
                    // Fatal because the next line dereferences the pointer. It ends the whole
                    // test, so later packages are not visited after such a failure.
                    ASSERT_NE(page->GetContentDir(), nullptr);
                    EXPECT_GT(page->GetContentDir()->GetLayerCount(), 0);
                }
                ++pagesChecked;
            }
        }
    }
    // Without this, an index that lists no usable package would let the test pass having checked
    // nothing.
    EXPECT_GT(pagesChecked, 0);
}

// The model of every page as the plain writer gives it.
std::vector<std::string> Models(CDocument& document) {
    // XmlText takes ownership of each XML document and frees it, so only strings are kept here.
    std::vector<std::string> models;
    for (CPage* page : AllPages(document)) models.push_back(test::XmlText(page->ToXmlDocument()));
    return models;
}

TEST(PageCorpus, RegeneratedPagesReadBackEqual) {
    const char* const kFiles[] = {
        "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/testPathClip.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/不规范资源路径.ofd",
        "ofd/ofdrw/ofdrw-reader/src/test/resources/path_unstd.ofd",
        "ofd/ofdrw/ofdrw-reader/src/test/resources/chineseDir_windows.ofd",
        "ofd/ofd.js-npm-0.2.6/dist/2.ofd",
    };
    int checked = 0;
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const fs::path path = CorpusDir() / fs::u8path(file);
        // An absent file is skipped on its own; the test as a whole is skipped only if none of the
        // files was found.
        if (!fs::exists(path)) continue;
        // This reference is kept because the same stream serves twice: the parser reads from it,
        // and later the update context is created on it.
        CStreamRef input = CStreamRef::Adopt(OpenFileStream(Utf8ToWide(path.string()), kFileReadOnly));
        ASSERT_TRUE(input);
        // The parser takes over one reference.
        std::unique_ptr<CParser> parser(CreateParserFromStream(CStreamRef(input).Detach()));
        ASSERT_NE(parser, nullptr);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        // Taken before the pages are marked modified, so the baseline is the model as loaded from
        // the original package.
        const std::vector<std::string> before = Models(*document);
        int withLayers = 0;
        // Each comparison adds 0 or 1. At least one page must have a layer, since otherwise the
        // test could succeed by comparing empty pages.
        for (const std::string& model : before) withLayers += model.find("<ofd:Layer") != std::string::npos;
        EXPECT_GT(withLayers, 0);
        // Every page is written from its objects.
        for (CPage* page : AllPages(*document)) page->SetModified(true, false);

        CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
        {
            // The enclosing braces destroy the context before the output is read. Within them the
            // order counts: output set, parts written, then Finish.
            std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(input.Get()));
            ASSERT_NE(context, nullptr);
            ASSERT_TRUE(context->SetOutput(output.Get()));
            ASSERT_TRUE(document->WritePart(context.get()));
            ASSERT_TRUE(context->Finish());
        }
        const std::string bytes = test::StreamBytes(output.Get());
        std::unique_ptr<CParser> reopened(test::OpenPackage(bytes));
        ASSERT_NE(reopened, nullptr);
        CDocument* again = reopened->GetDocument(DocRef{0, -1});
        ASSERT_NE(again, nullptr);
        const std::vector<std::string> after = Models(*again);
        // Fatal because the loop below runs to the size of before and would index past the end of
        // a shorter after.
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "page " << i;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus files absent";
}

}  // namespace
}  // namespace XK
