// Enveloped data for recipient certificates: the payload of certificate
// envelopes is enciphered for one or more certificates and opened again with
// the private key of a PKCS#12 file.
//
// Format 0 is a PKCS#7 envelopedData (DER) whose content cipher is SM4-CBC
// under a random content key and vector. Each recipient gets a
// RecipientInfo identified by issuer and serial number: RSA keys with
// rsaEncryption (PKCS#1 v1.5), SM2 keys with the SM2 encryption algorithm
// (1.2.156.10197.1.301.3, its ciphertext as OpenSSL encodes it). The
// enciphered plaintext is the base64 text of the data, completed by n bytes
// of value n (n = 16 - length mod 16) unless its length is a multiple of 16.
// Format 1 is GM/T 0010 envelopedData ("gmcms-envelopedData"): the same
// structure under the GM content types 1.2.156.10197.6.1.4.2.3
// (envelopedData) and 1.2.156.10197.6.1.4.2.1 (data), SM2 recipients with
// NULL algorithm parameters, and the base64 text enciphered without fill.
//
// Every function may run on any thread; a recipient set is used by one
// thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace XK {

constexpr int kEnvelopeFormatPkcs7 = 0;
constexpr int kEnvelopeFormatCms = 1;

// Answer of DecryptPkcs7WithPfx for envelopedData that this key cannot open.
constexpr int kEnvelopeNotForThisKey = -5;

struct RecipientSet;

// A new recipient set of format 0 or 1; null for any other format.
RecipientSet* NewRecipientSet(int format);
// Releases the set; null is allowed.
void FreeRecipientSet(RecipientSet* set);

// Adds the certificate as a recipient: PEM when the bytes are longer than 27
// and start with "-----BEGIN CERTIFICATE-----", else DER. 0, or -1 for a
// null set, no bytes, or a certificate that cannot be read or whose key is
// neither RSA nor SM2.
int AddRecipientCertificateToSet(RecipientSet* set, const uint8_t* certificate, size_t length);
// Adds the certificate of the PKCS#12 file opened with the password (the
// first passwordLength bytes, up to an embedded NUL). 0, or -1 for missing
// arguments, a password length of 0, or a file that does not open.
int AddRecipientPfxToSet(RecipientSet* set, const uint8_t* pfx, size_t length, const char* password,
                         size_t passwordLength);

// Enciphers the data for every recipient of the set; 0 with the DER bytes
// in out, or -1 for a null or empty set, no data, or a cipher failure.
int EncryptForRecipients(RecipientSet* set, const uint8_t* data, size_t length,
                         std::vector<uint8_t>& out);

// Opens the PKCS#7 envelopedData with the key and certificate of the PKCS#12
// file (password NUL-terminated): removes a trailing fill whose last byte is
// 1 to 15, decodes the base64 text and answers 0 with the bytes in out.
// kEnvelopeNotForThisKey when no recipient is the certificate, its key
// does not open the content, or the data holds another kind of content (a
// format 1 envelope among them); -1 for missing arguments, a PKCS#12 file
// that does not open, or data that is no PKCS#7 content at all.
int DecryptPkcs7WithPfx(const uint8_t* pfx, size_t pfxLength, const char* password,
                        const uint8_t* data, size_t length, std::vector<uint8_t>& out);
// Opens a format 1 envelope the same way (no fill is removed); -1 for any
// failure, and for data that is no GM/T 0010 envelopedData.
int DecryptCmsWithPfx(const uint8_t* pfx, size_t pfxLength, const char* password,
                      const uint8_t* data, size_t length, std::vector<uint8_t>& out);

}  // namespace XK
