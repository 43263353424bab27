// The preview of the add-content dialog: the chosen page of the source
// (an OFD page through the render core with its seals hidden, a PDF page
// through the PDF document's own render with its annotations), fitted
// into the widget less 3 pixels a side and centred on grey; in source-size
// mode a dashed grey rectangle marks the region that will be copied (the
// box's size from the page's top left, at most the page). It renders when
// the page, the mode or its size changes, never in a paint. GUI thread
// only.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;

namespace XK {
class CDocument;
class PdfDocument;
}  // namespace XK

class CQD_POO_Preview : public QWidget {
public:
    explicit CQD_POO_Preview(QWidget* parent = nullptr);

    // The document shown (not owned): the OFD one or the PDF one.
    void SetDocument(IQD_App* app, XK::CDocument* ofd, XK::PdfDocument* pdf, bool isOfd);
    // The content box, millimetres.
    void SetBox(const XK::CFX_RectF& box) { m_box = box; }
    // Page n (1-based, not below 1) rendered and shown.
    void SetPage(int n);
    // 0 source size, 1 scale to box; a change renders.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    int GetPageIndex() const { return m_pageIndex; }

    // How often a page was rendered, and the last picture with where it
    // sits in the widget.
    int RenderCount() const { return m_renders; }
    const QImage& Picture() const { return m_picture; }
    QRect PictureRect() const { return m_drawRect; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();

    IQD_App* m_app = nullptr;
    XK::CDocument* m_ofd = nullptr;
    XK::PdfDocument* m_pdf = nullptr;
    bool m_isOfd = true;
    int m_mode = 0;
    int m_pageIndex = -1;
    XK::CFX_RectF m_box;
    QRect m_drawRect{0, 0, 0, 0};
    QImage m_picture;
    int m_renders = 0;
};
