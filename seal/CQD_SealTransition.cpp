#include "seal/CQD_SealTransition.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"

namespace {

constexpr int kDocOfd = 2;

QString Tr(const char* text) { return QCoreApplication::translate("CQD_SealTransition", text); }

bool Preference(IQD_App* app, const char* key, bool fallback) {
    IQD_RegistryManager* settings = app ? app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(QString::fromLatin1(key), fallback, QStringLiteral("prefersetting")).toBool()
                    : fallback;
}

XK::CSigns* SignaturesOf(IQD_Base_Document* document) {
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    return model ? model->GetSignatures() : nullptr;
}

void Redraw(IQD_Base_Document* document) {
    if (!document) return;
    document->UpdateView(true);
    if (IQD_PageView* current = document->GetCurrentPageView())
        if (QWidget* widget = current->GetDisplayView()) widget->update();
}

}  // namespace

CQD_SealTransition::CQD_SealTransition(IQD_App* app, CQD_Seal_Instance* module)
    : m_app(app), m_module(module), m_userId(GetConfigUserId()) {}

CQD_SealTransition::~CQD_SealTransition() = default;

bool CQD_SealTransition::VerifyCommandOn() const {
    return m_module && m_module->GetCommandFlag(SealCommandFlag::kVerifyShown) &&
           m_module->GetCommandFlag(SealCommandFlag::kVerifyEnabled);
}

bool CQD_SealTransition::VerifyAndShow(IQD_Base_Document* document, XK::CSign* sign) {
    const int providers = m_module->GetOESLibraryMgr()->GetProviderCount();
    CSeal_Verify* verify = m_module->GetSealVerify();
    // With its dialogs the verifier leaves the caller's status alone except
    // for a modified document; what it stored for the signature says the
    // rest.
    int status = -1;
    if (verify->VerifyOneSignature(sign, status, true)) {
        sign->SetStampsGrey(false);
        return true;
    }
    if (status == -1) status = verify->GetStatus(sign);
    // 2 and 3: the signature has no signed value to check.
    const bool abnormal = status == kSealUnsigned || status == kSealNoValue;
    if (abnormal)
        ShowMessageBox(m_app->GetMainWindow(), Tr("验证失败，签名数据存在异常，文档状态未知"), kIconInformation);
    if (Preference(m_app, "bSetGrey", true)) sign->SetStampsGrey(true);
    Redraw(document);
    if (providers == 0 && !abnormal)
        WriteLog(QStringLiteral("未检测到任何签章插件，请确认签章插件是否放置正确"), QStringLiteral("OFD_General"));
    return false;
}

bool CQD_SealTransition::VerifyOnClick(IQD_PageView* view, const QPoint& /*point*/, void* signature) {
    if (!view || !signature || !VerifyCommandOn()) return false;
    IQD_Base_Document* document = view->GetDocument();
    if (!document || document->GetDocType() != kDocOfd) return false;
    if (!Preference(m_app, "bClickVerify", false)) return false;
    return VerifyAndShow(document, static_cast<XK::CSign*>(signature));
}

bool CQD_SealTransition::ShowSignatureContextMenu(IQD_PageView* view, const QPoint& point, void* signature) {
    if (!view || !signature || !VerifyCommandOn()) return false;
    IQD_Base_Document* document = view->GetDocument();
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    // PDF fields and OPG pages are not handled here yet.
    if (!document || !ui || document->GetDocType() != kDocOfd) return false;
    auto* sign = static_cast<XK::CSign*>(signature);
    const int choice = ui->ShowContextMenu(QStringLiteral("RightMouseMenu_SG"), view->GetDisplayView(), point.x(),
                                           point.y());
    switch (choice) {
    case 0: return false;
    case kCmdSealVerifyOne: return VerifyAndShow(document, sign);
    case kCmdSealRevoke: DeleteSignature(document, sign); return true;
    default: return true;
    }
}

bool CQD_SealTransition::DeleteSignature(IQD_Base_Document* document, XK::CSign* sign) {
    XK::CSigns* signs = SignaturesOf(document);
    const int index = signs && sign ? signs->IndexOf(sign) : -1;
    if (index < 0) return false;
    // The result kept for the signature goes with it: its address may be
    // reused by a later signature.
    m_module->GetSealVerify()->ForgetResult(sign);
    signs->DeleteSign(index, true);
    document->SetModified(true);
    Redraw(document);
    RefreshSignaturePanel(m_app);
    return true;
}

void CQD_SealTransition::SetCommandVisible(const QString& name, bool flag) {
    if (!m_module) return;
    if (name == QLatin1String("sealsign"))
        m_module->SetCommandFlag(SealCommandFlag::kSealShown, flag);
    else if (name == QLatin1String("verifysign"))
        m_module->SetCommandFlag(SealCommandFlag::kVerifyShown, flag);
}

void CQD_SealTransition::SetCommandEnabled(const QString& name, bool flag) {
    if (!m_module) return;
    if (name == QLatin1String("sealsign") || name == QLatin1String("d_sealsign"))
        m_module->SetCommandFlag(SealCommandFlag::kSealEnabled, flag);
    else if (name == QLatin1String("verifysign") || name == QLatin1String("d_verifysign"))
        m_module->SetCommandFlag(SealCommandFlag::kVerifyEnabled, flag);
}

bool CQD_SealTransition::IsSigning() { return m_module && m_module->GetSealSign()->IsSigning(); }

bool CQD_SealTransition::VerifyActiveDocument(int unused) {
    if (CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app)) module->GetSealVerify()->VerifyDocumentSignatures(unused);
    return true;
}

bool CQD_SealTransition::VerifyAllSignatures() {
    if (CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app)) module->GetSealVerify()->VerifyAllOfdSignatures();
    return true;
}
