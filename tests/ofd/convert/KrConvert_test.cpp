// kr_convert, run as the tests and benchmarks run it: a fresh process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"

namespace XK {
namespace {

TEST(KrConvert, AnEmptySlotSaysSoAndExitsOne) {
    test::CTempFolder folder;
    test::WriteFile(folder / "in.ofd", test::PagesPackage(1));
    for (const char* type : {"3", "8", "-1"}) {
        SCOPED_TRACE(type);
        const test::ChildResult run = test::RunChild(
            {KR_CONVERT_PROGRAM, "--type", type, (folder / "in.ofd").string(), (folder / "out.pdf").string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors, std::string("no converter for type ") + type + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
    }
    const test::ChildResult document = test::RunChild({KR_CONVERT_PROGRAM, "--type", "3", "--document", "--first",
                                                       "0", "--last", "0", (folder / "in.ofd").string(),
                                                       (folder / "out.pdf").string()});
    EXPECT_EQ(document.exitCode, 1);
}

TEST(KrConvert, ABadCommandLineIsRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--type", "x", "a", "b"}, {"--type", "7", "a"}, {"a", "b"}, {"--type", "7", "--first"}}) {
        std::vector<std::string> argv = {KR_CONVERT_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(test::RunChild(argv).exitCode, 64);
    }
}

}  // namespace
}  // namespace XK
