// The text export over the OFD library's page text extraction: the reader
// program as built, and the text source alone.
#include <gtest/gtest.h>

#include <QChar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "app/OfdPageTextSource.h"
#include "ofd/document/CDocument.h"
#include "ofd/render/PageTextUnicode.h"
#include "tests/app/AppTestSupport.h"

namespace {

// The project's sample (two pages, three text objects) exported by the
// program as a user runs it: the page headers and separators of the text
// format, each page's lines in reading order.
TEST(OfdPageTextSource, ProgramExportsTheSampleText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("sample.txt");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    process.setProcessEnvironment(environment);
    process.start(KR_READER_PROGRAM, {KR_SAMPLE_HELLO, "/e", "file=" + target});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray crlf2 = "\r\n\r\n";
    const QByteArray want = QString("第1页内容").toUtf8() + crlf2 +
                            "Hello, Kelvane Reader\nA sample document made from XML sources." + crlf2 +
                            QString("第2页内容").toUtf8() + crlf2 + "Page two";
    EXPECT_EQ(apptest::ReadAll(target), want);
}

TEST(OfdPageTextSource, PagesWithoutTextAndMissingPages) {
    std::unique_ptr<XK::CParser> parser =
        XK::test::OpenPackage(XK::test::MakePackage(apptest::PackageParts({{}, {}})));
    ASSERT_TRUE(parser);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_TRUE(document);
    OfdPageTextSource source;
    struct Case {
        const char* name;
        XK::CDocument* document;
        int page;
        bool ok;
    };
    const Case cases[] = {
        {"page without text", document, 1, true},
        {"page index past the end", document, 2, false},
        {"negative page index", document, -1, false},
        {"no document", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = L"old";
        EXPECT_EQ(source.GetPageText(c.document, c.page, text), c.ok);
        EXPECT_EQ(text, c.ok ? L"" : L"old");
    }
}

// The library keeps its own table of right-to-left characters (it does not
// link Qt); it must agree with Qt's Unicode data on every code point.
TEST(OfdPageTextSource, RightToLeftTableAgreesWithQt) {
    int differences = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        const QChar::Direction direction = QChar::direction(code);
        const bool qt = direction == QChar::DirR || direction == QChar::DirAL;
        if (qt != XK::IsRightToLeft(code) && ++differences <= 5)
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(code) << ": Qt says " << qt;
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
