// The key scheme of envelopes, shared by the envelope parser and creator
// (see CEnvParser.h for the formulas). Every function may run on any
// thread; the caller wipes the keys it receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ofd/package/OpenSslSupport.h"

namespace XK {

// The length of R, the random head of a certificate envelope's payload.
constexpr size_t kEnvelopeRandomSize = 20;

// K of a password envelope: MD5 of the password bytes followed by the UTF-8
// bytes of Evp.
bool PasswordEnvelopeKey(const char* password, size_t length, const std::string& evpUtf8,
                         Md5Digest& key);
// DecryptSeed of a password envelope: base64 of RC4 under MD5(password) of K.
bool PasswordEnvelopeSeed(const char* password, size_t length, const Md5Digest& key,
                          std::string& seed);

// K of a certificate envelope: MD5 of R followed by the enveloped data E.
bool CertificateEnvelopeKey(const uint8_t* random, const std::string& enveloped, Md5Digest& key);
// DecryptSeed of a certificate envelope: base64 of MD5 of E.
bool CertificateEnvelopeSeed(const std::string& enveloped, std::string& seed);

}  // namespace XK
