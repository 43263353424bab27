// The content ciphers of envelopes: the whole inner package is enciphered
// in CBC mode under the 16-byte content key, with a random 16-byte
// initialisation vector written in front of the ciphertext.
//
//  - AES (cipher type 1): AES-128-CBC. The last block is completed with n
//    bytes of value n (1 to 16, a whole block when the content fills its
//    blocks); deciphering keeps 16 - b bytes of the last block, b being its
//    last byte, when b is at most 16, and does not examine the other fill
//    bytes. A full block at the end of a call waits for the next call or
//    Final, so that Final can treat it as the last one.
//  - SM4 (cipher type 2): SM4-CBC. Each call's input is completed with zero
//    bytes to a multiple of 16 and nothing is removed: the zero fill of the
//    last block stays in the deciphered content (a zip reader ignores it).
//
// A handler holds the key and makes any number of independent contexts; a
// context serves one direction from NewContext to Final and one thread at a
// time. Vectors come from OpenSSL's random generator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ofd/package/IFileStream.h"

namespace XK {

constexpr int kEnvelopeCipherAes = 1;
constexpr int kEnvelopeCipherSm4 = 2;
constexpr size_t kEnvelopeIvSize = 16;

// The state of one enciphering or deciphering run; owned by the caller from
// NewContext until Final releases it.
class CEnvCipherContext;

class CEnvCryptHandler {
public:
    virtual ~CEnvCryptHandler();
    CEnvCryptHandler(const CEnvCryptHandler&) = delete;
    CEnvCryptHandler& operator=(const CEnvCryptHandler&) = delete;

    // Keeps the key (at most 32 bytes are kept; the ciphers use the first
    // 16). True.
    bool SetKey(const uint8_t* key, size_t length);
    // A new context; null when the cipher cannot be set up, the key is
    // shorter than 16 bytes or no random vector can be drawn.
    virtual CEnvCipherContext* NewContext(bool encipher) = 0;
    // Runs the input through the context, appending to out; false for a
    // null context or a cipher failure.
    virtual bool Update(CEnvCipherContext* context, const uint8_t* input, size_t length,
                        std::vector<uint8_t>& out) = 0;
    // Appends the last output and releases the context (also when it
    // answers false); false for a null context or a cipher failure.
    virtual bool Final(CEnvCipherContext* context, std::vector<uint8_t>& out) = 0;
    virtual int GetCipherType() const = 0;

    // Tests: the vector of every enciphering context made from now on.
    void SetFixedIv(const std::array<uint8_t, kEnvelopeIvSize>& iv) { m_fixedIv = iv; }

protected:
    CEnvCryptHandler() = default;
    // The first 16 key bytes; false while fewer are set.
    bool Key16(const uint8_t*& key) const;
    // The vector of a new enciphering context.
    bool DrawIv(uint8_t* iv) const;

private:
    std::array<uint8_t, 32> m_key{};
    size_t m_keyLength = 0;
    std::optional<std::array<uint8_t, kEnvelopeIvSize>> m_fixedIv;
};

// The handler of the cipher type; null for any other type.
std::unique_ptr<CEnvCryptHandler> NewEnvCryptHandler(int cipherType);

// Enciphers the whole content (read in blocks of 4,096 bytes) into a new
// named memory stream with an empty name; null for empty output or a
// failure.
IFileStream* EncryptEnvelopeContent(CEnvCryptHandler* handler, IFileStream* content);
// Deciphers the whole entry into a new memory stream; null for empty output
// or a failure.
IFileStream* DecryptEnvelopeContent(IFileStream* entry, CEnvCryptHandler* handler);

}  // namespace XK
