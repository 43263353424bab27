// The seal verifier's costs: SM3 throughput on one thread, the whole
// VerifySealSignature of an 18 KB GB/T 38540 value (two SM2 checks, the
// structure reading, the data hash), and the structure reader alone over a
// 200 KB value.
#include <benchmark/benchmark.h>

#include <vector>

#include "ofd/seal/Oes.h"
#include "ofd/seal/OesSm2.h"
#include "tests/support/SealFixtureBuilder.h"

namespace {

using XK::test::Bytes;

// A value whose picture makes it about size bytes.
Bytes SignedValueOfSize(size_t size, const Bytes& digest) {
    XK::test::SealSpec spec;
    // About 1,700 bytes are left for the rest of the value, so a request for 18 * 1024 (18,432)
    // gives 16,732 bytes of filler picture. Sizes up to 1,700 get 16 bytes, since the unsigned
    // subtraction would wrap below that.
    spec.picture.assign(size > 1700 ? size - 1700 : 16, 0x5A);
    return XK::test::BuildSignedValue(spec, XK::test::SealBuilderKey(), XK::test::UserKey(), digest);
}

void Sm3Throughput(benchmark::State& state) {
    const std::vector<uint8_t> data(1 << 20, 0xA5);
    XK::Sm3Digest digest{};
    for (auto _ : state) {
        XK::Sm3(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    // Iterations times the 1,048,576-byte buffer; the library turns this total into bytes per
    // second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(Sm3Throughput)->Unit(benchmark::kMillisecond);

void VerifySeal18K(benchmark::State& state) {
    const Bytes digest(32, 0x42);
    // Built once outside the timing, over the same digest that the verifier is given below.
    const Bytes value = SignedValueOfSize(18 * 1024, digest);
    const char property[] = "/Doc_0/Signs/Sign_0/Signature.xml";
    const char method[] = "1.2.156.10197.1.501";
    const char time[] = "20240101000000";
    state.counters["bytes"] = static_cast<double>(value.size());
    for (auto _ : state) {
        // sizeof counts the closing NUL of a char array, so 1 is taken off each text length:
        // method occupies 20 bytes and is passed as 19.
        const int code = XK::VerifySealSignature(0, 0, property, sizeof property - 1, digest.data(), 32, method,
                                                 sizeof method - 1, time, sizeof time - 1, value.data(),
                                                 static_cast<int>(value.size()), 0, XK::kIssuerNone, nullptr,
                                                 nullptr);
        if (code != 0) state.SkipWithError("the value does not verify");
    }
}
BENCHMARK(VerifySeal18K)->Unit(benchmark::kMillisecond);

void ReadSignature200K(benchmark::State& state) {
    const Bytes value = SignedValueOfSize(200 * 1024, Bytes(32, 0x42));
    state.counters["bytes"] = static_cast<double>(value.size());
    for (auto _ : state) {
        // A fresh record for each reading, so none starts from fields the previous one filled;
        // making and destroying it is part of the time.
        XK::OesSignatureRecord record;
        if (XK::ReadSignatureV4(value.data(), static_cast<int>(value.size()), record) != 0)
            state.SkipWithError("the value does not read");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(ReadSignature200K)->Unit(benchmark::kMillisecond);

}  // namespace
