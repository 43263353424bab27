/*
 * Pins down the names that exports write to: the suffix for a format code, the base name taken
 * from the document's path, the parts for pages and page ranges, and what happens when a target
 * exists. Existing files are real ones in a temporary folder, so the order of writing and asking
 * matters within a test. Overwrite questions go to a callback that counts them, which shows when a
 * question is asked as well as what its answer leads to.
 */
#include "app/ExportNaming.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

// Codes without a format of their own, such as 0 and 99, fall back to ".jpg". For unique names,
// each file written takes the name just returned, which forces the next one. The first copy has a
// space before the suffix, the numbered ones do not, and numbering starts at 2.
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

// MakeOutputPath answered "是", "否" and with the box closed (an answer
// other than yes), and with no file there (no question).
TEST(ExportNaming, OutputPathAsksBeforeItOverwrites) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    int asked = 0;
    // Builds a callback with a fixed answer. The answer is captured by value because the parameter
    // is gone when the callback runs; the counter is shared.
    auto answer = [&asked](bool yes) {
        return [&asked, yes](const QString&) {
            ++asked;
            return yes;
        };
    };
    EXPECT_EQ(MakeOutputPath("C:/docs/report.ofd", folder, kExportText, answer(true)), folder + "/report.txt");
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(apptest::WriteFile(folder + "/report.txt", "1"));
    EXPECT_EQ(MakeOutputPath("/x/report.ofd", folder + "/", kExportText, answer(true)), folder + "/report.txt");
    EXPECT_EQ(MakeOutputPath("/x/report.ofd", folder, kExportText, answer(false)), folder + "/report - 副本 .txt");
    // An empty callback counts as "no" and leaves the counter alone, so the total below is two.
    EXPECT_EQ(MakeOutputPath("/x/report.ofd", folder, kExportText, {}), folder + "/report - 副本 .txt");
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(apptest::WriteFile(folder + "/report - 副本 .txt", "2"));
    EXPECT_EQ(MakeOutputPath("/x/report.ofd", folder, kExportText, answer(false)),
              folder + "/report - 副本 (2).txt");
    // A document without a file.
    EXPECT_EQ(MakeOutputPath("", folder, kExportPdf, answer(false)), folder + "/未命名.pdf");
    // Only the last suffix is cut off.
    EXPECT_EQ(ExportBaseName("/a/b.c.ofd"), "b.c");
}

TEST(ExportNaming, PageAndLongPictureNames) {
    // The part begins with a slash because it is appended directly to a folder without one.
    EXPECT_EQ(PageImageNamePart("a", 7), "/a_page7");
    EXPECT_EQ(DocumentImageName("/o/b", 3, "png"), "/o/b_Page_3.png");
    // Pages 1 to 23 in pictures of at most ten pages; a one-page range.
    QStringList names;
    // The ranges start at 1, 11 and 21; min cuts the last one from 30 to 23.
    for (int first = 1; first <= 23; first += 10) names.append(LongPictureNamePart("a", first, std::min(first + 9, 23)));
    EXPECT_EQ(names, (QStringList{"/a_page1-10", "/a_page11-20", "/a_page21-23"}));
    EXPECT_EQ(LongPictureNamePart("a", 5, 5), "/a_page5-5");
}

// One question per run, at the first target that exists: "是" overwrites
// every later existing target, "否" gives each its copy name.
TEST(ExportNaming, ARunAsksOnceWhetherToOverwrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    for (const char* name : {"/a_page2.png", "/a_page3.png"}) ASSERT_TRUE(apptest::WriteFile(folder + name, "x"));
    // Resolve only picks names and writes nothing, so the second round finds the same two files as
    // the first.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        int asked = 0;
        ExportTargetResolver targets(folder, ".png", [&](const QString& path) {
            ++asked;
            // Fails if the question comes for page 1, which has no file, or for page 3, which is
            // already settled.
            EXPECT_EQ(path, folder + "/a_page2.png");
            return yes;
        });
        EXPECT_EQ(targets.Resolve("/a_page1"), folder + "/a_page1.png");
        EXPECT_EQ(targets.Resolve("/a_page2"), folder + (yes ? "/a_page2.png" : "/a_page2 - 副本 .png"));
        EXPECT_EQ(targets.Resolve("/a_page3"), folder + (yes ? "/a_page3.png" : "/a_page3 - 副本 .png"));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(targets.Overwrites(), yes);
    }
}

}  // namespace
