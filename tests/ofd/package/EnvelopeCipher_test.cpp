// The content ciphers of envelopes: output sizes, the fill rules, and the
// ciphertext against OpenSSL's own CBC.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/EnvelopeCipher.h"

namespace XK {
namespace {

using Bytes = std::vector<uint8_t>;

// Sixteen bytes fit both ciphers, AES-128 and SM4, so one key serves every test.
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Given to SetFixedIv and to OpenSslCbc alike; ciphertexts can be compared only when both sides
// start from the same vector.
constexpr std::array<uint8_t, 16> kIv = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                         0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

// The values run 3, 10, 17 and so on and repeat only after 256 bytes, so neighbouring 16-byte
// blocks differ and a lost or swapped one shows up.
Bytes Content(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// An unknown type gives null, which is passed on for the caller to assert on.
std::unique_ptr<CEnvCryptHandler> Handler(int type) {
    std::unique_ptr<CEnvCryptHandler> handler = NewEnvCryptHandler(type);
    if (handler) handler->SetKey(kKey, sizeof kKey);
    return handler;
}

// Runs the content through one context, fed in chunks of the given size
// (0: no Update at all).
Bytes Cipher(CEnvCryptHandler* handler, bool encipher, const Bytes& input, size_t chunk) {
    Bytes out;
    CEnvCipherContext* context = handler->NewContext(encipher);
    EXPECT_TRUE(context);
    if (!context) return out;
    for (size_t at = 0; chunk && at < input.size(); at += chunk) {
        // The last chunk is trimmed to what is left: 100 bytes in chunks of 7 make fourteen full
        // chunks and one of 2.
        const size_t size = std::min(chunk, input.size() - at);
        EXPECT_TRUE(handler->Update(context, input.data() + at, size, out));
    }
    EXPECT_TRUE(handler->Final(context, out));
    return out;
}

// OpenSSL's CBC of the content with the vector in front, its standard
// padding on or off.
Bytes OpenSslCbc(const EVP_CIPHER* cipher, const Bytes& content, bool padding) {
    // The vector goes in front because the handlers write it there too once content has been fed
    // in.
    Bytes out(kIv.begin(), kIv.end());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, cipher, nullptr, kKey, kIv.data());
    // With padding off, OpenSSL's final step fails on a partial block, so such callers pass whole
    // multiples of 16 bytes.
    EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0);
    const size_t start = out.size();
    // Standard padding can add up to one block, hence the extra 16 bytes; the resize after the
    // final step cuts off what was not used.
    out.resize(start + content.size() + 16);
    int written = 0;
    int tail = 0;
    EVP_EncryptUpdate(context, out.data() + start, &written, content.data(),
                      static_cast<int>(content.size()));
    EVP_EncryptFinal_ex(context, out.data() + start + written, &tail);
    out.resize(start + static_cast<size_t>(written + tail));
    EVP_CIPHER_CTX_free(context);
    return out;
}

TEST(EnvelopeCipher, AesSizesAndFill) {
    std::unique_ptr<CEnvCryptHandler> aes = Handler(kEnvelopeCipherAes);
    ASSERT_TRUE(aes);
    struct Case {
        size_t size;
        size_t chunk;
        size_t enciphered;
    };
    // The enciphered size is the vector plus the content rounded up to the next block, with a
    // whole block added when it already ends on one: 100 bytes become 16 + 112.
    const Case kCases[] = {
        {5, 4096, 32},       // vector, one block with eleven bytes of value 11
        {16, 4096, 48},      // a full block gets a whole fill block
        {4096, 4096, 4128},  // vector, 256 blocks, fill block
        {4096 * 3 + 10, 4096, 16 + 4096 * 3 + 16},
        {100, 7, 16 + 112},  // odd chunks
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.size);
        const Bytes content = Content(c.size);
        const Bytes enciphered = Cipher(aes.get(), true, content, c.chunk);
        EXPECT_EQ(enciphered.size(), c.enciphered);
        EXPECT_EQ(Cipher(aes.get(), false, enciphered, 4096), content);
        // 13 does not divide the block size, so blocks straddle the calls (32 bytes arrive as 13,
        // 13 and 6) and must be put together in the context.
        EXPECT_EQ(Cipher(aes.get(), false, enciphered, 13), content);
    }
}

TEST(EnvelopeCipher, AesKeepsTheLastFullBlockForFinal) {
    std::unique_ptr<CEnvCryptHandler> aes = Handler(kEnvelopeCipherAes);
    const Bytes content = Content(4096);
    Bytes out;
    CEnvCipherContext* context = aes->NewContext(true);
    ASSERT_TRUE(aes->Update(context, content.data(), content.size(), out));
    EXPECT_EQ(out.size(), 16u + 255 * 16);  // the 256th block waits
    ASSERT_TRUE(aes->Final(context, out));
    // Final adds the waiting block and a whole fill block: 4096 + 32 = 4128.
    ASSERT_EQ(out.size(), 4128u);
}

TEST(EnvelopeCipher, AesWithoutUpdateWritesOneFillBlock) {
    std::unique_ptr<CEnvCryptHandler> aes = Handler(kEnvelopeCipherAes);
    aes->SetFixedIv(kIv);
    const Bytes enciphered = Cipher(aes.get(), true, {}, 0);
    ASSERT_EQ(enciphered.size(), 16u);
    // No vector: the block is sixteen bytes of value 16 under the vector.
    Bytes expected = OpenSslCbc(EVP_aes_128_cbc(), Bytes(16, 16), false);
    // Skips the vector that OpenSslCbc puts in front, as the handler wrote none here.
    EXPECT_EQ(enciphered, Bytes(expected.begin() + 16, expected.end()));
    // Taken as the vector, it deciphers to nothing; so do fewer than 32
    // bytes.
    EXPECT_TRUE(Cipher(aes.get(), false, enciphered, 4096).empty());
    EXPECT_TRUE(Cipher(aes.get(), false, Content(31), 4096).empty());
}

TEST(EnvelopeCipher, AesDecipherKeepsBytesBeforeTheFillValue) {
    std::unique_ptr<CEnvCryptHandler> aes = Handler(kEnvelopeCipherAes);
    aes->SetFixedIv(kIv);
    // Last blocks whose final byte is 0, 3 and 17: the first 16 - b bytes
    // stay (all for 0, none above 16); the fill bytes are not examined.
    struct Case {
        uint8_t last;
        size_t kept;
    };
    for (const Case& c : {Case{0, 16}, Case{3, 13}, Case{16, 0}, Case{17, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.last));
        // The bytes before the last one are ordinary content. With a last byte of 3, bytes 13 and
        // 14 hold 94 and 101, not 3, and are dropped all the same.
        Bytes block = Content(16);
        block[15] = c.last;
        const Bytes enciphered = OpenSslCbc(EVP_aes_128_cbc(), block, false);
        const Bytes plain = Cipher(aes.get(), false, enciphered, 4096);
        EXPECT_EQ(plain, Bytes(block.begin(), block.begin() + static_cast<long>(c.kept)));
    }
}

TEST(EnvelopeCipher, Sm4ZeroFill) {
    std::unique_ptr<CEnvCryptHandler> sm4 = Handler(kEnvelopeCipherSm4);
    ASSERT_TRUE(sm4);
    struct Case {
        size_t size;
        size_t enciphered;
        size_t deciphered;
    };
    // SM4 fills with zeros to the block's end and adds nothing to content that already fits.
    // Deciphering leaves the zeros in, so 5 bytes come back as 16 and the true length has to be
    // known from elsewhere.
    const Case kCases[] = {
        {5, 32, 16},
        {4096, 16 + 4096, 4096},
        {4096 * 2 + 10, 16 + 4096 * 2 + 16, 4096 * 2 + 16},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.size);
        const Bytes content = Content(c.size);
        const Bytes enciphered = Cipher(sm4.get(), true, content, 4096);
        ASSERT_EQ(enciphered.size(), c.enciphered);
        const Bytes plain = Cipher(sm4.get(), false, enciphered, 4096);
        ASSERT_EQ(plain.size(), c.deciphered);
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + static_cast<long>(c.size)), content);
        EXPECT_EQ(Bytes(plain.begin() + static_cast<long>(c.size), plain.end()),
                  Bytes(c.deciphered - c.size, 0));
    }
}

TEST(EnvelopeCipher, FixedVectorMatchesOpenSslCbc) {
    const Bytes content = Content(4096 * 2 + 10);
    std::unique_ptr<CEnvCryptHandler> aes = Handler(kEnvelopeCipherAes);
    aes->SetFixedIv(kIv);
    // Our fill is PKCS#7's.
    EXPECT_EQ(Cipher(aes.get(), true, content, 4096), OpenSslCbc(EVP_aes_128_cbc(), content, true));

    std::unique_ptr<CEnvCryptHandler> sm4 = Handler(kEnvelopeCipherSm4);
    sm4->SetFixedIv(kIv);
    Bytes filled = content;
    // Adds the six zeros by hand (8202 to 8208 bytes) and turns OpenSSL's padding off, which
    // reproduces the zero fill.
    filled.resize(4096 * 2 + 16, 0);
    EXPECT_EQ(Cipher(sm4.get(), true, content, 4096), OpenSslCbc(EVP_sm4_cbc(), filled, false));
}

TEST(EnvelopeCipher, VectorsAreFresh) {
    for (int type : {kEnvelopeCipherAes, kEnvelopeCipherSm4}) {
        SCOPED_TRACE(type);
        std::unique_ptr<CEnvCryptHandler> handler = Handler(type);
        const Bytes content = Content(40);
        // No fixed vector is set, so each run takes its own, and the same content under the same
        // key gives different bytes.
        EXPECT_NE(Cipher(handler.get(), true, content, 4096),
                  Cipher(handler.get(), true, content, 4096));
    }
}

TEST(EnvelopeCipher, RefusesWhatItCannotRun) {
    EXPECT_FALSE(NewEnvCryptHandler(0));
    EXPECT_FALSE(NewEnvCryptHandler(3));
    for (int type : {kEnvelopeCipherAes, kEnvelopeCipherSm4}) {
        SCOPED_TRACE(type);
        // Made directly, since Handler would already have set a key.
        std::unique_ptr<CEnvCryptHandler> handler = NewEnvCryptHandler(type);
        EXPECT_FALSE(handler->NewContext(true));  // no key yet
        handler->SetKey(kKey, 8);
        EXPECT_FALSE(handler->NewContext(true));  // too short
        Bytes out;
        const uint8_t byte = 1;
        // The input pointer is valid, so the null context is the only reason to refuse. Neither
        // call may write to the output.
        EXPECT_FALSE(handler->Update(nullptr, &byte, 1, out));
        EXPECT_FALSE(handler->Final(nullptr, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(EnvelopeCipher, WholeContentStreams) {
    std::unique_ptr<CEnvCryptHandler> aes = Handler(kEnvelopeCipherAes);
    const Bytes content = Content(10000);
    CStreamRef source = CreateMemoryStreamCopy(content.data(), content.size());
    // Adopt takes over the stream that the call returns, so it is released with the CStreamRef.
    CStreamRef enciphered = CStreamRef::Adopt(EncryptEnvelopeContent(aes.get(), source.Get()));
    ASSERT_TRUE(enciphered);
    // 10000 is 625 whole blocks, so the remainder is 0 and a full fill block is added: 10032 bytes
    // in all.
    EXPECT_EQ(enciphered->GetSize(), 16 + 10000 + 16 - 10000 % 16);
    CStreamRef plain = CStreamRef::Adopt(DecryptEnvelopeContent(enciphered.Get(), aes.get()));
    ASSERT_TRUE(plain);
    std::string bytes;
    ASSERT_TRUE(ReadWholeStream(plain.Get(), bytes));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), content);
    EXPECT_FALSE(EncryptEnvelopeContent(nullptr, source.Get()));
    EXPECT_FALSE(EncryptEnvelopeContent(aes.get(), nullptr));
}

}  // namespace
}  // namespace XK
