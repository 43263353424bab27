/*
 * Joins the signature tree with the verifier: an action on the current row is routed by the row's
 * kind to the OFD, PDF or OPG package check, and the result is written back into the tree. The
 * tree and the action bar exist only after InitPanel, so methods that may run earlier test them
 * for null. Results also arrive from outside through the two update methods, which find their row
 * by the signature object or by the PDF key. Rows hold pointers to the open document's signatures,
 * so UpdatePanel rebuilds the tree.
 */
#include "seal/CQD_SignPanelWidget.h"

#include <vector>

#include <QCursor>
#include <QMenu>
#include <QStandardItem>
#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_PageView.h"
#include "docview/opg/IQD_OPG_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/package/CSign.h"
#include "ofd/package/OpgPackage.h"
#include "ofd/seal/Oes.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_SignTreeWidget.h"
#include "seal/CSeal_CertInfoDlg.h"
#include "seal/CSeal_ParserCert.h"
#include "seal/CSeal_Verify.h"
#include "seal/CSeal_VerifyResultDlg.h"

namespace {

// Reads a user preference; fallback is the answer without a settings store and is otherwise passed
// on as the default for the key.
bool Setting(IQD_App* app, const char* key, bool fallback) {
    IQD_RegistryManager* settings = app ? app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(QString::fromLatin1(key), fallback, QStringLiteral("prefersetting")).toBool()
                    : fallback;
}

// The fields of the first signer certificate of an OPG package signature:
// its value read as SM2 signed data (CMS), else as PKCS#7.
CertFieldRecord OpgSignerFields(XK::OpgPackage* package, const XK::OpgSignature* signature) {
    CertFieldRecord record;
    std::vector<uint8_t> value, certificate;
    if (!package || !XK::OpgReadSignedValue(package, signature, value)) return record;
    const int length = static_cast<int>(value.size());
    // PKCS#7 is tried when the CMS reading reports an error and also when it succeeds without
    // giving a certificate. If neither finds one, the record keeps its initial fields.
    if (XK::GetCmsSignerCert(value.data(), length, certificate) != 0 || certificate.empty())
        XK::GetPkcs7SignerCert(value.data(), length, certificate);
    CSeal_ParserCert parser;
    if (parser.Attach(certificate.data(), static_cast<int>(certificate.size()))) parser.ParseAll(&record);
    return record;
}

}  // namespace

CQD_SignPanelWidget::CQD_SignPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent), m_app(app) {}

void CQD_SignPanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // The layout and its children are built once; a second call would add another tree and action
    // bar. Later changes of content go through UpdatePanel.
    if (m_initialised) return;
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vBoxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CQD_SignTreeWidget(m_app, this, this);
    connect(m_tree, &CQD_SignTreeWidget::currentItemChanged, this, &CQD_SignPanelWidget::UpdateItemStatus);
    m_actions = new CQD_PanelActionsMgr(this, this);
    m_actions->AddMenuAction(tr("验证"), kSignPanelVerify);
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    const int type = document ? document->GetDocType() : 0;
    // Decided once, from the document the panel is first made for; UpdatePanel does not revisit
    // the choice of actions.
    if (type == 2 || type == 4) m_actions->AddMenuAction(tr("查看属性"), kSignPanelProperties);
    layout->addWidget(m_actions);
    layout->addWidget(m_tree);
    if (GetProxy()) GetProxy()->SetDocument(document);
    m_initialised = true;
    m_tree->FillSignatureTree();
    show();
}

void CQD_SignPanelWidget::UpdatePanel(IQD_Base_Document* document) {
    // The argument goes to the proxy alone. FillSignatureTree reads the application's active
    // document, so the two must be the same document when this is called.
    if (GetProxy()) GetProxy()->SetDocument(document);
    if (m_tree) {
        // Clearing comes first because filling only adds rows, and the old rows point to
        // signatures that may be gone.
        m_tree->ClearTree();
        m_tree->FillSignatureTree();
    }
    if (isVisible()) update();
}

void CQD_SignPanelWidget::UpdateItemStatus(QStandardItem* /*current*/, QStandardItem* /*previous*/) {}

void CQD_SignPanelWidget::OnPanelAction(int actionId) {
    if (actionId == kSignPanelVerify) RunItemAction(false);
    if (actionId == kSignPanelProperties) RunItemAction(true);
}

void CQD_SignPanelWidget::ShowPanelActionMenu() {
    QMenu* menu = m_actions ? m_actions->GetMenu() : nullptr;
    if (!m_tree || !m_tree->GetCurrentItem() || !menu) return;
    menu->popup(QCursor::pos());
}

void CQD_SignPanelWidget::RunItemAction(bool properties) {
    QStandardItem* item = m_tree ? m_tree->GetCurrentItem() : nullptr;
    // The signature row and its status line carry the same object, so either may be the current
    // item.
    void* object = CQD_SignTreeWidget::ObjectOf(item);
    if (!object) return;
    // A status line acts for its signature.
    if (item->parent()) item = item->parent();
    // The kind tells which type the untyped object really has, so each cast must match the kind
    // the tree stored with it.
    switch (CQD_SignTreeWidget::KindOf(item)) {
    case kSignItemOfd:
    case kSignItemOpgOfd: VerifyOFDItem(static_cast<XK::CSign*>(object), properties); break;
    case kSignItemPdf:
    case kSignItemOpgPdf: VerifyPDFItem(item, properties); break;
    case kSignItemOpgPackage: ShowOPGSignatureProperties(static_cast<XK::OpgSignature*>(object), properties); break;
    default: break;
    }
    // The item may have been rebuilt by the verifier's report.
    if (QStandardItem* current = m_tree->FindItem(object, {CQD_SignTreeWidget::KindOf(item)}))
        if (current->hasChildren()) m_tree->expand(m_tree->IndexFromItem(current));
}

// Checks one OFD signature, whether from an OFD document or a member of an OPG package, then greys
// or restores the stamps of a seal and updates the row.
void CQD_SignPanelWidget::VerifyOFDItem(XK::CSign* sign, bool properties) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app);
    if (!module) return;
    CSeal_Verify* verifier = module->GetSealVerify();
    const bool certificate = sign->GetType() == L"Sign" && sign->GetProviderName() == L"Quenlark_digitalsign";
    // A certificate signature shows its result when asked for properties;
    // a seal also when the user wants every seal's result shown.
    const bool show = properties || (!certificate && Setting(m_app, "bShowVerifySealDlg", false));
    const int providers = module->GetOESLibraryMgr()->GetProviderCount();
    int status = -1;
    const bool valid = verifier->VerifyOneSignature(sign, status, show);
    // The verifier's recorded status replaces the one returned by the call, so the row shows the
    // same state as a later refill, which reads it from the same place.
    status = verifier->GetStatus(static_cast<const void*>(sign));
    if (!certificate) {
        if (valid) {
            sign->SetStampsGrey(false);
        } else {
            // Greying depends on the setting, but the redraw below follows any failed seal. OFD
            // windows also get a direct repaint of the current page's display widget.
            if (Setting(m_app, "bSetGrey", true)) sign->SetStampsGrey(true);
            if (IQD_Base_Document* document = m_app->GetActiveDocument()) {
                document->UpdateView(true);
                if (document->GetDocType() == 2)
                    if (IQD_PageView* view = document->GetCurrentPageView())
                        if (QWidget* display = view->GetDisplayView()) display->update();
            }
        }
        // A missing plug-in is logged as a likely cause only for a failed seal that does carry a
        // value; one without a value fails for a reason of its own.
        if (providers == 0 && !valid && status != kSealNoValue)
            WriteLog(QStringLiteral("未检测到任何签章插件，请确认签章插件是否放置正确"), QStringLiteral("OFD_General"));
    }
    m_tree->SetItemStatus(m_tree->FindItem(sign, {kSignItemOfd, kSignItemOpgOfd}), valid, status, QString());
}

// The tree is known to exist here, since RunItemAction took the item from it. The widget comes
// back null unless the tree still holds it.
void CQD_SignPanelWidget::VerifyPDFItem(QStandardItem* item, bool properties) {
    const XK::PdfSignatureWidget* widget = m_tree->PdfWidgetOf(item);
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app);
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    if (!widget || !module) return;
    CSeal_Verify* verifier = module->GetSealVerify();
    bool valid = false;
    // A seal field is checked by the seal route, any other signature field
    // (or a seal field that does not verify so) by the full check. Members
    // of an OPG package are in memory without a file to read the ranges
    // from.
    if (pdf && pdf->GetPdfDocument() && pdf->GetFileStream()) {
        // The order matters: the full check runs only if the seal route returns false, and one
        // success is enough. Where the test above fails, valid stays false and only the recorded
        // status is shown.
        valid = verifier->VerifyPdfSealBuiltIn(pdf->GetFileStream(), *pdf->GetPdfDocument(), *widget, properties) ||
                verifier->VerifyPdfSignatureFull(pdf->GetFileStream(), *pdf->GetPdfDocument(), *widget, properties);
    }
    const XK::PdfObjectId key = CSeal_Verify::PdfSignatureKey(*widget);
    m_tree->SetItemStatus(m_tree->FindItem(widget, {kSignItemPdf, kSignItemOpgPdf}), valid, verifier->GetShownStatus(key),
                          verifier->GetSignerName(key));
}

void CQD_SignPanelWidget::ShowOPGSignatureProperties(XK::OpgSignature* signature, bool properties) {
    auto* opg = dynamic_cast<IQD_OPG_Document*>(m_app ? m_app->GetActiveDocument() : nullptr);
    if (!opg) return;
    // VerifySignature reports success as 0. The row is updated before any dialog opens, so a plain
    // verification ends with the tree alone changed.
    const bool valid = opg->VerifySignature(signature, nullptr) == 0;
    m_tree->SetItemStatus(m_tree->FindItem(signature, {kSignItemOpgPackage}), valid, valid ? 0 : 1, QString());
    if (!properties) return;
    const CertFieldRecord record = OpgSignerFields(opg->GetPackage(), signature);
    COPG_VerifyResultDlg result(m_app, valid, m_app->GetMainWindow());
    // The certificate dialog follows only if the result dialog was accepted; closing it otherwise
    // ends the action.
    if (result.exec() != QDialog::Accepted) return;
    CSeal_CertInfoDlg certificate(m_app, record, m_app->GetMainWindow());
    certificate.exec();
}

void CQD_SignPanelWidget::UpdatePDFSignatureItem(const XK::PdfObjectId& key, const QString& signer, bool valid) {
    if (!m_tree) return;
    CSeal_Verify* verifier = CQD_Seal_Instance::From(m_app) ? CQD_Seal_Instance::From(m_app)->GetSealVerify() : nullptr;
    for (int i = 0; i < m_tree->GetTopLevelCount(); ++i) {
        QStandardItem* item = m_tree->GetTopLevelItem(i);
        const XK::PdfSignatureWidget* widget = m_tree->PdfWidgetOf(item);
        // Compared by key, not by address, because the caller knows the value dictionary and not
        // the tree's widget. Rows of other kinds give a null widget and are passed over.
        if (!widget || !(CSeal_Verify::PdfSignatureKey(*widget) == key)) continue;
        m_tree->SetItemStatus(item, valid, verifier ? verifier->GetShownStatus(key) : -1, signer);
        return;
    }
}

void CQD_SignPanelWidget::UpdateOFDSignatureItem(XK::CSign* sign, bool valid, int status) {
    // A signature without a row gives a null item, which SetItemStatus ignores.
    if (m_tree) m_tree->SetItemStatus(m_tree->FindItem(sign, {kSignItemOfd, kSignItemOpgOfd}), valid, status, QString());
}

CQD_SignPanelWidget* FindSignaturePanel(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    IQD_MainFrame* main = app ? app->GetMainFrame() : nullptr;
    IQD_ChildFrame* frame = main ? main->GetActiveChildFrame() : nullptr;
    if (!panels || !frame) return nullptr;
    // The cast turns a page that was not found, or one of another class, into null.
    return dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(frame, TranslatedPanelKey(kSignaturePanel)));
}
