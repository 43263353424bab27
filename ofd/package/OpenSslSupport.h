// The few OpenSSL services that envelopes, their ciphers and the PKCS#12
// checks share: the provider set-up, MD5, RC4, random bytes and the wiping
// of secrets.
//
// Every function may be called from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace XK {

// Loads OpenSSL's "legacy" provider (RC4 and the old PKCS#12 ciphers) and its
// "default" provider into the default library context, once per process.
// Loading one provider by hand turns the automatic default off, so both are
// loaded together. True when the default provider is available; the legacy
// one may be missing, which only fails the operations that need it.
bool EnsureOpenSslProviders();

using Md5Digest = std::array<uint8_t, 16>;

// MD5 of the bytes; false when the digest is not available.
bool Md5(const void* data, size_t length, Md5Digest& out);
// MD5 of two byte runs one after the other.
bool Md5(const void* first, size_t firstLength, const void* second, size_t secondLength,
         Md5Digest& out);

// RC4 of the data under the key (the stream cipher is its own inverse);
// false when RC4 is not available.
bool Rc4(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length,
         std::vector<uint8_t>& out);

// Bytes from OpenSSL's random generator, which the OS random source seeds;
// false when it cannot deliver.
bool CryptoRandomBytes(void* buffer, size_t size);

// Overwrites the bytes so that a secret does not outlive its use.
void WipeBytes(void* data, size_t size);
void WipeString(std::string& text);
void WipeVector(std::vector<uint8_t>& bytes);

// Compares in time independent of where the bytes differ; false for
// different lengths.
bool ConstantTimeEqual(const std::string& a, const std::string& b);

}  // namespace XK
