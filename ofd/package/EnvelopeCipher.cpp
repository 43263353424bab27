/*
 * Enciphers and deciphers whole envelope contents with AES-128-CBC or SM4-CBC through OpenSSL. A
 * caller gets a handler from NewEnvCryptHandler, sets its key and passes a stream to
 * EncryptEnvelopeContent or DecryptEnvelopeContent. Both go through RunContent, which makes a
 * context, feeds it the stream block by block and closes it with Final. The key stays in the
 * handler, while the vector, the waiting bytes and the cipher state live in the context. The two
 * handlers treat the vector and the end of the data differently, so a context must stay with the
 * handler that made it.
 */
#include "ofd/package/EnvelopeCipher.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <openssl/evp.h>

#include "ofd/package/CFileStream.h"
#include "ofd/package/OpenSslSupport.h"

namespace XK {

constexpr size_t kBlock = 16;

// Copying is disabled because the destructor frees evp. The allocation of evp can fail in the
// constructor, which InitCipher detects before a context is handed out.
class CEnvCipherContext {
public:
    explicit CEnvCipherContext(bool encipherValue)
        : encipher(encipherValue), evp(EVP_CIPHER_CTX_new()) {}
    ~CEnvCipherContext() {
        EVP_CIPHER_CTX_free(evp);
        WipeBytes(block.data(), block.size());
    }
    CEnvCipherContext(const CEnvCipherContext&) = delete;
    CEnvCipherContext& operator=(const CEnvCipherContext&) = delete;

    const bool encipher;
    EVP_CIPHER_CTX* const evp;
    bool first = true;  // the vector is still to be written or read
    std::array<uint8_t, kEnvelopeIvSize> iv{};
    std::array<uint8_t, kBlock> block{};  // AES: bytes waiting for their block
    // Number of valid bytes in block, 0 to 16. The SM4 handler keeps nothing between calls and
    // leaves it at 0.
    size_t count = 0;
};

namespace {

// Must stay a multiple of 16: the SM4 handler fills up a partial block in each Update call, so
// another size would put zero bytes in the middle of the content.
constexpr size_t kContentBlock = 4096;
// EVP takes int lengths: large inputs go through in chunks of whole blocks.
constexpr size_t kMaxChunk = size_t{1} << 20;

// Runs whole blocks through the cipher, appending to out.
bool CipherBlocks(EVP_CIPHER_CTX* evp, const uint8_t* input, size_t length,
                  std::vector<uint8_t>& out) {
    const size_t start = out.size();
    // Growing the vector can move its storage, so input must not point into out.
    out.resize(start + length);
    uint8_t* target = out.data() + start;
    for (size_t at = 0; at < length;) {
        const size_t chunk = std::min(length - at, kMaxChunk);
        int written = 0;
        // With padding off and whole blocks going in, the cipher returns as many bytes as it
        // takes, so a different count is an error. The output is then cut back to start, and a
        // failed call appends nothing.
        if (EVP_CipherUpdate(evp, target + at, &written, input + at, static_cast<int>(chunk)) !=
                1 ||
            static_cast<size_t>(written) != chunk) {
            out.resize(start);
            return false;
        }
        at += chunk;
    }
    return true;
}

bool InitCipher(CEnvCipherContext& context, const EVP_CIPHER* cipher, const uint8_t* key,
                const uint8_t* iv) {
    if (!context.evp || !cipher) return false;
    // A null iv sets the key only; the AES handler supplies the vector later, when it has read it
    // from the input.
    if (EVP_CipherInit_ex(context.evp, cipher, nullptr, key, iv, context.encipher ? 1 : 0) != 1)
        return false;
    // The fill is the handlers' own: OpenSSL's check would refuse it.
    return EVP_CIPHER_CTX_set_padding(context.evp, 0) == 1;
}

class CAESEnvCryptoHandler final : public CEnvCryptHandler {
public:
    int GetCipherType() const override { return kEnvelopeCipherAes; }

    CEnvCipherContext* NewContext(bool encipher) override {
        const uint8_t* key = nullptr;
        if (!Key16(key) || !EnsureOpenSslProviders()) return nullptr;
        auto context = std::make_unique<CEnvCipherContext>(encipher);
        if (encipher && !DrawIv(context->iv.data())) return nullptr;
        // A deciphering context gets its vector from the first block.
        if (!InitCipher(*context, EVP_aes_128_cbc(), key, encipher ? context->iv.data() : nullptr))
            return nullptr;
        return context.release();
    }

    bool Update(CEnvCipherContext* context, const uint8_t* input, size_t length,
                std::vector<uint8_t>& out) override {
        if (!context) return false;
        if (length && !input) return false;
        size_t at = 0;
        if (context->first) {
            if (context->encipher) {
                out.insert(out.end(), context->iv.begin(), context->iv.end());
                context->first = false;
            } else {
                // The vector may arrive in pieces. With calls of 10 and then 30 bytes, the first
                // stores 10 and returns; the second takes 6 to complete the vector and goes on
                // with the remaining 24, of which 16 are deciphered and 8 wait.
                const size_t take = std::min(kBlock - context->count, length);
                std::memcpy(context->block.data() + context->count, input, take);
                context->count += take;
                at = take;
                if (context->count < kBlock) return true;
                // Null cipher and key arguments keep the ones set in NewContext, so only the
                // vector changes.
                if (EVP_CipherInit_ex(context->evp, nullptr, nullptr, nullptr,
                                      context->block.data(), 0) != 1)
                    return false;
                context->first = false;
                context->count = 0;
            }
        }
        const size_t remaining = length - at;
        // Also guarantees that total is at least 1, since total - 1 below would otherwise wrap
        // around to a huge block count.
        if (remaining == 0) return true;
        // Every block but the last one of what is there now; the last (1 to
        // 16 bytes) waits for more input or for Final.
        const size_t total = context->count + remaining;
        // For example, 4,096 bytes with nothing waiting give 4095 / 16 = 255 blocks now and leave
        // 16 bytes. The next 4,096 make a total of 4,112 and 256 blocks: the waiting one first,
        // then 255 from the input, and again 16 bytes stay.
        size_t blocks = (total - 1) / kBlock;
        if (blocks > 0 && context->count > 0) {
            const size_t take = kBlock - context->count;
            std::memcpy(context->block.data() + context->count, input + at, take);
            at += take;
            if (!CipherBlocks(context->evp, context->block.data(), kBlock, out)) return false;
            context->count = 0;
            --blocks;
        }
        if (blocks > 0) {
            if (!CipherBlocks(context->evp, input + at, blocks * kBlock, out)) return false;
            at += blocks * kBlock;
        }
        const size_t rest = length - at;
        // This always fits: either the waiting bytes were flushed above, or blocks was 0 and the
        // total is at most 16.
        std::memcpy(context->block.data() + context->count, input + at, rest);
        context->count += rest;
        return true;
    }

    bool Final(CEnvCipherContext* raw, std::vector<uint8_t>& out) override {
        // Takes ownership at once, so that the context is released on each return path.
        std::unique_ptr<CEnvCipherContext> context(raw);
        if (!context) return false;
        if (context->encipher) {
            // A full waiting block is content, not fill, so it goes out first and a whole block of
            // value 16 follows. With 20 bytes of content, 4 are waiting here and 12 bytes of value
            // 12 complete them.
            if (context->count == kBlock) {
                if (!CipherBlocks(context->evp, context->block.data(), kBlock, out)) return false;
                context->count = 0;
            }
            const size_t fill = kBlock - context->count;  // 1 to 16
            std::memset(context->block.data() + context->count, static_cast<int>(fill), fill);
            return CipherBlocks(context->evp, context->block.data(), kBlock, out);
        }
        // Fewer than 16 bytes make no block and are dropped.
        if (context->first || context->count != kBlock) return true;
        std::vector<uint8_t> plain;
        if (!CipherBlocks(context->evp, context->block.data(), kBlock, plain)) return false;
        const uint8_t last = plain[kBlock - 1];
        // A last byte of 5 keeps 11 bytes, 16 keeps none and 0 keeps all 16. For a larger value
        // the whole block is left out, which also keeps the end iterator from falling before the
        // start of plain.
        if (last <= kBlock) out.insert(out.end(), plain.begin(), plain.end() - last);
        WipeVector(plain);
        return true;
    }
};

class CSM4EnvCryptoHandler final : public CEnvCryptHandler {
public:
    int GetCipherType() const override { return kEnvelopeCipherSm4; }

    CEnvCipherContext* NewContext(bool encipher) override {
        const uint8_t* key = nullptr;
        if (!Key16(key) || !EnsureOpenSslProviders()) return nullptr;
        auto context = std::make_unique<CEnvCipherContext>(encipher);
        // Deciphering starts from a zero chaining value: the vector block
        // deciphers to bytes that are dropped, and then chains the rest.
        if (encipher && !DrawIv(context->iv.data())) return nullptr;
        if (!InitCipher(*context, EVP_sm4_cbc(), key, context->iv.data())) return nullptr;
        return context.release();
    }

    bool Update(CEnvCipherContext* context, const uint8_t* input, size_t length,
                std::vector<uint8_t>& out) override {
        if (!context) return false;
        if (length && !input) return false;
        if (context->encipher && context->first) {
            out.insert(out.end(), context->iv.begin(), context->iv.end());
            context->first = false;
        }
        const size_t start = out.size();
        const size_t whole = length / kBlock * kBlock;
        if (whole && !CipherBlocks(context->evp, input, whole, out)) return false;
        // An input of 20 bytes runs 16 directly and then the other 4 with 12 zero bytes behind
        // them, giving 32 bytes of output.
        if (const size_t tail = length - whole) {
            std::array<uint8_t, kBlock> last{};
            std::memcpy(last.data(), input + whole, tail);
            if (!CipherBlocks(context->evp, last.data(), kBlock, out)) return false;
        }
        // The first 16 deciphered bytes come from the vector block. They are cut out at start
        // rather than at the front of out, which may already hold bytes from the caller.
        if (!context->encipher && context->first && out.size() > start) {
            out.erase(
                out.begin() + static_cast<std::ptrdiff_t>(start),
                out.begin() + static_cast<std::ptrdiff_t>(std::min(start + kBlock, out.size())));
            context->first = false;
        }
        return true;
    }

    bool Final(CEnvCipherContext* raw, std::vector<uint8_t>&) override {
        std::unique_ptr<CEnvCipherContext> context(raw);
        return context != nullptr;
    }
};

// The content through a context of the handler, in blocks of 4,096 bytes.
bool RunContent(CEnvCryptHandler* handler, IFileStream* source, bool encipher,
                std::vector<uint8_t>& out) {
    if (!handler || !source) return false;
    const FileSize size = source->GetSize();
    if (size < 0) return false;
    CEnvCipherContext* context = handler->NewContext(encipher);
    if (!context) return false;
    // Room for the vector and up to one block of fill, so that appending need not reallocate.
    out.reserve(static_cast<size_t>(size) + 2 * kEnvelopeIvSize);
    uint8_t block[kContentBlock];
    bool ok = true;
    for (FileSize at = 0; ok && at < size;) {
        const size_t want = static_cast<size_t>(std::min<FileSize>(size - at, kContentBlock));
        ok = ReadExact(source, block, at, want) && handler->Update(context, block, want, out);
        at += static_cast<FileSize>(want);
    }
    // Final stands to the left of the && so that it runs, and releases the context, even after a
    // failed read or Update. For the same reason the loop ends through ok and not by returning.
    ok = handler->Final(context, out) && ok;
    return ok;
}

}  // namespace

CEnvCryptHandler::~CEnvCryptHandler() { WipeBytes(m_key.data(), m_key.size()); }

bool CEnvCryptHandler::SetKey(const uint8_t* key, size_t length) {
    // Wiping the whole array first leaves no bytes of a longer old key behind a shorter new one.
    WipeBytes(m_key.data(), m_key.size());
    // A null key counts as length 0, so a later NewContext answers null.
    m_keyLength = key ? std::min(length, m_key.size()) : 0;
    if (m_keyLength) std::memcpy(m_key.data(), key, m_keyLength);
    return true;
}

bool CEnvCryptHandler::Key16(const uint8_t*& key) const {
    if (m_keyLength < 16) return false;
    key = m_key.data();
    return true;
}

bool CEnvCryptHandler::DrawIv(uint8_t* iv) const {
    if (m_fixedIv) {
        std::memcpy(iv, m_fixedIv->data(), kEnvelopeIvSize);
        return true;
    }
    return CryptoRandomBytes(iv, kEnvelopeIvSize);
}

std::unique_ptr<CEnvCryptHandler> NewEnvCryptHandler(int cipherType) {
    if (cipherType == kEnvelopeCipherAes) return std::make_unique<CAESEnvCryptoHandler>();
    if (cipherType == kEnvelopeCipherSm4) return std::make_unique<CSM4EnvCryptoHandler>();
    return nullptr;
}

IFileStream* EncryptEnvelopeContent(CEnvCryptHandler* handler, IFileStream* content) {
    std::vector<uint8_t> out;
    if (!RunContent(handler, content, true, out) || out.empty()) return nullptr;
    return CreateMemoryStreamCopy(out.data(), out.size()).Detach();
}

IFileStream* DecryptEnvelopeContent(IFileStream* entry, CEnvCryptHandler* handler) {
    std::vector<uint8_t> out;
    if (!RunContent(handler, entry, false, out) || out.empty()) return nullptr;
    return CreateMemoryStreamCopy(out.data(), out.size()).Detach();
}

}  // namespace XK
