// The signing callback of a seal signature: the OFD signature maker asks it
// for the check value of every part it writes, and the seal path asks it,
// once Signature.xml is built, for the signed value over that file. Both
// come from the seal provider library that holds the chosen seal (OES_Digest,
// then OES_Sign, or OES_Sign_BM when the seal service holds an extra text).
//
// The provider is named at construction and must be one the seal module
// has loaded: a name that is not loaded is refused (every call then fails)
// rather than handed to another provider's library. What the provider
// answers is bounded (CallOesOutput); its method and time texts go back to
// it byte for byte. The extra text may carry credentials: only its length
// is ever logged.
//
// One proxy serves one signing: the seal path makes it, hands it to the
// maker, calls GetSignValue and hands the value to CSign::SetSignedValue
// before the maker's Close, then deletes it. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "ofd/package/ISignProxy.h"

class CQD_OESLibraryMgr;
class IQD_App;
struct SealInfo;

class CSeal_SignProxy : public XK::ISignProxy {
public:
    // The seal module's library manager is looked up through app (and
    // loaded on first use).
    CSeal_SignProxy(IQD_App* app, const QString& providerName);
    ~CSeal_SignProxy() override;
    CSeal_SignProxy(const CSeal_SignProxy&) = delete;
    CSeal_SignProxy& operator=(const CSeal_SignProxy&) = delete;

    // Whether the provider named at construction is loaded.
    bool IsProviderLoaded() const;

    // The chosen seal (its id is what OES_Sign is given); kept alive here.
    void SetSeal(std::shared_ptr<const SealInfo> seal) { m_seal = std::move(seal); }
    // The provider's own texts (OES_GetDigestMethod, OES_GetSignMethod,
    // OES_GetSignDateTime), copied.
    void SetDigestMethod(const QByteArray& method) { m_digestMethod = method; }
    void SetSignMethod(const QByteArray& method) { m_signMethod = method; }
    void SetSignDateTime(const QByteArray& time) { m_signDateTime = time; }

    // OES_Digest over the whole stream (read from offset 0) with the
    // method: the provider's result, 0 with the digest, -1 when the
    // provider has no OES_Digest or the stream cannot be read.
    int DigestStream(XK::IFileStream* stream, const QByteArray& method, std::vector<uint8_t>& digest);

    // The maker's slots. No value while the file is written: the seal path
    // asks GetSignValue afterwards.
    bool SignSignatureFile(XK::CSign* sign, XK::IFileStream* signatureFile, std::vector<uint8_t>& value) override;
    // Base64 of DigestStream with the digest method; empty on failure.
    std::wstring ComputeDigest(XK::CSign* sign, XK::IFileStream* part) override;
    // DigestStream with the signature's CheckMethod, in Base64, equal to
    // checkValue; false when the digest cannot be made.
    bool CheckDigest(XK::CSign* sign, XK::IFileStream* part, const std::wstring& checkValue) override;

    // The provider's signed value over the signature's Signature.xml: true
    // with the value; false with none, the user told why (the provider's
    // text, the cancel text for 16 without one; nothing when the digest
    // fails). result (and GetLastResult) is the provider's code, -1 when
    // Signature.xml cannot be read.
    bool GetSignValue(XK::CSign* sign, std::vector<uint8_t>& value, int& result);
    int GetLastResult() const { return m_lastResult; }

private:
    template <typename Function>
    Function Resolve(const char* function) const;
    int DigestBytes(const std::string& data, const QByteArray& method, std::vector<uint8_t>& digest);
    // Signature.xml's bytes; false after the message.
    bool ReadSignaturePart(XK::CSign* sign, std::string& bytes);
    // The provider's text for the code, shown when not empty; the cancel
    // text for 16 when asked and the provider has none.
    void ShowProviderMessage(int code, bool cancelText);
    // Keeps the result as the last one and the caller's.
    void Finish(int result, int& out);

    IQD_App* m_app;
    QString m_provider;
    CQD_OESLibraryMgr* m_libraries = nullptr;
    std::shared_ptr<const SealInfo> m_seal;
    QByteArray m_digestMethod;
    QByteArray m_signMethod;
    QByteArray m_signDateTime;
    int m_lastResult = 0;
};

// The document property of a signature: its Signature.xml path as
// Signatures.xml lists it, with a leading "/", as GB18030 bytes.
std::string SignaturePartProperty(XK::CSign* sign);
