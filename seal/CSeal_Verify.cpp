/*
 * Checks the signatures of OFD and PDF documents and keeps their results for display. An OFD
 * signature passes through a route chosen by its provider name and signature method: built-in
 * verification, a certificate check callback or an installed provider library, after which a
 * failure is narrowed down to a changed file or a bad signature value. A PDF field is tried first
 * as a seal and then as an ordinary signature. Validity and trust in the signer are kept apart
 * throughout, so a sound signature by an unknown signer gets its own status. Results live in maps
 * keyed by signature pointer or PDF object and are reported through a replaceable presenter.
 */
#include "seal/CSeal_Verify.h"

#include <openssl/evp.h>
#include <openssl/objects.h>

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_SealTransition.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/TextHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/seal/CDerNode.h"
#include "ofd/seal/Oes.h"
#include "ofd/seal/PdfByteRange.h"
#include "ofd/seal/PdfSignatureCheck.h"
#include "ofd/seal/SealReaders.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_SignProxy.h"
#include "seal/TrustedCertStore.h"
#include "seal/ISealVerifyPresenter.h"
#include "seal/OesProvider.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");
const QString kGeneralLog = QStringLiteral("OFD_General");
const char kSm2Method[] = "1.2.156.10197.1.501";
// A prefix that is searched for in the method, so 1.2.840.113549.1.1.11, for example, takes the
// RSA route. The trailing dot keeps an arc such as 1.2.840.113549.10 from matching.
const char kRsaFamily[] = "1.2.840.113549.1.";
// Every built-in issuer set in turn.
constexpr int kIssuerAnyBuiltIn = 7;

// The fixed context lets free functions share the translations of the class.
QString Tr(const char* text) { return QCoreApplication::translate("CSeal_Verify", text); }

// The reason is translated here, so pass the untranslated source text. FailureText below differs:
// it expects a reason that is already translated.
QString Invalid(const char* reason) { return QStringLiteral("%1\n\n-%2").arg(Tr("该签章无效"), Tr(reason)); }

std::string Ansi(const std::wstring& text) { return WStringToAnsi(text); }

// U and L turn strings and byte vectors into the pointer and int length pairs that the verifiers
// and providers take. The pointer is borrowed and holds only while the container lives unchanged.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
const unsigned char* U(const std::vector<uint8_t>& v) { return v.data(); }
int L(const std::string& s) { return static_cast<int>(s.size()); }
int L(const std::vector<uint8_t>& v) { return static_cast<int>(v.size()); }

// A missing stream and a failed read both give false, which the verification routes report as -1.
bool ReadSignatureFile(XK::CSign* sign, std::string& bytes) {
    XK::CStreamRef stream = sign->ReadSignatureFile();
    return stream && XK::ReadWholeStream(stream.Get(), bytes);
}

// A null reference counts as a failed read, so callers may pass the result of GetReference
// unchecked and use the reference once this has returned true.
bool ReadPart(XK::CSignRef* ref, std::string& bytes) {
    XK::CStreamRef stream = ref ? ref->OpenFile() : XK::CStreamRef();
    return stream && XK::ReadWholeStream(stream.Get(), bytes);
}

// An empty result stands for failure, and empty data gives one too. The reference checks therefore
// have to test for an empty digest before they compare.
std::vector<uint8_t> Sm3(const std::string& data) {
    std::vector<uint8_t> digest(32);
    int length = 32;
    if (data.empty() || XK::ComputeDigest(reinterpret_cast<const uint8_t*>(data.data()), L(data), "SM3", 3,
                                          digest.data(), &length) != 0)
        return {};
    // Cut to the length the digest function reported, so that later L(digest) is the real size.
    digest.resize(static_cast<size_t>(length));
    return digest;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text;
    if (!bytes.empty()) XK::Base64EncodeToString(L(bytes), bytes.data(), text);
    return text;
}

// The text of a verifier code, the text of 1 standing for 0.
QString ResultText(int code) {
    // Code 0 is looked up as 1; other codes are looked up as they are. An unknown code or a failed
    // lookup gives an empty text, which VerifyOfdSignature can then replace.
    const int shown = code == 0 ? 1 : code;
    int size = 0;
    // The first call asks for the size, the second fills a buffer of that size. Reading it back
    // through c_str stops at the first NUL, so a terminator counted in the size does not end up in
    // the text.
    if (XK::GetVerifyResultText(shown, nullptr, &size) != 0 || size <= 0) return {};
    std::string buffer(static_cast<size_t>(size), '\0');
    if (XK::GetVerifyResultText(shown, buffer.data(), &size) != 0) return {};
    return QString::fromUtf8(buffer.c_str());
}

// The digest named by a reference check method (OID or name): MD5, SHA-1,
// SHA-256, SHA-384 or SHA-512; null for any other.
const EVP_MD* RsaDigest(const std::string& method) {
    // OpenSSL accepts the dotted form as well as its short and long names, so
    // 2.16.840.1.101.3.4.2.1 and SHA256 give the same id. Unknown text gives an undefined id and
    // falls to the default.
    const int nid = OBJ_txt2nid(method.c_str());
    // Signature algorithms that combine a digest with RSA are mapped to their digest, since a
    // check method may name either: 1.2.840.113549.1.1.11 gives SHA-256.
    switch (nid) {
    case NID_md5:
    case NID_md5WithRSAEncryption: return EVP_md5();
    case NID_sha1:
    case NID_sha1WithRSAEncryption:
    case NID_sha1WithRSA: return EVP_sha1();
    case NID_sha256:
    case NID_sha256WithRSAEncryption: return EVP_sha256();
    case NID_sha384:
    case NID_sha384WithRSAEncryption: return EVP_sha384();
    case NID_sha512:
    case NID_sha512WithRSAEncryption: return EVP_sha512();
    default: return nullptr;
    }
}

// Both a null digest and a failed computation give an empty vector.
std::vector<uint8_t> Digest(const EVP_MD* md, const std::string& data) {
    if (!md) return {};
    // Allocated for the largest digest OpenSSL can give and cut to the real size afterwards, 32
    // bytes for SHA-256.
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1) return {};
    out.resize(size);
    return out;
}

// The signer's and the seal maker's certificates of a signed value: a seal
// signature's own, else a PKCS#7 value's signer (no maker).
void SignatureCertificates(const std::vector<uint8_t>& value, std::vector<uint8_t>& signer,
                           std::vector<uint8_t>& maker) {
    // Both outputs are cleared first, so a value that no reader understands leaves no certificate
    // from an earlier call behind.
    signer.clear();
    maker.clear();
    XK::OesSignatureRecord record;
    if (XK::ReadSignatureV4(value.data(), L(value), record) == 0 ||
        XK::ReadSignatureV1(value.data(), L(value), record) == 0) {
        // The certificates are copied out before the record is freed; nothing may point into the
        // record after that.
        signer = record.signerCert.content;
        maker = record.seal.makerCert.content;
        XK::FreeSignatureRecord(record);
        return;
    }
    XK::FreeSignatureRecord(record);
    // The maker stays empty here, which RecordSignerTrust takes as having no maker to check.
    XK::GetPkcs7SignerCert(value.data(), L(value), signer);
}

bool ChainsToBuiltInRoots(const std::vector<uint8_t>& certificate) {
    // An empty certificate does not chain, so a signer whose certificate could not be read is not
    // trusted by this test.
    return !certificate.empty() &&
           XK::CheckCertificateIssuer(certificate.data(), L(certificate), kIssuerAnyBuiltIn, nullptr) == 0;
}

// A seal whose certificate list the reader cannot compare (a list type
// other than certificates and their digests) has not shown that it binds
// its signer: never a trusted result, and the message says why.
bool SignerBindingUnchecked(const std::vector<uint8_t>& value, QString& message) {
    // Only the answer that the list cannot be compared is handled here. For any other answer the
    // message stays as it is and false is returned.
    if (XK::GetSealSignerBinding(value.data(), L(value)) != XK::SealSignerBinding::kCannotCheck) return false;
    message += QStringLiteral("-") + Tr("印章的签章者证书列表无法核对，未能确认签章者是该印章的签章者。") +
               QStringLiteral("\n\n");
    return true;
}

// The line that says the user's trusted certificates were not read, and
// why; empty when they were.
QString StoreNotReadLine(TrustedCertStore* store) {
    // Without a store there is nothing to explain, so the result is empty as well. Callers can
    // append the line without testing first.
    if (!store || store->NotReadReason().isEmpty()) return {};
    return QStringLiteral("-") + Tr("受信任证书列表 store.dat 未读取（%1），其中的证书不被信任。").arg(store->NotReadReason()) +
           QStringLiteral("\n\n");
}

// After a check that looks at no issuer (a self-made certificate verifies
// too): whether the signer and the seal maker chain to a built-in root. An
// untrusted signer is said in the message.
// Trusted: the signer and the seal maker chain to a built-in root, or the
// signer is in the user's trusted certificates (or issued by one there);
// and a seal's list of signers could be compared.
void RecordSignerTrust(const std::vector<uint8_t>& value, SealVerifyInfo* info, QString& message,
                       TrustedCertStore* store) {
    std::vector<uint8_t> signer, maker;
    SignatureCertificates(value, signer, maker);
    // There are two ways to trust. Either the signer and, if there is one, the seal maker chain to
    // built-in roots, or the store accepts the signer, in which case the maker is not looked at. A
    // signer that chains with a maker that does not is thus trusted only through the store.
    bool trusted = (ChainsToBuiltInRoots(signer) && (maker.empty() || ChainsToBuiltInRoots(maker))) ||
                   (store && !signer.empty() &&
                    CheckCertificateInStore(store, signer.data(), static_cast<int>(signer.size())) == 0);
    // The lines are appended, so the caller must set the verifier's result text in message before
    // calling this function.
    if (!trusted)
        message += QStringLiteral("-") + Tr("签章者证书未能验证到受信任的根证书。") + QStringLiteral("\n\n") +
                   StoreNotReadLine(store);
    // This comes last because it overrides both ways to trust. It also runs for a signer already
    // found untrusted, so that its own line still reaches the message.
    if (SignerBindingUnchecked(value, message)) trusted = false;
    if (info) info->signerTrusted = trusted;
}

// Latin-1 maps each byte to one character and so cannot fail. It is used for ids, codes and dates,
// while names go through Utf8Text because they may hold Chinese.
QString Text(const std::vector<uint8_t>& bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
QString Utf8Text(const std::vector<uint8_t>& bytes) {
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Null when the application, its provider manager or the OFD provider is missing; PostSealEvent
// then does nothing.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

bool IsSealType(XK::CSign* sign) {
    // Lower-cased before the comparison, so Seal and SEAL count as well.
    return QString::fromStdWString(sign->GetType()).toLower() == QLatin1String("seal");
}

XK::CSigns* SignaturesOf(IQD_Base_Document* document) {
    // The cast gives null for a null document and for one of another kind, so callers need only
    // the one null test on the result.
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    return model ? model->GetSignatures() : nullptr;
}

// The result of a PDF seal that verifies over its ranges while bytes
// follow them: what it signs is intact, the file is not what was signed.
QString SealValidButChangedText() {
    return QStringLiteral("%1\n\n-%2\n\n").arg(Tr("签章有效。"), Tr("本签章保护的文档内容未被修改，但签章应用后，文档被修改。"));
}

}  // namespace

// Returning false tells the caller that no details are wanted, so with this presenter ShowInfo and
// ShowAllResults are not reached. An empty message shows no box, which is how a plain success in
// VerifyOneSignature stays silent.
bool CDefaultSealVerifyPresenter::ShowOneResult(bool /*verified*/, bool /*isSeal*/, bool /*isPdf*/,
                                                const QString& message, bool warning) {
    if (!message.isEmpty())
        ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, message, warning ? kIconWarning : kIconInformation);
    return false;
}

CSeal_Verify::CSeal_Verify(IQD_App* app, CQD_OESLibraryMgr* libraries)
    : m_app(app), m_libraries(libraries), m_defaultPresenter(std::make_unique<CDefaultSealVerifyPresenter>(app)) {}

CSeal_Verify::~CSeal_Verify() = default;

// The presenter is borrowed, not owned: it must outlive its use here or be replaced first. Passing
// null brings back the default one.
void CSeal_Verify::SetVerifyPresenter(ISealVerifyPresenter* presenter) { m_presenter = presenter; }

// Looked up at each use rather than kept by callers, so a presenter set later takes effect at the
// next report.
ISealVerifyPresenter* CSeal_Verify::Presenter() const {
    return m_presenter ? m_presenter : m_defaultPresenter.get();
}

// ---- one signature ----------------------------------------------------------

QString CSeal_Verify::FindProviderName(XK::CSign* sign) const {
    // An empty name means that no provider can be used, and the routes test for exactly that.
    if (!m_libraries) return {};
    // The company is tried before the provider name, and the first one that is installed wins.
    for (const std::wstring& name : {sign->GetCompany(), sign->GetProviderName()}) {
        const QString text = QString::fromStdWString(name);
        if (!text.isEmpty() && m_libraries->HasProvider(text)) return text;
    }
    // A signature that names no installed provider still gets the first one there is. The result
    // is therefore empty only without libraries or without any provider, or if that provider has
    // an empty name.
    return m_libraries->GetProviderCount() > 0 ? m_libraries->GetProviderName(0) : QString();
}

int CSeal_Verify::CheckReferences(XK::CSign* sign) const {
    // A signature without References protects nothing.
    if (sign->GetReferenceCount() == 0) return 2;
    // Each referenced file is read, digested with SM3 and compared as Base64 text with the
    // recorded value. The check method is not consulted here, and the first mismatch or unreadable
    // part ends the check with 2.
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        XK::CSignRef* ref = sign->GetReference(i);
        std::string part;
        if (!ReadPart(ref, part)) return 2;
        const std::vector<uint8_t> digest = Sm3(part);
        if (digest.empty() || Base64(digest) != XK::WideToUtf8(ref->GetCheckValue())) return 2;
    }
    return 0;
}

// The same comparison as CheckReferences, but the provider computes the digest by the signature's
// check method. It answers 2 for a mismatch and an unreadable part, while an error of the provider
// itself is passed on as its own code.
int CSeal_Verify::CheckReferencesWithProvider(XK::CSign* sign) const {
    auto digest = m_libraries ? m_libraries->Resolve<OES_Digest_Fn>(m_provider, "OES_Digest") : nullptr;
    if (!digest) return kOesFunctionMissing;
    if (sign->GetReferenceCount() == 0) return 2;
    const std::string method = Ansi(sign->GetCheckMethod());
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        XK::CSignRef* ref = sign->GetReference(i);
        std::string part;
        if (!ReadPart(ref, part)) return 2;
        std::vector<uint8_t> out;
        const int result = CallOesOutput(
            [&](unsigned char* b, int* l) { return digest(U(part), L(part), U(method), L(method), b, l); }, out);
        if (result != 0) return result;
        // The provider must return the raw digest bytes, since the Base64 step is done here. The
        // recorded value is compared as text, so a different spelling of the same bytes would not
        // match.
        if (Base64(out) != XK::WideToUtf8(ref->GetCheckValue())) return 2;
    }
    return 0;
}

// The caller must check the References first, because this covers only Signature.xml and the
// signed value over its digest.
int CSeal_Verify::VerifyBuiltInSm2(XK::CSign* sign, const QByteArray& signatureFile, SealVerifyInfo* info) {
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    const std::string property = SignaturePartProperty(sign);
    const std::vector<uint8_t> digest = Sm3(signatureFile.toStdString());
    const std::string method = Ansi(sign->GetSignatureMethod());
    const std::string time = Ansi(sign->GetSignatureDateTime());
    // Unlike the routes that give messages, this call passes an issuer set instead of kIssuerNone,
    // so the issuer is part of the result and RecordSignerTrust is not needed afterwards.
    const int result = XK::VerifySealSignature(0, 0, property.c_str(), L(property), digest.data(), L(digest),
                                               method.c_str(), L(method), time.c_str(), L(time), value.data(),
                                               L(value), 0, 4, nullptr, nullptr);
    // The binding check wants somewhere to put its line; this route returns no text, so the line
    // is dropped and only the verdict is used.
    QString unused;
    if (info) info->signerTrusted = result == 0 && !SignerBindingUnchecked(value, unused);
    return result;
}

// Works from the outside in: first that Signature.xml can be read, then that the files it lists
// are unchanged, then the signed value over it. Returns -1, 2 or the verifier's code, with a text
// in message.
int CSeal_Verify::VerifySm2WithMessage(XK::CSign* sign, QString& message, SealVerifyInfo* info) {
    std::string file;
    if (!ReadSignatureFile(sign, file)) {
        message = Invalid("获取签章文件失败");
        return -1;
    }
    if (CheckReferences(sign) != 0) {
        message = Invalid("验证摘要失败");
        return 2;
    }
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    const std::string property = SignaturePartProperty(sign);
    const std::vector<uint8_t> digest = Sm3(file);
    const std::string method = Ansi(sign->GetSignatureMethod());
    const std::string time = Ansi(sign->GetSignatureDateTime());
    // No issuer is looked at here, so a self-made certificate can verify. That is why a result of
    // 0 is followed by RecordSignerTrust.
    int result = XK::VerifySealSignature(0, 0, property.c_str(), L(property), digest.data(), L(digest),
                                         method.c_str(), L(method), time.c_str(), L(time), value.data(), L(value),
                                         0, XK::kIssuerNone, nullptr, nullptr);
    if (result != 0) {
        // Reached when the value did not verify as a seal signature. It is tried as PKCS#7, first
        // over the SM3 digest and, if that fails, over the file itself.
        int pkcs7 = XK::VerifyPkcs7WithRoots(digest.data(), L(digest), value.data(), L(value), nullptr, 0);
        // GM/T 0010 values of real documents sign the Signature.xml bytes.
        if (pkcs7 != 0)
            pkcs7 = XK::VerifyPkcs7WithRoots(reinterpret_cast<const uint8_t*>(file.data()), L(file), value.data(),
                                             L(value), nullptr, 0);
        // A value that is no PKCS#7 at all (40) keeps the seal verifier's
        // own reason.
        if (pkcs7 != 40) result = pkcs7;
    }
    // The text is set before trust is recorded, because RecordSignerTrust appends its warnings to
    // it.
    message = ResultText(result);
    if (result == 0) RecordSignerTrust(value, info, message, CertificateHolder());
    return result;
}

int CSeal_Verify::VerifyRsaWithMessage(XK::CSign* sign, QString& message, SealVerifyInfo* info) {
    std::string file;
    if (!ReadSignatureFile(sign, file)) {
        message = Invalid("获取签章文件失败");
        return -1;
    }
    // One digest, named by the check method, serves both the referenced files and Signature.xml.
    const EVP_MD* md = RsaDigest(Ansi(sign->GetCheckMethod()));
    if (sign->GetReferenceCount() == 0) {
        message = Invalid("文档在签章后被修改过");
        return 2;
    }
    // Unlike the SM2 route, a part that cannot be read and a part that differs get the same
    // message, and both answer 2.
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        XK::CSignRef* ref = sign->GetReference(i);
        std::string part;
        if (!ReadPart(ref, part) || Base64(Digest(md, part)) != XK::WideToUtf8(ref->GetCheckValue())) {
            message = Invalid("文档在签章后被修改过");
            return 2;
        }
    }
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    const std::string property = SignaturePartProperty(sign);
    const std::vector<uint8_t> digest = Digest(md, file);
    const std::string method = Ansi(sign->GetSignatureMethod());
    const std::string time = Ansi(sign->GetSignatureDateTime());
    // Wrapped so that two different inputs can be tried with otherwise equal arguments, again
    // without looking at an issuer.
    auto verify = [&](const uint8_t* data, int length) {
        return XK::VerifySealSignature(0, 0, property.c_str(), L(property), data, length, method.c_str(), L(method),
                                       time.c_str(), L(time), value.data(), L(value), 0, XK::kIssuerNone, nullptr,
                                       nullptr);
    };
    int result = verify(digest.data(), L(digest));
    // Some values sign the digest and others the bytes of Signature.xml, so the bytes are tried
    // second. When both fail, the code and text are those of the second attempt.
    if (result != 0) result = verify(reinterpret_cast<const uint8_t*>(file.data()), L(file));
    message = ResultText(result);
    if (result == 0) RecordSignerTrust(value, info, message, CertificateHolder());
    return result;
}

// Runs the provider's steps in order: digest the References, digest Signature.xml, find the seal,
// verify. m_provider must already be set by the route. Results are 0, the provider's own code, 2
// for a changed part, -1 for an unreadable Signature.xml or kOesFunctionMissing.
int CSeal_Verify::VerifyWithProvider(XK::CSign* sign, bool online) {
    auto digest = m_libraries ? m_libraries->Resolve<OES_Digest_Fn>(m_provider, "OES_Digest") : nullptr;
    auto verify = m_libraries ? m_libraries->Resolve<OES_Verify_Fn>(m_provider, "OES_Verify") : nullptr;
    // Both functions are needed, so a provider lacking either is turned down before any file is
    // read.
    if (!digest || !verify) return kOesFunctionMissing;
    if (const int result = CheckReferencesWithProvider(sign)) return result;
    std::string file;
    if (!ReadSignatureFile(sign, file)) return -1;
    const std::string checkMethod = Ansi(sign->GetCheckMethod());
    std::vector<uint8_t> fileDigest;
    if (const int result = CallOesOutput(
            [&](unsigned char* b, int* l) { return digest(U(file), L(file), U(checkMethod), L(checkMethod), b, l); },
            fileDigest))
        return result;

    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    std::vector<uint8_t> seal;
    // A separate seal file is preferred here and the seal inside the signed value is the fallback.
    // FillSignatureInfo uses the opposite order, because there the seal that the signature covers
    // should describe it.
    if (XK::CStreamRef stored = sign->GetSealFile()) {
        std::string bytes;
        if (XK::ReadWholeStream(stored.Get(), bytes)) seal.assign(bytes.begin(), bytes.end());
    }
    if (seal.empty()) {
        std::unique_ptr<XK::CDerNode> tree = XK::ParseDer(value.data(), value.size());
        if (const XK::CDerNode* element = XK::FindSealInSignature(tree.get()))
            seal.assign(element->GetElement(),
                        element->GetElement() + element->GetHeaderLength() + element->GetContentLength());
        else
            WriteLog(QStringLiteral("getSealFromSignedValue return null"), kGeneralLog);
    }
    const std::string property = SignaturePartProperty(sign);
    const std::string method = Ansi(sign->GetSignatureMethod());
    const std::string time = Ansi(sign->GetSignatureDateTime());
    // The extra text comes from the application and not from the signature. When it is empty the
    // plain OES_Verify is used.
    IQD_SealTransition* transition = m_app ? m_app->GetSealTransition() : nullptr;
    const QString extra = transition ? transition->GetExtraText() : QString();
    if (!extra.isEmpty()) {
        // The extra text may carry credentials: only its length is logged.
        WriteLog(QStringLiteral("MBInfo----%1 characters").arg(extra.size()), kSealLog);
        const QByteArray bytes = QStringToAnsi(extra);
        // A provider without this variant falls through to OES_Verify below and the extra text is
        // not passed. m_libraries needs no test, because digest and verify were resolved through
        // it.
        if (auto verifyBm = m_libraries->Resolve<OES_Verify_BM_Fn>(m_provider, "OES_Verify_BM"))
            return verifyBm(U(seal), L(seal), U(property), L(property), U(fileDigest), L(fileDigest), U(method),
                            L(method), U(time), L(time), reinterpret_cast<const unsigned char*>(bytes.constData()),
                            static_cast<int>(bytes.size()), nullptr, 0, nullptr, 0, U(value), L(value), online ? 1 : 0);
    }
    return verify(U(seal), L(seal), U(property), L(property), U(fileDigest), L(fileDigest), U(method), L(method),
                  U(time), L(time), U(value), L(value), online ? 1 : 0);
}

// Returns 0 when there is no provider, function or record, so that the built-in reading simply
// stands. A non-zero result is the provider's refusal.
int CSeal_Verify::ReadSealInfoFromProvider(const std::vector<uint8_t>& seal, SealVerifyInfo* info) {
    // Only the provider that this signature's route chose reads its seal.
    if (m_provider.isEmpty()) return 0;
    auto read = m_libraries ? m_libraries->Resolve<OES_GetSealInfo_Fn>(m_provider, "OES_GetSealInfo") : nullptr;
    if (!read || !info) return 0;
    std::vector<std::vector<uint8_t>> out;
    OesCallStage stage = OesCallStage::kNone;
    // The eleven buffers are positional: their order in this call must match the assignments
    // below, where index 5 is the certificate and index 9 the signer's name.
    const int result = CallOesOutputs(
        11,
        [&](unsigned char** b, int** l) {
            return read(U(seal), L(seal), b[0], l[0], b[1], l[1], b[2], l[2], b[3], l[3], b[4], l[4], b[5], l[5],
                        b[6], l[6], b[7], l[7], b[8], l[8], b[9], l[9], b[10], l[10]);
        },
        out, &stage);
    // Fields are written only after the call has succeeded, so a refusal leaves the built-in
    // reading whole.
    if (result != 0) return result;
    // These replace what ReadSealInfoBuiltIn put in, except headerId, which the provider does not
    // give. The dates are taken as the provider writes them, without the conversion to local time
    // that TimeText does.
    info->sealId = Text(out[0]);
    info->sealVersion = Text(out[1]);
    info->sealVendor = Text(out[2]);
    info->sealType = Text(out[3]);
    info->sealName = Utf8Text(out[4]);
    info->sealCertificate = out[5];
    info->validStart = Text(out[6]);
    info->validEnd = Text(out[7]);
    info->signDate = Text(out[8]);
    info->signerName = Utf8Text(out[9]);
    info->sealSignMethod = Text(out[10]);
    return 0;
}

namespace {

// An INTEGER's content as decimal text (at most eight octets; longer ones
// as hexadecimal digits).
QString IntegerText(const XK::OesElement& element) {
    // A missing or empty element gives an empty text rather than 0, so an absent number can be
    // told from a real zero.
    if (!element.present || element.content.empty()) return {};
    // More than eight bytes do not fit an int64_t. Each byte then becomes two digits, zero-padded,
    // so 0A is not shortened to A.
    if (element.content.size() > 8) {
        QString hex;
        for (uint8_t byte : element.content) hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        return hex.toUpper();
    }
    // DER integers are signed, so a set top bit starts the value at -1 to extend the sign. The
    // single byte FF gives -1, and the bytes 01 00 give 256.
    int64_t value = (element.content[0] & 0x80) ? -1 : 0;
    // The shift is done unsigned because shifting a negative signed value left is undefined before
    // C++20.
    for (uint8_t byte : element.content) value = static_cast<int64_t>(static_cast<uint64_t>(value) << 8 | byte);
    return QString::number(value);
}

// A UTCTime (tag 0x17) or GeneralizedTime (0x18) as "yyyy-MM-dd hh:mm:ss"
// in local time; any other text as it stands.
QString TimeText(const XK::OesElement& element) {
    if (!element.present) return {};
    const QString text = QString::fromLatin1(element.Text().c_str());
    const bool utc = element.tag == 0x17, general = element.tag == 0x18;
    // Elements of another type are not parsed, so a seal that stores its dates as plain strings
    // shows them unchanged.
    if (!utc && !general) return text;
    QString digits = text;
    if (digits.endsWith(QLatin1Char('Z'))) digits.chop(1);
    // A UTCTime has a two-digit year: 50 to 99 become 19xx and 00 to 49 become 20xx. So
    // 250101120000 turns into 20250101120000 and 990101120000 into 19990101120000.
    if (utc && digits.size() >= 10) {
        const int year = digits.left(2).toInt();
        digits.prepend(year >= 50 ? QStringLiteral("19") : QStringLiteral("20"));
    }
    // Twelve digits now mean that the seconds were left out, so 202501011200 is completed to
    // 202501011200 followed by 00.
    if (digits.size() == 12) digits += QStringLiteral("00");
    // Cutting at 14 characters drops a fraction of a second, as in 20250101120000.5. Text that
    // does not parse as a date is returned as it stood in the seal.
    const QDateTime when = QDateTime::fromString(digits.left(14), QStringLiteral("yyyyMMddhhmmss"));
    if (!when.isValid()) return text;
    // fromString yields a local time, so the same date and clock time are marked as UTC before
    // converting. In a UTC+8 zone 12:00:00 is then shown as 20:00:00.
    const QDateTime inUtc(when.date(), when.time(), Qt::UTC);
    return inUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString ElementText(const XK::OesElement& element) {
    return element.present ? QString::fromUtf8(element.Text().c_str()) : QString();
}

}  // namespace

// False means that neither layout could be read, and info is then unchanged.
bool CSeal_Verify::ReadSealInfoBuiltIn(const std::vector<uint8_t>& seal, SealVerifyInfo* info) {
    if (!info || seal.empty()) return false;
    XK::OesSealRecord record;
    // These readers report failure with a negative number, so other codes count as read. The
    // signature readers used above are compared with 0 instead.
    if (XK::ReadSealV4(seal.data(), L(seal), record) < 0) {
        // Starts the second reader on an empty record, so that nothing the first one filled in can
        // mix with its fields.
        record = XK::OesSealRecord{};
        if (XK::ReadSealV1(seal.data(), L(seal), record) < 0) return false;
    }
    info->headerId = ElementText(record.id);
    info->sealVersion = IntegerText(record.version);
    info->sealVendor = ElementText(record.vendorId);
    info->sealId = ElementText(record.sealId);
    info->sealType = IntegerText(record.type);
    info->sealName = ElementText(record.name);
    info->signDate = TimeText(record.createDate);
    info->validStart = TimeText(record.validStart);
    info->validEnd = TimeText(record.validEnd);
    // This is the seal maker's certificate, not the signer's; FillSignatureInfo fills the signer's
    // separately.
    info->sealCertificate = record.makerCert.content;
    // The reader keeps an OBJECT IDENTIFIER as its dotted text.
    info->sealSignMethod = ElementText(record.signAlgorithm);
    return true;
}

// Describes the signature for display and does not judge it, so it also runs after a failed check.
// Returns 0, or the provider's code when it refuses to read the seal.
int CSeal_Verify::FillSignatureInfo(XK::CSign* sign, QString& sealId, SealVerifyInfo* info) {
    if (!info) return 0;
    info->company = QString::fromStdWString(sign->GetCompany());
    info->providerName = QString::fromStdWString(sign->GetProviderName());
    info->version = QString::fromStdWString(sign->GetVersion());
    info->signatureMethod = QString::fromStdWString(sign->GetSignatureMethod());
    info->signatureDateTime = QString::fromStdWString(sign->GetSignatureDateTime());
    info->checkMethod = QString::fromStdWString(sign->GetCheckMethod());
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    // Without a signed value only the texts copied above are filled in; there is no seal or
    // certificate to read.
    if (value.empty()) return 0;
    // The seal the signature covers (inside the signed value) describes it;
    // a separate seal file only for a value without one.
    std::unique_ptr<XK::CDerNode> tree = XK::ParseDer(value.data(), value.size());
    std::vector<uint8_t> seal;
    if (const XK::CDerNode* element = XK::FindSealInSignature(tree.get())) {
        seal.assign(element->GetElement(), element->GetElement() + element->GetHeaderLength() + element->GetContentLength());
    } else if (XK::CStreamRef stored = sign->GetSealFile()) {
        std::string bytes;
        if (XK::ReadWholeStream(stored.Get(), bytes)) seal.assign(bytes.begin(), bytes.end());
    }
    if (!seal.empty()) {
        // The seal's own structure first; a provider that checked the
        // signature then gives its reading.
        ReadSealInfoBuiltIn(seal, info);
        // A refusal ends the method here, before sealId and the signer certificate are set.
        // m_provider decides whether a provider is asked at all, so the routes must set it before
        // this call.
        if (const int result = ReadSealInfoFromProvider(seal, info)) return result;
        sealId = info->sealId;
    }
    // The signer's certificate is taken from the seal signature, else from the PKCS#7 value, and
    // as a last resort the seal's own certificate stands in. Here only the node's content is
    // copied, unlike the seal, which is copied with its header.
    if (const XK::CDerNode* signer = XK::FindSignerCertInSignature(tree.get()))
        info->signerCertificate.assign(signer->GetContent(), signer->GetContent() + signer->GetContentLength());
    else if (XK::GetPkcs7SignerCert(value.data(), static_cast<int>(value.size()), info->signerCertificate) != 0 ||
             info->signerCertificate.empty())
        info->signerCertificate = info->sealCertificate;
    return 0;
}

namespace {

// The digest a signature's References are checked with, when the reader
// knows it: SM3 (the seal standard's, also for an empty method) or one of
// the RSA family's; null for any other (only a provider checks those).
enum class ReferenceDigest { kUnknown, kSm3, kOther };

// md is assigned only past the SM3 test, so it must be initialised by the caller and used only for
// kOther.
ReferenceDigest DigestOfReferences(XK::CSign* sign, const EVP_MD** md) {
    const std::string method = XK::WideToUtf8(sign->GetCheckMethod());
    // An SM3 digest may be named by either identifier or by its name in any letter case.
    if (method.empty() || method == "1.2.156.10197.1.401" || method == "1.2.156.10197.1.401.1" ||
        QString::fromStdString(method).compare(QLatin1String("SM3"), Qt::CaseInsensitive) == 0)
        return ReferenceDigest::kSm3;
    *md = RsaDigest(method);
    return *md ? ReferenceDigest::kOther : ReferenceDigest::kUnknown;
}

// The first Reference whose part is missing or differs from its check
// value: its FileRef, else empty. False when the reader cannot tell (a
// digest it does not know).
bool FindChangedReference(XK::CSign* sign, QString& part) {
    // There are three outcomes: false when the digest is unknown, true with an empty part when
    // everything matches, and true with a name at the first difference.
    part.clear();
    const EVP_MD* md = nullptr;
    const ReferenceDigest kind = DigestOfReferences(sign, &md);
    if (kind == ReferenceDigest::kUnknown) return false;
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        XK::CSignRef* ref = sign->GetReference(i);
        std::string bytes;
        const bool read = ReadPart(ref, bytes);
        // A part that could not be read gets no digest and is reported as changed by the test
        // below.
        const std::vector<uint8_t> digest = !read ? std::vector<uint8_t>{}
                                            : kind == ReferenceDigest::kSm3 ? Sm3(bytes)
                                                                            : Digest(md, bytes);
        if (!read || digest.empty() || Base64(digest) != XK::WideToUtf8(ref->GetCheckValue())) {
            part = ref ? QString::fromStdWString(ref->GetFileRef()) : QString();
            // An empty part would tell the caller that nothing changed, so a reference without a
            // usable name is reported as a question mark.
            if (part.isEmpty()) part = QStringLiteral("?");
            return true;
        }
    }
    return true;
}

// A text of the failure in the form of the verifier's own ("head\n\n-reason\n\n").
QString FailureText(const QString& reason) { return QStringLiteral("%1\n\n-%2\n\n").arg(Tr("签章无效。"), reason); }

}  // namespace

// Wraps the route and afterwards finds out why a failure happened. The result code is passed on
// untouched; only message and the partChanged mark are refined.
int CSeal_Verify::VerifyOfdSignature(XK::CSign* sign, QString& sealId, QString& message, bool online,
                                     SealVerifyInfo* info) {
    const int result = VerifyOfdSignatureByRoute(sign, sealId, message, online, info);
    // Success keeps the route's text, and 3 means there is no signed value, so neither needs a
    // diagnosis.
    if (result == 0 || result == 3 || !sign) return result;
    // Whatever route checked it, the text says which check failed.
    QString part;
    // The order matters: without Signature.xml nothing can be compared, and without References
    // FindChangedReference would find no difference and wrongly put the blame on the signed value.
    if (result == -1) {
        if (message.isEmpty()) message = FailureText(Tr("签章的 Signature.xml 无法读取。"));
        if (info) info->partChanged = true;
    } else if (sign->GetReferenceCount() == 0) {
        message = FailureText(Tr("签章没有保护任何文件（没有 Reference）。"));
        // With an unknown digest no statement about the files is possible, so the route's text is
        // kept, or the code's own text is used if the route gave none.
        if (info) info->partChanged = true;
    } else if (!FindChangedReference(sign, part)) {
        if (message.isEmpty()) message = ResultText(result);
    } else if (!part.isEmpty()) {
        message = FailureText(Tr("文件“%1”与签章时不一致，文档在签章后被修改。").arg(part));
        if (info) info->partChanged = true;
    } else if (result == 22 || result == 39 || result == 54 || message.isEmpty() ||
               message.contains(QStringLiteral("被修改"))) {
        // Every part is as it was signed: the signed value is what fails.
        message = FailureText(Tr("签章保护的文件与签章中记录的摘要一致，但签名值验证失败。"));
    }
    return result;
}

// Picks how the signature is checked: first by provider name, then by signature method, and
// finally by whatever provider is installed. Returns 0 when valid and 3 without a signed value;
// other codes come from the route taken.
int CSeal_Verify::VerifyOfdSignatureByRoute(XK::CSign* sign, QString& sealId, QString& message, bool online,
                                            SealVerifyInfo* info) {
    // A provider is the route only where this signature chooses one.
    m_provider.clear();
    if (!sign) return 3;
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    if (value.empty()) return 3;
    // Stands in when the caller wants no details, so the routes below can record trust without
    // testing for null.
    SealVerifyInfo local;
    SealVerifyInfo* record = info ? info : &local;
    const QString provider = QString::fromStdWString(sign->GetProviderName());
    const std::string method = XK::WideToUtf8(sign->GetSignatureMethod());
    int result = 0;
    // This route uses the built-in check alone. It sets no message, so a failure gets its text in
    // VerifyOfdSignature.
    if (provider == QLatin1String("Quenlark_OES")) {
        std::string file;
        if (!ReadSignatureFile(sign, file)) return -1;
        result = CheckReferences(sign);
        if (result == 0) result = VerifyBuiltInSm2(sign, QByteArray::fromStdString(file), record);
        FillSignatureInfo(sign, sealId, record);
        return result;
    }
    // Without a callback such a signature goes on to the routes chosen by method below.
    if (provider == QLatin1String("Quenlark_digitalsign") && m_certCheck) {
        int code = 0;
        const bool valid = m_certCheck(sign, code, online);
        result = valid ? 0 : code;
        // A valid signature answers its status: 4 when the signer does not
        // chain to a trusted root.
        record->signerTrusted = valid && code != kSealSignerUnknown;
        FillSignatureInfo(sign, sealId, record);
        return result;
    }
    if (method == kSm2Method) {
        // Set before the built-in check because both the fallback to the provider and
        // FillSignatureInfo at the end depend on it.
        m_provider = FindProviderName(sign);
        result = VerifySm2WithMessage(sign, message, record);
        // The provider is asked only after the built-in check has failed, and its acceptance
        // counts as trust in the signer.
        if (result != 0 && !m_provider.isEmpty()) {
            result = VerifyWithProvider(sign, online);
            if (result == 0) record->signerTrusted = true;
        }
        FillSignatureInfo(sign, sealId, record);
        return result;
    }
    if (method.find(kRsaFamily) != std::string::npos) {
        result = VerifyRsaWithMessage(sign, message, record);
        // m_provider is still empty at this point, so this reads the seal with the built-in reader
        // only. The second call below, after a provider has been chosen, adds the provider's
        // reading.
        FillSignatureInfo(sign, sealId, record);
        if (result == 0) return 0;
        m_provider = FindProviderName(sign);
        if (m_provider.isEmpty()) return result;
        // A provider that cannot read the seal is not asked to verify it; its code becomes the
        // result.
        if (const int report = FillSignatureInfo(sign, sealId, record)) return report;
        result = VerifyWithProvider(sign, online);
        if (result == 0) record->signerTrusted = true;
        return result;
    }
    // Any other method: checked only by a provider; without one the method
    // itself is wrong (nothing else would notice an edited method).
    m_provider = FindProviderName(sign);
    if (m_provider.isEmpty()) {
        message = ResultText(20);
        return 20;
    }
    result = VerifyWithProvider(sign, online);
    if (result == 0) record->signerTrusted = true;
    // m_libraries cannot be null here, since FindProviderName found a name in it.
    message = result == 0 ? ResultText(0) : m_libraries->GetErrorMessage(m_provider, result);
    FillSignatureInfo(sign, sealId, record);
    return result;
}

// ---- commands ---------------------------------------------------------------

QString SignerUnknownText() {
    return QCoreApplication::translate("CSeal_Verify", "警告：签名数据有效，但签名者及印章制作者的身份未知");
}

namespace {

// Trust matters only for a valid signature. A result of 0 without trust gives kSealSignerUnknown,
// 3 gives kSealNoValue, and other codes give kSealFailed whatever trust says.
int StatusOf(int result, bool trusted) {
    if (result == 0) return trusted ? kSealVerified : kSealSignerUnknown;
    return result == 3 ? kSealNoValue : kSealFailed;
}

}  // namespace

// Returns -1 when there is no OFD document or no signature to check, and 0 once the check has run.
// The 0 says nothing about the verdict, which goes to the presenter and m_status.
int CSeal_Verify::VerifyAllOfdSignatures() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document || document->GetDocType() != 2) return -1;
    // Old results are dropped before the new run, so a signature that has since been removed
    // leaves no status behind.
    m_status.clear();
    XK::CSigns* signs = SignaturesOf(document);
    if (!signs || signs->GetSignCount() == 0) return -1;
    IQD_RegistryManager* settings = m_app->GetRegistryManager();
    // Failed stamps are greyed unless the setting says otherwise, also when there are no settings
    // to ask.
    const bool grey = !settings || settings->Value(QStringLiteral("bSetGrey"), true, QStringLiteral("prefersetting")).toBool();

    // Keeps the details of each signature until the presenter has shown them at the end.
    std::map<XK::CSign*, std::unique_ptr<SealVerifyInfo>> records;
    bool allVerified = true;
    bool signerUnknown = false;
    bool partChanged = false;
    for (int i = 0; i < signs->GetSignCount(); ++i) {
        XK::CSign* sign = signs->GetSign(i);
        if (!sign) continue;
        auto record = std::make_unique<SealVerifyInfo>();
        QString sealId, message;
        // A signature whose Signature.xml cannot be read fails (-1) rather
        // than being left out of the summary.
        const int result = VerifyOfdSignature(sign, sealId, message, false, record.get());
        record->message = message;
        record->result = result;
        if (result != 0) {
            allVerified = false;
            // One changed part among the failures is enough to make the summary speak of a
            // modified document.
            partChanged = partChanged || record->partChanged;
            if (grey) sign->SetStampsGrey(true);
        } else {
            // Takes back the grey of an earlier failure, whatever the setting says now.
            sign->SetStampsGrey(false);
        }
        m_status[sign] = StatusOf(result, record->signerTrusted);
        signerUnknown = signerUnknown || m_status[sign] == kSealSignerUnknown;
        Presenter()->UpdateOfdItem(sign, result == 0, m_status[sign]);
        records[sign] = std::move(record);
    }
    // A signer nobody trusted makes no plain success of the whole document.
    // A failure says whether a signed part changed or, every part as signed,
    // the signature data itself failed.
    const QString summary = !allVerified   ? (partChanged ? Tr("验证失败，文档被修改。")
                                                          : Tr("验证失败，签章保护的文件与签章中记录的摘要一致，但签章数据未通过验证。"))
                            : signerUnknown ? SignerUnknownText()
                                            : Tr("全部验证成功，文档在签章后未修改。");
    if (!allVerified) {
        document->UpdateView(true);
        if (IQD_PageView* view = document->GetCurrentPageView())
            if (QWidget* widget = view->GetDisplayView()) widget->update();
    }
    // Several signatures are announced as seals; a single one is announced by its own type.
    bool isSeal = true;
    if (signs->GetSignCount() == 1 && signs->GetSign(0)) isSeal = IsSealType(signs->GetSign(0));
    if (Presenter()->ShowOneResult(allVerified, isSeal, false, summary, allVerified && signerUnknown)) {
        if (records.size() > 1) {
            // The presenter gets bare pointers into records, which is local, so they hold only
            // during the call and must be copied if needed longer.
            std::map<XK::CSign*, const SealVerifyInfo*> shown;
            for (const auto& [sign, record] : records) shown[sign] = record.get();
            Presenter()->ShowAllResults(allVerified, summary, shown);
        } else if (records.size() == 1) {
            Presenter()->ShowInfo(*records.begin()->second, allVerified);
        }
    }
    return 0;
}

// Document type 2 is handled as OFD and other types are tried as PDF. True means that a check was
// carried out, not that the signatures are valid.
bool CSeal_Verify::VerifyDocumentSignatures(int /*unused*/) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return false;
    if (document->GetDocType() != 2) return VerifyPdfDocumentSignatures(document);
    XK::CSigns* signs = SignaturesOf(document);
    if (!signs || signs->GetSignCount() == 0) return false;
    // The signatures are not checked while there are unsaved changes; the user gets a warning
    // instead.
    if (document->IsModified()) {
        ShowMessageBox(m_app->GetMainWindow(), Tr("警告：文档在签章后进行过修改。"), kIconWarning);
        return false;
    }
    VerifyAllOfdSignatures();
    RefreshSignaturePanel(m_app);
    return true;
}

void CSeal_Verify::PostSealEvent(bool verified, const QString& sealId) {
    if (IQD_OFD_Provider* provider = OfdProvider(m_app))
        provider->PostSealEvent(verified ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("verify"),
                                QStringLiteral("sealId"), sealId);
}

bool CSeal_Verify::VerifyOneSignature(XK::CSign* sign, int& status, bool show) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!sign) return false;
    // The event is posted with an empty seal id because nothing has been read from the signature
    // yet.
    if (document && document->IsModified()) {
        PostSealEvent(false, QString());
        ShowMessageBox(m_app->GetMainWindow(), Tr("警告：文档在签章后进行过修改。"), kIconWarning);
        status = kSealFailed;
        return false;
    }
    // Tested before verifying so that a field waiting to be signed is marked as such, without a
    // message or an event.
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    if (value.empty()) {
        status = kSealNoValue;
        m_status[sign] = kSealNoValue;
        Presenter()->UpdateOfdItem(sign, false, kSealNoValue);
        return false;
    }
    SealVerifyInfo record;
    QString sealId, message;
    const int result = VerifyOfdSignature(sign, sealId, message, false, &record);
    record.message = message;
    record.result = result;
    int v = kSealFailed;
    if (result == 0)
        v = record.signerTrusted ? kSealVerified : kSealSignerUnknown;
    else if (result == 3)
        v = kSealUnsigned;
    // The quiet mode updates the status and the presenter's item, but shows no result and posts no
    // event.
    if (!show) {
        status = v;
        m_status[sign] = v;
        Presenter()->UpdateOfdItem(sign, result == 0, v);
        return result == 0;
    }
    if (result != 3) {
        // A plain success passes an empty text, leaving it to the presenter what to show. An
        // unknown signer gets the warning text although the signature is valid.
        const QString shown = result != 0 ? message : v == kSealSignerUnknown ? SignerUnknownText() : QString();
        const bool details =
            Presenter()->ShowOneResult(result == 0, IsSealType(sign), false, shown, v == kSealSignerUnknown);
        if (details) Presenter()->ShowInfo(record, result == 0);
    }
    PostSealEvent(result == 0, sealId);
    m_status[sign] = v;
    Presenter()->UpdateOfdItem(sign, result == 0, v);
    return result == 0;
}

// ---- PDF ---------------------------------------------------------------------

XK::PdfObjectId CSeal_Verify::PdfSignatureKey(const XK::PdfSignatureWidget& widget) {
    // A value that is an object of its own identifies the signature. One written directly into the
    // field has no object number, so the widget's is used. Store and look up results by this key
    // alone.
    return widget.value.IsIndirect() ? widget.value : widget.widget.object;
}

void CSeal_Verify::StorePdfResult(const XK::PdfObjectId& key, int status, const QString& signer, bool verified) {
    // Stored before the presenter is told, so that it can already read the new status and signer
    // while updating its item.
    m_pdfStatus[key] = status;
    m_signers[key] = signer;
    Presenter()->UpdatePdfItem(key, signer, verified);
}

bool CSeal_Verify::VerifyPdfSealBuiltIn(XK::IFileStream* file, const XK::PdfDocument& document,
                                        const XK::PdfSignatureWidget& widget, bool show) {
    return VerifyPdfSealBuiltIn(file, XK::ReadPdfSignatureValue(document, widget), PdfSignatureKey(widget), show);
}

bool CSeal_Verify::VerifyPdfSealBuiltIn(XK::IFileStream* file, const XK::PdfSignatureValue& value,
                                        const XK::PdfObjectId& key, bool show) {
    // Returning false without storing anything lets the caller go on to the ordinary signature
    // check.
    if (!value.hasValue || value.byteRangeForm != XK::PdfByteRangeForm::kArray) return false;
    XK::PdfSealFieldOutcome field;
    const int result = XK::VerifyPdfSealField(file, value.byteRange, &field);
    const bool verified = result == 0;
    // Only a seal that verifies can be called changed afterwards; a failed one is simply a
    // failure.
    const bool changed = verified && field.changed;
    QString message = changed ? SealValidButChangedText() : ResultText(result);
    SealVerifyInfo trust;
    if (verified) RecordSignerTrust(field.value, &trust, message, CertificateHolder());
    // Written before StorePdfResult, because that notifies the presenter, which may ask
    // GetShownStatus and needs this mark for it.
    m_pdfChanged[key] = changed;
    StorePdfResult(key, verified ? (trust.signerTrusted ? kSealVerified : kSealSignerUnknown) : kSealFailed, QString(),
                   verified);
    // A failure is not shown, since the value may still verify as an ordinary signature in
    // VerifyPdfSignatureFull.
    if (show && verified) Presenter()->ShowOneResult(true, true, true, message, !trust.signerTrusted);
    return verified;
}

namespace {

// Adapts the store to the verifier's callback, which carries it as an untyped pointer. It must
// therefore be registered together with a TrustedCertStore.
int CheckSignerInStore(void* store, const uint8_t* certificate, int length) {
    return CheckCertificateInStore(static_cast<TrustedCertStore*>(store), certificate, length);
}

}  // namespace

// The store belongs to the seal module and is only borrowed. It is null without that module, and
// callers must allow for that.
TrustedCertStore* CSeal_Verify::CertificateHolder() const {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app);
    return module ? module->GetCertificateHolder() : nullptr;
}

bool CSeal_Verify::VerifyPdfSignatureFull(XK::IFileStream* file, const XK::PdfDocument& document,
                                          const XK::PdfSignatureWidget& widget, bool show) {
    const XK::PdfSignatureValue value = XK::ReadPdfSignatureValue(document, widget);
    TrustedCertStore* store = CertificateHolder();
    // Called without certificate bytes before the check, since the signer's name is read from the
    // store's current certificate afterwards.
    if (store) store->CreateCertificate(nullptr, 0);
    std::wstring text;
    XK::PdfSignatureCheckOutcome outcome;
    // No built-in root decides here: the user's trusted certificates do.
    const int result = XK::VerifyPDFSignature(file, value, XK::kIssuerNone, nullptr, store ? &CheckSignerInStore : nullptr,
                                              store, &text, &outcome);
    // This verifier answers 1 for a valid signature, unlike the seal verifiers, which answer 0.
    const bool verified = result == 1;
    // Set before the result is stored, for the same reason as in the seal check.
    m_pdfChanged[PdfSignatureKey(widget)] = verified && outcome.changed;
    // A valid signature of a signer the user does not trust is kept apart
    // from plain success.
    const int status = !verified ? kSealFailed
                       : outcome.identity == XK::kPdfIdentityEstablished ? kSealVerified
                                                                         : kSealSignerUnknown;
    const QString signer =
        store && store->GetCurrentCertificate() ? store->GetDisplayName(store->GetCurrentCertificate()) : QString();
    StorePdfResult(PdfSignatureKey(widget), status, signer, verified);
    QString shown = QString::fromStdWString(text);
    // The reason is added only when it can explain the status: the signer may be unknown just
    // because the list was not read.
    if (status == kSealSignerUnknown && !StoreNotReadLine(store).isEmpty())
        shown += QStringLiteral("\n\n") + StoreNotReadLine(store);
    if (show) Presenter()->ShowOneResult(verified, false, true, shown, status == kSealSignerUnknown);
    return verified;
}

bool CSeal_Verify::VerifyPdfDocumentSignatures(IQD_Base_Document* document) {
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    const XK::PdfDocument* model = pdf ? pdf->GetPdfDocument() : nullptr;
    XK::IFileStream* file = pdf ? pdf->GetFileStream() : nullptr;
    // False says that there was nothing to check with; once the fields have been gone through the
    // answer is true, even after a failure.
    if (!model || !file) return false;
    // Every page's fields, also those of pages out of view: a changed
    // signature must not pass because its page was scrolled away. A field
    // without a value is not signed and has nothing to verify.
    bool allVerified = true;
    bool signerUnknown = false;
    bool changed = false;
    for (const XK::PdfSignatureWidget& widget : XK::ListPdfSignatureWidgets(*model)) {
        const XK::PdfSignatureValue value = XK::ReadPdfSignatureValue(*model, widget);
        if (!value.hasValue) continue;
        // The ordinary check runs only if the seal check did not succeed. Both store under the
        // same key, so when a seal check fails, the result of the ordinary one replaces it.
        const bool verified = VerifyPdfSealBuiltIn(file, value, PdfSignatureKey(widget), false) ||
                              VerifyPdfSignatureFull(file, *model, widget, false);
        if (!verified) {
            allVerified = false;
            // One failure settles the summary, so the remaining fields are not looked at in this
            // run.
            break;
        }
        // The checks return only true or false, so the finer result is read back from what they
        // have just stored under the same key.
        signerUnknown = signerUnknown || GetStatus(PdfSignatureKey(widget)) == kSealSignerUnknown;
        changed = changed || IsChangedAfterSigning(PdfSignatureKey(widget));
    }
    // Bytes added after a signature make no plain success either.
    QString summary = Tr("验证失败，文档被修改。");
    // A later change outranks an unknown signer. If one signature has bytes added after it and
    // another has an unknown signer, the summary speaks of the change.
    if (allVerified && changed)
        summary = Tr("验证成功，签名应用后文档被修改。");
    else if (allVerified && signerUnknown)
        summary = SignerUnknownText();
    else if (allVerified)
        summary = m_libraries ? m_libraries->GetErrorMessage(QString(), 0) : Tr("全部验证成功，文档在签章后未修改。");
    // A result short of plain success carries the warning picture.
    const bool plain = allVerified && !changed && !signerUnknown;
    ShowMessageBox(m_app->GetMainWindow(), summary, plain || !allVerified ? kIconInformation : kIconWarning);
    RefreshSignaturePanel(m_app);
    return true;
}

// Returns -1 for a signature without a stored result. found is set to true on a hit but left alone
// otherwise, so callers must start it at false.
int CSeal_Verify::GetStatus(const XK::PdfObjectId& key, bool* found) const {
    const auto it = m_pdfStatus.find(key);
    if (it == m_pdfStatus.end()) return -1;
    if (found) *found = true;
    return it->second;
}

// The OFD counterpart, keyed by the address of the signature object, with the same rule for found.
int CSeal_Verify::GetStatus(const void* key, bool* found) const {
    const auto it = m_status.find(key);
    if (it == m_status.end()) return -1;
    if (found) *found = true;
    return it->second;
}

int CSeal_Verify::GetShownStatus(const XK::PdfObjectId& key, bool* found) const {
    const int status = GetStatus(key, found);
    // Being changed afterwards replaces only the two valid states. A failed signature stays failed
    // and -1 stays -1.
    const bool valid = status == kSealVerified || status == kSealSignerUnknown;
    return valid && IsChangedAfterSigning(key) ? kSealChangedAfterSigning : status;
}

bool CSeal_Verify::IsChangedAfterSigning(const XK::PdfObjectId& key) const {
    const auto it = m_pdfChanged.find(key);
    // A signature that has not been checked counts as unchanged, so ask GetStatus when that
    // difference matters.
    return it != m_pdfChanged.end() && it->second;
}

QString CSeal_Verify::GetSignerName(const XK::PdfObjectId& key) const {
    // An empty name can mean either no stored result or a result without a name, as the built-in
    // seal check stores it.
    const auto it = m_signers.find(key);
    return it == m_signers.end() ? QString() : it->second;
}

// Keys are bare addresses, so a result should be dropped when its signature goes away, or a new
// object at the same address would inherit it. An unknown key is ignored.
void CSeal_Verify::ForgetResult(const void* key) { m_status.erase(key); }

// Clears all four maps together so that status, change mark and signer cannot contradict each
// other. VerifyAllOfdSignatures empties only the OFD map, so PDF results last until they are
// overwritten or cleared here.
void CSeal_Verify::ClearResults() {
    m_status.clear();
    m_pdfStatus.clear();
    m_pdfChanged.clear();
    m_signers.clear();
}
