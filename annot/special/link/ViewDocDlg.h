// "设置跳转位置": a preview of one page of the active OFD document on which
// the user clicks the point a link goes to. The page is rendered into a
// premultiplied BGRA bitmap fitted into 331 x 381 pixels (RenderPageToBitmap
// with its display matrix) and stretched into the preview area; the bitmap
// is kept and rendered again only when the page or the preview's size
// changes. A red cross marks the point; the spin box and the scroll bar
// choose the page.
//
// The point converts to page millimetres through the image rectangle, the
// bitmap's pixels and the inverse of the display matrix, so the page's box
// origin, its crop box and its rotation all count. GUI thread only; modal,
// on its caller's stack.
#pragma once

#include <memory>

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include "ofd/pdfext/CFX_Matrix.h"

class IQD_OFD_Document;
class IQD_App;

namespace XK {
class CFX_DIBitmap;
}

namespace Ui {
class ViewDocDlg;
}

class ViewDocDlg : public QDialog {
    Q_OBJECT

public:
    ViewDocDlg(IQD_App* app, QWidget* parent);
    ~ViewDocDlg() override;

    int GetPageIndex() const { return m_pageIndex; }
    QPoint GetMarker() const { return m_marker; }
    // left, top, right, bottom in dialog pixels (right and bottom
    // inclusive); all 0 before the first paint.
    QRect GetImageRect() const { return m_image; }
    // The marker as a point of the shown page in millimetres; false before
    // a preview was drawn.
    bool GetPagePoint(QPointF& out) const;
    // The preview's bitmap size before the extra pixel (331 or 381 on its
    // long side), and the display matrix of the last rendering.
    QSize GetPreviewSize() const { return m_previewSize; }
    const XK::CFX_Matrix& GetDisplayMatrix() const { return m_matrix; }
    // The kept bitmap (null before the first paint) and how often the page
    // was rendered.
    const XK::CFX_DIBitmap* GetBitmap() const { return m_bitmap.get(); }
    int GetRenderCount() const { return m_renders; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_spinBox_valueChanged(int value);
    void on_VScrollBar_valueChanged(int value);
    void on_toolButton_clicked();
    void on_toolButton_cancel_clicked();

private:
    // Renders the shown page when the kept bitmap is not of it.
    void EnsurePreview();
    bool InImage(const QPoint& point) const;

    IQD_App* m_app;
    IQD_OFD_Document* m_document;
    std::unique_ptr<Ui::ViewDocDlg> m_ui;
    int m_pageIndex = 0;
    QPoint m_marker{10, 10};
    QRect m_image{QPoint(0, 0), QPoint(0, 0)};
    bool m_tracking = false;
    std::unique_ptr<XK::CFX_DIBitmap> m_bitmap;
    QImage m_wrapped;
    QImage m_scaled;
    int m_bitmapPage = -1;
    QSize m_previewSize;
    XK::CFX_Matrix m_matrix;
    int m_renders = 0;
};
