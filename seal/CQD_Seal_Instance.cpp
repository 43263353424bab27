/*
 * Sets up the seal module and answers its commands. The constructor registers the tools, the close
 * handler, the command set and the signature panel with the application, while the provider
 * libraries, the signing service and the verifier are created on first use. Command functions find
 * the module again through From and combine the document's type, permissions and signatures with
 * the module's switches. Applying a seal only prepares the signing service and a tool, which then
 * places the seal; a page seal is added at once. The destructor detaches the tools before
 * releasing the services they use.
 */
#include "seal/CQD_Seal_Instance.h"

#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QWidget>
#include <QDialog>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_PanelProxy.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_SealTransition.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/DocHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSigns.h"
#include "ofd/seal/SealImageData.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CDigitalSign_OFD_ToolHandler.h"
#include "seal/CQD_DocSeal_Interface.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CQD_Seal_PDF_ToolHandler.h"
#include "seal/CQD_XKJ_ToolHandler.h"
#include "seal/CQD_SealTransition.h"
#include "seal/CQD_SealVerifyPresenter.h"
#include "seal/CQD_SignPanelProxy.h"
#include "seal/CSeal_SealSelectDlg.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "seal/TrustedCertStore.h"

namespace {

constexpr int kDocOfd = 2;
constexpr int kDocPdf = 3;
constexpr int kDocOpg = 4;
// Bits for HasPermission. Each is tested by itself, never as a combined mask.
constexpr uint32_t kPermEdit = 0x08;
constexpr uint32_t kPermAnnot = 0x20;
constexpr uint32_t kPermSignature = 0x100;

QString Tr(const char* text) { return QCoreApplication::translate("CQD_Seal_Instance", text); }

// The providers are looked up on every use, and null at any step is passed on, so callers test
// just the result.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_PDF_Provider* PdfProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetPDFProvider() : nullptr;
}

IQD_ChildFrame* ActiveFrame(IQD_App* app) {
    IQD_MainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetActiveChildFrame() : nullptr;
}

// All listed bits must be granted; the first missing one ends the test.
bool HasPermissions(IQD_Base_Document* document, std::initializer_list<uint32_t> bits) {
    for (uint32_t bit : bits)
        if (!document->HasPermission(bit)) return false;
    return true;
}

// Tests only that a signature exists, not whether it is valid.
bool HasOfdSignature(IQD_Base_Document* document) {
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    return signs && signs->GetSignCount() > 0;
}

// Whether a page of the PDF that the view shows has a signature field. The
// pages shown lie together around the current page: the walk goes from it
// both ways while pages are visible (a few hundred at most), so that the
// check stays cheap enough for the interface's state timer.
bool ShowsPdfSignatureField(IQD_Base_Document* document) {
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    IQD_PageView* current = pdf ? pdf->GetCurrentPageView() : nullptr;
    if (!current) return false;
    const int count = document->GetPageCount();
    const int start = current->GetPageIndex();
    if (start < 0 || start >= count) return false;
    // 1: visible with a field, 0: visible without, -1: not visible.
    auto look = [pdf](int index) {
        // A page whose view does not exist counts as not visible and so can end the walk.
        auto* view = dynamic_cast<IQD_PDF_PageView*>(pdf->GetPageViewAt(index));
        if (!view || !view->IsVisible()) return -1;
        const CQD_PDF_AnnotList* list = view->GetAnnotList();
        // A visible page without an annotation list counts as 0, so the walk continues past it to
        // its neighbours.
        if (!list) return 0;
        for (const XK::PdfAnnotInfo& annot : list->GetAnnots())
            if (annot.fieldType == "Sig") return 1;
        return 0;
    };
    constexpr int kMaxShownPages = 256;
    // With page 10 current and pages 10 to 12 visible, the walk sees 9 and stops, then goes
    // through 11 and 12 and stops at 13.
    const int here = look(start);
    if (here == 1) return true;
    for (const int step : {-1, 1}) {
        // If page 10 itself is out of view, a hidden page 11 does not end the walk and page 12 is
        // still looked at; if that is hidden too, this direction ends.
        for (int i = 1; i <= kMaxShownPages; ++i) {
            const int index = start + step * i;
            if (index < 0 || index >= count) break;
            const int seen = look(index);
            if (seen == 1) return true;
            // The current page itself may have left the view: one step
            // beyond it is still looked at.
            if (seen < 0 && (here >= 0 || i > 1)) break;
        }
    }
    return false;
}

// The flag a command's enabled state is ANDed with; false for none.
bool EnabledFlag(CQD_Seal_Instance* module, int id) {
    // Commands are grouped by effect: those that add, remove or convert a seal follow the seal
    // switch, those that check one follow the verify switch.
    switch (id) {
    case kCmdSealApply:
    case kCmdSealDigitalSign:
    case kCmdSealRevoke:
    case kCmdSealToStamp: return module->GetCommandFlag(SealCommandFlag::kSealEnabled);
    case kCmdSealVerifyAll:
    case kCmdSealVerifyOne: return module->GetCommandFlag(SealCommandFlag::kVerifyEnabled);
    default: return true;
    }
}

// "Hand" becomes the current tool of the document's kind.
void SelectHandTool(IQD_App* app, int docType) {
    // The OFD tool is set at the provider. Other types, or an OFD document when the provider is
    // missing, go through the active child frame.
    IQD_OFD_Provider* provider = OfdProvider(app);
    if (docType == kDocOfd && provider) {
        provider->SetCurrentTool(QStringLiteral("Hand"));
        return;
    }
    if (IQD_ChildFrame* frame = ActiveFrame(app)) frame->SetCurrentTool(QStringLiteral("Hand"));
}

// The seal tool's preview starts under the mouse cursor, in the current
// page view's widget, which takes the keyboard focus.
void PointSealToolAtCursor(IQD_App* app, IQD_Base_Document* document) {
    IQD_PageView* view = document->GetCurrentPageView();
    QWidget* widget = view ? view->GetDisplayView() : nullptr;
    if (!widget) return;
    // The cursor position is global and the tools expect widget coordinates. It may lie outside
    // the widget, for example over the toolbar that was just clicked.
    const QPoint cursor = widget->mapFromGlobal(QCursor::pos());
    IQD_OFD_Provider* provider = OfdProvider(app);
    // The cast doubles as the test that the seal tool really is current; with any other tool, or
    // none, nothing is set.
    if (auto* tool = dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider ? provider->GetCurrentToolHandler() : nullptr))
        tool->SetPointerPos(cursor);
    IQD_PDF_Provider* pdf = PdfProvider(app);
    if (auto* tool = dynamic_cast<CQD_Seal_PDF_ToolHandler*>(pdf ? pdf->GetCurrentToolHandler() : nullptr))
        tool->SetPointerPos(cursor);
    widget->setFocus(Qt::OtherFocusReason);
    widget->update();
}

// The active OFD document's "SignAdjust" placeholder when it is the
// current annotation; null otherwise.
IQD_Annot* CurrentUnlockedSeal(IQD_App* app) {
    // The placeholder must be both present and selected, so the lock command disappears as soon as
    // another annotation becomes current.
    auto* document = dynamic_cast<IQD_OFD_Document*>(app ? app->GetActiveDocument() : nullptr);
    IQD_Annot* seal = document && document->HasUnlockedSeal() ? document->GetUnlockedSeal() : nullptr;
    return seal && document->GetCurrentAnnot() == seal ? seal : nullptr;
}

// Turns the placeholder into the seal at its boundary. The placeholder goes
// first, without an undo step: the signed package is written from the
// document in memory, which must not carry it.
bool LockAdjustedSeal(IQD_App* app) {
    // Everything needed is looked up and tested before the first change, so a false from the test
    // below leaves the placeholder as it was. A non-null placeholder also implies a non-null
    // document.
    IQD_Annot* placeholder = CurrentUnlockedSeal(app);
    auto* document = dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument());
    IQD_OFD_Provider* provider = OfdProvider(app);
    auto* tool = provider ? dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider->GetToolHandler(QStringLiteral("Seal Tool")))
                          : nullptr;
    IQD_AnnotHandlerMgr* annots = provider ? provider->GetAnnotModule() : nullptr;
    auto* view = placeholder ? dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(placeholder->GetPageIndex()))
                             : nullptr;
    if (!view || !tool || !annots) return false;
    // A copy, taken now because the placeholder is gone by the time the seal is applied.
    const XK::CFX_RectF boundary = placeholder->GetBoundary();
    // The document drops its selection and its pointer to the placeholder before the annotation is
    // deleted, so that neither refers to a released object.
    document->ClearAnnotSelection();
    document->SetUnlockedSeal(nullptr);
    view->DeleteAnnot(placeholder->GetXKAnnot(), true);
    annots->ReleaseAnnot(placeholder, true);
    document->SetHasUnlockedSeal(false);
    return tool->ApplyAdjustedSeal(view, boundary);
}

void Warn(IQD_App* app, const QString& text) { ShowMessageBox(app->GetMainWindow(), text, kIconWarning); }

// False means that nothing was started, true that the seal was added or a seal tool is waiting for
// its place. Modified documents are refused first, before any provider is loaded.
bool ApplySeal(IQD_App* app, CQD_Seal_Instance* module, IQD_Base_Document* document) {
    const int type = document->GetDocType();
    if (document->IsModified()) {
        Warn(app, Tr("签章之前请保存当前OFD文档！"));
        return false;
    }
    CQD_OESLibraryMgr* libraries = module->GetOESLibraryMgr();
    if (libraries->GetProviderCount() == 0) {
        Warn(app, Tr("没有找到任何签章插件，请确认签章插件是否已经放置正确！") + QLatin1Char('\n'));
        return false;
    }
    // A single provider that cannot list its seals leaves nothing to choose from, so the user is
    // asked about the key instead. With two or more providers the chooser opens regardless.
    if (libraries->GetProviderCount() == 1 && !libraries->CanListSeals(libraries->GetProviderName(0))) {
        ShowMessageBox(nullptr, QStringLiteral("请查看是否有插入key"), kIconInformation);
        return false;
    }
    IQD_SealTransition* transition = app->GetSealTransition();
    const QString userId = transition ? transition->GetUserId() : QString();
    CSeal_SealSelectDlg dialog(app, userId, true, app->GetMainWindow());
    // Cancelling goes back to the hand tool, so a seal tool left from an earlier use does not stay
    // active.
    if (dialog.exec() != QDialog::Accepted) {
        SelectHandTool(app, type);
        return false;
    }
    CSeal_Sign* sign = module->GetSealSign();
    // The seal must be chosen in the signing service before a tool is made current, as the tool
    // works with that choice.
    const bool selected = sign->SelectSeal(dialog.GetSealName());
    sign->SetFineAdjust(dialog.IsFineAdjust());
    if (!selected) return false;
    // A page seal needs no position from the user, so it is added directly and no tool is
    // activated. The option is honoured for OFD only.
    if (type == kDocOfd && dialog.IsPageSeal()) {
        sign->AddPageSeal();
        RefreshSignaturePanel(app);
        return true;
    }
    if (type == kDocOfd) {
        if (IQD_OFD_Provider* provider = OfdProvider(app)) provider->SetCurrentTool(QStringLiteral("Seal Tool"));
    } else {
        // The PDF provider deactivates even the tool already current, which
        // would drop the seal just chosen.
        IQD_PDF_Provider* pdf = PdfProvider(app);
        if (pdf && pdf->GetCurrentToolName() != QLatin1String("PDF Seal Tool"))
            pdf->SetCurrentTool(QStringLiteral("PDF Seal Tool"));
        // The rotation is passed on for documents that are not OFD. It comes after the tool change
        // and is set even if the tool was already current.
        sign->SetRotation(dialog.GetRotation());
    }
    PointSealToolAtCursor(app, document);
    return true;
}

}  // namespace

// Stored results are kept per signature, and the signatures of a closed document are gone, so
// their addresses must not find an old result.
void CQD_Seal_DocEventHandler::OnDocumentClosed(IQD_Base_Document* /*document*/) {
    if (CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app)) module->GetSealVerify()->ClearResults();
}

// The application, the providers and the tools receive plain pointers to this module or to objects
// it owns, and the destructor has to take back the ones registered here for tools, transition and
// document seal. Each registration is skipped when its provider is missing.
CQD_Seal_Instance::CQD_Seal_Instance(IQD_App* app)
    : m_app(app), m_events(std::make_unique<CQD_Seal_DocEventHandler>(app)), m_pdfSignatures(&ShowsPdfSignatureField) {
    if (IQD_OFD_Provider* provider = OfdProvider(app)) provider->RegisterDocEventHandler(m_events.get());
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    if (IQD_PDF_Provider* pdf = providers ? providers->GetPDFProvider() : nullptr)
        pdf->RegisterDocEventHandler(m_events.get());
    m_transition = std::make_unique<CQD_SealTransition>(app, this);
    if (app) app->SetSealTransition(m_transition.get());
    // The provider takes ownership of the tool, which keeps a pointer to this module until
    // DetachModule is called.
    if (IQD_OFD_Provider* provider = OfdProvider(app))
        provider->RegisterToolHandler(new CQD_Seal_OFD_ToolHandler(app, this));
    if (IQD_PDF_Provider* pdf = PdfProvider(app)) pdf->RegisterToolHandler(new CQD_Seal_PDF_ToolHandler(app, this));
    if (IQD_OFD_Provider* provider = OfdProvider(app)) provider->RegisterToolHandler(new CQD_XKJ_ToolHandler(app, this));
    m_docSeal = std::make_unique<CQD_DocSeal_Interface>(app);
    if (IQD_OFD_Provider* provider = OfdProvider(app)) provider->SetDocSeal(m_docSeal.get());
    // The seal pictures handed out in earlier runs stay nobody's business.
    if (app) RemoveOldSealPictures(GetDataDir());

    // Buttons and menus share the functions for running and visibility but not for the enabled
    // state: SealIsMenuCommandEnabled judges the entries that work on a single signature.
    UiCommandSet set;
    set.name = QStringLiteral("OFD_Seal");
    set.exec = &SealOnCommand;
    set.enabled = &SealIsCommandEnabled;
    set.checked = &SealIsCommandChecked;
    set.visible = &SealIsCommandVisible;
    set.menuExec = &SealOnCommand;
    set.menuEnabled = &SealIsMenuCommandEnabled;
    set.menuVisible = &SealIsCommandVisible;
    RegisterCommandSet(std::move(set));

    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    // The key must be built exactly as in RefreshSignaturePanel, otherwise the panel would open
    // but never be found for an update.
    if (IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr)
        panels->RegisterPanelProxyFactory(TranslatedPanelKey(kSignaturePanel),
                                          [](IQD_App* owner) { return new CQD_SignPanelProxy(owner); });
}

CQD_Seal_Instance::~CQD_Seal_Instance() {
    // Cleared only if it is still this module's own, so a transition installed by someone else
    // survives.
    if (m_app && m_app->GetSealTransition() == m_transition.get()) m_app->SetSealTransition(nullptr);
    // The provider owns the seal tool and outlives this module.
    if (IQD_OFD_Provider* provider = OfdProvider(m_app))
        if (auto* tool = dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider->GetToolHandler(QStringLiteral("Seal Tool"))))
            tool->DetachModule();
    if (IQD_PDF_Provider* pdf = PdfProvider(m_app))
        if (auto* tool = dynamic_cast<CQD_Seal_PDF_ToolHandler*>(pdf->GetToolHandler(QStringLiteral("PDF Seal Tool"))))
            tool->DetachModule();
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) {
        if (auto* tool = dynamic_cast<CQD_XKJ_ToolHandler*>(provider->GetToolHandler(QStringLiteral("XKJ Tool"))))
            tool->DetachModule();
        if (provider->GetDocSeal() == m_docSeal.get()) provider->SetDocSeal(nullptr);
    }
    // The manager unloads the providers; the signing service goes after it
    // and calls none of them.
    m_libraries.reset();
    m_sign.reset();
    m_verify.reset();
    m_docSeal.reset();
    m_certificates.reset();
    m_events.reset();
}

QString CQD_Seal_Instance::GetName() { return QStringLiteral("OFD_Seal"); }

// Looks the module up by the same name that GetName returns, so the two must change together. Null
// when there is no application, no such instance or one of another class.
CQD_Seal_Instance* CQD_Seal_Instance::From(IQD_App* app) {
    return app ? dynamic_cast<CQD_Seal_Instance*>(app->FindInstance(QStringLiteral("OFD_Seal"))) : nullptr;
}

// The store is created on first demand and stays owned by the module.
TrustedCertStore* CQD_Seal_Instance::GetCertificateHolder() {
    if (!m_certificates) m_certificates = std::make_unique<TrustedCertStore>();
    return m_certificates.get();
}

// The previous store is destroyed, so pointers handed out earlier by GetCertificateHolder become
// invalid. After a null store, the next call there creates a fresh one.
void CQD_Seal_Instance::SetCertificateHolder(std::unique_ptr<TrustedCertStore> store) {
    m_certificates = std::move(store);
}

// The first call loads every provider library and may take a while; later calls return the same
// manager. GetSealSign and GetSealVerify trigger this load too.
CQD_OESLibraryMgr* CQD_Seal_Instance::GetOESLibraryMgr() {
    if (!m_libraries) {
        // The manager is stored before loading starts, so a call that comes back here during the
        // load gets it instead of starting a second one.
        m_libraries = std::make_unique<CQD_OESLibraryMgr>(m_app);
        m_libraries->LoadAllOesLibs();
    }
    return m_libraries.get();
}

CSeal_Sign* CQD_Seal_Instance::GetSealSign() {
    if (!m_sign) m_sign = std::make_unique<CSeal_Sign>(m_app, GetOESLibraryMgr());
    return m_sign.get();
}

// Presenter and certificate check are attached together with the creation, so no caller sees a
// verifier without them.
CSeal_Verify* CQD_Seal_Instance::GetSealVerify() {
    if (!m_verify) {
        m_verify = std::make_unique<CSeal_Verify>(m_app, GetOESLibraryMgr());
        m_presenter = std::make_unique<CQD_SealVerifyPresenter>(m_app);
        m_verify->SetVerifyPresenter(m_presenter.get());
        // Certificate signatures are checked by the certificate tool; its
        // status (0, or 4 for a signer not established) goes with a valid
        // result, its code with an invalid one.
        m_verify->SetCertSignatureCheck([this](XK::CSign* sign, int& code, bool /*online*/) {
            // A tool is made for each check and dropped afterwards. Capturing this is sound
            // because the module owns the verifier that holds the function.
            CDigitalSign_OFD_ToolHandler tool(m_app, this);
            int status = 0;
            const bool valid = tool.VerifyDigitalSign(sign, status, false);
            // The code is written for valid and invalid signatures alike, so the caller must go by
            // the returned verdict and not by a code of 0 alone.
            code = status;
            return valid;
        });
    }
    return m_verify.get();
}

// The value of the flag is its index in m_flags, so a new flag also needs a place in that array.
void CQD_Seal_Instance::SetCommandFlag(SealCommandFlag flag, bool on) { m_flags[static_cast<int>(flag)] = on; }

bool CQD_Seal_Instance::GetCommandFlag(SealCommandFlag flag) const { return m_flags[static_cast<int>(flag)]; }

// False when no check function is set. The constructor installs ShowsPdfSignatureField, which
// looks only at pages in view.
bool CQD_Seal_Instance::HasVisiblePdfSignature(IQD_Base_Document* document) {
    return m_pdfSignatures && m_pdfSignatures(document);
}

// The stream is emptied first, so a failed call never leaves an earlier picture in it. Unlike
// GetSealPictureBytes, this returns the picture as stored, without recognising its kind or drawing
// an OFD package.
bool CQD_Seal_Instance::GetSealImage(XK::CStreamRef& image, XK::CSign* sign) {
    image.Reset();
    if (!sign) return false;
    std::vector<uint8_t> sealFile;
    std::vector<uint8_t> signedValue;
    if (!ReadSignatureInputs(sign, sealFile, signedValue)) return false;
    image = XK::GetSealImageStream(sealFile, signedValue);
    return static_cast<bool>(image);
}

// ---- commands ---------------------------------------------------------------

bool SealOnCommand(IQD_App* app, int id) {
    // Returns whether the command was carried out or started. The module and an active document
    // are required for all commands.
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(app);
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!module || !document) return false;
    // Signing needs a file to work on, so a document that was never saved is refused. An embedded
    // application is exempt from this rule.
    const bool signing = id == kCmdSealApply || id == kCmdSealDigitalSign;
    if (signing && !app->IsEmbedded() && document->GetSourceFileName().isEmpty()) {
        Warn(app, Tr("请先另存文档后再进行数字签名或签章！"));
        return false;
    }
    if (id == kCmdSealDigitalSign) {
        if (document->IsModified()) {
            Warn(app, Tr("数字签名之前请保存当前OFD文档！"));
            return false;
        }
        CSeal_Sign* signer = module->GetSealSign();
        // Marks the time during which IsSigning answers true. Any return added between here and
        // the matching reset would leave the module signing for good.
        signer->SetSigning(true);
        CDigitalSign_OFD_ToolHandler tool(app, module);
        tool.AddDigitalSign();
        RefreshSignaturePanel(app);
        SelectHandTool(app, document->GetDocType());
        signer->SetSigning(false);
        return true;
    }
    if (id == kCmdSealVerifyAll) {
        module->GetSealVerify()->VerifyDocumentSignatures(0);
        return true;
    }
    if (id == kCmdSealApply) return ApplySeal(app, module, document);
    if (id == kCmdSealLockAdjusted) return LockAdjustedSeal(app);
    // The commands for a single signature end here without any action: they need the signature
    // under the mouse, so ShowSignatureContextMenu carries them out itself from the returned
    // choice.
    return true;
}

// The state for buttons, off unless a case below turns it on. An OPG document therefore gets none
// of these commands here.
bool SealIsCommandEnabled(IQD_App* app, int id) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(app);
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!module || !document) return false;
    bool enabled = false;
    switch (document->GetDocType()) {
    case kDocOfd:
        if (id == kCmdSealVerifyAll) enabled = HasOfdSignature(document);
        else if (id == kCmdSealApply || id == kCmdSealDigitalSign)
            enabled = HasPermissions(document, {kPermEdit, kPermSignature});
        break;
    case kDocPdf:
        // For PDF the answer follows the scrolling: verify-all is on only while a page with a
        // signature field is in view.
        if (id == kCmdSealVerifyAll) enabled = module->HasVisiblePdfSignature(document);
        else enabled = id == kCmdSealApply;
        break;
    default: break;
    }
    return enabled && EnabledFlag(module, id);
}

// The state for menu entries, which starts from enabled and is then restricted, the reverse of
// SealIsCommandEnabled.
bool SealIsMenuCommandEnabled(IQD_App* app, int id) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(app);
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!module || !document) return false;
    bool enabled = true;
    const int type = document->GetDocType();
    if (type == kDocOfd) {
        if (id == kCmdSealRevoke) {
            enabled = HasPermissions(document, {kPermEdit, kPermSignature});
        } else if (id == kCmdSealToStamp) {
            IQD_SealTransition* transition = app->GetSealTransition();
            // Conversion removes the signature and adds annotations, so it needs the annotation
            // right on top of those for revoking. With edit and signature rights alone, revoking
            // is enabled and converting is not.
            enabled = transition && transition->IsSealPictureAvailable() &&
                      HasPermissions(document, {kPermEdit, kPermSignature, kPermAnnot});
        }
    } else if (type == kDocPdf || type == kDocOpg) {
        // These two stay off because the signature menu acts only on verification for PDF and OPG.
        enabled = id != kCmdSealRevoke && id != kCmdSealToStamp;
    }
    return enabled && EnabledFlag(module, id);
}

// The mark is derived from the OFD provider's current tool, so it follows a tool change made
// elsewhere without any state kept here.
bool SealIsCommandChecked(IQD_App* app, int id) {
    IQD_OFD_Provider* provider = OfdProvider(app);
    if (!provider) return false;
    if (id == kCmdSealApply) return provider->GetCurrentToolName() == QLatin1String("Seal Tool");
    if (id == kCmdSealDigitalSign) return provider->GetCurrentToolName() == QLatin1String("DigitalSign Tool");
    return false;
}

// Visibility depends on the module's switches, not on the document, except for the lock command.
bool SealIsCommandVisible(IQD_App* app, int id) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(app);
    if (!module) return false;
    // Shown only while the adjustable placeholder is the selected annotation, the same condition
    // LockAdjustedSeal works under.
    if (id == kCmdSealLockAdjusted) return CurrentUnlockedSeal(app) != nullptr;
    if (id == kCmdSealApply) return module->GetCommandFlag(SealCommandFlag::kSealShown);
    if (id == kCmdSealVerifyAll || id == kCmdSealVerifyOne)
        return module->GetCommandFlag(SealCommandFlag::kVerifyShown);
    return true;
}

// To be called after signatures are added or removed. It does nothing without an active window or
// when that window has no signature panel.
void RefreshSignaturePanel(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    IQD_ChildFrame* frame = ActiveFrame(app);
    if (!panels || !frame) return;
    if (IQD_PanelWidget* page = panels->FindPageWidget(frame, TranslatedPanelKey(kSignaturePanel)))
        page->UpdatePanel(app->GetActiveDocument());
}
