/*
 * Wraps the OpenSSL calls in small functions that report failure as false and free their contexts
 * through unique_ptr deleters. The digest, cipher and random functions first go through
 * EnsureOpenSslProviders, so no caller has to set anything up beforehand. The provider handles are
 * the only state kept between calls. The wiping and comparing helpers work without any provider.
 */
#include "ofd/package/OpenSslSupport.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace XK {

namespace {

// Concurrent first callers wait here until both pointers below are set, so they can be read
// afterwards without a lock.
std::once_flag g_providersOnce;
OSSL_PROVIDER* g_legacy = nullptr;
OSSL_PROVIDER* g_default = nullptr;

// Runs before OpenSSL's own clean-up at exit, which was registered earlier.
void UnloadProviders() {
    // The pointer is nulled as it is handed over, so a second run would find nothing to unload.
    if (g_legacy) OSSL_PROVIDER_unload(std::exchange(g_legacy, nullptr));
    if (g_default) OSSL_PROVIDER_unload(std::exchange(g_default, nullptr));
}

void LoadProviders() {
    // Makes OpenSSL register its own exit handler now. Exit handlers run in reverse order of
    // registration, so the atexit call below has to come after this one.
    OPENSSL_init_crypto(0, nullptr);
    g_legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    g_default = OSSL_PROVIDER_load(nullptr, "default");
    std::atexit(UnloadProviders);
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
struct CipherDeleter {
    void operator()(EVP_CIPHER* cipher) const noexcept { EVP_CIPHER_free(cipher); }
};
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

}  // namespace

bool EnsureOpenSslProviders() {
    std::call_once(g_providersOnce, LoadProviders);
    // A failed load is not retried: call_once has finished, so later calls give the same answer.
    return g_default != nullptr;
}

bool Md5(const void* data, size_t length, Md5Digest& out) {
    return Md5(data, length, nullptr, 0, out);
}

bool Md5(const void* first, size_t firstLength, const void* second, size_t secondLength,
         Md5Digest& out) {
    if (!EnsureOpenSslProviders()) return false;
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return false;
    // An empty run is skipped, so its pointer may be null. The one-run overload relies on this
    // when it passes nullptr and 0.
    if (firstLength && EVP_DigestUpdate(context.get(), first, firstLength) != 1) return false;
    if (secondLength && EVP_DigestUpdate(context.get(), second, secondLength) != 1) return false;
    unsigned int size = 0;
    return EVP_DigestFinal_ex(context.get(), out.data(), &size) == 1 && size == out.size();
}

bool Rc4(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length,
         std::vector<uint8_t>& out) {
    if (!key || keyLength == 0 || keyLength > INT_MAX || length > INT_MAX) return false;
    if (!EnsureOpenSslProviders()) return false;
    std::unique_ptr<EVP_CIPHER, CipherDeleter> rc4(EVP_CIPHER_fetch(nullptr, "RC4", nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!rc4 || !context) return false;
    // The first init picks the cipher without a key, so that the length can be set before the key
    // is read. Without the middle call a 5-byte key would be read as RC4's default 16 bytes.
    if (EVP_EncryptInit_ex(context.get(), rc4.get(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(keyLength)) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key, nullptr) != 1)
        return false;
    // Overwrites out before data is read, so data must not point into out. A length of 0 leaves
    // out empty and still succeeds.
    out.assign(length, 0);
    int written = 0;
    if (length &&
        EVP_EncryptUpdate(context.get(), out.data(), &written, data, static_cast<int>(length)) != 1)
        return false;
    return static_cast<size_t>(written) == length;
}

bool CryptoRandomBytes(void* buffer, size_t size) {
    // Zero bytes succeed even with a null buffer and without providers.
    if (size == 0) return true;
    if (!buffer || size > INT_MAX || !EnsureOpenSslProviders()) return false;
    return RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(size)) == 1;
}

void WipeBytes(void* data, size_t size) {
    // OPENSSL_cleanse is used because a plain memset before the memory is released may be
    // optimised away.
    if (data && size) OPENSSL_cleanse(data, size);
}

void WipeString(std::string& text) {
    // Must come before clear, which sets the size to 0 and would leave nothing to overwrite.
    WipeBytes(text.data(), text.size());
    text.clear();
}

void WipeVector(std::vector<uint8_t>& bytes) {
    WipeBytes(bytes.data(), bytes.size());
    bytes.clear();
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace XK
