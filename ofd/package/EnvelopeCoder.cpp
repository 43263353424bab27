/*
 * Turns payload bytes into base64 text or a certificate envelope, and back. The factory functions
 * fix a coder's direction and kind, and the later calls check these before doing any work. A
 * recipient encoder needs at least one recipient added before CoderEncode; a PKCS#12 decoder
 * carries its file and password from the start and tries two envelope forms in turn. Failures come
 * back as an empty string, or as -1 when adding a recipient.
 */
#include "ofd/package/EnvelopeCoder.h"

#include <vector>

#include "ofd/package/CertEnvelope.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

const uint8_t* BytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Lets only recipient encoders through and makes their set once. The set takes the format of that
// moment, so changing the coder's format afterwards does not change an existing set.
bool EnsureRecipients(EnvelopeCoder* coder) {
    if (!coder || coder->direction != 1 || coder->kind != 0) return false;
    if (!coder->recipients) {
        if (coder->format < 0) coder->format = kEnvelopeFormatPkcs7;
        coder->recipients = NewRecipientSet(coder->format);
    }
    return coder->recipients != nullptr;
}

// The source bytes may be an opened payload, so they are wiped once copied; the returned text is
// not.
std::string ToText(std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    WipeVector(bytes);
    return text;
}

}  // namespace

EnvelopeCoder::~EnvelopeCoder() {
    WipeString(keyData);
    WipeString(password);
    FreeRecipientSet(recipients);
}

EnvelopeCoder* NewBase64Encoder() {
    auto* coder = new EnvelopeCoder();
    coder->direction = 1;
    coder->kind = 1;
    return coder;
}

EnvelopeCoder* NewBase64Decoder() {
    auto* coder = new EnvelopeCoder();
    coder->direction = 0;
    coder->kind = 1;
    return coder;
}

EnvelopeCoder* NewRecipientEncoder(int format) {
    auto* coder = new EnvelopeCoder();
    coder->direction = 1;
    coder->kind = 0;
    coder->format = format;
    return coder;
}

EnvelopeCoder* NewPfxDecoder(const uint8_t* pfx, size_t length, const char* password) {
    auto* coder = new EnvelopeCoder();
    coder->direction = 0;
    coder->kind = 0;
    coder->format = -1;
    // Assigned with its length, because a PKCS#12 file is binary and may contain zero bytes.
    if (pfx && length) coder->keyData.assign(reinterpret_cast<const char*>(pfx), length);
    if (password) coder->password = password;
    return coder;
}

void DeleteEnvelopeCoder(EnvelopeCoder* coder) { delete coder; }

int CoderAddRecipientCertificate(EnvelopeCoder* coder, const uint8_t* certificate, size_t length) {
    if (!EnsureRecipients(coder)) return -1;
    return AddRecipientCertificateToSet(coder->recipients, certificate, length);
}

int CoderAddRecipientPfx(EnvelopeCoder* coder, const uint8_t* pfx, size_t length,
                         const char* password, size_t passwordLength) {
    if (!EnsureRecipients(coder)) return -1;
    return AddRecipientPfxToSet(coder->recipients, pfx, length, password, passwordLength);
}

std::string CoderEncode(EnvelopeCoder* coder, const std::string& data) {
    if (!coder || coder->direction != 1 || data.empty()) return {};
    if (coder->kind == 1) {
        std::string text;
        Base64EncodeString(BytesOf(data), data.size(), text);
        return text;
    }
    if (coder->format < 0) coder->format = kEnvelopeFormatPkcs7;
    // Encoding does not make the set itself, so an encoder without an added recipient stops here.
    if (!coder->recipients) return {};
    std::vector<uint8_t> out;
    if (EncryptForRecipients(coder->recipients, BytesOf(data), data.size(), out) != 0) return {};
    return ToText(out);
}

std::string CoderEncodeText(EnvelopeCoder* coder, const std::string& data, int format) {
    if (!coder || coder->direction != 1 || data.empty()) return {};
    // The format is only checked; both accepted values give the same text.
    if (format != kEnvelopeFormatPkcs7 && format != kEnvelopeFormatCms) return {};
    if (coder->kind != 1) return {};
    std::string text;
    Base64EncodeString(BytesOf(data), data.size(), text);
    return text;
}

std::string CoderDecode(EnvelopeCoder* coder, const std::string& data) {
    if (!coder || coder->direction != 0 || data.empty()) return {};
    if (coder->kind == 1) {
        std::vector<uint8_t> bytes;
        if (!Base64DecodeString(data, bytes)) return {};
        return ToText(bytes);
    }
    const auto* pfx = BytesOf(coder->keyData);
    std::vector<uint8_t> out;
    int answer = DecryptPkcs7WithPfx(pfx, coder->keyData.size(), coder->password.c_str(),
                                     BytesOf(data), data.size(), out);
    if (answer == 0) {
        coder->format = kEnvelopeFormatPkcs7;
        return ToText(out);
    }
    // Only this answer leads to the second form. Another PKCS#7 failure ends the attempt without
    // trying CMS.
    if (answer == kEnvelopeNotForThisKey) {
        answer = DecryptCmsWithPfx(pfx, coder->keyData.size(), coder->password.c_str(),
                                   BytesOf(data), data.size(), out);
        if (answer == 0) {
            coder->format = kEnvelopeFormatCms;
            return ToText(out);
        }
    }
    // Clears the format an earlier successful call may have recorded, so that it describes the
    // latest attempt.
    coder->format = -1;
    return {};
}

}  // namespace XK
