/*
 * Does the work common to the seal tools: it follows the pointer, draws the chosen seal there and
 * ends the placement. The seal itself stays in the signing service and is fetched anew on each
 * call, so dropping it there takes effect at the next move or paint. Moves set m_pointer and ask
 * for a repaint, and DrawPreview then draws at that point. The derived tool supplies the seal's
 * device size and the switch to "Hand".
 */
#include "seal/CQD_SealToolBase.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include "app/IQD_App.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_PageView.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"

bool IsPointOnSealPage(const XK::CFX_RectF& page, const QPoint& point) {
    const float x = static_cast<float>(point.x());
    const float y = static_cast<float>(point.y());
    // Right and bottom are outside, so with left 10 and width 100 x may be 10 to 109 but not 110.
    return page.left <= x && x < page.left + page.width && page.top <= y && y < page.top + page.height;
}

QPoint ClampSealPointer(const QPoint& point, const XK::CFX_RectF& page, const QSize& sealSize) {
    // With left 10, width 200 and a seal 51 wide, hw is 25: x 20 becomes 35 and x 200 becomes 185.
    // On a page narrower than the seal both tests can hold, and the second one decides: width 40
    // from 0 and a seal 100 wide turn x 20 into -10.
    const int hw = sealSize.width() / 2;
    const int hh = sealSize.height() / 2;
    int x = point.x();
    int y = point.y();
    if (static_cast<float>(point.x()) < page.left + static_cast<float>(hw)) x = static_cast<int>(page.left + hw);
    if (static_cast<float>(point.x()) > page.left + page.width - static_cast<float>(hw))
        x = static_cast<int>(page.left + page.width - static_cast<float>(hw));
    if (static_cast<float>(point.y()) < page.top + static_cast<float>(hh)) y = static_cast<int>(page.top + hh);
    if (static_cast<float>(point.y()) > page.top + page.height - static_cast<float>(hh))
        y = static_cast<int>(page.top + page.height - static_cast<float>(hh));
    return {x, y};
}

QImage SealPreviewImage(const QImage& picture, const QSize& size, int degrees) {
    if (picture.isNull() || size.isEmpty()) return {};
    const QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Whole turns, 0, 360 or -360, skip the transformation.
    if (degrees % 360 == 0) return scaled;
    return scaled.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
}

void DrawSealPreview(QPainter* painter, const QImage& picture, const QSize& size, int degrees,
                     const QPoint& pointer) {
    const QImage preview = SealPreviewImage(picture, size, degrees);
    if (preview.isNull() || !painter) return;
    // Real halves, cut to whole pixels after the subtraction: pointer 100 and width 25 give 87.5,
    // then 87.
    const QPoint corner(static_cast<int>(pointer.x() - size.width() / 2.0),
                        static_cast<int>(pointer.y() - size.height() / 2.0));
    painter->drawImage(QRect(corner, size), preview);
}

CSeal_Sign* CQD_SealToolBase::Signer() const { return m_module ? m_module->GetSealSign() : nullptr; }

std::shared_ptr<SealInfo> CQD_SealToolBase::CurrentSeal() const {
    CSeal_Sign* sign = Signer();
    return sign ? sign->GetCurrentSeal() : nullptr;
}

bool CQD_SealToolBase::HasSealPicture() const {
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    return seal && !seal->imageInfo.pImage.isNull();
}

QSize CQD_SealToolBase::MillimetreSealSize(IQD_PageView* view) const {
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    if (!seal || !view) return {};
    // The rectangle lies at the page origin because only its size is wanted; the view brings in
    // its own scale.
    const QRect device = view->PageRectToDevice(
        {0, 0, static_cast<float>(seal->imageInfo.width), static_cast<float>(seal->imageInfo.height)});
    return device.size();
}

XK::CFX_RectF CQD_SealToolBase::MillimetreSealRect(IQD_PageView* view, const QPoint& point) const {
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    if (!seal || !view) return {};
    const QPointF centre = view->DevicePointToPage(point.x(), point.y());
    const float width = static_cast<float>(seal->imageInfo.width);
    const float height = static_cast<float>(seal->imageInfo.height);
    // Left, top, width, height: a 40 by 30 seal centred on (105, 148) gives left 85 and top 133.
    return {static_cast<float>(centre.x()) - width * 0.5f, static_cast<float>(centre.y()) - height * 0.5f, width,
            height};
}

void CQD_SealToolBase::RepaintView(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

bool CQD_SealToolBase::StartTracking(IQD_PageView* view, const QPoint& point) {
    if (!view || !IsPointOnSealPage(view->GetPageRect(), point)) return false;
    m_tracking = true;
    // The press is noted as it is; holding the seal inside the page is left to OnMouseMove.
    m_pointer = point;
    return true;
}

bool CQD_SealToolBase::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (!view || view->GetPageIndex() < 0) return false;
    const XK::CFX_RectF page = view->GetPageRect();
    if (!IsPointOnSealPage(page, point)) return false;
    // Noted before the hold test, so the position is current once moves are shown again.
    m_pointer = point;
    if (m_hold) return true;
    if (CurrentSeal()) {
        // With a seal chosen, moving over the page is enough to start tracking; no press is
        // needed.
        m_tracking = true;
        m_pointer = ClampSealPointer(point, page, SealDeviceSize(view));
    }
    RepaintView(view);
    return true;
}

void CQD_SealToolBase::DrawPreview(IQD_PageView* view, QPainter* painter, int degrees) {
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    if (!seal || seal->imageInfo.pImage.isNull() || !view || !painter) return;
    DrawSealPreview(painter, seal->imageInfo.pImage, SealDeviceSize(view), degrees, m_pointer);
    // Reached only when there was a preview to draw; without a seal or its picture a paint leaves
    // the hold as it is.
    m_hold = false;
}

void CQD_SealToolBase::DropSeal(bool refresh) {
    CSeal_Sign* sign = Signer();
    if (!sign || !sign->GetCurrentSeal()) return;
    // Cleared before the redraw, so a paint that follows finds no seal to preview.
    sign->ClearCurrentSeal();
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    document->UpdateView(refresh);
    RepaintView(document->GetCurrentPageView());
}

void CQD_SealToolBase::CancelPlacement(bool refresh) {
    if (CSeal_Sign* sign = Signer()) {
        sign->ClearCurrentSeal();
        sign->SetSigning(false);
    }
    // Holds back previews while the document is redrawn; EndPlacement below lifts it again, since
    // with the seal gone no paint would.
    m_hold = true;
    if (IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr) {
        document->UpdateView(refresh);
        RepaintView(document->GetCurrentPageView());
    }
    EndPlacement();
    m_pointer = QPoint();
}

void CQD_SealToolBase::EndPlacement() {
    // The tool switch runs while the flags still stand; they are cleared after it, whatever it did
    // to them. m_pointer is not touched here, so CancelPlacement resets it itself.
    MakeHandCurrent();
    m_tracking = false;
    m_hold = false;
}
