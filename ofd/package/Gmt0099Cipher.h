// The built-in cipher of protected packages in the layout of GM/T 0099-2020,
// which other producers write without a cipher provider library: the
// EncryptInfo names a seed part (DecryptSeedLoc) whose root "DecyptSeed"
// (spelled so) lists one UserInfo per user, each with its vector
// ("IVValue") and the file key enciphered for that user ("EncryptedWK",
// both Base64):
//
//  - a password user (no UserCert): the key-encryption key is the KDF of
//    GB/T 32918.3 with SM3 over the password's UTF-8 bytes, 16 bytes long
//    (SM3(password || 32-bit counter from 1)); EncryptedWK is the file key
//    under SM4-CBC with that key and the vector, PKCS#7 padded;
//  - a certificate user (UserCert, a Base64 DER certificate): EncryptedWK is
//    the SM2 ciphertext (DER) of the file key for that certificate's key.
//
// Every entry, the entries map among them, is SM4-CBC (PKCS#7 padding) under
// the 16-byte file key and the user's vector, not deflated first. A key is
// taken only when the entries map deciphers under it to XML whose root is
// "EncryptEntries", so a wrong answer never passes.
//
// Every size read is bounded (seed part, Base64 fields, users, map, entries)
// and bad input fails with false. The key is wiped with the object.
//
// Threads: Decipher may run on any thread once a key is taken; everything
// else runs on the thread that opens the package.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace XK {

// The bounds of what the cipher reads.
constexpr size_t kMaxSeedPartBytes = size_t{1} << 20;  // the seed part's XML
constexpr size_t kMaxSeedUsers = 64;
constexpr size_t kMaxSeedFieldBytes = size_t{64} << 10;  // one Base64 field, decoded
constexpr size_t kMaxEntriesMapBytes = size_t{64} << 20;
constexpr size_t kMaxEntriesMapRecords = size_t{1} << 18;
constexpr size_t kGmt0099KeySize = 16;
constexpr size_t kGmt0099IvSize = 16;

// One UserInfo of the seed part.
struct Gmt0099User {
    std::wstring name;
    std::vector<uint8_t> iv;            // 16 bytes
    std::vector<uint8_t> encryptedKey;  // EncryptedWK
    std::vector<uint8_t> certificate;   // UserCert (DER); empty for a password user
};

// Reads the seed part. False for text that is no XML, a root other than
// "DecyptSeed", or no usable UserInfo. A UserInfo whose vector is not 16
// bytes, whose EncryptedWK is missing, or whose Base64 does not decode or
// exceeds kMaxSeedFieldBytes is left out; at most kMaxSeedUsers are kept.
bool ReadGmt0099Seed(const std::string& text, std::vector<Gmt0099User>& users);

// One record of a deciphered entries map: the plain part path and the name
// of the stored entry, both as written.
struct Gmt0099MapRecord {
    std::wstring path;
    std::wstring encryptedPath;
};
// Reads a deciphered entries map: false unless the root is "EncryptEntries";
// EncryptEntry elements without Path or EPath are skipped, and reading stops
// after kMaxEntriesMapRecords.
bool ReadGmt0099EntriesMap(const std::string& text, std::vector<Gmt0099MapRecord>& records);

// The credentials a seed asks for (the provider answers of CipherProvider.h):
// kProviderNeedsCertificate when some user has a certificate and none is a
// password user, else kProviderNeedsPassword.
int Gmt0099NeededAnswer(const std::vector<Gmt0099User>& users);

class CGmt0099Cipher {
public:
    CGmt0099Cipher() = default;
    ~CGmt0099Cipher();
    CGmt0099Cipher(const CGmt0099Cipher&) = delete;
    CGmt0099Cipher& operator=(const CGmt0099Cipher&) = delete;

    // Reads the seed part (see ReadGmt0099Seed); a key taken before is
    // dropped.
    bool Init(const std::string& seedText);
    // kProviderNeedsPassword or kProviderNeedsCertificate after Init; 0
    // before.
    int NeededAnswer() const;
    const std::vector<Gmt0099User>& GetUsers() const { return m_users; }

    // The password as the dialog gives it (GB18030 bytes): tried as UTF-8
    // (converted; ASCII stays as it is), then as the bytes given, against
    // every password user. mapCipher is the stored entries map. True when a
    // key was taken.
    bool OpenWithPassword(const char* password, size_t length, const std::string& mapCipher);
    // The PKCS#12 file (read whole, at most kMaxSeedPartBytes) opened with
    // the password gives the private key; the user whose certificate is the
    // file's is tried first, then the other certificate users.
    bool OpenWithPfxFile(const std::string& utf8Path, const char* password, size_t length,
                         const std::string& mapCipher);
    // The same with the PKCS#12 bytes.
    bool OpenWithPfx(const std::vector<uint8_t>& pfx, const char* password, size_t length,
                     const std::string& mapCipher);

    bool IsOpen() const { return m_open; }
    // Deciphers one stored entry under the key taken; false before, or when
    // the bytes are not whole blocks or their padding is wrong.
    bool Decipher(const uint8_t* data, size_t length, std::string& out) const;

private:
    // Keeps the key and vector when the map deciphers under them.
    bool TryKey(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                const std::string& mapCipher);
    bool TryPasswordBytes(const std::string& bytes, const std::string& mapCipher);
    void Forget();

    std::vector<Gmt0099User> m_users;
    std::array<uint8_t, kGmt0099KeySize> m_key{};
    std::array<uint8_t, kGmt0099IvSize> m_iv{};
    bool m_open = false;
};

// SM4-CBC with PKCS#7 padding (16-byte key and vector); false for input
// that is empty or not whole blocks, or a padding check that fails.
bool Sm4CbcDecipher(const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t length,
                    std::string& out);
// The KDF of GB/T 32918.3 with SM3: length bytes of SM3(z || counter),
// counter a 32-bit big-endian number from 1.
bool Sm3Kdf(const uint8_t* z, size_t zLength, uint8_t* out, size_t length);

}  // namespace XK
