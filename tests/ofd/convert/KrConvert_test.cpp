// kr_convert, run as the tests and benchmarks run it: a fresh process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"
#include "tests/ofd/convert/OfdToPdfSupport.h"

namespace XK {
namespace {

// A type without a converter must end with status 1, the exact message on the error stream and no
// output file, not even an empty one.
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
    // The document route, with a page range given, must end with the same status when the slot is
    // empty.
    const test::ChildResult document = test::RunChild({KR_CONVERT_PROGRAM, "--type", "3", "--document", "--first",
                                                       "0", "--last", "0", (folder / "in.ofd").string(),
                                                       (folder / "out.pdf").string()});
    EXPECT_EQ(document.exitCode, 1);
}

// --no-embed reaches the converter: the installed face of the samples'
// text is named without its program.
TEST(KrConvert, NoEmbedNamesInstalledFontsWithoutTheirPrograms) {
    test::CTempFolder folder;
    test::WriteFile(folder / "in.ofd",
                    test::OnePage(test::Layer("<ofd:TextObject ID=\"40\" Boundary=\"10 10 150 20\" Font=\"70\" "
                                              "Size=\"10\"><ofd:FillColor Value=\"0 0 0\"/><ofd:TextCode X=\"0\" "
                                              "Y=\"10\" DeltaX=\"g 3 6\">Text</ofd:TextCode></ofd:TextObject>"),
                                  "<ofd:Fonts><ofd:Font ID=\"70\" FontName=\"DejaVu Sans\" "
                                  "FamilyName=\"DejaVu Sans\"/></ofd:Fonts>"));
    // Both runs write the same out.pdf, so the exit code is asserted before the file is read;
    // otherwise the second pass could inspect the first one's result.
    for (bool embed : {true, false}) {
        SCOPED_TRACE(embed);
        std::vector<std::string> argv = {KR_CONVERT_PROGRAM, "--type", "7"};
        if (!embed) argv.push_back("--no-embed");
        argv.push_back((folder / "in.ofd").string());
        argv.push_back((folder / "out.pdf").string());
        ASSERT_EQ(test::RunChild(argv).exitCode, 0);
        const std::string bytes = test::ReadFile(folder / "out.pdf");
        CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        std::unique_ptr<CPDF_Document> pdf = CPDF_Document::OpenForRewrite(stream.Get());
        ASSERT_TRUE(pdf);
        CPDF_Dictionary font = pdf->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("Font").GetDictFor("JF1");
        ASSERT_TRUE(font);
        // An embedded font is written as a composite Type0 font, while one that is only named
        // becomes a simple TrueType font. The subtype therefore shows which way the option went
        // without looking for the font program.
        EXPECT_EQ(font.GetNameFor("Subtype"), embed ? "Type0" : "TrueType");
    }
}

TEST(KrConvert, ABadCommandLineIsRefused) {
    // In order: a type that is no number, a missing output path, no type at all, and an option
    // without its value. Status 64 sets a bad command line apart from a failed conversion, which
    // exits with 1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--type", "x", "a", "b"}, {"--type", "7", "a"}, {"a", "b"}, {"--type", "7", "--first"}}) {
        std::vector<std::string> argv = {KR_CONVERT_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(test::RunChild(argv).exitCode, 64);
    }
}

}  // namespace
}  // namespace XK
