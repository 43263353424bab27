// The envelope coders: small objects that turn an envelope's payload into
// the bytes its Evp text is made from, and back. A base64 coder is used by
// password envelopes; a recipient encoder envelopes the payload for
// certificates, and a PKCS#12 decoder opens it with the private key of a
// PKCS#12 file and its password (see CertEnvelope.h).
//
// Coders are made and destroyed only through the functions below; a coder
// is used by one thread at a time. A coder used in the wrong direction, or
// given empty data, answers empty bytes, which callers take as failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace XK {

struct RecipientSet;

struct EnvelopeCoder {
    int direction = 1;  // 1 encoder, 0 decoder
    int kind = 1;       // 1 base64 text, 0 enveloped data
    // -1 not decided, 0 PKCS#7, 1 GmSSL CMS: the format an encoder makes,
    // or the one that opened a decoder's data.
    int format = -1;
    std::string keyData;   // the PKCS#12 file of a decoder
    std::string password;  // its password
    RecipientSet* recipients = nullptr;

    EnvelopeCoder() = default;
    // Wipes the key data and the password and releases the recipients.
    ~EnvelopeCoder();
    EnvelopeCoder(const EnvelopeCoder&) = delete;
    EnvelopeCoder& operator=(const EnvelopeCoder&) = delete;
};

EnvelopeCoder* NewBase64Encoder();
EnvelopeCoder* NewBase64Decoder();
// A recipient encoder of format 0 or 1.
EnvelopeCoder* NewRecipientEncoder(int format);
// A decoder of enveloped data; the PKCS#12 bytes and the password (up to its
// first NUL) are copied.
EnvelopeCoder* NewPfxDecoder(const uint8_t* pfx, size_t length, const char* password);
// Null is allowed.
void DeleteEnvelopeCoder(EnvelopeCoder* coder);

struct EnvelopeCoderDeleter {
    void operator()(EnvelopeCoder* coder) const noexcept { DeleteEnvelopeCoder(coder); }
};
using EnvelopeCoderPtr = std::unique_ptr<EnvelopeCoder, EnvelopeCoderDeleter>;

// Adds a recipient to an encoder (its set is made on first use); 0 or -1.
int CoderAddRecipientCertificate(EnvelopeCoder* coder, const uint8_t* certificate, size_t length);
int CoderAddRecipientPfx(EnvelopeCoder* coder, const uint8_t* pfx, size_t length,
                         const char* password, size_t passwordLength);

// Encoders only. Base64: the base64 text of the data. Enveloped data: the
// DER envelope made for every recipient (an undecided format becomes 0);
// empty without recipients or on failure.
std::string CoderEncode(EnvelopeCoder* coder, const std::string& data);
// The base64 text of the data, for base64 encoders and a format of 0 or 1
// only.
std::string CoderEncodeText(EnvelopeCoder* coder, const std::string& data, int format);
// Decoders only. Base64: the decoded bytes. Enveloped data: the payload
// opened with the decoder's PKCS#12 file, trying PKCS#7 first and the CMS
// form when PKCS#7 answers that the data is not for this key; the format
// that worked is recorded (-1 when none did).
std::string CoderDecode(EnvelopeCoder* coder, const std::string& data);

}  // namespace XK
