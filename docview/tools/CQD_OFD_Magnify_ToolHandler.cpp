/*
 * Shows a magnifying glass that follows the pointer and carries a picture of the page in its round
 * lens. The work is split in two: each mouse move stores the pointer, the lens rectangle and a
 * freshly rendered lens image, then asks for a repaint, and Draw only paints what was stored.
 * Rendering takes a different route for OFD documents than for others, but both end in the same
 * QImage.
 */
#include "docview/tools/CQD_OFD_Magnify_ToolHandler.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include "app/IQD_App.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/tools/CQD_ViewToolBand.h"
#include "docview/tools/ViewToolRendering.h"

CQD_OFD_Magnify_ToolHandler::CQD_OFD_Magnify_ToolHandler(IQD_App* app)
    : m_app(app), m_glass(QStringLiteral(":/res/tools/Magnifier.png")) {}

void CQD_OFD_Magnify_ToolHandler::Activate() {
    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    // Only an OFD document has its annotation selection cleared and its pages refreshed; for
    // another kind the pointer stays null.
    if (auto* document = active && active->IsOfdDocument() ? dynamic_cast<CQD_OFD_Document*>(active) : nullptr) {
        document->ClearAnnotSelection();
        document->RefreshPages();
    }
}

QRect CQD_OFD_Magnify_ToolHandler::GlassRect(const QPoint& pointer) {
    QRect rect;
    // setCoords takes inclusive corners, so the glass is 183 + 183 + 1 = 367 pixels wide and high.
    rect.setCoords(pointer.x() - 183, pointer.y() - 183, pointer.x() + 183, pointer.y() + 183);
    return rect;
}

QRect CQD_OFD_Magnify_ToolHandler::LensRect(const QPoint& pointer) {
    QRect rect;
    // The lens sits up and left of the glass's centre: for a pointer at (500, 400) it spans x 337
    // to 606 and y 237 to 506.
    rect.setCoords(pointer.x() - 163, pointer.y() - 163, pointer.x() + 106, pointer.y() + 106);
    return rect;
}

bool CQD_OFD_Magnify_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    QWidget* widget = view->GetDisplayView();
    if (widget) widget->setCursor(Qt::BlankCursor);
    // Outside the page the glass stops at the page edge instead of following the pointer.
    m_pointer = PageRectContains(view, point) ? point : ClampPointIntoPage(view, point);
    m_lensRect = LensRect(m_pointer);
    const XK::CFX_RectF area =
        view->DeviceRectToPage(m_lensRect.left(), m_lensRect.top(), m_lensRect.right(), m_lensRect.bottom());
    // Dropped first, so the previous picture is not kept if rendering yields nothing.
    m_lens = QImage();
    IQD_Base_Document* document = view->GetDocument();
    if (document && document->GetDocType() == 2) {
        m_lens = BitmapToImage(
            RenderOfdLens(m_app, dynamic_cast<IQD_OFD_PageView*>(view), area, m_lensRect.width(), m_lensRect.height())
                .get());
    } else {
        // This route takes the lens in view pixels, not the page area computed above.
        m_lens = BitmapToImage(RenderPdfLens(view, m_lensRect).get());
    }
    if (widget) widget->update();
    return true;
}

QPixmap CQD_OFD_Magnify_ToolHandler::CircularPixmap(const QPixmap& pixmap) {
    if (pixmap.isNull()) return {};
    const int size = pixmap.width();
    const QPixmap scaled =
        pixmap.size() == QSize(size, size)
            ? pixmap
            : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap round(size, size);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, size, size);
    // The clip must be set before the picture is drawn; the corners outside the circle stay
    // transparent and let the glass show through.
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(0, 0, size, size), scaled);
    return round;
}

bool CQD_OFD_Magnify_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!view) return false;
    painter->save();
    painter->drawImage(GlassRect(m_pointer), m_glass);
    if (!m_lens.isNull()) painter->drawPixmap(m_lensRect, CircularPixmap(QPixmap::fromImage(m_lens)));
    painter->restore();
    return true;
}
