/*
 * Packs a content stream into a zip of two entries: the enciphered content and an XML description
 * from which the key can be obtained again. Key and description come as a pair, either from a
 * source parser or from this object, where setting the key text makes the description and a
 * password or recipient setup fills it and keys the cipher handler. Output is staged: a zip writer
 * is opened over the target, the entries are added, and closing ends it. A flag set only after
 * both entries went in decides between commit and discard.
 */
#include "ofd/package/CEnvCreator.h"

#include <utility>
#include <vector>

#include "ofd/package/CEnvParser.h"
#include "ofd/package/CEnvelope.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/EnvelopeCipher.h"
#include "ofd/package/EnvelopeCoder.h"
#include "ofd/package/EnvelopeKeys.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

namespace {

constexpr const wchar_t* kDescriptionName = L"Envelope.xml";
constexpr const wchar_t* kContentName = L"_Content.dat";
constexpr int kCmsCoderKind = 2;

// An empty stream counts as a failure, like a null or unreadable one.
bool ReadAll(IFileStream* stream, std::string& bytes) {
    return stream && ReadWholeStream(stream, bytes) && !bytes.empty();
}

}  // namespace

CEnvCreator::CEnvCreator(CEnvParser* source, IFileStream* content)
    : m_content(CStreamRef::Share(content)), m_source(source) {}

CEnvCreator::~CEnvCreator() {
    // Non-null here only when SetOutput ran with no Close after it.
    ZipDiscardWriter(m_zip);
    WipeString(m_keyText);
}

CEnvCreator* CreateEnvCreator(CEnvParser* source, IFileStream* content) {
    return new CEnvCreator(source, content);
}

bool CEnvCreator::SetKeyText(const std::string& text) {
    if (text.empty()) return false;
    if (!m_description) m_description = std::make_unique<CEnvelope>();
    // Wiped before the assignment, which may reallocate and leave the old text in freed memory.
    WipeString(m_keyText);
    m_keyText = text;
    return true;
}

int CEnvCreator::SetupPasswordKey(int cipherType, const char* password, size_t length) {
    if (!m_content) return 2;
    if (!m_description) return 1;
    std::unique_ptr<CEnvCryptHandler> handler = NewEnvCryptHandler(cipherType);
    if (!handler || (!password && length)) return -1;

    std::string evp;
    // The Base64 text feeds the key derivation and is also stored in the description. Key text
    // "abc" gives "YWJj".
    if (!Base64EncodeString(reinterpret_cast<const uint8_t*>(m_keyText.data()), m_keyText.size(),
                            evp))
        return -1;
    Md5Digest key{};
    std::string seed;
    const bool ok = PasswordEnvelopeKey(password, length, evp, key) &&
                    PasswordEnvelopeSeed(password, length, key, seed);
    if (ok) handler->SetKey(key.data(), key.size());
    // Stands before the failure return, so a partly derived key is cleared as well.
    WipeBytes(key.data(), key.size());
    if (!ok) return -1;

    // Reached only on success: a failed call leaves an earlier key setup in force.
    m_description->SetCipherType(cipherType);
    m_description->SetKeyType(kEnvelopeKeyPassword);
    m_description->SetEvp(evp);
    m_description->SetDecryptSeed(Utf8ToWide(seed));
    m_handler = std::move(handler);
    return 0;
}

int CEnvCreator::SetupCertificateKey(int cipherType, EnvelopeCoder* coder) {
    if (!coder) return 2;
    if (!m_description) return 1;
    std::unique_ptr<CEnvCryptHandler> handler = NewEnvCryptHandler(cipherType);
    if (!handler) return -1;

    // Fresh random bytes lead the payload, so two envelopes with the same key text still differ.
    std::string payload(kEnvelopeRandomSize, '\0');
    if (!CryptoRandomBytes(payload.data(), payload.size())) return -1;
    payload += m_keyText;
    const std::string enveloped = CoderEncode(coder, payload);
    Md5Digest key{};
    std::string seed;
    std::string evp;
    // The chain stops at the first failure. Unlike the password case, the stored evp is the whole
    // enveloped payload in Base64, not the key text.
    const bool ok =
        !enveloped.empty() &&
        CertificateEnvelopeKey(reinterpret_cast<const uint8_t*>(payload.data()), enveloped, key) &&
        CertificateEnvelopeSeed(enveloped, seed) &&
        Base64EncodeString(reinterpret_cast<const uint8_t*>(enveloped.data()), enveloped.size(),
                           evp);
    WipeString(payload);
    if (ok) handler->SetKey(key.data(), key.size());
    WipeBytes(key.data(), key.size());
    if (!ok) return -1;

    m_description->SetEvp(evp);
    m_description->SetCipherType(cipherType);
    m_description->SetKeyType(kEnvelopeKeyCertificate);
    m_description->SetDecryptSeed(Utf8ToWide(seed));
    m_handler = std::move(handler);
    return 0;
}

EnvelopeCoder* CEnvCreator::NewCoder(int kind) {
    return NewRecipientEncoder(kind == kCmsCoderKind ? 1 : 0);
}

int CEnvCreator::AddRecipientPfx(EnvelopeCoder* coder, IFileStream* pfx, const char* password,
                                 size_t length) {
    if (!coder || !pfx || !password || length < 1) return -1;
    std::string bytes;
    if (!ReadAll(pfx, bytes)) return -1;
    const int answer = CoderAddRecipientPfx(coder, reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size(), password, length);
    // A PFX file carries a private key, so its bytes are wiped whatever the answer.
    WipeString(bytes);
    return answer;
}

int CEnvCreator::AddRecipientCertificate(EnvelopeCoder* coder, IFileStream* certificate) {
    if (!coder || !certificate) return -1;
    std::string bytes;
    if (!ReadAll(certificate, bytes)) return -1;
    return CoderAddRecipientCertificate(coder, reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
}

void CEnvCreator::DeleteCoder(EnvelopeCoder* coder) { DeleteEnvelopeCoder(coder); }

int CEnvCreator::SetOutput(IFileStream* output) {
    if (!output) return 3;
    if (!m_source && !m_handler) return 1;
    if (!m_content) return 2;
    ZipWriterHandle* zip = ZipCreateArchive(output);
    if (!zip) return -1;
    // The old writer goes only once the new one exists, so a failed call keeps the earlier output.
    ZipDiscardWriter(std::exchange(m_zip, zip));
    m_output = CStreamRef::Share(output);
    m_written = false;
    return 0;
}

int CEnvCreator::Write() {
    if (!m_zip) return 3;
    if (!m_content) return 2;
    if (!m_source && !m_handler) return 1;
    m_written = false;
    // A source parser wins even if a key was set up here. The description below follows the same
    // choice, since it must match the key.
    CEnvCryptHandler* handler = m_source ? m_source->GetCipherHandler() : m_handler.get();
    if (!handler) return -1;
    // The description first: without it the envelope could never be opened.
    CStreamRef description;
    if (m_source) {
        description = CStreamRef::Share(m_source->GetDescriptionEntry());
    } else if (m_description) {
        description = CStreamRef::Adopt(m_description->WriteXml());
    }
    if (!description) return -1;
    // Both streams are ready before the first entry is added, so a failure up to here leaves the
    // archive untouched.
    CStreamRef enciphered = CStreamRef::Adopt(EncryptEnvelopeContent(handler, m_content.Get()));
    if (!enciphered) return -1;
    // The ciphertext does not compress.
    if (!ZipAddEntry(m_zip, enciphered.Get(), kContentName, kZipMethodStore) ||
        !ZipAddEntry(m_zip, description.Get(), kDescriptionName, kZipMethodDefault))
        return -1;
    m_written = true;
    return 0;
}

int CEnvCreator::Close() {
    int result = 0;
    if (m_zip) {
        if (m_written) {
            // m_zip is cleared before the commit's result is known, so the destructor cannot touch
            // the writer again.
            if (!ZipCommit(std::exchange(m_zip, nullptr))) result = -1;
        } else {
            ZipDiscardWriter(std::exchange(m_zip, nullptr));
            result = -1;
        }
    }
    m_written = false;
    // The key text and description stay, but without a source parser a further SetOutput answers 1
    // until a key is set up again.
    m_handler.reset();
    m_output.Reset();
    return result;
}

}  // namespace XK
