/*
 * Renders one page of the source into an image fitted to the widget and paints that image on
 * demand. SetDocument and SetBox only store their values; SetPage, a changed mode and a resize
 * call Render, which alone fills m_picture. The document and the box must therefore be set before
 * SetPage to show up. The documents are borrowed and must live as long as the preview may render
 * them.
 */
#include "pageobj/addcontent/CQD_POO_Preview.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include "app/RenderPageToBitmap.h"
#include "app/helpers/BitmapImage.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

// An inch is 72 points or 25.4 millimetres, so a box 100 millimetres wide is about 283.5 points.
constexpr float kPointsPerMillimetre = 72.0f / 25.4f;

// The dashed region in bitmap pixels, drawn over the picture.
void DrawRegion(QImage& picture, const QRectF& region, float unitsPerPixel) {
    if (region.isEmpty()) return;
    QPainter painter(&picture);
    QPen pen(QColor::fromRgba(0xFFB4B4B4));
    pen.setWidthF(1.0);
    pen.setMiterLimit(10);
    // 0.96 page units on and off, in pen widths.
    const qreal dash = std::max<qreal>(1.0, 0.96 / std::max(unitsPerPixel, 1e-6f));
    // At 0.25 units a pixel a dash is 0.96 / 0.25 = 3.84 pixels; where a pixel covers more than
    // 0.96 units the floor of 1 holds.
    pen.setDashPattern({dash, dash});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.addRect(region);
    painter.drawPath(path);
}

}  // namespace

CQD_POO_Preview::CQD_POO_Preview(QWidget* parent) : QWidget(parent) {}

void CQD_POO_Preview::SetDocument(IQD_App* app, XK::CDocument* ofd, XK::PdfDocument* pdf, bool isOfd) {
    m_app = app;
    m_isOfd = isOfd;
    // Only the pointer of the current kind is kept, so the one left from an earlier document
    // cannot be used by mistake.
    m_ofd = isOfd ? ofd : nullptr;
    m_pdf = isOfd ? nullptr : pdf;
}

void CQD_POO_Preview::SetPage(int n) {
    // After this the index is never negative; -1 is only the initial value, meaning no page was
    // chosen yet.
    m_pageIndex = std::max(0, n - 1);
    Render();
    update();
}

void CQD_POO_Preview::SetMode(int mode) {
    // As m_mode starts at 0, the dialog's first SetMode(0) ends here.
    if (mode == m_mode) return;
    m_mode = mode;
    Render();
    update();
}

void CQD_POO_Preview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pageIndex >= 0 && (m_ofd || m_pdf)) {
        Render();
        update();
    }
}

void CQD_POO_Preview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(200, 200, 200));
    if (!m_picture.isNull()) painter.drawImage(m_drawRect, m_picture);
}

void CQD_POO_Preview::Render() {
    // Dropped first, so that each early return below leaves plain grey and not the page shown
    // before.
    m_picture = QImage();
    if (m_pageIndex < 0 || (!m_ofd && !m_pdf)) return;
    // The page's size: the visible box (millimetres) or the PDF page as
    // shown (points).
    float pageWidth = 0, pageHeight = 0;
    XK::CFX_RectF visible;
    XK::PdfPageGeometry geometry;
    if (m_isOfd) {
        XK::CPage* page = m_ofd->GetPage(m_pageIndex);
        if (!page) return;
        page->GetVisibleBox(visible);
        pageWidth = visible.width;
        pageHeight = visible.height;
    } else {
        if (!m_pdf->GetPageGeometry(m_pageIndex, geometry)) return;
        pageWidth = geometry.width;
        pageHeight = geometry.height;
    }
    // Written as negated comparisons so that a NaN size is turned away too.
    if (!(pageWidth > 0) || !(pageHeight > 0)) return;
    const double aspect = pageHeight / pageWidth;
    const int availableWidth = width() - 6, availableHeight = height() - 6;
    if (availableWidth <= 0 || availableHeight <= 0) return;
    int w = 0, h = 0;
    // The area is flatter than the page, so its height limits the fit. A page of 210 by 297 has
    // the aspect 1.414; in an area of 300 by 300 this gives h = 300 and w = 212, and left = 3 + 44
    // = 47.
    if (static_cast<double>(availableHeight) / availableWidth < aspect) {
        h = availableHeight;
        w = static_cast<int>(availableHeight / aspect);
    } else {
        w = availableWidth;
        h = static_cast<int>(availableWidth * aspect);
    }
    if (w <= 0 || h <= 0) return;
    const int left = 3 + (availableWidth - w) / 2, top = 3 + (availableHeight - h) / 2;
    // One pixel more than the fit each way, the same size as the bitmap below, so that painting
    // does not scale the picture.
    m_drawRect = QRect(left, top, w + 1, h + 1);

    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(w + 1, h + 1, XK::DibFormat::kBgra);
    if (!bitmap) return;
    bitmap->Clear(0xFFFFFFFF);
    ++m_renders;
    QRectF region;
    float unitsPerPixel = 1;
    if (m_isOfd) {
        PageRenderOptions options;
        XK::CFX_Matrix matrix;
        if (!RenderPageToBitmap(*bitmap, m_ofd, m_pageIndex, XK::FX_RECT{0, 0, w + 1, h + 1}, options, false,
                                true, false, true, nullptr, &matrix))
            return;
        if (m_mode == 0) {
            // The region starts at the visible box's top left and is cut to the page; the render's
            // own matrix then takes its corners to bitmap pixels.
            float x0 = visible.left, y0 = visible.top;
            float x1 = visible.left + std::min(visible.width, m_box.width);
            float y1 = visible.top + std::min(visible.height, m_box.height);
            matrix.TransformPoint(x0, y0);
            matrix.TransformPoint(x1, y1);
            // Should the matrix flip an axis, normalized() keeps the size positive; DrawRegion
            // would skip a negative one as empty.
            region = QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized();
            unitsPerPixel = (w + 1) > 0 ? visible.width / static_cast<float>(w + 1) : 1;
        }
    } else {
        std::unique_ptr<XK::PdfPage> page = m_pdf->LoadPage(m_pageIndex);
        if (!page || !page->Render(XK::PdfDisplayMatrix(geometry, 0, 0, w + 1, h + 1, 0), bitmap.get())) return;
        if (m_mode == 0) {
            // Pixels per point: 300 pixels for a page of 600 points give 0.5, so a box of 283.5
            // points is drawn about 142 pixels wide.
            const float scale = static_cast<float>(w + 1) / pageWidth;
            const float boxWidth = std::min(pageWidth, m_box.width * kPointsPerMillimetre);
            const float boxHeight = std::min(pageHeight, m_box.height * kPointsPerMillimetre);
            region = QRectF(0, 0, boxWidth * scale, boxHeight * scale);
            unitsPerPixel = 1 / scale;
        }
    }
    // copy() gives the picture pixels of its own, since the bitmap goes at the end of this
    // function.
    m_picture = BitmapOverWhite(bitmap.get()).copy();
    // One pixel less on the right and at the bottom, so that the frame of a region as large as the
    // page still falls inside the picture.
    if (m_mode == 0) DrawRegion(m_picture, region.adjusted(0, 0, -1, -1), unitsPerPixel);
}
