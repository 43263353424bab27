// The seal module "OFD_Seal": owns the seal services (the provider library
// manager, the signing service and the verification service, made on
// first request), hears the OFD
// documents' events, carries out the seal commands of the user interface
// (command set "OFD_Seal") and, as the XK::IESealProxy the documents' seal
// proxies forward to, gives the renderer the pictures of signatures'
// seals. It registers the "SignaturePanel" page's proxy, installs its
// seal service (CQD_SealTransition) in the application and its
// document-seal service (CQD_DocSeal_Interface) in the OFD provider, and
// removes the seal pictures that service left in the data folder in
// earlier runs.
//
// GUI thread only, except GetSealImage, which renderers call on their own
// threads (it touches no state of the module).
#pragma once

#include <functional>
#include <memory>

#include "app/IQD_Instance.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "ofd/package/IESealProxy.h"

class CQD_DocSeal_Interface;
class CQD_OESLibraryMgr;
class CQD_SealTransition;
class CSeal_Sign;
class CSeal_Verify;
class IQD_App;
class ISealVerifyPresenter;
class TrustedCertStore;
class IQD_Base_Document;

// The module's command ids.
enum SealCommandId {
    kCmdSealApply = 11071,
    kCmdSealVerifyAll = 11072,
    kCmdSealDigitalSign = 11076,
    kCmdSealVerifyOne = 11291,
    kCmdSealRevoke = 11292,
    kCmdSealToStamp = 11293,
    // The "Annot" menu over the document's unlocked seal: apply it there.
    kCmdSealLockAdjusted = 11294,
};

// The four switches of the seal commands (all on at start): whether the
// seal command (11071) and the verify command (11072, 11291) are shown,
// and whether the seal commands (11071, 11076, 11292, 11293) and the
// verify commands are enabled.
enum class SealCommandFlag { kSealShown, kVerifyShown, kSealEnabled, kVerifyEnabled };

// Its only action is on a closed document, OFD or PDF: the verification
// results go.
class CQD_Seal_DocEventHandler : public IQD_OFD_DocEventHandler, public IQD_PDF_DocEventHandler {
public:
    explicit CQD_Seal_DocEventHandler(IQD_App* app) : m_app(app) {}
    // Both kinds' event.
    void OnDocumentClosed(IQD_Base_Document* document) override;

private:
    IQD_App* m_app;
};

class CQD_Seal_Instance : public IQD_Instance, public XK::IESealProxy {
public:
    explicit CQD_Seal_Instance(IQD_App* app);
    ~CQD_Seal_Instance() override;
    CQD_Seal_Instance(const CQD_Seal_Instance&) = delete;
    CQD_Seal_Instance& operator=(const CQD_Seal_Instance&) = delete;

    QString GetName() override;

    // Made on first call; the manager loads every provider then.
    CQD_OESLibraryMgr* GetOESLibraryMgr();
    CSeal_Sign* GetSealSign();
    CSeal_Verify* GetSealVerify();
    // The user's trusted certificates ("store.dat" of the data folder),
    // opened on first call; saved when the module goes.
    TrustedCertStore* GetCertificateHolder();
    // Another holder in place of the user's file (tests).
    void SetCertificateHolder(std::unique_ptr<TrustedCertStore> store);

    void SetCommandFlag(SealCommandFlag flag, bool on);
    bool GetCommandFlag(SealCommandFlag flag) const;

    // Whether a PDF document shows a signature field on a visible page
    // (the verify command's enabled state): by default the page views the
    // window shows; tests set their own.
    using PdfSignatureQuery = std::function<bool(IQD_Base_Document*)>;
    void SetPdfSignatureQuery(PdfSignatureQuery query) { m_pdfSignatures = std::move(query); }
    bool HasVisiblePdfSignature(IQD_Base_Document* document);

    // The picture of the signature's seal: the seal inside its signed value,
    // the stored seal file only for a value without one. False, image
    // emptied, without a signed value or a picture.
    bool GetSealImage(XK::CStreamRef& image, XK::CSign* sign) override;

    // The module of the application; null when it has none.
    static CQD_Seal_Instance* From(IQD_App* app);

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_OESLibraryMgr> m_libraries;
    std::unique_ptr<CSeal_Sign> m_sign;
    // The verifier's presenter of results (the result dialogs), made with it.
    std::unique_ptr<ISealVerifyPresenter> m_presenter;
    std::unique_ptr<CSeal_Verify> m_verify;
    std::unique_ptr<TrustedCertStore> m_certificates;
    std::unique_ptr<CQD_DocSeal_Interface> m_docSeal;
    std::unique_ptr<CQD_Seal_DocEventHandler> m_events;
    std::unique_ptr<CQD_SealTransition> m_transition;
    PdfSignatureQuery m_pdfSignatures;
    bool m_flags[4] = {true, true, true, true};
};

// The command set "OFD_Seal" and its functions.
bool SealOnCommand(IQD_App* app, int id);
bool SealIsCommandEnabled(IQD_App* app, int id);
bool SealIsMenuCommandEnabled(IQD_App* app, int id);
bool SealIsCommandChecked(IQD_App* app, int id);
bool SealIsCommandVisible(IQD_App* app, int id);
// The "SignaturePanel" page of the active document window, updated with
// the active document; nothing when the page was never made.
void RefreshSignaturePanel(IQD_App* app);
