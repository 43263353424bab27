// The verification service of the seal module: checks one OFD signature
// by the route its provider name and signature method choose (the built-in
// seal-signature and PKCS#7 verifiers, or the seal provider that made it),
// checks all signatures of the active document for the verify command and
// one signature on request, and keeps each outcome per signature until the
// document closes.
//
// Results are shown through a presenter (ISealVerifyPresenter); the default
// one shows the summary in a message box.
//
// GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/seal/PdfByteRange.h"

class CQD_OESLibraryMgr;
class IQD_App;
class IQD_Base_Document;
class ISealVerifyPresenter;
class TrustedCertStore;

namespace XK {
class CSign;
class IFileStream;
class PdfDocument;
}  // namespace XK

// What one verification learnt about a signature, for the detail dialogs.
struct SealVerifyInfo {
    // The seal's header: its ID ("ES") and version, as the seal states them.
    QString sealVersion;
    QString headerId;
    QString sealVendor;
    QString sealId;
    QString sealType;
    QString sealName;
    QString further2;
    std::vector<uint8_t> sealCertificate;
    QString validStart;
    QString validEnd;
    QString signDate;
    QString signerName;
    QString sealSignMethod;
    QString company;
    QString providerName;
    QString version;
    QString further3;
    std::vector<uint8_t> signerCertificate;
    QString checkMethod;
    QString signatureMethod;
    QString further4;
    QString signatureDateTime;
    QString message;
    int result = 0;
    // Whether the signer's and the seal maker's certificates chain to a
    // trusted root; a valid signature whose signer does not is status 4.
    bool signerTrusted = false;
    // A failure whose cause is a Reference: its part differs from what was
    // signed, or is missing.
    bool partChanged = false;
};

// Status values kept per signature.
enum SealStatus {
    kSealVerified = 0,
    kSealFailed = 1,
    kSealUnsigned = 2,
    kSealNoValue = 3,
    // Valid, but the signer does not chain to a trusted root.
    kSealSignerUnknown = 4,
    // Shown only (never stored): a PDF signature valid over its ranges with
    // bytes added after them (GetShownStatus).
    kSealChangedAfterSigning = 5,
};

// The one rule of what a valid result shows: only a signer the user trusts
// (or one chaining to a built-in root) reads as plain success; a valid
// signature of any other signer (status 4) reads this text wherever a
// result is shown: the signature panel's line, the result dialogs and the
// summary of a document's verification.
QString SignerUnknownText();

class CSeal_Verify {
public:
    // The manager is the seal module's (not owned).
    CSeal_Verify(IQD_App* app, CQD_OESLibraryMgr* libraries);
    virtual ~CSeal_Verify();
    CSeal_Verify(const CSeal_Verify&) = delete;
    CSeal_Verify& operator=(const CSeal_Verify&) = delete;

    // The presenter of results (not owned); null restores the default.
    void SetVerifyPresenter(ISealVerifyPresenter* presenter);
    // The check of certificate signatures ("Quenlark_digitalsign"): true
    // when valid, else false with the code. Until one is installed such a
    // signature goes by its signature method.
    using CertSignatureCheck = std::function<bool(XK::CSign*, int& code, bool show)>;
    void SetCertSignatureCheck(CertSignatureCheck check) { m_certCheck = std::move(check); }

    // One OFD signature: 0 valid, 3 no signed value, -1 Signature.xml
    // unreadable, 2 a Reference missing or changed, 20 an unknown method
    // without provider, else the verifier's or provider's code. sealId and
    // message receive the seal id and the result text; info, when given,
    // what was learnt. A failure's text says which check failed: a
    // Reference whose part differs (naming the part), or, every part as
    // signed, the signed value or its other checks.
    int VerifyOfdSignature(XK::CSign* sign, QString& sealId, QString& message, bool online, SealVerifyInfo* info);

    // Every signature of the active OFD document, with the summary; -1 when
    // the document is no OFD document or has no signature.
    int VerifyAllOfdSignatures();
    // The verify command: false for an OFD document without signatures or
    // modified since it was opened.
    bool VerifyDocumentSignatures(int unused);
    // One signature on request; true when valid. Without show, status
    // receives 0, 1 or 2 (4 for a valid signature of an unknown signer).
    bool VerifyOneSignature(XK::CSign* sign, int& status, bool show);

    // The key of a PDF signature: its value dictionary's object, else (a V
    // written inside the widget) the widget's object. Object numbers stay
    // the same when the document is parsed again.
    static XK::PdfObjectId PdfSignatureKey(const XK::PdfSignatureWidget& widget);
    // The built-in check of a PDF seal field (XK::VerifyPdfSealField: the
    // ByteRange rule of ofd/seal/PdfByteRange.h, checked before anything is
    // read, the two ranges hashed with SM3 as they are read from file, in
    // blocks of kPdfReadBlock bytes, and the seal signature in Contents
    // verified over that digest). False, nothing stored, for a widget
    // without V or without a ByteRange array; otherwise the status (0, 4 for
    // a signer not established, or 1) and an empty signer name are stored.
    // A seal that verifies while bytes follow its ranges is valid and kept
    // as changed after signing (IsChangedAfterSigning), and its text says
    // so. With show, a success is shown.
    bool VerifyPdfSealBuiltIn(XK::IFileStream* file, const XK::PdfDocument& document,
                              const XK::PdfSignatureWidget& widget, bool show);
    // The full check of a PDF signature by its sub-filter, against the
    // user's trusted certificates (the module's certificate holder): true
    // when valid; status 0 for a trusted signer, 4 for a valid signature of
    // a signer not trusted, 1 otherwise; the signer's display name from its
    // certificate. With show, the result text is shown.
    bool VerifyPdfSignatureFull(XK::IFileStream* file, const XK::PdfDocument& document,
                                const XK::PdfSignatureWidget& widget, bool show);
    static constexpr size_t kPdfReadBlock = XK::kPdfReadBlock;
    // The longest Contents text the built-in check reads (hex digits).
    static constexpr int64_t kMaxPdfContentsText = XK::kMaxPdfContentsText;

    // The stored status of a key, -1 when absent (found then untouched).
    int GetStatus(const void* key, bool* found = nullptr) const;
    int GetStatus(const XK::PdfObjectId& key, bool* found = nullptr) const;
    // The signer of a PDF signature found by the full check; empty text.
    QString GetSignerName(const XK::PdfObjectId& key) const;
    // Whether the last check of a PDF signature found it valid with bytes
    // added after its ranges (the file was changed since it was signed).
    bool IsChangedAfterSigning(const XK::PdfObjectId& key) const;
    // The status a PDF signature's line shows: the stored one, or
    // kSealChangedAfterSigning for a valid one changed after signing; -1
    // when absent (found then untouched).
    int GetShownStatus(const XK::PdfObjectId& key, bool* found = nullptr) const;
    // The status kept for an OFD signature (one being removed).
    void ForgetResult(const void* key);
    void ClearResults();

    // The current provider name after FindProviderName.
    QString GetProvider() const { return m_provider; }

private:
    int VerifyOfdSignatureByRoute(XK::CSign* sign, QString& sealId, QString& message, bool online,
                                  SealVerifyInfo* info);
    int FillSignatureInfo(XK::CSign* sign, QString& sealId, SealVerifyInfo* info);
    // The seal fields of the record from the seal structure itself (either
    // edition); false, nothing set, when it does not read.
    static bool ReadSealInfoBuiltIn(const std::vector<uint8_t>& seal, SealVerifyInfo* info);
    int ReadSealInfoFromProvider(const std::vector<uint8_t>& seal, SealVerifyInfo* info);
    QString FindProviderName(XK::CSign* sign) const;
    int CheckReferences(XK::CSign* sign) const;
    int CheckReferencesWithProvider(XK::CSign* sign) const;
    int VerifyBuiltInSm2(XK::CSign* sign, const QByteArray& signatureFile, SealVerifyInfo* info);
    int VerifySm2WithMessage(XK::CSign* sign, QString& message, SealVerifyInfo* info);
    int VerifyRsaWithMessage(XK::CSign* sign, QString& message, SealVerifyInfo* info);
    int VerifyWithProvider(XK::CSign* sign, bool online);
    void PostSealEvent(bool verified, const QString& sealId);
    bool VerifyPdfSealBuiltIn(XK::IFileStream* file, const XK::PdfSignatureValue& value,
                              const XK::PdfObjectId& key, bool show);
    // The verify command on a PDF document: every signed field of every
    // page.
    bool VerifyPdfDocumentSignatures(IQD_Base_Document* document);
    void StorePdfResult(const XK::PdfObjectId& key, int status, const QString& signer, bool verified);
    ISealVerifyPresenter* Presenter() const;
    // The seal module's trusted certificates; null without the module.
    TrustedCertStore* CertificateHolder() const;

    IQD_App* m_app;
    QString m_provider;
    CQD_OESLibraryMgr* m_libraries;
    std::map<const void*, int> m_status;
    std::map<XK::PdfObjectId, int> m_pdfStatus;
    std::map<XK::PdfObjectId, bool> m_pdfChanged;
    std::map<XK::PdfObjectId, QString> m_signers;
    ISealVerifyPresenter* m_presenter = nullptr;
    std::unique_ptr<ISealVerifyPresenter> m_defaultPresenter;
    CertSignatureCheck m_certCheck;
};
