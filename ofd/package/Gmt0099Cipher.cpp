/*
 * Opens content enciphered with SM4-CBC under a file key that an XML seed stores wrapped for each
 * user. Init reads the users; OpenWithPassword, OpenWithPfx or OpenWithPfxFile then unwraps
 * candidate keys, and TryKey tests each one against the enciphered entries map. The first key that
 * yields a map is stored with that user's vector, and Decipher works from then on. Init and each
 * new opening attempt first call Forget, which drops the key but not the users, so several
 * passwords can be tried after one Init.
 */
#include "ofd/package/Gmt0099Cipher.h"

#include <climits>
#include <cstring>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CipherProvider.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

namespace {

constexpr size_t kBlock = 16;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
struct PkeyContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const noexcept { EVP_PKEY_CTX_free(c); }
};
struct X509Deleter {
    void operator()(X509* x) const noexcept { X509_free(x); }
};
struct Pkcs12Deleter {
    void operator()(PKCS12* p) const noexcept { PKCS12_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

// The Base64 text of a field, decoded, within the field bound.
bool DecodeField(const std::wstring& text, std::vector<uint8_t>& out) {
    // Four characters give at most three bytes.
    if (text.size() / 4 * 3 > kMaxSeedFieldBytes + 3) return false;
    if (!Base64DecodeWString(text, out)) return false;
    // The test on the text length refuses oversized fields before memory is spent on decoding,
    // with some slack for rounding; the exact limit is applied here.
    return out.size() <= kMaxSeedFieldBytes;
}

// The root element of an XML text within the bound, when it has the name.
XmlNodePtr ParseRootNamed(const std::string& text, size_t maxBytes, const char* name,
                          XmlDocumentPtr& document) {
    if (text.empty() || text.size() > maxBytes) return nullptr;
    // The returned node lives inside document, which is why the caller passes the pointer in and
    // has to keep it while using the node.
    document.reset(XmlParseMemory(text.data(), text.size()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    return root && XmlGetNodeName(root) == name ? root : nullptr;
}

// A secret byte string that wipes itself.
struct Secret {
    std::string bytes;
    ~Secret() { WipeString(bytes); }
};

}  // namespace

bool Sm4CbcDecipher(const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t length,
                    std::string& out) {
    // EVP takes the length as an int, hence the upper limit. Ciphertext with its fill is never
    // empty and is a whole number of 16-byte blocks.
    if (!key || !iv || !data || length == 0 || length % kBlock != 0 || length > INT_MAX)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_sm4_cbc(), nullptr, key, iv) != 1) {
        ERR_clear_error();
        return false;
    }
    std::string plain(length, '\0');
    int written = 0;
    int tail = 0;
    auto* target = reinterpret_cast<unsigned char*>(plain.data());
    // Padding is left on, so the final call checks and removes the fill: 48 bytes ending in a fill
    // of 5 give 32 from the update and 11 from the final call, 43 in all. A wrong key usually
    // fails here but can pass by chance, so success alone does not prove the key.
    const bool ok =
        EVP_DecryptUpdate(context.get(), target, &written, data, static_cast<int>(length)) == 1 &&
        EVP_DecryptFinal_ex(context.get(), target + written, &tail) == 1;
    if (!ok) {
        ERR_clear_error();
        WipeString(plain);
        return false;
    }
    plain.resize(static_cast<size_t>(written + tail));
    // The caller's string is replaced only on success.
    out = std::move(plain);
    return true;
}

bool Sm3Kdf(const uint8_t* z, size_t zLength, uint8_t* out, size_t length) {
    if ((!z && zLength) || !out) return false;
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t done = 0;
    // Each round hashes z followed by the counter, which starts at 1, and yields 32 bytes. A
    // length of 40 takes all of round one and the first 8 bytes of round two.
    for (uint32_t counter = 1; done < length; ++counter) {
        // The shifts put the high byte first on any machine; hashing the integer's own memory
        // would make the result depend on byte order.
        const unsigned char count[4] = {static_cast<unsigned char>(counter >> 24),
                                        static_cast<unsigned char>(counter >> 16),
                                        static_cast<unsigned char>(counter >> 8),
                                        static_cast<unsigned char>(counter)};
        unsigned int size = 0;
        if (EVP_DigestInit_ex(context.get(), EVP_sm3(), nullptr) != 1 ||
            EVP_DigestUpdate(context.get(), z, zLength) != 1 ||
            EVP_DigestUpdate(context.get(), count, sizeof count) != 1 ||
            EVP_DigestFinal_ex(context.get(), digest, &size) != 1 || size == 0) {
            ERR_clear_error();
            WipeBytes(digest, sizeof digest);
            return false;
        }
        const size_t take = std::min<size_t>(size, length - done);
        std::memcpy(out + done, digest, take);
        done += take;
    }
    WipeBytes(digest, sizeof digest);
    return true;
}

bool ReadGmt0099Seed(const std::string& text, std::vector<Gmt0099User>& users) {
    users.clear();
    XmlDocumentPtr document;
    XmlNodePtr root = ParseRootNamed(text, kMaxSeedPartBytes, "DecyptSeed", document);
    if (!root) return false;
    for (XmlNodePtr info : XmlChildElements(root, "UserInfo")) {
        // Only accepted users count towards the limit, because skipped entries are not stored.
        if (users.size() >= kMaxSeedUsers) break;
        Gmt0099User user;
        XmlGetAttribute(info, "UserName", user.name);
        XmlNodePtr iv = XmlFindFirstChild(info, "IVValue");
        XmlNodePtr key = XmlFindFirstChild(info, "EncryptedWK");
        XmlNodePtr certificate = XmlFindFirstChild(info, "UserCert");
        // An unusable entry is skipped rather than failing the seed, so the other users can still
        // open the content. A missing UserName does not cause a skip.
        if (!iv || !key) continue;
        if (!DecodeField(XmlGetText(iv), user.iv) || user.iv.size() != kGmt0099IvSize) continue;
        if (!DecodeField(XmlGetText(key), user.encryptedKey) || user.encryptedKey.empty()) continue;
        // An empty certificate marks a password user everywhere else in this code. An entry whose
        // UserCert is present but cannot be decoded is therefore dropped, or it would be taken for
        // a password user.
        if (certificate &&
            (!DecodeField(XmlGetText(certificate), user.certificate) || user.certificate.empty()))
            continue;
        users.push_back(std::move(user));
    }
    return !users.empty();
}

bool ReadGmt0099EntriesMap(const std::string& text, std::vector<Gmt0099MapRecord>& records) {
    records.clear();
    XmlDocumentPtr document;
    XmlNodePtr root = ParseRootNamed(text, kMaxEntriesMapBytes, "EncryptEntries", document);
    if (!root) return false;
    for (XmlNodePtr entry : XmlChildElements(root, "EncryptEntry")) {
        if (records.size() >= kMaxEntriesMapRecords) break;
        Gmt0099MapRecord record;
        if (!XmlGetAttribute(entry, "Path", record.path) ||
            !XmlGetAttribute(entry, "EPath", record.encryptedPath))
            continue;
        if (record.path.empty() || record.encryptedPath.empty()) continue;
        records.push_back(std::move(record));
    }
    // Unlike the seed, a map without a usable record still counts as read.
    return true;
}

int Gmt0099NeededAnswer(const std::vector<Gmt0099User>& users) {
    bool certificates = false;
    for (const Gmt0099User& user : users) {
        // One password user is enough to ask for a password; a certificate is asked for only when
        // every user has one.
        if (user.certificate.empty()) return kProviderNeedsPassword;
        certificates = true;
    }
    return certificates ? kProviderNeedsCertificate : kProviderNeedsPassword;
}

CGmt0099Cipher::~CGmt0099Cipher() { Forget(); }

void CGmt0099Cipher::Forget() {
    WipeBytes(m_key.data(), m_key.size());
    WipeBytes(m_iv.data(), m_iv.size());
    m_open = false;
}

bool CGmt0099Cipher::Init(const std::string& seedText) {
    // A key opened under an earlier seed must not stay in use beside the new users. When reading
    // fails, m_users ends up empty and NeededAnswer gives 0.
    Forget();
    return ReadGmt0099Seed(seedText, m_users);
}

int CGmt0099Cipher::NeededAnswer() const {
    return m_users.empty() ? 0 : Gmt0099NeededAnswer(m_users);
}

bool CGmt0099Cipher::TryKey(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                            const std::string& mapCipher) {
    if (key.size() != kGmt0099KeySize || iv.size() != kGmt0099IvSize) return false;
    if (mapCipher.empty() || mapCipher.size() > kMaxEntriesMapBytes) return false;
    std::string map;
    if (!Sm4CbcDecipher(key.data(), iv.data(), reinterpret_cast<const uint8_t*>(mapCipher.data()),
                        mapCipher.size(), map))
        return false;
    // Root name only: whether a key is the one is all that is asked here.
    XmlDocumentPtr document;
    const bool isMap = ParseRootNamed(map, kMaxEntriesMapBytes, "EncryptEntries", document) != nullptr;
    WipeString(map);
    if (!isMap) return false;
    // The key and vector are stored only after the map has proved them, so a failed candidate
    // leaves the members as they were.
    std::memcpy(m_key.data(), key.data(), kGmt0099KeySize);
    std::memcpy(m_iv.data(), iv.data(), kGmt0099IvSize);
    m_open = true;
    return true;
}

bool CGmt0099Cipher::TryPasswordBytes(const std::string& bytes, const std::string& mapCipher) {
    uint8_t kek[kGmt0099KeySize];
    // The wrapping key depends on the password alone, so it is derived once and used for all
    // password users.
    if (!Sm3Kdf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kek, sizeof kek))
        return false;
    bool opened = false;
    for (const Gmt0099User& user : m_users) {
        if (!user.certificate.empty()) continue;
        std::string fek;
        // The user's vector serves twice: here for the wrapped key, and in TryKey for the map and
        // later the content.
        if (Sm4CbcDecipher(kek, user.iv.data(), user.encryptedKey.data(), user.encryptedKey.size(),
                           fek)) {
            std::vector<uint8_t> key(fek.begin(), fek.end());
            opened = TryKey(key, user.iv, mapCipher);
            WipeVector(key);
        }
        WipeString(fek);
        if (opened) break;
    }
    WipeBytes(kek, sizeof kek);
    return opened;
}

bool CGmt0099Cipher::OpenWithPassword(const char* password, size_t length,
                                      const std::string& mapCipher) {
    Forget();
    if (!password || length == 0 || !EnsureOpenSslProviders()) return false;
    Secret given{std::string(password, length)};
    Secret utf8{Gb18030ToUtf8(given.bytes)};
    // The password is tried as UTF-8 first and then as the bytes given. For plain ASCII both forms
    // are equal, so the second attempt is skipped. If the conversion gives nothing, only the given
    // bytes are tried.
    if (!utf8.bytes.empty() && TryPasswordBytes(utf8.bytes, mapCipher)) return true;
    return utf8.bytes != given.bytes && TryPasswordBytes(given.bytes, mapCipher);
}

bool CGmt0099Cipher::OpenWithPfxFile(const std::string& utf8Path, const char* password,
                                     size_t length, const std::string& mapCipher) {
    Forget();
    CStreamRef file = CStreamRef::Adopt(OpenFileStream(Utf8ToWide(utf8Path), kFileReadOnly));
    // The size is checked before reading, so that an oversized file is not loaded into memory.
    if (!file || file->GetSize() <= 0 ||
        static_cast<uint64_t>(file->GetSize()) > kMaxSeedPartBytes)
        return false;
    std::string bytes;
    if (!ReadWholeStream(file.Get(), bytes)) return false;
    std::vector<uint8_t> pfx(bytes.begin(), bytes.end());
    WipeString(bytes);
    const bool opened = OpenWithPfx(pfx, password, length, mapCipher);
    WipeVector(pfx);
    return opened;
}

bool CGmt0099Cipher::OpenWithPfx(const std::vector<uint8_t>& pfx, const char* password,
                                 size_t length, const std::string& mapCipher) {
    Forget();
    // The length limit comes from the long that d2i_PKCS12 takes. Unlike OpenWithPassword, a
    // length of 0 is accepted, since a PKCS#12 file can have an empty password.
    if (pfx.empty() || pfx.size() > LONG_MAX || !password || !EnsureOpenSslProviders())
        return false;
    // The password up to an embedded NUL, as PKCS#12 takes it.
    Secret text{std::string(password, strnlen(password, length))};
    // d2i_PKCS12 advances the pointer it is given, so it gets a separate cursor.
    const unsigned char* cursor = pfx.data();
    std::unique_ptr<PKCS12, Pkcs12Deleter> parsed(
        d2i_PKCS12(nullptr, &cursor, static_cast<long>(pfx.size())));
    EVP_PKEY* rawKey = nullptr;
    X509* rawCertificate = nullptr;
    if (!parsed ||
        PKCS12_parse(parsed.get(), text.bytes.c_str(), &rawKey, &rawCertificate, nullptr) != 1) {
        ERR_clear_error();
        return false;
    }
    // Both raw pointers are taken over before the next return, so that they are freed on each
    // path.
    PkeyPtr key(rawKey);
    X509Ptr certificate(rawCertificate);
    // The layout enciphers file keys with SM2 only.
    if (!key || !EVP_PKEY_is_a(key.get(), "SM2")) return false;

    // The file's certificate as DER, to try its own user first.
    std::vector<uint8_t> own;
    if (certificate) {
        // The first call only measures. The second writes and advances its pointer, hence the
        // separate variable out.
        const int size = i2d_X509(certificate.get(), nullptr);
        if (size > 0) {
            own.resize(static_cast<size_t>(size));
            unsigned char* out = own.data();
            // Losing the encoding only loses the preferred order: with own empty, the second pass
            // tries all certificate users.
            if (i2d_X509(certificate.get(), &out) != size) own.clear();
        }
    }
    auto tryUser = [&](const Gmt0099User& user) {
        std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(
            EVP_PKEY_CTX_new(key.get(), nullptr));
        if (!context || EVP_PKEY_decrypt_init(context.get()) != 1) return false;
        size_t size = 0;
        // With a null output this call only reports how large the buffer must be, which can be
        // more than the key's real length.
        if (EVP_PKEY_decrypt(context.get(), nullptr, &size, user.encryptedKey.data(),
                             user.encryptedKey.size()) != 1 ||
            size == 0 || size > kMaxSeedFieldBytes)
            return false;
        std::vector<uint8_t> fek(size, 0);
        bool opened = EVP_PKEY_decrypt(context.get(), fek.data(), &size, user.encryptedKey.data(),
                                       user.encryptedKey.size()) == 1;
        if (opened) {
            // The second call has set size to the real length. Without this cut TryKey could
            // refuse a correct key for its size.
            fek.resize(size);
            opened = TryKey(fek, user.iv, mapCipher);
        }
        WipeVector(fek);
        return opened;
    };
    bool opened = false;
    // Pass 0 tries users whose certificate equals the one in the file, pass 1 the remaining
    // certificate users, so no user is tried twice. A matching user is thus reached before SM2
    // work is spent on the others.
    for (int pass = 0; pass < 2 && !opened; ++pass) {
        for (const Gmt0099User& user : m_users) {
            if (user.certificate.empty()) continue;
            const bool mine = !own.empty() && user.certificate == own;
            if (mine != (pass == 0)) continue;
            if ((opened = tryUser(user))) break;
        }
    }
    // Failed candidates leave entries in OpenSSL's error queue for this thread, where later code
    // could take them for its own.
    ERR_clear_error();
    return opened;
}

bool CGmt0099Cipher::Decipher(const uint8_t* data, size_t length, std::string& out) const {
    if (!m_open) return false;
    // Each call starts the chain again from the stored vector, so parts can be deciphered in any
    // order and data must be one complete ciphertext, not a piece of one.
    return Sm4CbcDecipher(m_key.data(), m_iv.data(), data, length, out);
}

}  // namespace XK
