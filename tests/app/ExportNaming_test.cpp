#include "app/ExportNaming.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

TEST(ExportNaming, FormatSuffixAndUniqueNames) {
    const struct {
        int code;
        const char* suffix;
    } suffixes[] = {{1, ".jpg"}, {2, ".bmp"}, {3, ".png"}, {4, ".tif"}, {5, ".pdf"},
                    {6, ".ofd"}, {7, ".txt"}, {0, ".jpg"}, {99, ".jpg"}};
    for (const auto& s : suffixes) {
        EXPECT_EQ(FormatSuffix(s.code), s.suffix) << s.code;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/";
    EXPECT_EQ(MakeUniqueName(folder, "report", ".txt"), folder + "report.txt");
    ASSERT_TRUE(apptest::WriteFile(folder + "report.txt", "1"));
    EXPECT_EQ(MakeUniqueName(folder, "report", ".txt"), folder + "report - 副本 .txt");
    ASSERT_TRUE(apptest::WriteFile(folder + "report - 副本 .txt", "2"));
    EXPECT_EQ(MakeUniqueName(folder, "report", ".txt"), folder + "report - 副本 (2).txt");
    ASSERT_TRUE(apptest::WriteFile(folder + "report - 副本 (2).txt", "3"));
    EXPECT_EQ(MakeUniqueName(folder, "report", ".txt"), folder + "report - 副本 (3).txt");
}

}  // namespace
