/*
 * Makes the digests and the signed value of an OFD signature by calling functions of one provider
 * library that is already loaded. A part's digest goes from the maker through DigestStream and
 * DigestBytes to OES_Digest and comes back as Base64; GetSignValue later digests the finished
 * Signature.xml and hands that digest to the signing function. Both paths share the method texts,
 * the time text and the seal, so the setters must run before the maker starts. Failures show as
 * nonzero codes, empty texts or false, and GetSignValue also records its outcome in m_lastResult.
 */
#include "seal/CSeal_SignProxy.h"

#include <functional>
#include <limits>

#include <QCoreApplication>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_SealTransition.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/TextHelpers.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/package/TextEncoding.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/OesProvider.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");
const QString kGeneralLog = QStringLiteral("OFD_General");

QString Tr(const char* text) { return QCoreApplication::translate("CSeal_SignProxy", text); }

// These pointers borrow the container's memory, so the container must stay alive and unchanged
// until the provider call returns.
const unsigned char* U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
const unsigned char* U(const std::vector<uint8_t>& v) { return v.data(); }
int L(const QByteArray& b) { return static_cast<int>(b.size()); }
int L(const std::string& s) { return static_cast<int>(s.size()); }
int L(const std::vector<uint8_t>& v) { return static_cast<int>(v.size()); }

// A whole stream that a provider can be handed (its lengths are ints).
bool ReadForProvider(XK::IFileStream* stream, std::string& bytes) {
    // The cast in L could not hold a longer length: 2147483647 bytes still pass, 2147483648 are
    // refused here.
    if (!stream || stream->GetSize() > static_cast<int64_t>(std::numeric_limits<int>::max())) return false;
    return XK::ReadWholeStream(stream, bytes);
}

std::wstring Base64(const std::vector<uint8_t>& bytes) {
    std::wstring text;
    if (!XK::Base64EncodeWString(bytes.data(), bytes.size(), text)) return {};
    return text;
}

}  // namespace

// A null signature or an empty path gives just "/"; "Doc_0/Signature.xml" becomes
// "/Doc_0/Signature.xml", and a path that already starts with a slash does not get a second one.
std::string SignaturePartProperty(XK::CSign* sign) {
    std::wstring path = sign ? sign->GetFileLoc() : std::wstring();
    if (path.empty() || path[0] != L'/') path.insert(path.begin(), L'/');
    return WStringToAnsi(path);
}

CSeal_SignProxy::CSeal_SignProxy(IQD_App* app, const QString& providerName) : m_app(app), m_provider(providerName) {
    if (CQD_Seal_Instance* module = CQD_Seal_Instance::From(app)) m_libraries = module->GetOESLibraryMgr();
    if (!IsProviderLoaded())
        WriteLog(QStringLiteral("CSeal_SignProxy: provider not loaded: ") + providerName, kSealLog);
}

CSeal_SignProxy::~CSeal_SignProxy() = default;

bool CSeal_SignProxy::IsProviderLoaded() const { return m_libraries && m_libraries->HasProvider(m_provider); }

template <typename Function>
Function CSeal_SignProxy::Resolve(const char* function) const {
    // The cast checks nothing, so the type must be the exact signature of the function named.
    // Callers test for null, which a missing manager gives too.
    return m_libraries ? reinterpret_cast<Function>(m_libraries->ResolveLoadedFunction(m_provider, function))
                       : nullptr;
}

int CSeal_SignProxy::DigestStream(XK::IFileStream* stream, const QByteArray& method, std::vector<uint8_t>& digest) {
    digest.clear();
    std::string data;
    // The function is looked up before the stream is read, so a provider without it costs no read
    // of a possibly large part.
    if (!Resolve<OES_Digest_Fn>("OES_Digest") || !ReadForProvider(stream, data)) return -1;
    return DigestBytes(data, method, digest);
}

int CSeal_SignProxy::DigestBytes(const std::string& data, const QByteArray& method, std::vector<uint8_t>& digest) {
    digest.clear();
    auto digestFn = Resolve<OES_Digest_Fn>("OES_Digest");
    if (!digestFn) return -1;
    std::vector<uint8_t> out;
    // The output goes to a local first, so digest stays empty unless the provider reports success.
    const int result = CallOesOutput(
        [&](unsigned char* b, int* l) { return digestFn(U(data), L(data), U(method), L(method), b, l); }, out);
    if (result == kOesOk) digest = std::move(out);
    return result;
}

bool CSeal_SignProxy::SignSignatureFile(XK::CSign* /*sign*/, XK::IFileStream* /*signatureFile*/,
                                        std::vector<uint8_t>& /*value*/) {
    return false;
}

std::wstring CSeal_SignProxy::ComputeDigest(XK::CSign* /*sign*/, XK::IFileStream* part) {
    std::vector<uint8_t> digest;
    if (DigestStream(part, m_digestMethod, digest) != kOesOk || digest.empty()) return {};
    return Base64(digest);
}

bool CSeal_SignProxy::CheckDigest(XK::CSign* sign, XK::IFileStream* part, const std::wstring& checkValue) {
    if (!sign) return false;
    const std::string method = WStringToAnsi(sign->GetCheckMethod());
    std::vector<uint8_t> digest;
    if (DigestStream(part, QByteArray(method.data(), static_cast<qsizetype>(method.size())), digest) != kOesOk ||
        digest.empty())
        return false;
    // The method used is the one the signature records, not m_digestMethod. The texts are compared
    // exactly, so the same digest written with a line break in checkValue does not match.
    return Base64(digest) == checkValue;
}

bool CSeal_SignProxy::ReadSignaturePart(XK::CSign* sign, std::string& bytes) {
    XK::CStreamRef part = sign ? sign->ReadSignatureFile() : XK::CStreamRef();
    if (part && ReadForProvider(part.Get(), bytes)) return true;
    ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, Tr("无法签章,因为签章文件获取失败。"), kIconInformation);
    return false;
}

void CSeal_SignProxy::ShowProviderMessage(int code, bool cancelText) {
    const QString text = m_libraries ? m_libraries->GetErrorMessage(m_provider, code) : QString();
    QWidget* parent = m_app ? m_app->GetMainWindow() : nullptr;
    // Other codes without a text stay silent, and so does 16 without a text when cancelText is
    // false.
    if (!text.isEmpty())
        ShowMessageBox(parent, text, kIconInformation);
    else if (cancelText && code == kOesCancelled)
        ShowMessageBox(parent, Tr("用户进行了取消或其它操作"), kIconInformation);
}

void CSeal_SignProxy::Finish(int result, int& out) {
    m_lastResult = result;
    out = result;
}

bool CSeal_SignProxy::GetSignValue(XK::CSign* sign, std::vector<uint8_t>& value, int& result) {
    value.clear();
    result = m_lastResult;
    IQD_SealTransition* transition = m_app ? m_app->GetSealTransition() : nullptr;
    const QString extra = transition ? transition->GetExtraText() : QString();
    // Null without an extra text or when the library lacks OES_Sign_BM; the plain OES_Sign path is
    // then taken.
    auto signBm = extra.isEmpty() ? nullptr : Resolve<OES_Sign_BM_Fn>("OES_Sign_BM");

    std::string file;
    if (!ReadSignaturePart(sign, file)) {
        Finish(-1, result);
        return false;
    }
    // The code is not changed here: for a new proxy result stays 0 with an empty value, which
    // BuildOfdSeal turns into -3.
    if (!signBm && !Resolve<OES_Sign_Fn>("OES_Sign")) return false;

    std::vector<uint8_t> digest;
    if (const int digested = DigestBytes(file, m_digestMethod, digest)) {
        // Nothing is signed over a digest that failed; the provider said
        // nothing the user can act on.
        WriteLog(QStringLiteral("CSeal_SignProxy::GetSignValue OES_Digest res=%1").arg(digested), kSealLog);
        Finish(digested, result);
        return false;
    }
    const std::string property = SignaturePartProperty(sign);
    const QByteArray sealId = m_seal ? m_seal->sealId : QByteArray();

    std::function<int(unsigned char*, int*)> call;
    // Declared outside the branch because the lambda holds it by reference and runs only later,
    // inside CallOesOutput.
    QByteArray extraBytes;
    if (signBm) {
        // The extra text may carry credentials: its length only.
        WriteLog(QStringLiteral("MBInfo----%1 characters").arg(extra.size()), kSealLog);
        extraBytes = QStringToAnsi(extra);
        call = [&](unsigned char* b, int* l) {
            return signBm(U(sealId), L(sealId), U(property), L(property), U(digest), L(digest), U(m_signMethod),
                          L(m_signMethod), U(m_signDateTime), L(m_signDateTime), U(extraBytes), L(extraBytes),
                          nullptr, 0, nullptr, 0, b, l);
        };
    } else {
        auto signFn = Resolve<OES_Sign_Fn>("OES_Sign");
        // signFn is copied into the lambda because it goes out of scope at the end of this branch;
        // the other captures live until the method returns.
        call = [&, signFn](unsigned char* b, int* l) {
            return signFn(U(sealId), L(sealId), U(property), L(property), U(digest), L(digest), U(m_signMethod),
                          L(m_signMethod), U(m_signDateTime), L(m_signDateTime), b, l);
        };
    }
    OesCallStage stage = OesCallStage::kNone;
    std::vector<uint8_t> out;
    const int signedResult = CallOesOutput(
        [&](unsigned char* b, int* l) {
            const int r = call(b, l);
            if (!b)
                WriteLog(QStringLiteral("CSeal_SignProxy::GetSignValue OES_Sign res=%1").arg(r), kSealLog);
            else
                WriteLog(QStringLiteral("CSignProvider::GetSignValue OES_Sign res=%1").arg(r), kGeneralLog);
            return r;
        },
        out, &stage);
    if (signedResult != kOesOk) {
        // A failure at a later stage is still shown if the provider has a text for it, but gets no
        // cancel text.
        const bool first = stage == OesCallStage::kFirst;
        if (first)
            WriteLog(QStringLiteral("errcode=%1, errmsg=%2")
                         .arg(signedResult)
                         .arg(m_libraries->GetErrorMessage(m_provider, signedResult)),
                     kSealLog);
        ShowProviderMessage(signedResult, first);
        Finish(signedResult, result);
        return false;
    }
    value = std::move(out);
    Finish(kOesOk, result);
    // Success with no bytes returns false while result is 0, so a caller has to look at both.
    return !value.empty();
}
