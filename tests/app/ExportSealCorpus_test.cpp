// A sealed document of the corpus exports its pages with the seal pictures
// drawn: the exported PNG holds the seal's red inside every stamp's
// boundary. Skipped without the corpus.
#include "app/CQD_OFD_ExportMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <QImage>
#include <QTemporaryDir>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"

namespace {

// Exports one signed document to PNG files through the export manager, then opens the same source
// again with the parser to learn where its stamps lie, and counts red pixels in those parts of the
// exported pictures. The expected places come from the document and the pixels from the written
// files, so the check covers drawing and placement together. Red here means a strong red channel
// with weak green and blue, which rules out both white paper and black text.
bool IsSealRed(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

TEST(ExportSealCorpus, StampBoundariesHoldTheSealRed) {
    const std::filesystem::path source = std::filesystem::path(KR_CORPUS_DIR) /
                                         "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "corpus not present";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sourcePath = QString::fromStdString(source.string());

    CQD_OFD_ExportMgr manager;
    ExportReport report;
    ASSERT_TRUE(manager.ExportFilePageImages(sourcePath, dir.filePath("out"), "png", 96, &report));

    std::unique_ptr<XK::CParser> parser(XK::CreateParser(source.wstring()));
    ASSERT_NE(parser, nullptr);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    XK::CSigns* signs = document->GetSignatures();
    ASSERT_NE(signs, nullptr);

    int stampsChecked = 0;
    for (int s = 0; s < signs->GetSignCount(); ++s) {
        XK::CSign* sign = signs->GetSign(s);
        for (int n = 0; sign && n < sign->GetStampAnnotCount(); ++n) {
            const XK::CStamp* stamp = sign->GetStampAnnot(n);
            int pageIndex = -1;
            // A stamp names its page by ID, while the exported files are numbered by position from
            // 1, so the ID has to be turned into an index first.
            for (int p = 0; p < document->GetPageCount(); ++p)
                if (document->GetPage(p)->GetID() == stamp->GetPageRef()) pageIndex = p;
            ASSERT_GE(pageIndex, 0);
            const QImage image(dir.filePath(QString("out/Page_%1.png").arg(pageIndex + 1)));
            ASSERT_FALSE(image.isNull());

            // The boundary in pixels at 96 dpi (999.ofd's pages start at 0, 0).
            const XK::OfdBox& box = stamp->GetBoundary();
            // Boundaries are in millimetres: a stamp edge at 30 mm falls on 30 * 96 / 25.4 =
            // 113.4, cut to pixel 113.
            const double scale = 96.0 / 25.4;
            // Clamped to the picture, because a stamp may reach over the page edge and pixel()
            // must not be asked for a point outside.
            const int left = std::max(0, static_cast<int>(box.x * scale));
            const int top = std::max(0, static_cast<int>(box.y * scale));
            const int right = std::min(image.width(), static_cast<int>((box.x + box.width) * scale));
            const int bottom = std::min(image.height(), static_cast<int>((box.y + box.height) * scale));
            ASSERT_LT(left, right);
            ASSERT_LT(top, bottom);
            int red = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) red += IsSealRed(image.pixel(x, y)) ? 1 : 0;
            const int area = (right - left) * (bottom - top);
            // More than a twentieth must be red: of 100 x 100 pixels at least 501. The rest may be
            // paper or page content showing between the seal's strokes.
            EXPECT_GT(red, area / 20) << "page " << pageIndex + 1 << ": " << red << " of " << area;
            ++stampsChecked;
        }
    }
    // Without this the test would pass on a document where the loops find no stamp at all.
    EXPECT_GT(stampsChecked, 0);
}

}  // namespace
