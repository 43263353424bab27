/*
 * Recognises an envelope package, checks the user's key against it and hands out parsers for what
 * lies inside. Open sets the state the rest depends on: m_archive for the zip, and m_description
 * only when the zip has a description. CheckPassword or CheckCertificate then derives a candidate
 * key, compares its check text with DecryptSeed and leaves a cipher in m_handler, which
 * CreateParser uses to decipher the content. After a save, SetNewContent must come before Resave,
 * which moves the archive and the inner parser on to the new streams.
 */
#include "ofd/package/CEnvParser.h"

#include <utility>
#include <vector>

#include "ofd/package/CEnvelope.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/EnvelopeCipher.h"
#include "ofd/package/EnvelopeCoder.h"
#include "ofd/package/EnvelopeKeys.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

constexpr const wchar_t* kDescriptionName = L"Envelope.xml";
constexpr const wchar_t* kContentName = L"_Content.dat";

// A memory copy of the archive's entry: it stays readable whatever happens
// to the archive's stream later.
CStreamRef CopyEntry(CPackageArchive* archive, const std::wstring& name) {
    // A null result means the entry is missing or unreadable. An entry of zero bytes still gives a
    // valid, empty stream, so callers can tell the two cases apart.
    CStreamRef entry = CStreamRef::Adopt(archive->OpenEntry(name));
    std::string bytes;
    if (!entry || !ReadWholeStream(entry.Get(), bytes)) return {};
    if (bytes.empty()) return CreateNamedMemoryStreamShared(std::wstring());
    return CreateMemoryStreamCopy(bytes.data(), bytes.size());
}

}  // namespace

CEnvParser::CEnvParser() = default;

CEnvParser::~CEnvParser() { WipeString(m_keyText); }

CEnvParser* CreateEnvParser() { return new CEnvParser(); }

int CEnvParser::Open(IFileStream* stream) {
    if (!stream) return kEnvelopeOpenFailed;
    auto archive = std::make_unique<CPackageArchive>();
    if (!archive->Open(stream)) return kEnvelopeOpenFailed;
    // Old state is dropped only once the new archive has opened. The previous handler, description
    // and key text must all go here, or CreateParser would apply an old key to the new archive.
    m_archive = std::move(archive);
    m_handler.reset();
    m_description.reset();
    m_descriptionEntry.Reset();
    WipeString(m_keyText);

    if (!m_archive->HasEntry(kDescriptionName)) return kEnvelopeOpenPlain;
    m_descriptionEntry = CopyEntry(m_archive.get(), kDescriptionName);
    m_description = std::make_unique<CEnvelope>();
    // A description that does not parse leaves the CEnvelope defaults, AES and password, so Open
    // then answers kEnvelopeOpenPassword.
    if (m_descriptionEntry) m_description->ReadXml(m_descriptionEntry.Get());
    return m_description->GetKeyType() == kEnvelopeKeyCertificate ? kEnvelopeOpenCertificate
                                                                  : kEnvelopeOpenPassword;
}

int CEnvParser::OpenFile(const std::wstring& path) {
    if (path.empty()) return kEnvelopeOpenFailed;
    CStreamRef file = CStreamRef::Adopt(OpenFileStream(path, kFileReadOnly));
    if (!file) return kEnvelopeOpenFailed;
    return Open(file.Get());
}

bool CEnvParser::MakeHandler(const uint8_t* key) {
    std::unique_ptr<CEnvCryptHandler> handler = NewEnvCryptHandler(m_description->GetCipherType());
    if (!handler) return false;
    handler->SetKey(key, 16);
    m_handler = std::move(handler);
    return true;
}

bool CEnvParser::CheckPassword(const char* password, size_t length) {
    if (!m_description || (!password && length)) return false;
    const std::string evp = m_description->GetEvp();
    Md5Digest key{};
    std::string seed;
    // The chain stops at the first failure, so the seeds are compared only when both derivations
    // worked, and a cipher is made only for a matching seed. The key is wiped after MakeHandler
    // has used it and before the return, whatever the outcome.
    bool ok = PasswordEnvelopeKey(password, length, evp, key) &&
              PasswordEnvelopeSeed(password, length, key, seed) &&
              ConstantTimeEqual(seed, WideToUtf8(m_description->GetDecryptSeed()));
    ok = ok && MakeHandler(key.data());
    WipeBytes(key.data(), key.size());
    if (!ok) return false;
    std::vector<uint8_t> keyText;
    if (!Base64DecodeString(evp, keyText)) return false;
    WipeString(m_keyText);
    m_keyText.assign(keyText.begin(), keyText.end());
    WipeVector(keyText);
    return true;
}

bool CEnvParser::CheckCertificate(const std::wstring& pfxPath, const char* password) {
    if (!m_description || !password || pfxPath.empty()) return false;
    std::string pfx;
    {
        CStreamRef file = CStreamRef::Adopt(OpenFileStream(pfxPath, kFileReadOnly));
        if (!file || !ReadWholeStream(file.Get(), pfx) || pfx.empty()) return false;
    }
    EnvelopeCoderPtr decoder(
        NewPfxDecoder(reinterpret_cast<const uint8_t*>(pfx.data()), pfx.size(), password));
    WipeString(pfx);

    std::vector<uint8_t> decoded;
    if (!Base64DecodeWString(m_description->GetEvpText(), decoded)) return false;
    // The same decoded bytes serve to open the payload, to derive the key and to compute the seed.
    // Hashing the base64 text instead would give another key.
    const std::string enveloped(decoded.begin(), decoded.end());
    std::string payload = CoderDecode(decoder.get(), enveloped);
    // The payload is the random part followed by the key text, so one of 20 bytes has no key text
    // left. Of 36 bytes, the first 20 go into the key and the last 16 become m_keyText.
    if (payload.size() <= kEnvelopeRandomSize) {
        WipeString(payload);
        return false;
    }
    Md5Digest key{};
    std::string seed;
    bool ok =
        CertificateEnvelopeKey(reinterpret_cast<const uint8_t*>(payload.data()), enveloped, key) &&
        CertificateEnvelopeSeed(enveloped, seed) &&
        ConstantTimeEqual(seed, WideToUtf8(m_description->GetDecryptSeed()));
    ok = ok && MakeHandler(key.data());
    WipeBytes(key.data(), key.size());
    if (ok) {
        WipeString(m_keyText);
        m_keyText = payload.substr(kEnvelopeRandomSize);
    }
    WipeString(payload);
    return ok;
}

CParser* CEnvParser::CreateParser(IESealProxy* sealProxy) {
    // The handler is tested first because an opened envelope has a description too, and the check
    // for plain packages below would turn it away. The archive stays here, so the entry can be
    // opened again on the next call.
    if (m_handler) {
        if (!m_archive) return nullptr;
        CStreamRef entry = CStreamRef::Adopt(m_archive->OpenEntry(kContentName));
        if (!entry) return nullptr;
        IFileStream* inner = DecryptEnvelopeContent(entry.Get(), m_handler.get());
        return inner ? CreateParserFromStream(inner, sealProxy) : nullptr;
    }
    // A plain package: its archive goes to the parser, once. An envelope
    // whose key was not accepted gives nothing.
    if (!m_archive || m_description) return nullptr;
    auto parser = std::make_unique<CParser>(sealProxy);
    // Once the archive has moved to the parser, m_archive is null: another CreateParser returns
    // null, and Resave and Reopen return false, until Open succeeds again.
    if (!parser->OpenArchive(std::move(m_archive))) return nullptr;
    return parser.release();
}

bool CEnvParser::SetNewContent(IFileStream* stream) {
    if (!stream) return false;
    m_newContent = CStreamRef::Share(stream);
    return true;
}

// Refreshes only the copied entry; m_description stays as Open parsed it. The answer is false when
// the archive has no description, which Resave and Reopen do not treat as a failure.
bool CEnvParser::ReopenDescriptionEntry() {
    m_descriptionEntry.Reset();
    if (!m_archive || !m_archive->HasEntry(kDescriptionName)) return false;
    m_descriptionEntry = CopyEntry(m_archive.get(), kDescriptionName);
    return static_cast<bool>(m_descriptionEntry);
}

bool CEnvParser::Resave(IFileStream* newFile, CParser* inner) {
    if (!m_archive || !newFile || !inner || !m_newContent) return false;
    // The archive is rebound first because the description entry is read through it. If that
    // fails, m_newContent is kept and Resave can be tried again; on success it is dropped, so the
    // next Resave needs another SetNewContent.
    if (!m_archive->Rebind(newFile)) return false;
    inner->Reopen(m_newContent.Get());
    ReopenDescriptionEntry();
    m_newContent.Reset();
    return true;
}

bool CEnvParser::Reopen(IFileStream* stream) {
    if (!m_archive || !stream) return false;
    if (!m_archive->SetSourceStream(stream)) return false;
    ReopenDescriptionEntry();
    return true;
}

int CEnvParser::GetCipherType() { return m_description ? m_description->GetCipherType() : 0; }

}  // namespace XK
