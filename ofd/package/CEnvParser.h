// Opens a file that may be an envelope: a zip with the enciphered inner
// package "_Content.dat" and its plain description "Envelope.xml". After a
// password or certificate check the inner package is deciphered and handed
// to an ordinary package parser; a plain OFD package passes through as it is.
//
// Key scheme (K is the 16-byte content key; MD5 and RC4 as published;
// base64 with '=' fill):
//  - password envelopes: Evp = base64(key text); K = MD5(password ‖ Evp);
//    DecryptSeed = base64(RC4(MD5(password), K)).
//  - certificate envelopes: R = 20 random bytes; E = the enveloped data of
//    R ‖ key text for the recipients; Evp = base64(E); K = MD5(R ‖ E);
//    DecryptSeed = base64(MD5(E)).
// The key text is carried readable for the application (base64 in password
// envelopes, inside the enveloped data otherwise): it must not hold a secret.
// A password envelope can be tested offline at the speed of MD5 and RC4; the
// format leaves no room for a slower key derivation.
//
// An envelope parser is used by one thread at a time; the application holds
// it through IEnvParser.
#pragma once

#include <memory>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

class CEnvCryptHandler;
class CEnvelope;
class CPackageArchive;
class CParser;
class IESealProxy;

// Answers of Open and OpenFile.
constexpr int kEnvelopeOpenPassword = 0;
constexpr int kEnvelopeOpenCertificate = 1;
constexpr int kEnvelopeOpenPlain = 2;
constexpr int kEnvelopeOpenFailed = 3;

class IEnvParser {
public:
    virtual ~IEnvParser() = default;
    virtual int Open(IFileStream* stream) = 0;
    virtual int OpenFile(const std::wstring& path) = 0;
    virtual bool CheckPassword(const char* password, size_t length) = 0;
    virtual bool CheckCertificate(const std::wstring& pfxPath, const char* password) = 0;
    virtual CParser* CreateParser(IESealProxy* sealProxy) = 0;
    virtual std::string GetKeyText() = 0;
    virtual bool SetNewContent(IFileStream* stream) = 0;
    virtual bool Resave(IFileStream* newFile, CParser* inner) = 0;
    virtual bool Reopen(IFileStream* stream) = 0;
    virtual int GetCipherType() = 0;
};

class CEnvParser final : public IEnvParser {
public:
    CEnvParser();
    ~CEnvParser() override;
    CEnvParser(const CEnvParser&) = delete;
    CEnvParser& operator=(const CEnvParser&) = delete;

    // Opens the zip (the parser keeps its own reference to the stream).
    // kEnvelopeOpenFailed for a null stream or one that is no zip (the
    // parser keeps what it had); kEnvelopeOpenPlain without "Envelope.xml"
    // (the archive waits for CreateParser); else kEnvelopeOpenCertificate or
    // kEnvelopeOpenPassword by the key type of the description.
    int Open(IFileStream* stream) override;
    // Open over the file, read-only; kEnvelopeOpenFailed when it cannot be
    // opened.
    int OpenFile(const std::wstring& path) override;
    // The password check (the key type of the description is not
    // consulted); on success the key text is kept and the content cipher
    // made. False without a description, for a wrong password, or for a
    // cipher type other than AES and SM4.
    bool CheckPassword(const char* password, size_t length) override;
    // The certificate check with the PKCS#12 file and its password
    // (NUL-terminated); on success as CheckPassword. False without a
    // description, when the file cannot be read, or when the payload does
    // not open, is 20 bytes or shorter, or does not match DecryptSeed.
    bool CheckCertificate(const std::wstring& pfxPath, const char* password) override;
    // After a successful check: a new package parser over the deciphered
    // inner package (the seal proxy goes to it), as often as asked; null
    // when "_Content.dat" is missing or does not decipher into a package.
    // For a plain package: a parser that takes over the archive, once.
    // Otherwise null. The caller owns the parser.
    CParser* CreateParser(IESealProxy* sealProxy) override;
    std::string GetKeyText() override { return m_keyText; }
    // The inner package saved anew, for Resave and the envelope creator;
    // false for null. The parser keeps its own reference.
    bool SetNewContent(IFileStream* stream) override;
    // After the envelope was written to a new file: rebinds the archive to
    // it, rebinds the inner parser to the new content and reopens
    // "Envelope.xml". False without an archive, arguments or new content.
    bool Resave(IFileStream* newFile, CParser* inner) override;
    // The same bytes under another stream: replaces the archive's stream
    // without reopening the zip and reopens "Envelope.xml". False without
    // an archive or a stream.
    bool Reopen(IFileStream* stream) override;
    // The description's cipher type; 0 without a description.
    int GetCipherType() override;

    // For the envelope creator: the content cipher of a successful check,
    // the opened "Envelope.xml" entry (null when there was none) and the
    // description.
    CEnvCryptHandler* GetCipherHandler() const { return m_handler.get(); }
    IFileStream* GetDescriptionEntry() const { return m_descriptionEntry.Get(); }
    const CEnvelope* GetDescription() const { return m_description.get(); }
    IFileStream* GetNewContent() const { return m_newContent.Get(); }

private:
    bool MakeHandler(const uint8_t* key);
    bool ReopenDescriptionEntry();

    std::unique_ptr<CPackageArchive> m_archive;
    std::unique_ptr<CEnvCryptHandler> m_handler;
    std::unique_ptr<CEnvelope> m_description;
    std::string m_keyText;
    CStreamRef m_newContent;
    CStreamRef m_descriptionEntry;
};

// A new, empty envelope parser, owned by the caller.
CEnvParser* CreateEnvParser();

}  // namespace XK
