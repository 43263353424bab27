// Where the corpus must be there: with KR_REQUIRE_CORPUS=1 in the
// environment (CI sets it), a test binary whose corpus folder is missing
// fails at once with one line instead of skipping its corpus tests and
// passing. Header-only, for the mains of the test binaries.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace krtest {

// True, after one line on stderr, when the corpus is required and the
// folder holds no INDEX.tsv.
inline bool CorpusRequiredButMissing(const char* corpusDir) {
    const char* required = std::getenv("KR_REQUIRE_CORPUS");
    if (!required || std::strcmp(required, "1") != 0) return false;
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(corpusDir) / "INDEX.tsv", error)) return false;
    std::fprintf(stderr, "KR_REQUIRE_CORPUS=1 but the sample corpus is missing (no INDEX.tsv in %s)\n", corpusDir);
    return true;
}

}  // namespace krtest
