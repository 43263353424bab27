/*
 * Works out where a page area lands in device pixels and draws just that part into a new bitmap
 * the caller owns. The three OFD renderers share one path: the page's and the view's rotation
 * become quarter turns, a display matrix is built for the whole page, the area is sent through it,
 * and the matrix is then moved so that the area falls on the bitmap before Draw paints it.
 * Snapshot and fitted drawing pass through CaptureCapScale first, while the lens renderers take
 * their size from the caller as it is. The PDF lens starts from the view's finished matrix
 * instead. Nothing is kept between calls, and a null result stands for both missing input and a
 * bitmap that could not be created.
 */
#include "docview/tools/ViewToolRendering.h"

#include <algorithm>
#include <cmath>

#include <QRect>
#include <QString>

#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "app/WidgetStyles.h"
#include "docview/CQD_OFD_RenderPage.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipOptions.h"

namespace {

int QuarterTurns(IQD_OFD_PageView* view, XK::CPage* page) {
    const int turns = (page->GetRotate() + view->GetViewRotation()) / 90;
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: a sum of -90 degrees gives -1, then 3.
    return ((turns % 4) + 4) % 4;
}

// A white bitmap of the size with the page drawn through the matrix.
std::unique_ptr<XK::CFX_DIBitmap> Draw(XK::CPage* page, const XK::CFX_Matrix& matrix, int width, int height,
                                       const XK::RipOptions* options) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(width, height, XK::DibFormat::kBgra);
    if (!bitmap) return nullptr;
    bitmap->Clear(0xFFFFFFFFu);
    XK::RenderPageToBitmap(page, matrix, bitmap.get(), options, nullptr, XK::kDeviceDisplay);
    return bitmap;
}

// Device coordinates made from page points are whole pixels but for the
// float error of the round trip: they are rounded, not cut.
int Whole(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

double CaptureCapScale(double width, double height) {
    if (width <= 0 || height <= 0) return 1.0;
    double scale = 1.0;
    const double pixels = width * height;
    if (pixels > static_cast<double>(kMaxCapturePixels))
        scale = std::sqrt(static_cast<double>(kMaxCapturePixels) / pixels);
    scale = std::min({scale, kMaxCaptureSide / width, kMaxCaptureSide / height});
    return scale;
}

std::unique_ptr<XK::CFX_DIBitmap> RenderSnapshotArea(IQD_OFD_PageView* view, const XK::CFX_RectF& pageRect) {
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!page || pageRect.width <= 0 || pageRect.height <= 0) return nullptr;
    const int q = QuarterTurns(view, page);
    const double dpi = GetLogicalDpiX();
    const XK::CFX_RectF box = page->GetBox(4);
    const XK::CFX_RectF physical = page->GetBox(0);
    // The offset between the two boxes' origins is in page units, so it has to act before the
    // display matrix turns them into pixels.
    const XK::CFX_Matrix shift = XK::CFX_Matrix::Translation(physical.left - box.left, physical.top - box.top);
    double scale = view->GetZoom();
    // The first pass measures the area at the view's zoom; a second runs only when that exceeds
    // the cap, since the page size and matrix must be rebuilt for the smaller scale.
    for (int pass = 0; pass < 2; ++pass) {
        double w = box.width / 25.4 * dpi * scale;
        double h = box.height / 25.4 * dpi * scale;
        if (q % 2 == 1) std::swap(w, h);
        XK::CFX_Matrix display;
        XK::CPage::GetDisplayMatrix(display, box, 0, 0, static_cast<int>(w), static_cast<int>(h), q);
        const XK::CFX_RectF area = XK::CFX_Matrix::Concat(shift, display).TransformRect(pageRect);
        // A side under half a pixel becomes 0 here, and Draw then returns null.
        const int width = Whole(area.width);
        const int height = Whole(area.height);
        // A double-click at a high zoom would ask for gigabytes: the area
        // is drawn at the largest scale within the cap instead.
        const double cap = CaptureCapScale(width, height);
        if (cap < 1.0 && pass == 0) {
            // The extra 0.999 leaves room for the rounding of the next pass: a 16384 pixel square
            // has cap 0.5 and comes out near 8184 a side, not right at the limit of 8192.
            scale *= cap * 0.999;
            continue;
        }
        XK::CFX_Matrix render;
        // Same page size and turn as the measuring matrix, with only the origin moved by whole
        // pixels, so the area's corner falls on pixel 0,0.
        XK::CPage::GetDisplayMatrix(render, box, -Whole(area.left), -Whole(area.top), static_cast<int>(w),
                                    static_cast<int>(h), q);
        return Draw(page, XK::CFX_Matrix::Concat(shift, render), width, height, nullptr);
    }
    return nullptr;
}

std::unique_ptr<XK::CFX_DIBitmap> RenderFittedArea(IQD_OFD_PageView* view, const XK::CFX_RectF& pageRect, int width,
                                                   int height) {
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!page || pageRect.width <= 0 || pageRect.height <= 0 || width <= 0 || height <= 0) return nullptr;
    const int q = QuarterTurns(view, page);
    // Pixels per millimetre that fit the area, turned as the view shows it.
    double scale = q % 2 == 0 ? std::min(width / pageRect.width, height / pageRect.height)
                              : std::min(height / pageRect.width, width / pageRect.height);
    XK::CFX_RectF visible;
    page->GetVisibleBox(visible);
    double w = visible.width * scale;
    double h = visible.height * scale;
    if (q % 2 == 1) std::swap(w, h);
    // The bitmap stays within the capture cap whatever the area.
    const double cap = CaptureCapScale(w, h);
    if (cap < 1.0) {
        scale *= cap;
        w *= cap;
        h *= cap;
    }
    XK::CFX_Matrix display;
    XK::CPage::GetDisplayMatrix(display, visible, 0, 0, static_cast<int>(w), static_cast<int>(h), q);
    const XK::CFX_RectF area = display.TransformRect(pageRect);
    XK::CFX_Matrix render;
    XK::CPage::GetDisplayMatrix(render, visible, static_cast<int>(-area.left), static_cast<int>(-area.top),
                                static_cast<int>(w), static_cast<int>(h), q);
    return Draw(page, render, static_cast<int>(area.width), static_cast<int>(area.height), nullptr);
}

std::unique_ptr<XK::CFX_DIBitmap> RenderOfdLens(IQD_App* app, IQD_OFD_PageView* view, const XK::CFX_RectF& pageRect,
                                                int width, int height) {
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!page || width <= 0 || height <= 0) return nullptr;
    const int q = QuarterTurns(view, page);
    const double dpi = GetLogicalDpiX();
    const double zoom = 2.0 * view->GetZoom();
    XK::CFX_RectF visible;
    page->GetVisibleBox(visible);
    // The size is cut to whole pixels before the zoom as well as after: 210 mm at 96 dpi is 793,
    // and at a view zoom of 1.5 the lens page is 793 * 3 = 2379 wide.
    int w = static_cast<int>(static_cast<int>(visible.width / 25.4 * dpi) * zoom);
    int h = static_cast<int>(static_cast<int>(visible.height / 25.4 * dpi) * zoom);
    if (q % 2 == 1) std::swap(w, h);
    XK::CFX_Matrix matrix;
    XK::CPage::GetDisplayMatrix(matrix, visible, 0, 0, w, h, q);
    const XK::CFX_RectF area = matrix.TransformRect(pageRect);
    // Centring relies on pageRect covering width x height pixels at the view's zoom, hence twice
    // that here. With width 200 and an area from 1000 to 1400, the shift is -1100 and the centre
    // 1200 lands on 100.
    matrix.Concat(XK::CFX_Matrix::Translation(static_cast<float>(static_cast<int>(-area.left - width / 2)),
                                              static_cast<float>(static_cast<int>(-area.top - height / 2))));
    // The reading colours, as the view's OFD pages take them.
    XK::RipOptions options;
    IQD_RegistryManager* settings = app ? app->GetRegistryManager() : nullptr;
    const QString group = QStringLiteral("prefersetting");
    // Without a settings manager, or while bUseAppColor is true or unset, the options keep their
    // defaults.
    if (settings && !settings->Value(QStringLiteral("bUseAppColor"), true, group).toBool()) {
        options.BackColor = SettingColorToArgb(settings->Value(QStringLiteral("PageBgColor"), 0xFFFFFF, group).toUInt());
        options.ForeColor = SettingColorToArgb(settings->Value(QStringLiteral("TextColor"), 0, group).toUInt());
        options.ColorMode = settings->Value(QStringLiteral("bOnlyForWB"), false, group).toBool() ? 4 : 1;
    }
    return Draw(page, matrix, width, height, &options);
}

std::unique_ptr<XK::CFX_DIBitmap> RenderPdfLens(IQD_PageView* view, const QRect& lens) {
    // The cast gives null for a null view as well as for one that is not a PDF view.
    auto* pdf = dynamic_cast<IQD_PDF_PageView*>(view);
    XK::PdfPage* page = pdf ? pdf->GetPdfPage() : nullptr;
    if (!page || lens.width() <= 0 || lens.height() <= 0) return nullptr;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(lens.width(), lens.height(), XK::DibFormat::kBgra);
    if (!bitmap) return nullptr;
    bitmap->Clear(0xFFFFFFFFu);
    const int halfWidth = lens.width() / 2;
    const int halfHeight = lens.height() / 2;
    // The view's matrix, then twice the size about the lens centre.
    XK::CFX_Matrix matrix = view->GetDisplayMatrix();
    // Scaling works about the origin, so the lens centre is moved there first and back to the
    // bitmap's middle afterwards. For a lens at 300 and 200 wide, x = 410 becomes 10, then 20,
    // then 120: twice as far from the centre at 100.
    matrix.Concat(XK::CFX_Matrix::Translation(-static_cast<float>(lens.left() + halfWidth),
                                              -static_cast<float>(lens.top() + halfHeight)));
    matrix.Concat(XK::CFX_Matrix::Scaling(2.0f, 2.0f));
    matrix.Concat(XK::CFX_Matrix::Translation(static_cast<float>(halfWidth), static_cast<float>(halfHeight)));
    page->Render(matrix, bitmap.get());
    return bitmap;
}

