/*
 * Shows a page preview and turns a marked pixel into page millimetres. The page choosers and the
 * mouse only change m_pageIndex or m_marker and ask for a repaint; paintEvent then has
 * EnsurePreview render if needed, places the image and pulls the marker inside it. Hit tests and
 * GetPagePoint read what painting stored (m_image, m_bitmap, m_matrix), so they need a paint
 * first.
 */
#include "annot/special/link/ViewDocDlg.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "app/IQD_App.h"
#include "app/RenderPageToBitmap.h"
#include "app/WidgetStyles.h"
#include "app/helpers/BitmapImage.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ui_ViewDocDlg.h"

namespace {

// The preview area, and the image's fit inside it.
const QRect kPreviewArea(QPoint(30, 40), QPoint(371, 431));
constexpr double kTallRatio = 1.1510574;  // 381 / 331

double MmToPoints(double mm) { return mm / 25.4 * 72.0; }

}  // namespace

ViewDocDlg::ViewDocDlg(IQD_App* app, QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_document(app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr),
      m_ui(std::make_unique<Ui::ViewDocDlg>()) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    XK::CDocument* model = m_document ? m_document->GetSdkDocument() : nullptr;
    const int n = model ? model->GetPageCount() : 0;
    // Up to 10 pages scroll one at a time, longer documents by a fifth: 23 pages give a step of 4.
    const int step = n < 11 ? 1 : n / 5;
    m_ui->spinBox->setRange(1, std::max(1, n));
    m_ui->VScrollBar->setRange(1, std::max(1, n));
    m_ui->VScrollBar->setPageStep(step);
    m_ui->VScrollBar->setSingleStep(step);
    m_ui->VScrollBar->setValue(1);
    setMouseTracking(true);
    ApplyItemViewStyles({m_ui->spinBox});
}

ViewDocDlg::~ViewDocDlg() = default;

// Spin box and scroll bar set each other; the loop ends because setValue signals only a changed
// value.
void ViewDocDlg::on_spinBox_valueChanged(int value) {
    m_ui->VScrollBar->setValue(value);
    m_pageIndex = value - 1;
    update();
}

void ViewDocDlg::on_VScrollBar_valueChanged(int value) {
    m_ui->spinBox->setValue(value);
    m_pageIndex = value - 1;
    update();
}

void ViewDocDlg::on_toolButton_clicked() { accept(); }

void ViewDocDlg::on_toolButton_cancel_clicked() { reject(); }

bool ViewDocDlg::InImage(const QPoint& p) const {
    return p.x() >= m_image.left() && p.x() <= m_image.right() && p.y() >= m_image.top() && p.y() <= m_image.bottom();
}

void ViewDocDlg::mousePressEvent(QMouseEvent* event) {
    m_tracking = true;
    const QPoint p = event->position().toPoint();
    // A left press moves only the horizontal line; the release sets both coordinates, so a plain
    // click still places the entire cross.
    if (event->button() == Qt::LeftButton && InImage(p)) {
        m_marker.setY(p.y());
        update();
    }
}

void ViewDocDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Mouse tracking also delivers moves with no button down, so m_tracking limits the marker to
    // the time between press and release.
    if (m_tracking && InImage(p)) {
        m_marker = p;
        update();
    }
}

void ViewDocDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_tracking = false;
    const QPoint p = event->position().toPoint();
    if (InImage(p)) {
        m_marker = p;
        update();
    }
}

void ViewDocDlg::EnsurePreview() {
    if (m_bitmap && m_bitmapPage == m_pageIndex) return;
    XK::CDocument* model = m_document ? m_document->GetSdkDocument() : nullptr;
    XK::CPage* page = model ? model->GetPage(m_pageIndex) : nullptr;
    if (!page) {
        m_bitmap.reset();
        m_wrapped = QImage();
        return;
    }
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    double w = MmToPoints(box.right()) - MmToPoints(box.left);
    double h = MmToPoints(box.bottom()) - MmToPoints(box.top);
    // 90 and 270 degrees show the page on its side, so the fit uses swapped lengths; 180 does not.
    if ((page->GetRotate() / 90) % 2 != 0) std::swap(w, h);
    if (!(w > 0) || !(h > 0)) return;
    const double ratio = h / w;
    // A 210 x 297 mm page has ratio 1.414, so the height stays 381 and the width becomes 269;
    // turned to 297 x 210 it gets 331 x 234.
    int width = 331, height = 381;
    if (ratio > kTallRatio)
        width = static_cast<int>(381 / ratio);
    else
        height = static_cast<int>(ratio * 331);
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto bitmap = XK::CFX_DIBitmap::Create(width + 1, height + 1, XK::DibFormat::kBgra);
    if (!bitmap) return;
    // Outside the page the bitmap stays transparent (premultiplied zero);
    // the page itself is drawn on white.
    PageRenderOptions options;
    XK::CFX_Matrix matrix;
    RenderPageToBitmap(*bitmap, model, m_pageIndex, XK::FX_RECT{0, 0, width, height}, options, false, true, true,
                       true, nullptr, &matrix);
    ++m_renders;
    m_matrix = matrix;
    m_previewSize = QSize(width, height);
    m_bitmap = std::move(bitmap);
    m_bitmapPage = m_pageIndex;
    // Emptied because the next page can scale to the same size, and paintEvent would then keep
    // drawing the old picture.
    m_scaled = QImage();
    m_wrapped = BitmapImageView(m_bitmap.get());
}

void ViewDocDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(171, 171, 171), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(171, 171, 171));
    painter.drawRect(kPreviewArea);
    EnsurePreview();
    if (!m_bitmap) return;
    const int bw = m_bitmap->GetWidth(), bh = m_bitmap->GetHeight();
    // 341 x 391 is the span of kPreviewArea and (200.5, 235.5) its centre. A bitmap 270 pixels
    // wide and 382 high scales by about 1.024, giving dw 275 and left 63.
    const double scale = std::min(341.0 / bw, 391.0 / bh);
    const int dw = static_cast<int>(bw * scale - 1), dh = static_cast<int>(bh * scale - 1);
    const int left = static_cast<int>(200.5 - dw / 2), top = static_cast<int>(235.5 - dh / 2);
    m_image = QRect(QPoint(left, top), QPoint(left + dw - 1, top + dh - 1));
    // The stretched picture is kept with the bitmap, for the paints of
    // every tracked mouse move.
    if (m_scaled.size() != QSize(dw, dh))
        m_scaled = m_wrapped.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(QPoint(left, top), m_scaled);
    // The image's place and size depend on the page, so a marker left outside moves 10 pixels in
    // from the edge: the initial x of 10 becomes 73 when the image starts at 63.
    if (m_marker.y() < m_image.top()) m_marker.setY(m_image.top() + 10);
    if (m_marker.y() > m_image.bottom()) m_marker.setY(m_image.bottom() - 10);
    if (m_marker.x() < m_image.left()) m_marker.setX(m_image.left() + 10);
    if (m_marker.x() > m_image.right()) m_marker.setX(m_image.right() - 10);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(m_image.left(), m_marker.y(), m_image.right(), m_marker.y());
    painter.drawLine(m_marker.x(), m_image.top(), m_marker.x(), m_image.bottom());
}

bool ViewDocDlg::GetPagePoint(QPointF& out) const {
    if (!m_bitmap || m_image.width() <= 0 || m_image.height() <= 0) return false;
    // The image rectangle shows the whole bitmap: a dialog pixel is
    // bw / dw bitmap pixels.
    const double bx = (m_marker.x() - m_image.left()) * static_cast<double>(m_bitmap->GetWidth()) / m_image.width();
    const double by = (m_marker.y() - m_image.top()) * static_cast<double>(m_bitmap->GetHeight()) / m_image.height();
    const XK::CFX_Matrix& m = m_matrix;
    // The matrix maps a page point to bitmap pixels as a*x + c*y + e and b*x + d*y + f; with e and
    // f taken off, Cramer's rule solves for the page point. A zero det has no solution.
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    if (det == 0) return false;
    const double x = bx - m.e, y = by - m.f;
    out = QPointF((m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det);
    return true;
}
