/*
 * Supplies the SM3 digests and the PKCS#7 value for certificate signatures. Sm3OfStream does the
 * hashing for all of them: check values of parts are its Base64 text, while GetSignValue signs the
 * raw digest of Signature.xml. An empty result means failure throughout.
 */
#include "seal/CDigitalSign_SignProxy.h"

#include <openssl/evp.h>

#include <memory>

#include <QFile>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "ofd/package/CSign.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/seal/Oes.h"

namespace {

// Streams are hashed in pieces of 1 MiB, so memory use does not grow with the part: 2.5 MiB takes
// three full reads at best.
constexpr size_t kDigestBlock = 1 << 20;

}  // namespace

// A stream of size 0 is not a failure: the loop is skipped and the digest of no bytes, 32 bytes
// long, is returned.
std::vector<uint8_t> Sm3OfStream(XK::IFileStream* stream) {
    if (!stream) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sm3(), nullptr) != 1) return {};
    const XK::FileSize size = stream->GetSize();
    std::vector<uint8_t> block(kDigestBlock);
    for (XK::FileSize done = 0; done < size;) {
        const size_t piece = static_cast<size_t>(std::min<XK::FileSize>(size - done, kDigestBlock));
        size_t read = 0;
        // A short read is fine, since done advances by what was read. A read of 0 bytes must fail,
        // or the loop would never end.
        if (!stream->ReadBlock(block.data(), done, piece, &read) || read == 0 ||
            EVP_DigestUpdate(context.get(), block.data(), read) != 1)
            return {};
        done += static_cast<XK::FileSize>(read);
    }
    std::vector<uint8_t> digest(32);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != 32) return {};
    return digest;
}

std::wstring Sm3CheckValue(XK::IFileStream* stream) {
    const std::vector<uint8_t> digest = Sm3OfStream(stream);
    std::wstring text;
    if (digest.empty() || !XK::Base64EncodeWString(digest.data(), digest.size(), text)) return {};
    return text;
}

// Gives no value; the handler calls GetSignValue itself after the maker has run.
bool CDigitalSign_SignProxy::SignSignatureFile(XK::CSign* /*sign*/, XK::IFileStream* /*signatureFile*/,
                                               std::vector<uint8_t>& /*value*/) {
    return false;
}

std::wstring CDigitalSign_SignProxy::ComputeDigest(XK::CSign* /*sign*/, XK::IFileStream* part) {
    return Sm3CheckValue(part);
}

bool CDigitalSign_SignProxy::CheckDigest(XK::CSign* /*sign*/, XK::IFileStream* part, const std::wstring& checkValue) {
    const std::wstring value = Sm3CheckValue(part);
    // A part that cannot be read must not match an empty stored value.
    return !value.empty() && value == checkValue;
}

std::vector<uint8_t> CDigitalSign_SignProxy::GetSignValue(XK::CSign* sign, const QString& certPath,
                                                          const std::string& password, int& result) {
    // Set first, so that each early return reports failure.
    result = -1;
    XK::CStreamRef file = sign ? sign->ReadSignatureFile() : XK::CStreamRef();
    const std::vector<uint8_t> digest = Sm3OfStream(file.Get());
    if (digest.empty()) {
        ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, QObject::tr("无法签名,因为签章文件获取失败。"),
                       kIconInformation);
        return {};
    }
    QFile certificate(certPath);
    if (!certificate.open(QIODevice::ReadOnly)) return {};
    const QByteArray pfx = certificate.readAll();
    std::vector<uint8_t> value;
    result = XK::SignWithPfx(reinterpret_cast<const uint8_t*>(pfx.constData()), static_cast<int>(pfx.size()),
                             password.c_str(), digest.data(), static_cast<int>(digest.size()), 1, value);
    if (result != 0) return {};
    return value;
}
