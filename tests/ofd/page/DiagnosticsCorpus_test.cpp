// Strict reading of the corpus: every public OFD sample opens, and every
// page of its first document reads, without a diagnostic of severity error,
// except the ones listed here with the reason the file earns them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

std::mutex g_mutex;
std::vector<std::string> g_errors;

void Collect(const Diagnostic& entry) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_errors.push_back(FormatDiagnostic(entry));
}

// Files under the corpus's ofd/ folder (relative, '/' separated) whose
// errors are expected, with the start of each expected message.
struct Expected {
    const char* file;
    const char* message;
    const char* reason;
};
const Expected kExpected[] = {
    {"", "", ""},
};

TEST(DiagnosticsCorpus, EveryOfdReadsWithoutErrorsInStrictMode) {
    const fs::path root = fs::path(KR_CORPUS_DIR) / "ofd";
    if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".ofd") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    SetStrictDiagnosticsHook(Collect);
    std::set<std::string> unexpectedFiles;
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, root).generic_string();
        SCOPED_TRACE(relative);
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_errors.clear();
        }
        ParserFailure failure;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(file.string()), nullptr, &failure));
        if (parser) {
            if (CDocument* document = parser->GetDocument(DocRef{0, -1})) {
                for (int i = 0; i < document->GetPageCount(); ++i)
                    if (CPage* page = document->GetPage(i)) page->LoadContent(false);
            }
        }
        std::vector<std::string> errors;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            errors = g_errors;
        }
        for (const std::string& error : errors) {
            bool expected = false;
            for (const Expected& e : kExpected)
                if (relative == e.file && error.find(e.message) != std::string::npos) expected = true;
            EXPECT_TRUE(expected) << error;
        }
    }
    SetStrictDiagnosticsHook(nullptr);
}

}  // namespace
}  // namespace XK
