// The check of one PDF signature field by its sub-filter: the byte range
// framed inside the file, the signer's certificate found in the value (or
// in Cert), the signature verified over the signed bytes (read from the
// file in blocks, never whole unless a detached PKCS#7 needs its content),
// and a Chinese result text of several paragraphs for the result dialogs.
//
// Rules stricter than a signer needs, so that no byte escapes the
// signature: the ranges keep the one rule of ofd/seal/PdfByteRange.h (the
// first range starts at 0 and ends at the "<" of Contents, the second
// starts right after its ">", and both lie inside the file); a gap wider
// than the Contents value is refused; bytes after the second range count
// as a change after signing, for every sub-filter. An
// adbe.pkcs7.sha1 value must carry the SHA-1 of the ranges. Whether the
// signer's identity is established is the caller's callback's answer
// (the user's trusted certificates); without it a valid signature is
// "valid, signer unknown".
//
// MuPDF-free: the value comes as the record of ofd/pdfext/PdfSignatures.h.
// Any thread; no state is kept.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/pdfext/PdfSignatures.h"

namespace XK {

class IFileStream;

// The signer's certificate (DER) in, 0 when it is trusted, anything else
// when not.
using PdfCertificateCallback = int (*)(void* userData, const uint8_t* certificate, int length);

// Identity: 3 established, -6 not. Certificate time: -7 expired, else 0.
inline constexpr int kPdfIdentityEstablished = 3;
inline constexpr int kPdfIdentityUnknown = -6;
inline constexpr int kPdfCertificateExpired = -7;

struct PdfSignatureCheckOutcome {
    int identity = kPdfIdentityUnknown;
    int certificateTime = 0;
    // Bytes follow the signed data.
    bool changed = false;
};

// 1 verified, 0 not, -1 no file or value, -2 no SubFilter, -3 an
// unsupported SubFilter, -4 a ByteRange that is missing or out of the
// rules (or a signed byte that cannot be read), -5 a Contents that is
// missing, not a direct string or empty, or a frame around it that is
// wrong. text (when given) receives the result text; outcome (when given)
// what was learnt of the signer and the file.
int VerifyPDFSignature(IFileStream* file, const PdfSignatureValue& value, int trustMode, const char* trustList,
                       PdfCertificateCallback callback, void* userData, std::wstring* text,
                       PdfSignatureCheckOutcome* outcome = nullptr);

// The result text of an outcome (1, 0 or a negative result) with the
// modification (0 none, 2 bytes follow the signed data), the identity and
// the certificate time; nothing for a null text or outcome -1.
void ComposeSignatureResultText(int modification, int identity, std::wstring* text, int outcome,
                                int certificateTime);
// The verification unit's message of a unit code, then the identity and
// certificate lines.
void ComposeVerifyMessageText(int unitCode, std::wstring* text, int identity, int certificateTime);
// The first place of the whole pattern within the first count bytes of
// buffer; null for count <= 0, a null buffer or pattern, an empty pattern,
// or none.
const uint8_t* FindBytes(int count, const uint8_t* buffer, const char* pattern);

}  // namespace XK
