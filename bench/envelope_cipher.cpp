// The content ciphers of envelopes over a 32 MB inner package.
//
//   EnvelopeEncipher/1, /2   EncryptEnvelopeContent with AES (1) and SM4 (2):
//                            the content read in blocks of 4,096 bytes, the
//                            ciphertext collected and handed out as a stream.
//   EnvelopeDecipher/1, /2   DecryptEnvelopeContent of that ciphertext.
// bytes_per_second is the content rate; the targets are 200 MB/s for AES and
// 60 MB/s for SM4.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/EnvelopeCipher.h"
#include "ofd/package/Library.h"

namespace {

// 33,554,432 bytes, so the target of 200 MB/s means about 168 ms per iteration and 60 MB/s about
// 559 ms.
constexpr size_t kContentSize = 32u << 20;
// Sixteen bytes make a 128-bit key, a length that both AES and SM4 accept.
const uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// Generated on the first call and shared by both benchmarks. The fixed nonzero seed makes the
// bytes the same in every run, so rates can be compared.
const std::string& Content() {
    static const std::string content = [] {
        std::string bytes(kContentSize, '\0');
        uint32_t state = 2463534242u;
        for (char& c : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = static_cast<char>(state);
        }
        return bytes;
    }();
    return content;
}

// Makes the handler for one cipher type and sets the key. A null from the factory is passed on to
// the caller unchanged.
std::unique_ptr<XK::CEnvCryptHandler> Handler(int type) {
    std::unique_ptr<XK::CEnvCryptHandler> handler = XK::NewEnvCryptHandler(type);
    if (handler) handler->SetKey(kKey, sizeof kKey);
    return handler;
}

void EnvelopeEncipher(benchmark::State& state) {
    std::unique_ptr<XK::CEnvCryptHandler> handler = Handler(static_cast<int>(state.range(0)));
    XK::CStreamRef content = XK::CreateMemoryStreamCopy(Content().data(), Content().size());
    for (auto _ : state) {
        // The reference is local to the loop body, so the release of each ciphertext stream falls
        // within the measured time.
        XK::CStreamRef enciphered =
            XK::CStreamRef::Adopt(XK::EncryptEnvelopeContent(handler.get(), content.Get()));
        if (!enciphered) {
            state.SkipWithError("enciphering failed");
            return;
        }
        benchmark::DoNotOptimize(enciphered.Get());
    }
    // The rate counts content bytes, not ciphertext bytes; the decipher benchmark does the same,
    // so the two can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kContentSize);
}
// Each Arg reaches the function as state.range(0) and selects the cipher in Handler.
BENCHMARK(EnvelopeEncipher)
    ->Arg(XK::kEnvelopeCipherAes)
    ->Arg(XK::kEnvelopeCipherSm4)
    ->Unit(benchmark::kMillisecond);

void EnvelopeDecipher(benchmark::State& state) {
    std::unique_ptr<XK::CEnvCryptHandler> handler = Handler(static_cast<int>(state.range(0)));
    XK::CStreamRef content = XK::CreateMemoryStreamCopy(Content().data(), Content().size());
    // The ciphertext is made once before the loop, so its cost stays out of the decipher time.
    XK::CStreamRef enciphered =
        XK::CStreamRef::Adopt(XK::EncryptEnvelopeContent(handler.get(), content.Get()));
    if (!enciphered) {
        state.SkipWithError("enciphering failed");
        return;
    }
    for (auto _ : state) {
        XK::CStreamRef plain =
            XK::CStreamRef::Adopt(XK::DecryptEnvelopeContent(enciphered.Get(), handler.get()));
        // Only a missing or too short result counts as a failure; the bytes are not compared with
        // the content.
        if (!plain || plain->GetSize() < static_cast<XK::FileSize>(kContentSize)) {
            state.SkipWithError("deciphering failed");
            return;
        }
        benchmark::DoNotOptimize(plain.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kContentSize);
}
BENCHMARK(EnvelopeDecipher)
    ->Arg(XK::kEnvelopeCipherAes)
    ->Arg(XK::kEnvelopeCipherSm4)
    ->Unit(benchmark::kMillisecond);

}  // namespace
