// The main of every library test binary: the OFD library runs started, as it
// does in the application.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "ofd/package/Library.h"
#include "tests/support/CorpusRequired.h"

int main(int argc, char** argv) {
    // Like Qt, take the user's locale, so that locale-dependent number
    // conversions would show up in the tests.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    if (krtest::CorpusRequiredButMissing(KR_CORPUS_DIR)) return 1;
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    int rc = RUN_ALL_TESTS();
    XK::DestroyLibrary();
    return rc;
}
