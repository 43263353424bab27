// The description of an envelope, "Envelope.xml": the content cipher (AES or
// SM4), the key type (password or certificate), the key check text
// (DecryptSeed) and the payload text (Evp) from which the content key is
// recovered.
//
//     <ofd:Envelope xmlns:ofd="http://www.ofdspec.org/2016">
//       <ofd:Key><Arithmetic>SM4</Arithmetic><Type>CERT</Type>
//         <DecryptSeed>...</DecryptSeed></ofd:Key>
//       <ofd:Permission><Evp>...</Evp></ofd:Permission>
//     </ofd:Envelope>
//
// The elements inside ofd:Key and ofd:Permission carry no prefix and lie in
// no namespace. Readers match local names exactly; only the text "SM4"
// selects SM4 and only "CERT" a certificate envelope.
//
// IEnvelopeInfo also carries six flags and two texts for the application;
// they live in memory only and "Envelope.xml" does not hold them.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

constexpr int kEnvelopeKeyPassword = 0;
constexpr int kEnvelopeKeyCertificate = 1;

class IEnvelopeInfo {
public:
    virtual ~IEnvelopeInfo() = default;
    // Flags 0 to 5; other indices are ignored (false).
    virtual void SetFlag(int index, bool value) = 0;
    virtual bool GetFlag(int index) const = 0;
    // Text A, text B and flag 6.
    virtual void SetTexts(const std::wstring& a, const std::wstring& b, bool flag) = 0;
    virtual bool GetTexts(std::wstring& a, std::wstring& b, bool& flag) const = 0;
    // The payload text, UTF-8 outside.
    virtual void SetEvp(const std::string& utf8) = 0;
    virtual std::string GetEvp() const = 0;
};

class CEnvelope final : public IEnvelopeInfo {
public:
    void SetFlag(int index, bool value) override;
    bool GetFlag(int index) const override;
    void SetTexts(const std::wstring& a, const std::wstring& b, bool flag) override;
    bool GetTexts(std::wstring& a, std::wstring& b, bool& flag) const override;
    void SetEvp(const std::string& utf8) override;
    std::string GetEvp() const override;

    // 1 AES (initial), 2 SM4; other values are kept but written empty.
    void SetCipherType(int type) { m_cipherType = type; }
    int GetCipherType() const { return m_cipherType; }
    // kEnvelopeKeyPassword (initial) or kEnvelopeKeyCertificate.
    void SetKeyType(int type) { m_keyType = type; }
    int GetKeyType() const { return m_keyType; }
    void SetDecryptSeed(const std::wstring& seed) { m_decryptSeed = seed; }
    const std::wstring& GetDecryptSeed() const { return m_decryptSeed; }
    const std::wstring& GetEvpText() const { return m_evp; }

    // "Envelope.xml" as UTF-8 in a new named memory stream with an empty
    // name (one reference for the caller); null when it cannot be built.
    IFileStream* WriteXml() const;
    // Reads "Envelope.xml"; false (nothing changed) when the stream is not
    // well-formed XML. Missing elements leave their member as it was.
    bool ReadXml(IFileStream* stream);

private:
    int m_cipherType = 1;
    int m_keyType = kEnvelopeKeyPassword;
    uint32_t m_flags = 0;
    std::wstring m_textA;
    std::wstring m_textB;
    std::wstring m_decryptSeed;
    std::wstring m_evp;
};

}  // namespace XK
