// The one door for SM2 with SM3 inside the seal unit: every SM2 signature
// check and every SM2 signature goes through here, so none can leave out
// the user ID. OpenSSL 3.0 takes an empty ID unless told otherwise; the
// door always sets GM/T 0009's default "1234567812345678" (or the ID a
// caller names, which only tests do).
//
// Signatures are accepted in the forms real seals carry: DER, a raw 64-byte
// r || s, and a pair led by zero bytes (see Sm2SignatureToDer).
//
// Every function may run on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <openssl/types.h>

namespace XK {

inline constexpr std::string_view kSm2DefaultId = "1234567812345678";

using Sm3Digest = std::array<uint8_t, 32>;

// SM3 of the bytes; false when the digest is not available.
bool Sm3(const uint8_t* data, size_t length, Sm3Digest& out);

// The DER form of an SM2 signature given as
// - exactly 64 bytes: the raw pair r || s, two unsigned 32-byte integers;
// - DER that reads whole: itself;
// - anything else led by a zero byte: zero bytes skipped, 32 bytes of r,
//   zero bytes skipped again when the next byte is zero, 32 bytes of s.
// False when none applies or the bytes run out.
bool Sm2SignatureToDer(const uint8_t* signature, size_t length, std::vector<uint8_t>& der);

// Verifies an SM2 signature (any form above) over the data with the key:
// SM3(Z || data), Z of the key and the ID.
bool Sm2Verify(EVP_PKEY* key, const uint8_t* data, size_t length, const uint8_t* signature,
               size_t signatureLength, std::string_view id = kSm2DefaultId);
// The same with the key of a DER certificate; false when it does not read
// or its key is no SM2 key.
bool Sm2VerifyWithCertificate(const uint8_t* certificate, size_t certificateLength,
                              const uint8_t* data, size_t length, const uint8_t* signature,
                              size_t signatureLength);
// Verifies an SM2 signature over a digest that the signer computed itself
// (no Z is added here): the PKCS#7 convention of signing SM3(Z || data)
// as content.
bool Sm2VerifyDigest(EVP_PKEY* key, const uint8_t* digest, size_t digestLength,
                     const uint8_t* signature, size_t signatureLength);

// Signs the data with the private key: SM3(Z || data), DER out.
bool Sm2Sign(EVP_PKEY* key, const uint8_t* data, size_t length, std::vector<uint8_t>& der,
             std::string_view id = kSm2DefaultId);

// Z of GM/T 0009 for the public key and ID:
// SM3(ENTL || ID || a || b || xG || yG || xA || yA).
bool Sm2UserDigest(EVP_PKEY* key, Sm3Digest& z, std::string_view id = kSm2DefaultId);

// True for an SM2 key.
bool IsSm2Key(const EVP_PKEY* key);

// Gives the certificate the default ID, which OpenSSL uses when it checks
// the certificate's own signature with its issuer's key.
bool SetSm2DistinguishingId(X509* certificate);

}  // namespace XK
