/*
 * A left release drives the work here: OnLButtonUp checks the page and the chosen seal, raises the
 * signer's signing flag and calls AddSeal. AddSeal signs into a temporary file next to the source
 * and swaps that file in only after signing has succeeded. The document's stream and page views
 * are reopened on the way, so the order of the steps in AddSeal matters. Pointer tracking, the
 * preview and the end of a placement come from the base class, the chosen seal and its angle from
 * the shared CSeal_Sign.
 */
#include "seal/CQD_Seal_PDF_ToolHandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "app/helpers/TextHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/SafeSave.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/ReplaceDocumentFile.h"

namespace {

const QString kGeneralLog = QStringLiteral("OFD_General");
const QString kSealLog = QStringLiteral("OFD_Seal");

IQD_PDF_Provider* PdfProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetPDFProvider() : nullptr;
}

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// A point is 1/72 inch and an inch 25.4 mm, so 40 mm give about 113.39 points.
float Points(int millimetres) { return static_cast<float>(millimetres) / 25.4f * 72.0f; }

// The texts are looked up in the translation context "CSeal_Sign"; a translation filed under
// another class would not be found.
void Inform(IQD_App* app, const char* text) {
    ShowMessageBox(app ? app->GetMainWindow() : nullptr, QCoreApplication::translate("CSeal_Sign", text),
                   kIconInformation);
}

}  // namespace

XK::CFX_RectF PdfSealRect(const QPointF& centre, int widthMm, int heightMm) {
    // Each side is cut to whole points before centring: 40 mm become 113, so a 40 by 40 mm seal
    // centred at (300, 400) gets left 243.5, top 343.5 and sides of 113.
    const int wp = static_cast<int>(Points(widthMm));
    const int hp = static_cast<int>(Points(heightMm));
    return {static_cast<float>(centre.x() - wp * 0.5), static_cast<float>(centre.y() - hp * 0.5),
            static_cast<float>(wp), static_cast<float>(hp)};
}

CQD_Seal_PDF_ToolHandler::CQD_Seal_PDF_ToolHandler(IQD_App* app, CQD_Seal_Instance* module)
    : CQD_SealToolBase(app, module) {}

QSize CQD_Seal_PDF_ToolHandler::SealDeviceSize(IQD_PageView* view) const {
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    if (!seal || !view) return {};
    // Takes the uncut size, 113.39 points for 40 mm, so the preview can be a fraction of a point
    // larger than the rectangle AddSeal writes.
    return view->PageRectToDevice({0, 0, Points(seal->imageInfo.width), Points(seal->imageInfo.height)}).size();
}

void CQD_Seal_PDF_ToolHandler::Deactivate() { DropSeal(false); }

bool CQD_Seal_PDF_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    return StartTracking(view, point);
}

bool CQD_Seal_PDF_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    CSeal_Sign* sign = Signer();
    DrawPreview(view, painter, sign ? -sign->GetRotation() : 0);
    return true;
}

bool CQD_Seal_PDF_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    CSeal_Sign* sign = Signer();
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    // A release off the page or a seal without a picture ends here, before the signing flag is
    // raised.
    if (!view || !IsPointOnSealPage(view->GetPageRect(), point) || !seal || seal->imageInfo.pImage.isNull())
        return false;
    m_hold = true;
    sign->SetSigning(true);
    // The event's point served for the page test; the seal is placed at m_pointer.
    const bool sealed = AddSeal(view, m_pointer);
    sign->SetSigning(false);
    if (IQD_Base_Document* document = m_app->GetActiveDocument()) document->UpdateView(false);
    RepaintView(view);
    EndPlacement();
    return sealed;
}

bool CQD_Seal_PDF_ToolHandler::OnRButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) {
    CancelPlacement(false);
    return false;
}

void CQD_Seal_PDF_ToolHandler::MakeHandCurrent() {
    if (IQD_PDF_Provider* provider = PdfProvider(m_app)) provider->SetCurrentTool(QStringLiteral("Hand"));
}

bool CQD_Seal_PDF_ToolHandler::AddSeal(IQD_PageView* view, const QPoint& point) {
    WriteLog(QStringLiteral("CQD_Seal_PDF_ToolHandler::AddSeal begin"), kGeneralLog);
    IQD_Base_Document* document = m_app->GetActiveDocument();
    // The cast gives null for a missing document as well as for one of another kind, so the test
    // of pdf below also covers the later use of document.
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    CSeal_Sign* sign = m_module->GetSealSign();
    const std::shared_ptr<SealInfo> seal = sign->GetCurrentSeal();
    if (!pdf || !seal) return false;
    const QString path = document->GetSourceFileName();
    if (path.isEmpty()) return false;
    WriteLog(QStringLiteral("CQD_Seal_PDF_ToolHandler::AddSeal 01"), kSealLog);
    // The document's own stream is closed first so that it does not count in the lock test. It is
    // reopened whatever the test says, because the document must be readable again on the refusal
    // path too.
    pdf->CloseStream();
    const bool locked = IsFileLocked(path);
    pdf->Reopen(path, true);
    if (locked) {
        // Dropped before the message is shown, so that signing is no longer marked as running
        // while the user reads it.
        sign->SetSigning(false);
        Inform(m_app, "无法进行电子签章。请确认文档是否是只读或者其他应用程序正在使用。");
        return false;
    }
    const QString temp = QString::fromStdWString(XK::OpenSiblingTempFile(path.toStdWString()));
    if (temp.isEmpty()) {
        sign->SetSigning(false);
        Inform(m_app, "由于文件权限或其他原因，导致签章失败！");
        return false;
    }
    WriteLog(QStringLiteral("CQD_Seal_PDF_ToolHandler::AddSeal 02"), kSealLog);
    const std::unique_ptr<XK::CFX_DIBitmap> picture = SealBitmapOf(seal->imageInfo.pImage);
    const XK::CFX_RectF rect =
        PdfSealRect(view->DevicePointToPage(point.x(), point.y()), seal->imageInfo.width, seal->imageInfo.height);
    WriteLog(QStringLiteral("doc seal rect l=%1,t=%2,w=%3,h=%4")
                 .arg(rect.left)
                 .arg(rect.top)
                 .arg(static_cast<int>(rect.width))
                 .arg(static_cast<int>(rect.height)),
             kGeneralLog);
    WriteLog(QStringLiteral("CQD_Seal_PDF_ToolHandler::AddSeal 04"), kSealLog);
    // Zero means success. The signed copy goes to temp, and the document's own file is left for
    // the swap below.
    const int result = sign->AddSeal_PDF(picture.get(), XK::CStreamRef(), seal, view->GetPageIndex(), rect, temp,
                                         nullptr, sign->GetRotation());
    WriteLog(QStringLiteral("CQD_Seal_PDF_ToolHandler::AddSeal Sign_PDF res=%1").arg(result), kSealLog);
    IQD_OFD_Provider* ofd = OfdProvider(m_app);
    const QString sealId = AnsiToQString(seal->sealId);
    if (result != 0) {
        sign->SetSigning(false);
        // Without this, whatever a failed signing wrote would stay behind in the document's
        // folder.
        QFile::remove(temp);
        if (ofd) ofd->PostSealEvent(QStringLiteral("0"), QStringLiteral("sign"), QStringLiteral("sealId"), sealId);
        return false;
    }
    if (ofd) ofd->PostSealEvent(QStringLiteral("1"), QStringLiteral("sign"), QStringLiteral("sealId"), sealId);
    // Taken before the swap, because the page is looked up again by this index among the new
    // views.
    const int pageIndex = view->GetPageIndex();
    const bool replaced = ReplaceDocumentFile(document, temp);
    if (!replaced) Inform(m_app, "由于文件权限或其他原因，导致签章失败！");
    // The page views are made anew by the reopen: the annotation list of the
    // page sealed is read from the new file.
    if (auto* page = dynamic_cast<IQD_PDF_PageView*>(pdf->GetPageViewAt(pageIndex))) page->ReloadAnnotList();
    WriteLog(QStringLiteral("CQD_Seal_PDF_ToolHandler::AddSeal 08"), kSealLog);
    sign->SetSigning(false);
    return replaced;
}
