/*
 * Tests a password against a PKCS#12 stream in two stages: first the file's integrity check, then
 * a full parse whose key and certificate are released at once. The path variant opens the file and
 * hands its stream to the stream variant, so both give the same answers.
 */
#include "ofd/package/CertFiles.h"

#include <climits>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "ofd/package/CFileStream.h"
#include "ofd/package/OpenSslSupport.h"

namespace XK {

namespace {

struct Pkcs12Deleter {
    void operator()(PKCS12* p) const noexcept { PKCS12_free(p); }
};

// OpenSSL's error queue belongs to the thread and outlives the call that filled it; entries left
// by a refused password could be taken for the failure of a later, unrelated call.
int Answer(int code) {
    ERR_clear_error();
    return code;
}

}  // namespace

int CheckPfxPassword(IFileStream* stream, const char* password, size_t length) {
    if (!stream || (!password && length)) return -1;
    std::string bytes;
    // The decoder takes its length as a long, hence the upper bound.
    if (!ReadWholeStream(stream, bytes) || bytes.empty() || bytes.size() > LONG_MAX) {
        WipeString(bytes);
        return -1;
    }
    if (!EnsureOpenSslProviders()) return -1;
    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
    std::unique_ptr<PKCS12, Pkcs12Deleter> pfx(
        d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size())));
    WipeString(bytes);
    if (!pfx) return Answer(-1);

    // PKCS12_parse reads a C string while the integrity check takes a length, so the text is cut
    // at the first NUL to give both the same password: "ab\0cd" with length 5 becomes "ab".
    std::string text(password ? password : "", password ? length : 0);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    // The integrity check tells a wrong password from damage: an empty
    // password may have been stored as none at all.
    bool macOk = true;
    if (PKCS12_mac_present(pfx.get())) {
        macOk = PKCS12_verify_mac(pfx.get(), text.c_str(), static_cast<int>(text.size())) == 1 ||
                (text.empty() && PKCS12_verify_mac(pfx.get(), nullptr, 0) == 1);
    }
    int answer = -2;
    if (macOk) {
        EVP_PKEY* key = nullptr;
        X509* certificate = nullptr;
        if (PKCS12_parse(pfx.get(), text.c_str(), &key, &certificate, nullptr) == 1) answer = 0;
        EVP_PKEY_free(key);
        X509_free(certificate);
    }
    WipeString(text);
    return Answer(answer);
}

int CheckPfxFilePassword(const std::wstring& path, const char* password, size_t length) {
    if (path.empty()) return -1;
    CStreamRef file = CStreamRef::Adopt(OpenFileStream(path, kFileReadOnly));
    if (!file) return -1;
    return CheckPfxPassword(file.Get(), password, length);
}

}  // namespace XK
