// The CEB shell: the header check and its texts, and the hand-off of a
// body and its page pictures (given through the reader seam) to the PDF to
// OFD conversion.
#include "ofd/convert/CConvert_CEBToOFD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "tests/ofd/convert/ConvertTestSupport.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

const std::string kCebHeader = std::string("Founder CEB") + std::string(11, '\0');

class CFixedBody final : public ICebBodyReader {
public:
    explicit CFixedBody(CebBody body) : m_body(std::move(body)) {}
    bool ReadBody(IFileStream*, CebBody& body) override {
        body = m_body;
        return true;
    }

private:
    CebBody m_body;
};

struct ScopedReader {
    explicit ScopedReader(std::shared_ptr<ICebBodyReader> reader) : previous(SetCebBodyReaderForTesting(std::move(reader))) {}
    ~ScopedReader() { SetCebBodyReaderForTesting(previous); }
    std::shared_ptr<ICebBodyReader> previous;
};

// Runs the shell as the entry does; the error text and the output's bytes.
struct ShellRun {
    bool ok = false;
    std::string error;
    std::string output;
};
ShellRun RunShell(const std::string& input, const ConvertOptions& options) {
    ShellRun run;
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    CConvert_CEBToOFD shell(CreateMemoryStreamCopy(input.data(), input.size()), output, options);
    run.ok = shell.Open() && shell.Convert() && shell.Finish();
    run.error = shell.GetErrorText();
    ReadWholeStream(output.Get(), run.output);
    return run;
}

TEST(CebToOfd, HeaderAndBodyFailures) {
    ConvertOptions options;
    options.Type = kConvertCebToOfd;
    const std::string pdf = test::SimplePdf({{100, 100}});
    const ShellRun notCeb = RunShell(pdf, options);
    EXPECT_FALSE(notCeb.ok);
    EXPECT_EQ(notCeb.error, "ceb header error\n");
    const ShellRun shortFile = RunShell("Founder", options);
    EXPECT_FALSE(shortFile.ok);
    EXPECT_EQ(shortFile.error, "");
    // The reader that ships reads no body.
    const ShellRun noBody = RunShell(kCebHeader + "body", options);
    EXPECT_FALSE(noBody.ok);
    EXPECT_EQ(noBody.error, "ceb body not readable\n");
    EXPECT_TRUE(noBody.output.empty());
    // Through the entry: false, no output.
    test::CTempFolder folder;
    test::WriteFile(folder / "in.ceb", kCebHeader + "body");
    EXPECT_FALSE(ConvertFile((folder / "in.ceb").wstring(), (folder / "out.ofd").wstring(), &options));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.ofd"));
}

TEST(CebToOfd, TheBodyIsConvertedWithItsPagePictures) {
    CebBody body;
    body.pdf = test::SimplePdf({{200, 100}, {200, 100}, {200, 100}});
    ExtraPageImage onPage2;
    onPage2.page = 2;
    onPage2.x1 = 10;
    onPage2.y1 = 20;
    onPage2.x2 = 110;
    onPage2.y2 = 70;
    onPage2.bytes = "BM picture bytes";
    ExtraPageImage noSuchPage = onPage2;
    noSuchPage.page = 99;
    ExtraPageImage pageZero = onPage2;
    pageZero.page = 0;
    body.images = {noSuchPage, onPage2, pageZero};
    ScopedReader reader(std::make_shared<CFixedBody>(body));
    ConvertOptions options;
    options.Type = kConvertCebToOfd;
    const ShellRun run = RunShell(kCebHeader + "body", options);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.error, "");
    std::unique_ptr<CParser> parser = test::OpenPackage(run.output);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetPageCount(), 3);
    CLayer* layer = document->GetPage(1)->GetLayer(0);
    ASSERT_TRUE(layer);
    auto* image = dynamic_cast<CImageObject*>(layer->GetObject(layer->GetObjectCount() - 1));
    ASSERT_TRUE(image);
    const OfdBox box = image->GetBoundary();
    EXPECT_NEAR(box.x, 10 * 0.3527f, 1e-4);
    EXPECT_NEAR(box.y, 20 * 0.3527f, 1e-4);
    EXPECT_NEAR(box.width, 100 * 0.3527f, 1e-4);
    EXPECT_NEAR(box.height, 50 * 0.3527f, 1e-4);
    EXPECT_EQ(image->GetCTM().a, box.width);

    // A range past the body's pages: the inner conversion fails.
    options.SetPageRange(5, 6);
    const ShellRun past = RunShell(kCebHeader + "body", options);
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.error, "PDF2OFD error\n");
    EXPECT_TRUE(past.output.empty());
}

}  // namespace
}  // namespace XK
