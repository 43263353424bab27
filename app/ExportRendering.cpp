/*
 * Turns single pages of an OFD or PDF document into white-backed BGRA bitmaps and stacks such
 * bitmaps into one long picture. A render call finds its page, works out the pixel size in 64-bit
 * integers, refuses it above kMaxExportPixels, and only then allocates and draws. Failure is a
 * null bitmap, with the reason written through the optional error pointer. Page indices are
 * 0-based in the code and 1-based in the messages. Nothing is kept between calls, apart from a
 * spare bitmap the caller may lend.
 */
#include "app/ExportRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QGuiApplication>
#include <QScreen>

#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

// 90 and 270 give true, 0 and 180 false, and 450 counts as 90. The test is "!= 0" because -90
// leaves a remainder of -1, not 1.
bool IsSideways(int rotation) { return ((rotation / 90) % 4) % 2 != 0; }

// A side in pixels from its single-precision value; 0 for one below a pixel
// or not a number, -1 for one beyond int (infinity included).
int64_t PixelsFrom(float value) {
    // NaN needs its own test: it compares false with both limits and would otherwise reach the
    // cast, which is undefined for it.
    if (std::isnan(value) || value < 1.0f) return 0;
    // 2^31 is exact in single precision while the largest int is not, so ">=" here guarantees that
    // a returned side fits an int.
    if (value >= 2147483648.0f) return -1;
    return static_cast<int64_t>(value);
}

// Takes the sides as PixelsFrom codes them. Zero is tested before -1, so a page with one empty and
// one oversized side is reported as empty. out is written only for kOk.
PixelSizeResult Finish(int64_t width, int64_t height, bool sideways, PixelSize& out) {
    if (width == 0 || height == 0) return PixelSizeResult::kEmpty;
    if (width < 0 || height < 0) return PixelSizeResult::kTooLarge;
    // Both sides are below 2^31 here, so the product stays below 2^62 and cannot wrap. 16384 x
    // 16384 is exactly the limit and still passes.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxExportPixels)
        return PixelSizeResult::kTooLarge;
    out.width = static_cast<int>(sideways ? height : width);
    out.height = static_cast<int>(sideways ? width : height);
    return PixelSizeResult::kOk;
}

float ScreenDpi() {
    // The cast fails for a plain QCoreApplication and for no application at all, so primaryScreen
    // is asked only where a GUI application exists.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return static_cast<float>(screen->logicalDotsPerInchX());
    return 96.0f;
}

// what tells how the size was asked for, such as "at 150 dpi"; it appears only in the too-large
// message, so callers reporting an empty box may pass an empty string.
QString SizeError(int pageIndex, PixelSizeResult result, const QString& what) {
    if (result == PixelSizeResult::kEmpty)
        return QStringLiteral("page %1: the page box is empty").arg(pageIndex + 1);
    return QStringLiteral("page %1: the bitmap %2 would exceed %3 pixels")
        .arg(pageIndex + 1)
        .arg(what)
        .arg(kMaxExportPixels);
}

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

// A white opaque bitmap of the size with the page drawn over it all.
PageBitmap DrawPage(XK::CDocument* document, int pageIndex, const PixelSize& size,
                    bool showAnnotations, bool showTemplates, bool showSeals, PageDrawer drawer,
                    QString* error, QString* problem = nullptr, PageBitmap* spare = nullptr) {
    // A spare bitmap of the page's size is drawn again rather than a new one
    // made: its memory is already the process's.
    PageBitmap bitmap;
    // A fitting spare is moved from, so the caller's pointer is null afterwards, and the bitmap is
    // gone if the drawing then fails. A spare of another size or format stays with the caller
    // untouched.
    if (spare && *spare && (*spare)->GetWidth() == size.width && (*spare)->GetHeight() == size.height &&
        (*spare)->GetFormat() == XK::DibFormat::kBgra)
        bitmap = std::move(*spare);
    else
        bitmap = XK::CFX_DIBitmap::Create(size.width, size.height, XK::DibFormat::kBgra);
    if (!bitmap) {
        SetError(error, QStringLiteral("page %1: no memory for a bitmap of %2 x %3 pixels")
                            .arg(pageIndex + 1)
                            .arg(size.width)
                            .arg(size.height));
        return nullptr;
    }
    // One fill: the whole bitmap in the background, page area included.
    PageRenderOptions options;
    options.background = 0xFFFFFFFF;
    // The fill is also what removes the previous page from a reused spare.
    options.fillTarget = true;
    std::string incomplete;
    if (!RenderPageToBitmap(*bitmap, document, pageIndex, XK::FX_RECT{0, 0, size.width, size.height},
                            options, false, showAnnotations, showSeals, showTemplates, drawer, nullptr,
                            &incomplete)) {
        SetError(error, QStringLiteral("page %1 could not be drawn").arg(pageIndex + 1));
        return nullptr;
    }
    // An incomplete page is still a result: the bitmap is returned and only problem is set.
    // *problem is left alone for a whole page, so a caller reusing the string must clear it
    // itself.
    if (problem && !incomplete.empty())
        *problem = QStringLiteral("page %1: %2").arg(pageIndex + 1).arg(QString::fromStdString(incomplete));
    return bitmap;
}

// The shared lookup of the OFD functions. The index is checked against the page count before
// GetPage is called, and a null document ends in the same message as a bad index.
XK::CPage* PageAt(XK::CDocument* document, int pageIndex, QString* error) {
    XK::CPage* page = document && pageIndex >= 0 && pageIndex < document->GetPageCount()
                          ? document->GetPage(pageIndex)
                          : nullptr;
    if (!page) SetError(error, QStringLiteral("page %1 does not exist").arg(pageIndex + 1));
    return page;
}

}  // namespace

bool PageBoxIsUsable(XK::CDocument* document, int pageIndex, QString* error) {
    XK::CPage* page = PageAt(document, pageIndex, error);
    if (!page) return false;
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    PixelSize size;
    // Measures at 72 dpi and objects only to kEmpty; a page over the pixel limit passes, because a
    // lower resolution may still fit. With the rounding, a side needs about 0.18 mm to reach one
    // pixel.
    if (PagePixelSizeAtDpi(box, page->GetRotate(), 72.0f, size) != PixelSizeResult::kEmpty) return true;
    SetError(error, SizeError(pageIndex, PixelSizeResult::kEmpty, QString()));
    return false;
}

// Example: a 210 x 297 mm box at 96 dpi gives 793.7 and 1122.5, plus 0.5 and truncated 794 x 1123;
// with a rotation of 90 the result is 1123 x 794.
PixelSizeResult PagePixelSizeAtDpi(const XK::CFX_RectF& box, int rotation, float dpi, PixelSize& out) {
    // Written as a negation so that a NaN resolution is refused together with zero and negative
    // ones.
    if (!(dpi > 0)) return PixelSizeResult::kEmpty;
    const int64_t width = PixelsFrom(dpi * box.width / 25.4f + 0.5f);
    const int64_t height = PixelsFrom(dpi * box.height / 25.4f + 0.5f);
    return Finish(width, height, IsSideways(rotation), out);
}

// Example: 210 x 297 mm into 200 x 200 pixels. The ratios are 0.952 and 0.673, the smaller wins,
// and the result is 141 x 200. A ratio above 1 enlarges in the same way.
PixelSizeResult PagePixelSizeToFit(const XK::CFX_RectF& box, int rotation, int maxWidth,
                                   int maxHeight, PixelSize& out) {
    if (maxWidth < 1 || maxHeight < 1) return PixelSizeResult::kEmpty;
    // Sides of at least 1 stay at least 1 after the truncation below, so the ratios never divide
    // by zero.
    if (!std::isfinite(box.width) || !std::isfinite(box.height) || box.width < 1 || box.height < 1 ||
        box.width >= 2147483648.0f || box.height >= 2147483648.0f)
        return PixelSizeResult::kEmpty;
    const bool sideways = IsSideways(rotation);
    const double w = std::trunc(static_cast<double>(sideways ? box.height : box.width));
    const double h = std::trunc(static_cast<double>(sideways ? box.width : box.height));
    const double scale = std::min(maxWidth / w, maxHeight / h);
    // A very thin page would round to nothing: 1 x 1000 mm into 100 x 100 has scale 0.1, and 0.1 +
    // 0.5 truncates to 0. The minimum of 1 keeps it drawable.
    const auto fitWidth = std::max<int64_t>(1, static_cast<int64_t>(w * scale + 0.5));
    const auto fitHeight = std::max<int64_t>(1, static_cast<int64_t>(h * scale + 0.5));
    // Already in the turned orientation.
    return Finish(fitWidth, fitHeight, false, out);
}

PageBitmap RenderOfdPageAtDpi(XK::CDocument* document, int pageIndex, int dpi, bool unloadAfter,
                              bool showAnnotations, bool showTemplates, bool showSeals,
                              PageDrawer drawer, QString* error, QString* problem, PageBitmap* spare) {
    XK::CPage* page = PageAt(document, pageIndex, error);
    if (!page) return nullptr;
    // Only -1 stands for the screen. Zero and other negative values go on to PagePixelSizeAtDpi,
    // which answers kEmpty.
    const float resolution = dpi == -1 ? ScreenDpi() : static_cast<float>(dpi);
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    PixelSize size;
    const PixelSizeResult result = PagePixelSizeAtDpi(box, page->GetRotate(), resolution, size);
    PageBitmap bitmap;
    if (result != PixelSizeResult::kOk)
        SetError(error, SizeError(pageIndex, result, QStringLiteral("at %1 dpi").arg(resolution)));
    else
        bitmap = DrawPage(document, pageIndex, size, showAnnotations, showTemplates, showSeals, drawer,
                          error, problem, spare);
    // Reached after a refused size or a failed drawing as well, so a long run does not pile up
    // parsed pages. The box and rotation have been read by then.
    if (unloadAfter) page->Unload();
    return bitmap;
}

PageBitmap RenderOfdPageToFit(XK::CDocument* document, int pageIndex, int maxWidth, int maxHeight,
                              PageDrawer drawer, QString* error) {
    XK::CPage* page = PageAt(document, pageIndex, error);
    if (!page) return nullptr;
    // Paired with ReleaseContentIfUnused below. There is no return between the two; a new early
    // exit would have to release the content too.
    page->LoadContent();
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    PixelSize size;
    const PixelSizeResult result = PagePixelSizeToFit(box, page->GetRotate(), maxWidth, maxHeight, size);
    PageBitmap bitmap;
    if (result != PixelSizeResult::kOk)
        SetError(error, SizeError(pageIndex, result,
                                  QStringLiteral("fitted into %1 x %2").arg(maxWidth).arg(maxHeight)));
    else
        bitmap = DrawPage(document, pageIndex, size, true, true, true, drawer, error);
    page->ReleaseContentIfUnused();
    return bitmap;
}

PageBitmap RenderPdfPageToFit(XK::PdfDocument* document, int pageIndex, int maxWidth, int maxHeight,
                              QString* error) {
    // The loaded page is owned here and freed on return. geometry refers into it, so it must not
    // outlive page.
    std::unique_ptr<XK::PdfPage> page = document ? document->LoadPage(pageIndex) : nullptr;
    if (!page) {
        SetError(error, QStringLiteral("page %1 cannot be loaded").arg(pageIndex + 1));
        return nullptr;
    }
    const XK::PdfPageGeometry& geometry = page->GetGeometry();
    const double w = std::trunc(static_cast<double>(geometry.width));
    const double h = std::trunc(static_cast<double>(geometry.height));
    // Truncation leaves NaN and infinity as they are, so testing w and h afterwards still catches
    // them, before they are used as divisors.
    if (maxWidth < 1 || maxHeight < 1 || !std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1) {
        SetError(error, QStringLiteral("page %1 has no size").arg(pageIndex + 1));
        return nullptr;
    }
    // Example: 612 x 792 points into 300 x 300 pixels has scale 0.379 and gives 232 x 300.
    const double scale = std::min(maxWidth / w, maxHeight / h);
    const auto width = std::max<int64_t>(1, static_cast<int64_t>(w * scale + 0.5));
    const auto height = std::max<int64_t>(1, static_cast<int64_t>(h * scale + 0.5));
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxExportPixels) {
        SetError(error, QStringLiteral("page %1 is too large").arg(pageIndex + 1));
        return nullptr;
    }
    PageBitmap bitmap =
        XK::CFX_DIBitmap::Create(static_cast<int>(width), static_cast<int>(height), XK::DibFormat::kBgra);
    if (!bitmap) {
        SetError(error, QStringLiteral("page %1: no memory for its bitmap").arg(pageIndex + 1));
        return nullptr;
    }
    // The page is drawn over this white, so areas it does not paint come out white and opaque.
    bitmap->Clear(0xFFFFFFFF);
    const XK::CFX_Matrix matrix =
        XK::PdfDisplayMatrix(geometry, 0, 0, static_cast<int>(width), static_cast<int>(height), 0);
    if (!page->Render(matrix, bitmap.get())) {
        SetError(error, QStringLiteral("page %1 cannot be drawn").arg(pageIndex + 1));
        return nullptr;
    }
    return bitmap;
}

PageBitmap RenderPdfPageAtDpi(XK::PdfDocument* document, int pageIndex, int dpi, QString* error) {
    std::unique_ptr<XK::PdfPage> page = document ? document->LoadPage(pageIndex) : nullptr;
    if (!page) {
        SetError(error, QStringLiteral("page %1 cannot be loaded").arg(pageIndex + 1));
        return nullptr;
    }
    // Checked before the size is computed, so the message names the bad resolution instead of
    // blaming the page.
    if (dpi <= 0 && dpi != -1) {
        SetError(error, QStringLiteral("%1 is not a resolution").arg(dpi));
        return nullptr;
    }
    const float resolution = dpi == -1 ? ScreenDpi() : static_cast<float>(dpi);
    const XK::PdfPageGeometry& geometry = page->GetGeometry();
    // A point is 1/72 inch: 612 x 792 points at 150 dpi give 1275 x 1650 pixels.
    const int64_t width = PixelsFrom(resolution * geometry.width / 72.0f + 0.5f);
    const int64_t height = PixelsFrom(resolution * geometry.height / 72.0f + 0.5f);
    PixelSize size;
    // No exchange of sides, as the geometry already has the page's rotation in it.
    const PixelSizeResult result = Finish(width, height, false, size);
    if (result != PixelSizeResult::kOk) {
        SetError(error, SizeError(pageIndex, result, QStringLiteral("at %1 dpi").arg(resolution)));
        return nullptr;
    }
    PageBitmap bitmap = XK::CFX_DIBitmap::Create(size.width, size.height, XK::DibFormat::kBgra);
    if (!bitmap) {
        SetError(error, QStringLiteral("page %1: no memory for its bitmap").arg(pageIndex + 1));
        return nullptr;
    }
    bitmap->Clear(0xFFFFFFFF);
    const XK::CFX_Matrix matrix = XK::PdfDisplayMatrix(geometry, 0, 0, size.width, size.height, 0);
    if (!page->Render(matrix, bitmap.get())) {
        SetError(error, QStringLiteral("page %1 cannot be drawn").arg(pageIndex + 1));
        return nullptr;
    }
    return bitmap;
}

// Works in two passes: the first checks the pages and measures the picture, the second copies
// them. Nothing is allocated until the whole list is known to be usable.
PageBitmap AssembleLongPicture(const std::vector<PageBitmap>& pages, QString* error) {
    int64_t width = 0;
    int64_t height = 0;
    for (const PageBitmap& page : pages) {
        if (!page || page->IsMask()) {
            SetError(error, QStringLiteral("a page of the long picture has no bitmap"));
            return nullptr;
        }
        width = std::max<int64_t>(width, page->GetWidth());
        height += page->GetHeight();
    }
    // The height is summed in 64 bits, so many tall pages cannot wrap it. A product within the
    // limit also means that both sides fit the int casts below.
    if (pages.empty() || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxExportPixels) {
        SetError(error, pages.empty() ? QStringLiteral("the long picture has no pages")
                                      : QStringLiteral("the long picture would exceed %1 pixels").arg(kMaxExportPixels));
        return nullptr;
    }
    PageBitmap picture =
        XK::CFX_DIBitmap::Create(static_cast<int>(width), static_cast<int>(height), XK::DibFormat::kBgra);
    if (!picture) {
        SetError(error, QStringLiteral("no memory for a long picture of %1 x %2 pixels").arg(width).arg(height));
        return nullptr;
    }
    picture->Clear(0xFFFFFFFF);
    int top = 0;
    for (const PageBitmap& page : pages) {
        // An odd difference leaves the extra pixel on the right: a 600 wide page in an 801 wide
        // picture starts at 100 and leaves 101.
        const int left = static_cast<int>((width - page->GetWidth()) / 2);
        // The page bitmaps are opaque, so a plain copy of the rows is the
        // composition; another format is composed pixel by pixel.
        if (page->GetFormat() == XK::DibFormat::kBgra) {
            // Copied row by row, since a row of the picture is longer than one of a narrower page.
            // Four bytes are one BGRA pixel.
            const size_t bytes = static_cast<size_t>(page->GetWidth()) * 4;
            for (int y = 0; y < page->GetHeight(); ++y)
                std::memcpy(picture->GetScanline(top + y) + static_cast<size_t>(left) * 4, page->GetScanline(y), bytes);
        } else {
            for (int y = 0; y < page->GetHeight(); ++y)
                for (int x = 0; x < page->GetWidth(); ++x)
                    picture->SetPixel(left + x, top + y, page->GetPixel(x, y) | 0xFF000000u);
        }
        top += page->GetHeight();
    }
    return picture;
}
