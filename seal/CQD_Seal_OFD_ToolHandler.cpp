/*
 * Three routes lead to one signing step, SealAt: a mouse release, a page index with a rectangle,
 * and a stamp laid earlier for fine adjustment. Each works out its boundary in page millimetres,
 * switches the signing service's signing state on around SealAt, and refreshes the view and the
 * signature panel afterwards. The chosen seal lives in the signing service rather than here; the
 * two maps keep a provider and a seal name per document, so that a seal laid for adjustment can be
 * selected again later.
 */
#include "seal/CQD_Seal_OFD_ToolHandler.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_StampAnnot.h"
#include "ofd/page/CPage.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"

namespace {

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

CQD_Seal_OFD_ToolHandler::CQD_Seal_OFD_ToolHandler(IQD_App* app, CQD_Seal_Instance* module)
    : CQD_SealToolBase(app, module) {}

QSize CQD_Seal_OFD_ToolHandler::SealDeviceSize(IQD_PageView* view) const { return MillimetreSealSize(view); }

void CQD_Seal_OFD_ToolHandler::Deactivate() { DropSeal(true); }

// The maps are keyed by the document's address, so entries must go with the document; a later
// document at the same address would otherwise inherit its seal.
void CQD_Seal_OFD_ToolHandler::ForgetDocument(IQD_Base_Document* document) {
    m_adjustProviders.erase(document);
    m_adjustSeals.erase(document);
}

bool CQD_Seal_OFD_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // Annotation selection is cleared only for an OFD document, but tracking starts in either
    // case.
    if (auto* document = dynamic_cast<IQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr)) {
        document->ClearAnnotSelection();
        document->RefreshPages();
    }
    return StartTracking(view, point);
}

bool CQD_Seal_OFD_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    auto* ofdView = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* page = ofdView ? ofdView->GetSdkPage() : nullptr;
    // A view that is not an OFD view, or has no page, gets the preview unrotated.
    DrawPreview(view, painter, page ? page->GetRotate() : 0);
    return true;
}

bool CQD_Seal_OFD_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    CSeal_Sign* sign = Signer();
    // A release off the page, or without a seal picture, returns before EndPlacement, so the
    // placement is not ended here.
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    if (!view || !IsPointOnSealPage(view->GetPageRect(), point) || !seal || seal->imageInfo.pImage.isNull())
        return false;
    // Fine adjustment leaves before the signing state is touched: it lays a stamp at the release
    // point and signs nothing yet. The direct route below places the seal at m_pointer instead.
    if (sign->IsFineAdjust()) return AddAdjustableSeal(view, point);
    m_hold = true;
    sign->SetSigning(true);
    const bool sealed = AddSeal(view, m_pointer);
    sign->SetSigning(false);
    if (sealed) {
        if (IQD_Base_Document* document = m_app->GetActiveDocument()) document->UpdateView(true);
        RepaintView(view);
    }
    // Reached whether or not the seal was applied, so a failed signing also ends the placement.
    EndPlacement();
    RefreshSignaturePanel(m_app);
    return true;
}

bool CQD_Seal_OFD_ToolHandler::OnRButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) {
    CancelPlacement(true);
    return true;
}

void CQD_Seal_OFD_ToolHandler::MakeHandCurrent() {
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->SetCurrentTool(QStringLiteral("Hand"));
}

bool CQD_Seal_OFD_ToolHandler::AddSeal(IQD_PageView* view, const QPoint& point) {
    return SealAt(view->GetPageIndex(), MillimetreSealRect(view, point));
}

// Signs and logs, no more: callers set the signing state before and do the repainting after. The
// log line is written on failure too.
bool CQD_Seal_OFD_ToolHandler::SealAt(int pageIndex, const XK::CFX_RectF& boundary) {
    CSeal_Sign* sign = m_module->GetSealSign();
    const bool sealed = sign->SealOfdDocument(pageIndex, boundary, false);
    WriteLog(QStringLiteral("CQD_Seal_OFD_ToolHandler::AddSeal end"), QStringLiteral("OFD_General"));
    return sealed;
}

bool CQD_Seal_OFD_ToolHandler::AddSeal(int pageIndex, const QRectF& rect) {
    CSeal_Sign* sign = Signer();
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    // Page indexes count from zero, so a document of 3 pages takes 0 to 2. A rectangle whose width
    // or height is zero or negative is refused before signing starts.
    if (!seal || !document || pageIndex < 0 || pageIndex >= document->GetPageCount() || rect.isEmpty())
        return false;
    sign->SetSigning(true);
    const bool sealed =
        SealAt(pageIndex, {static_cast<float>(rect.x()), static_cast<float>(rect.y()), static_cast<float>(rect.width()),
                           static_cast<float>(rect.height())});
    sign->SetSigning(false);
    if (sealed) {
        document->UpdateView(true);
        RepaintView(document->GetCurrentPageView());
        RefreshSignaturePanel(m_app);
    }
    return sealed;
}

bool CQD_Seal_OFD_ToolHandler::AddAdjustableSeal(IQD_PageView* view, const QPoint& point) {
    CSeal_Sign* sign = m_module->GetSealSign();
    const std::shared_ptr<SealInfo> seal = sign->GetCurrentSeal();
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument());
    auto* ofdView = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* page = ofdView ? ofdView->GetSdkPage() : nullptr;
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    IQD_StampAnnot* stamps = provider ? provider->GetStampService() : nullptr;
    if (!seal || seal->imageInfo.pImage.isNull() || !document || !page || !stamps) return false;
    // Noted before EndPlacement, while the choice is still at hand. A second adjustable seal on
    // the same document overwrites the first one's entry.
    m_adjustProviders[document] = sign->GetProvider();
    m_adjustSeals[document] = seal->name;
    const XK::CFX_RectF boundary = MillimetreSealRect(view, point);
    // The picture goes to the stamp from memory: a seal picture left in a
    // file could be lifted to forge a stamp.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!seal->imageInfo.pImage.save(&buffer, "PNG")) return false;
    stamps->AddStampData(page->GetID(), png, QStringLiteral("png"), boundary, XK::CFX_RectF{}, false,
                         QStringLiteral("SignAdjust"));
    EndPlacement();
    document->SetHasUnlockedSeal(true);
    return true;
}

bool CQD_Seal_OFD_ToolHandler::ApplyAdjustedSeal(IQD_PageView* view, const XK::CFX_RectF& boundary) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr);
    CSeal_Sign* sign = Signer();
    if (!document || !sign || !view) return false;
    const auto provider = m_adjustProviders.find(document);
    const auto seal = m_adjustSeals.find(document);
    // The remembered provider is set before the seal is selected by name. A document without an
    // entry passes empty strings, and a failed selection returns before the signing state is
    // switched on.
    sign->SetProvider(provider == m_adjustProviders.end() ? QString() : provider->second, QString());
    if (!sign->SelectSeal(seal == m_adjustSeals.end() ? QString() : seal->second)) return false;
    sign->SetSigning(true);
    const bool sealed = SealAt(view->GetPageIndex(), boundary);
    sign->SetSigning(false);
    // On failure the unlocked-seal state stays as it was, since it is cleared only at the end of a
    // successful run.
    if (!sealed) return false;
    document->UpdateView(true);
    RepaintView(view);
    document->ClearModified();
    // Changing tools comes after signing because Deactivate drops the chosen seal.
    if (IQD_OFD_Provider* ofd = OfdProvider(m_app)) ofd->SetCurrentTool(QStringLiteral("Hand"));
    RefreshSignaturePanel(m_app);
    document->SetHasUnlockedSeal(false);
    document->SetUnlockedSeal(nullptr);
    return true;
}
