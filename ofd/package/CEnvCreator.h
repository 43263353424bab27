// Writes an envelope (see CEnvParser.h for the layout and the key scheme).
//
// Re-wrapping a document opened from an envelope: make the creator with
// that envelope's parser and the inner package saved anew; the new envelope
// keeps the content key, the cipher and the earlier "Envelope.xml".
//     CEnvCreator* creator = CreateEnvCreator(envParser, savedInner);
//     creator->SetOutput(file); creator->Write(); creator->Close();
// A new envelope: CreateEnvCreator(nullptr, inner), SetKeyText, then
// SetupPasswordKey, or NewCoder / AddRecipient... / SetupCertificateKey /
// DeleteCoder, then SetOutput, Write, Close.
//
// A creator is used by one thread at a time; the source parser must outlive
// it.
#pragma once

#include <memory>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

class CEnvCryptHandler;
class CEnvParser;
class CEnvelope;
struct EnvelopeCoder;
struct ZipWriterHandle;

class IEnvCreator {
public:
    virtual ~IEnvCreator() = default;
    virtual std::string GetKeyText() = 0;
    virtual bool SetKeyText(const std::string& text) = 0;
    virtual int SetupCertificateKey(int cipherType, EnvelopeCoder* coder) = 0;
    virtual int SetupPasswordKey(int cipherType, const char* password, size_t length) = 0;
    virtual EnvelopeCoder* NewCoder(int kind) = 0;
    virtual int AddRecipientPfx(EnvelopeCoder* coder, IFileStream* pfx, const char* password,
                                size_t length) = 0;
    virtual int AddRecipientCertificate(EnvelopeCoder* coder, IFileStream* certificate) = 0;
    virtual void DeleteCoder(EnvelopeCoder* coder) = 0;
    virtual int SetOutput(IFileStream* output) = 0;
    virtual int Write() = 0;
    virtual int Close() = 0;
};

class CEnvCreator final : public IEnvCreator {
public:
    // source may be null; the creator keeps its own reference to content.
    CEnvCreator(CEnvParser* source, IFileStream* content);
    // Discards an output that was not closed.
    ~CEnvCreator() override;
    CEnvCreator(const CEnvCreator&) = delete;
    CEnvCreator& operator=(const CEnvCreator&) = delete;

    std::string GetKeyText() override { return m_keyText; }
    // False for an empty text; makes the description when there is none.
    bool SetKeyText(const std::string& text) override;
    // The certificate key for the coder's recipients: 0 done; 2 null coder;
    // 1 no description (SetKeyText first); -1 a cipher type other than 1
    // (AES) and 2 (SM4), or the payload could not be enveloped.
    int SetupCertificateKey(int cipherType, EnvelopeCoder* coder) override;
    // The password key: 0 done; 2 no content; 1 no description; -1 a cipher
    // type other than 1 and 2, or a failure.
    int SetupPasswordKey(int cipherType, const char* password, size_t length) override;
    // A recipient encoder: GmSSL CMS when kind is 2 (which cannot take
    // recipients here), PKCS#7 otherwise.
    EnvelopeCoder* NewCoder(int kind) override;
    // Reads the whole stream and adds the recipient; 0, or -1 for a null
    // coder or stream, a null password or length 0, or a file that does not
    // open.
    int AddRecipientPfx(EnvelopeCoder* coder, IFileStream* pfx, const char* password,
                        size_t length) override;
    int AddRecipientCertificate(EnvelopeCoder* coder, IFileStream* certificate) override;
    void DeleteCoder(EnvelopeCoder* coder) override;
    // 0: a zip writer over the output replaces the old one; 3 null output;
    // 1 neither source parser nor key; 2 no content; -1 no zip writer.
    int SetOutput(IFileStream* output) override;
    // Adds "_Content.dat" (the content enciphered with the source parser's
    // content key, or with this creator's) and "Envelope.xml" (the source
    // parser's, byte for byte, or this creator's description). 0 done; 3 no
    // zip writer; 2 no content; 1 neither source parser nor key; -1 the
    // source parser has no key or no "Envelope.xml" (an envelope without
    // one could never be opened), or the content cannot be enciphered. A
    // failed Write writes nothing: Close then discards the output.
    int Write() override;
    // Commits the zip writer, releases the output and drops the key. 0, or
    // -1 when nothing complete was written (a failed or missing Write, or
    // a failed commit).
    int Close() override;

private:
    std::unique_ptr<CEnvCryptHandler> m_handler;
    ZipWriterHandle* m_zip = nullptr;
    CStreamRef m_content;
    CStreamRef m_output;
    std::unique_ptr<CEnvelope> m_description;
    std::string m_keyText;
    CEnvParser* m_source = nullptr;
    bool m_written = false;
};

// Null is allowed for source; the caller owns the creator.
CEnvCreator* CreateEnvCreator(CEnvParser* source, IFileStream* content);

}  // namespace XK
