// Every OFD document of the corpus exports to PNG files that decode to the
// pixels the renderer draws for the same page at the same resolution: the
// export's writer (its filter, deflate and framing) changes no pixel.
// Skipped without the corpus.
#include "app/CQD_OFD_ExportMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include <QTemporaryDir>

#include "app/ExportRendering.h"
#include "app/CQD_SealProxy.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"

namespace {

namespace fs = std::filesystem;

// The PNG's pixels as RGB bytes; empty when it does not decode.
std::vector<uint8_t> DecodeRgb(const std::string& path, int& width, int& height) {
    png_image image{};
    // libpng's simplified reader requires the version to be set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set after the header is read and before the size is computed: PNG_IMAGE_SIZE depends on the
    // format, and libpng converts the file's pixels to it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // The row stride of 0 means tightly packed rows, the same layout that BitmapRgb builds. On
    // failure width and height stay as the caller set them.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

// The bitmap's pixels as opaque RGB bytes (premultiplied BGRA over white).
std::vector<uint8_t> BitmapRgb(const XK::CFX_DIBitmap& bitmap) {
    std::vector<uint8_t> rgb;
    // The cast comes first so that the product is computed in size_t and not in int.
    rgb.reserve(static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight() * 3);
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* p = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x, p += 4) {
            // The share of white that shows through. Colours are already multiplied by alpha, so
            // adding it is enough: black at alpha 128 becomes 127, and a fully transparent pixel
            // becomes 255.
            const int lift = 255 - p[3];
            // Bytes lie as blue, green, red, alpha, so red is read from index 2 and written first.
            // The cap keeps a sum above 255 from wrapping in the cast to a byte.
            rgb.push_back(static_cast<uint8_t>(std::min(255, p[2] + lift)));
            rgb.push_back(static_cast<uint8_t>(std::min(255, p[1] + lift)));
            rgb.push_back(static_cast<uint8_t>(std::min(255, p[0] + lift)));
        }
    }
    return rgb;
}

TEST(ExportCorpusPixels, PngPagesDecodeToTheRenderersPixels) {
    const fs::path corpus = fs::path(KR_CORPUS_DIR) / "ofd";
    if (!fs::exists(corpus)) GTEST_SKIP() << "corpus not present";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".ofd") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting gives each file the same index and output
    // folder on every run over the same corpus.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    // The export and the direct rendering must use the same value, or the sizes compared below
    // would differ.
    constexpr int kDpi = 24;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int pagesCompared = 0;
    for (size_t n = 0; n < files.size(); ++n) {
        const fs::path& file = files[n];
        SCOPED_TRACE(file.string());
        SealProxyPtr proxy(CreateSealProxy());
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(file.string()), proxy.get()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        // A file that does not open or has no pages is passed over; the count at the end guards
        // against too many of these.
        if (!document || document->GetPageCount() == 0) continue;

        // Each document gets its own folder because the page file names repeat: every export
        // starts at Page_1.png.
        const QString folder = dir.filePath(QString::number(n));
        CQD_OFD_ExportMgr manager;
        ExportReport report;
        manager.ExportFilePageImages(QString::fromStdString(file.string()), folder, "png", kDpi, &report);
        for (int i = 0; i < document->GetPageCount(); ++i) {
            SCOPED_TRACE(i + 1);
            PageBitmap bitmap = RenderOfdPageAtDpi(document, i, kDpi, true, true, true, true);
            const std::string path = (folder + QString("/Page_%1.png").arg(i + 1)).toStdString();
            if (!bitmap) {
                // A page that the renderer cannot draw must leave no file behind, not an empty or
                // blank one.
                EXPECT_FALSE(fs::exists(path));
                continue;
            }
            int width = 0, height = 0;
            const std::vector<uint8_t> decoded = DecodeRgb(path, width, height);
            // Both sizes start at 0, so a missing or undecodable file already fails here, before
            // the pixels are compared.
            ASSERT_EQ(width, bitmap->GetWidth());
            ASSERT_EQ(height, bitmap->GetHeight());
            EXPECT_TRUE(decoded == BitmapRgb(*bitmap));
            ++pagesCompared;
        }
    }
    // Without a minimum the test would pass even if nearly every document had been passed over.
    EXPECT_GT(pagesCompared, 100);
}

}  // namespace
