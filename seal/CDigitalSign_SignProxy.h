// The signing callback of a certificate signature: the check value of
// every part the OFD signature maker writes is Base64 of its SM3 digest,
// and the signed value is a detached PKCS#7 SignedData made with the key
// of a PKCS#12 file over the SM3 digest of Signature.xml. One proxy serves
// one signing; GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "ofd/package/ISignProxy.h"

class IQD_App;

// The SM3 digest of a whole stream, read in blocks from offset 0; empty
// when it cannot be read.
std::vector<uint8_t> Sm3OfStream(XK::IFileStream* stream);
// Base64 of the SM3 digest of the stream; empty when it cannot be read.
std::wstring Sm3CheckValue(XK::IFileStream* stream);

class CDigitalSign_SignProxy : public XK::ISignProxy {
public:
    CDigitalSign_SignProxy(IQD_App* app, const QString& providerName) : m_app(app), m_provider(providerName) {}

    // The value is made afterwards (GetSignValue).
    bool SignSignatureFile(XK::CSign* sign, XK::IFileStream* signatureFile, std::vector<uint8_t>& value) override;
    std::wstring ComputeDigest(XK::CSign* sign, XK::IFileStream* part) override;
    bool CheckDigest(XK::CSign* sign, XK::IFileStream* part, const std::wstring& checkValue) override;

    // The signed value over SM3 of the signature's Signature.xml, by the
    // PKCS#12 file and password: result 0 with the value, else the
    // signer's code (-1 when Signature.xml or the file cannot be read; a
    // message box says so for Signature.xml).
    std::vector<uint8_t> GetSignValue(XK::CSign* sign, const QString& certPath, const std::string& password,
                                      int& result);

private:
    IQD_App* m_app;
    QString m_provider;
};
