/*
 * Derives the keys and seeds of password and certificate envelopes with MD5, RC4 and base64.
 * PasswordEnvelopeSeed needs the key from PasswordEnvelopeKey, while the certificate seed depends
 * on the enveloped data alone.
 */
#include "ofd/package/EnvelopeKeys.h"

#include <vector>

#include "ofd/package/TextEncoding.h"

namespace XK {

bool PasswordEnvelopeKey(const char* password, size_t length, const std::string& evpUtf8,
                         Md5Digest& key) {
    if (!password && length) return false;
    return Md5(password, length, evpUtf8.data(), evpUtf8.size(), key);
}

bool PasswordEnvelopeSeed(const char* password, size_t length, const Md5Digest& key,
                          std::string& seed) {
    if (!password && length) return false;
    Md5Digest passwordDigest{};
    std::vector<uint8_t> checked;
    // RC4 is a stream cipher, so running it again under the same password digest turns the decoded
    // seed back into the key.
    const bool ok =
        Md5(password, length, passwordDigest) &&
        Rc4(passwordDigest.data(), passwordDigest.size(), key.data(), key.size(), checked) &&
        Base64EncodeString(checked.data(), checked.size(), seed);
    // The chain above can stop early, so both intermediates are wiped whatever ok is.
    WipeBytes(passwordDigest.data(), passwordDigest.size());
    WipeVector(checked);
    return ok;
}

bool CertificateEnvelopeKey(const uint8_t* random, const std::string& enveloped, Md5Digest& key) {
    if (!random) return false;
    // Reads exactly 20 bytes, so random must point to at least that many.
    return Md5(random, kEnvelopeRandomSize, enveloped.data(), enveloped.size(), key);
}

bool CertificateEnvelopeSeed(const std::string& enveloped, std::string& seed) {
    Md5Digest digest{};
    return Md5(enveloped.data(), enveloped.size(), digest) &&
           Base64EncodeString(digest.data(), digest.size(), seed);
}

}  // namespace XK
