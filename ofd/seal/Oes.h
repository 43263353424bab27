// The built-in verifiers, signers and envelope helpers of electronic seals
// and signatures ("oes"): readers of the seal and seal-signature structures
// of GM/T 0031-2014 (version 1) and GB/T 38540-2020 (version 4), the SM2
// with SM3 door, the seal-signature verifier, PKCS#7 / CMS / GM/T 0010
// SignedData services and the small text utilities they share.
//
// Every function is a plain function over byte buffers with int lengths; it
// keeps no state and may run on any thread. Results are small int codes
// (the seal and signature codes have fixed texts, GetVerifyResultText).
// What a function hands out (records, copies, DER) is a value the caller
// owns; nothing points into the caller's buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace XK {

// ---------------------------------------------------------------------------
// Seal and signature structures

// One element read from seal structure bytes. The content is a copy; of a
// BIT STRING it is what follows the unused-bits octet, of an OBJECT
// IDENTIFIER its dotted text. offset is the position of the content in the
// buffer handed to the reader; length the content's length (of an OID, the
// text's).
struct OesElement {
    bool present = false;
    int tag = 0;
    int offset = 0;
    int length = 0;
    std::vector<uint8_t> content;

    std::string Text() const { return std::string(content.begin(), content.end()); }
};

// A seal of either edition. certListType is only read from version 4 seals;
// extension only when the seal carries non-empty extension data.
struct OesSealRecord {
    int edition = 0;  // 1 (GM/T 0031) or 4 (GB/T 38540)
    OesElement id, version, vendorId, sealId;
    OesElement type, name, certListType, certList, createDate, validStart, validEnd;
    OesElement pictureType, pictureData, pictureWidth, pictureHeight;
    OesElement extension;
    OesElement makerCert, signAlgorithm, signedValue;
};

// A seal signature of either edition. Of version 1 the signing time is the
// text inside its BIT STRING; extension and timeStamp exist only in
// version 4.
struct OesSignatureRecord {
    int edition = 0;
    OesElement version;
    OesSealRecord seal;
    OesElement signTime, dataHash, propertyInfo, extension;
    OesElement signerCert, signAlgorithm, signature, timeStamp;
};

// The element header at cursor (which stands on the tag octet): passes the
// tag and 1 to 4 length octets and leaves cursor on the first content octet
// and offset advanced by as much. The content length, or -1 when the header
// or the content would run past end, for the indefinite form (0x80) and for
// more than four length octets; cursor and offset are then unchanged.
int ReadElementHeader(const uint8_t* end, const uint8_t*& cursor, int& offset);

// The length of the DER element at the start of buffer (header and
// content), or -1 when its header does not read or it runs past length. A
// signed value is one element with nothing after it: every reader below
// refuses a buffer with bytes after its outer element.
int DerElementLength(const uint8_t* buffer, int length);

// The seal at the start of buffer into record: the length of the seal
// structure read, or -1 (the record keeps what was read before the
// failure). Elements must be in the standard's order with their tags; each
// element lies inside its enclosing one.
int ReadSealV4(const uint8_t* buffer, int length, OesSealRecord& record);
int ReadSealV1(const uint8_t* buffer, int length, OesSealRecord& record);
// The seal signature in buffer into record: 0, or -1. A version 4 signature
// must state a version above 3.
int ReadSignatureV4(const uint8_t* buffer, int length, OesSignatureRecord& record);
int ReadSignatureV1(const uint8_t* buffer, int length, OesSignatureRecord& record);
// Releases every copy of the record and empties it.
void FreeSignatureRecord(OesSignatureRecord& record);

// Copies of single elements of a seal signature (header included): the
// seal information of the seal inside it, and the to-be-signed part. The
// element's whole length, or -1.
int GetSealInfoElement(const uint8_t* buffer, int length, std::vector<uint8_t>& element);
int GetToBeSignedElement(const uint8_t* buffer, int length, std::vector<uint8_t>& element);
// The content of the signer certificate of a version 4 / version 1 seal
// signature: 0, or -1.
int GetSignerCertV4(const uint8_t* buffer, int length, std::vector<uint8_t>& certificate);
int GetSignerCertV1(const uint8_t* buffer, int length, std::vector<uint8_t>& certificate);
// 2 for a version 1 seal signature (its signature BIT STRING follows the
// to-be-signed part directly), 4 for any other, -1 when the value is not a
// SEQUENCE holding a SEQUENCE or is shorter than 12 bytes.
int GetSignatureVersion(const uint8_t* buffer, int length);

// ---------------------------------------------------------------------------
// Seal-signature verifier

// Flags of VerifySealSignature.
inline constexpr int kSkipMakerIssuerCheck = 0x04;
inline constexpr int kCheckProperty = 0x08;
inline constexpr int kFailExpiredSeal = 0x10;
inline constexpr int kFailExpiredSigner = 0x20;
inline constexpr int kFailSignedOutsideSigner = 0x40;
inline constexpr int kFailExpiredSealSignedOutside = 0x80;
inline constexpr int kFailExpiredSignerSignedOutside = 0x100;
// The certificate-list check now always runs (CheckSealSignerBinding); the
// flag is still accepted.
inline constexpr int kCheckCertList = 0x200;

// Issuer-check kinds: 0 to 4 a built-in issuer set, 5 none, 6 the root
// configuration given (every built-in set without one), any other every
// built-in set in turn.
inline constexpr int kIssuerNone = 5;
inline constexpr int kIssuerConfigured = 6;

// Verifies the signed value of a seal signature, or of a detached PKCS#7
// signature, against the digest of the signed data. Arguments, in order:
// two unused integers; the document property text; the digest (or data)
// the signature covers; the sign method and sign time texts (they must be
// there); the signed value; flags (above); the issuer-check kind; the
// signer and seal-maker root configurations (JSON texts, or null). 0 when
// it verifies, else a result code (GetVerifyResultText).
//
// The data hash must equal the digest in length and bytes, and a PKCS#7
// value's signer passes the same issuer check as a seal signer.
int VerifySealSignature(int reserved1, int reserved2, const char* property, int propertyLength,
                        const uint8_t* digest, int digestLength, const char* signMethod,
                        int signMethodLength, const char* signTime, int signTimeLength,
                        const uint8_t* signedValue, int signedValueLength, int flags,
                        int issuerKind, const char* signerRoots, const char* makerRoots);

// How a seal binds the signer of a seal signature: the seal's certificate
// list names the signer's certificate. The list is of type 1 (the
// certificates, each an OCTET STRING; version 1 seals always) or type 2
// (digests: SEQUENCE { algorithm name, OCTET STRING }, SM3, SHA-1 or
// SHA-256). kCannotCheck for a list of another type, or whose entries are
// all of forms the reader cannot compare: never taken as listed. A list of
// a known type that does not name the signer, an empty one included, is
// kNotListed, and VerifySealSignature answers 37 for it.
enum class SealSignerBinding { kListed, kNotListed, kCannotCheck, kNotSeal };
SealSignerBinding CheckSealSignerBinding(const OesSignatureRecord& record);
// The same over a signed value; kNotSeal for a value that is no seal
// signature (a PKCS#7 value, say).
SealSignerBinding GetSealSignerBinding(const uint8_t* value, int length);

// The issuer check of a DER certificate by kind (above), chains checked
// without their validity times: 0 when it passes, else 22.
int CheckCertificateIssuer(const uint8_t* certificate, int length, int kind,
                           const char* rootConfig);

// The built-in issuer sets, rows 0 to 4: Base64 texts of DER certificates,
// of row 4 a PEM certificate. A test may put its own root into a row;
// ResetIssuerSetsForTesting restores the shipped table.
void SetIssuerSetsForTesting(int row, const std::vector<std::string>& certificatesBase64);
void ResetIssuerSetsForTesting();

// ---------------------------------------------------------------------------
// PKCS#7, CMS and certificate services

// Verifies a signature over data: PKCS#7 SignedData (GM/T 0010 SignedData
// included) with the signer certificates it carries, else CMS with the
// roots. rootConfig is a JSON text {"ROOTCERTNUM":.., "ROOTCERT":[Base64
// DER, ...]} or null; when it yields roots, the signer must chain to one.
// Flag 0x20 skips the CMS signer's chain check. 0, 39 invalid, 40 neither
// PKCS#7 nor CMS, 41 bad argument or unusable, 48 certificate chain, 49
// content digest, 51 expired signer.
int VerifyPkcs7WithRoots(const uint8_t* data, int length, const uint8_t* signature,
                         int signatureLength, const char* rootConfig, int flags);
// Signs data with the key and certificate of a PKCS#12 file: mode 1 a
// detached PKCS#7 SignedData without signed attributes, any other mode a
// detached CMS SignedData. SM2 keys are signed through the SM2 door with
// SM3 and the default ID. 0 with the DER in signature; 21 for missing
// arguments, an unreadable PKCS#12 file or a PKCS#7 failure; 38 for a CMS
// failure.
int SignWithPfx(const uint8_t* pfx, int pfxLength, const char* password, const uint8_t* data,
                int length, int mode, std::vector<uint8_t>& signature);
// Verifies a PKCS#7 SignedData without trust store: over data when it is
// detached (its own flag, or detached == 1), else over its own content.
// 0, 52 missing argument, 53 unreadable, 54 invalid.
int VerifyPkcs7Signature(const uint8_t* data, int length, const uint8_t* pkcs7, int pkcs7Length,
                         int detached);
// The first signer's certificate (DER) of a PKCS#7 SignedData: 0 (nothing
// given out for an empty signer list), or -1.
int GetPkcs7SignerCert(const uint8_t* pkcs7, int length, std::vector<uint8_t>& certificate);
// The first certificate of a CMS SignedData: 0, or -1 (also for a GM/T 0010
// "gmcms-signedData").
int GetCmsSignerCert(const uint8_t* cms, int length, std::vector<uint8_t>& certificate);
// 0 while the DER certificate's not-after time lies ahead, 23 after; 2 for
// no bytes, 21 for an unreadable certificate.
int CheckCertNotExpired(const uint8_t* certificate, int length);
// The dotted signature algorithm of the PKCS#12 file's certificate: 0, or
// 2. The password must have passwordLength > 0 bytes.
int GetPfxSignMethod(const uint8_t* pfx, int length, const char* password, int passwordLength,
                     std::string& method);
// Verifies an RSA PKCS#1 v1.5 signature over a digest value with the key
// of a DER certificate; digestName is "sha256", "sha1", "sha384", "sha512"
// or "ripemd160". 0, 19 invalid, 20 no RSA certificate.
int VerifyRsaSignature(const uint8_t* certificate, int certificateLength, const uint8_t* digest,
                       int digestLength, const char* digestName, int nameLength,
                       const uint8_t* signature, int signatureLength);
// The SM3 digest of the data (whatever method names) into digest, which
// holds digestLength bytes (32 needed); with a null digest only the length,
// 32, is given. 0, or 2.
int ComputeDigest(const uint8_t* data, int length, const char* method, int methodLength,
                  uint8_t* digest, int* digestLength);
// The signing time text (MakeSignTimeText) without terminator into buffer
// of size bytes; with a null buffer only its length. 0, or 2.
int GetSignTimeText(char* buffer, int* size);
// The roots of a root configuration (decoded DER); false when the text is
// no JSON. Without "ROOTCERTNUM" no root is added.
bool ReadRootConfig(const char* json, std::vector<std::vector<uint8_t>>& roots);
// True when the DER certificate chains to one of the roots (validity times
// not checked).
bool VerifyChainToRoots(const uint8_t* certificate, int length,
                        const std::vector<std::vector<uint8_t>>& roots);
// The same with every anchor trusted as it stands (an intermediate CA
// included): the certificate is issued, directly or through certificates
// among the anchors, by one of them.
bool VerifyChainToAnchors(const uint8_t* certificate, int length,
                          const std::vector<std::vector<uint8_t>>& anchors);

// ---------------------------------------------------------------------------
// Text utilities

// One node of a JSON document (RFC 8259). Members of an object keep their
// key apart from their value.
struct JsonNode {
    enum Type { kFalse = 0, kTrue = 1, kNull = 2, kInteger = 3, kNumber = 4, kString = 5,
                kArray = 6, kObject = 7 };
    Type type = kNull;
    std::string text;      // kString: UTF-8
    int64_t integer = 0;   // kInteger; kNumber: the number truncated
    double number = 0;     // kInteger and kNumber
    int sign = 1;          // of a number
    std::string key;       // of an object member
    std::vector<std::unique_ptr<JsonNode>> children;  // kArray, kObject
};

// The document of a NUL-terminated UTF-8 text; null when it does not read,
// with errorPosition (when given) set to the offset of the first failure.
// What follows the top value is not looked at. Strings are read with their
// escapes; a surrogate pair becomes one code point, a lone surrogate and
// the value 0 are dropped. "012" reads as 12.
std::unique_ptr<JsonNode> ParseJson(const char* text, size_t* errorPosition = nullptr);
// Releases a document (the unique_ptr does the same).
void FreeJson(std::unique_ptr<JsonNode>& node);
// The first member of the object whose key equals key, ignoring ASCII letter
// case; null when there is none or node is no object.
const JsonNode* GetJsonItem(const JsonNode* node, const char* key);
// The number of children of an array or object; 0 for any other node.
int GetJsonArraySize(const JsonNode* node);

// Base64 (RFC 4648, standard alphabet). Encoding pads with "=". Decoding
// skips every byte outside the alphabet and "=" (line breaks included);
// each "=" is a pad symbol that shortens its group by one byte; a group is
// written when its fourth symbol arrives, so symbols without a whole group
// give nothing.
//
// Writes (length + 2) / 3 * 4 characters into out, which must hold them;
// their number.
int Base64EncodeBuffer(const uint8_t* bytes, int length, char* out);
// The number of bytes written into out (size bytes of room); 0 when a group
// does not fit.
int Base64DecodeBuffer(const char* text, int length, uint8_t* out, int size);
// False for no bytes; else true with the text in out.
bool Base64EncodeToString(int length, const uint8_t* bytes, std::string& out);
// Decodes the text into out (decoded count in length). With a null out only
// the room, (size + 2) / 3 * 4, is given in length. False when the decoded
// bytes do not fit in the room given in length.
bool Base64DecodeFromString(const std::string& text, uint8_t* out, int& length);

// The signing time: the local time as "YYYYMMDDhhmmss" followed by the
// local offset from UTC as "+hhmm" or "-hhmm" (19 characters for years
// below 10000). buffer needs room for 20 bytes; 0.
int MakeSignTimeText(char* buffer);

// ---------------------------------------------------------------------------
// Result texts

// The fixed text of a verifier result code, as UTF-8. size is in/out:
// with a null buffer it is set to the room the text needs (three bytes per
// UTF-16 unit, plus 1) and 0 is returned; with a buffer, 2 when size is
// below that room, else the text is copied without a terminator, size set
// to the room plus 1, and 0. 2 for a null size, a code outside 0 to 54 and
// a code without a text (0 among them: callers show the text of 1).
int GetVerifyResultText(int code, char* buffer, int* size);

}  // namespace XK
