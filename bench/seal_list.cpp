// The seal provider side of the seal command, over the test provider
// library (tests/support/SealTestProvider.cpp) loaded from a scratch folder.
//
//   ListFiftySeals   what the first seal command waits for before its
//                    dialog: the provider folder searched and the library
//                    loaded (a new manager each time), then the list of a
//                    50-seal provider fetched and parsed.
//   PngPicture       the 245 x 245 picture of a seal whose picture is a PNG.
//   OfdPicture       the same for a seal drawn as an OFD package.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <QString>

#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CSeal_Sign.h"
#include "seal/SealPicture.h"
#include "support/SealProviderFixture.h"

namespace {

const QString kProvider = QStringLiteral("TestSealCo");

XK::test::CSealProviderFolder& Folder() {
    static XK::test::CSealProviderFolder folder;
    static const bool added = folder.Add("p");
    (void)added;
    return folder;
}

void ListFiftySeals(benchmark::State& state) {
    ::setenv("KR_TEST_OES", "seals=50", 1);
    const QString path = QString::fromStdString(Folder().Path("p"));
    for (auto _ : state) {
        CQD_OESLibraryMgr manager(nullptr);
        manager.GetOesLib(path);
        CSeal_Sign sign(nullptr, &manager);
        sign.SetProvider(kProvider, QString());
        if (sign.GetSealCount() != 50) state.SkipWithError("the provider did not list 50 seals");
        benchmark::DoNotOptimize(sign.GetSealName(49));
    }
}
BENCHMARK(ListFiftySeals)->Unit(benchmark::kMillisecond);

// The seal data of a seal of the provider's list.
std::vector<uint8_t> SealData(const QString& name) {
    ::setenv("KR_TEST_OES", "", 1);
    static CQD_OESLibraryMgr manager(nullptr);
    static const bool loaded = [] {
        manager.GetOesLib(QString::fromStdString(Folder().Path("p")));
        return true;
    }();
    (void)loaded;
    CSeal_Sign sign(nullptr, &manager);
    sign.SetProvider(kProvider, QString());
    if (!sign.SelectSeal(name) || !sign.GetCurrentSeal()) return {};
    return sign.GetCurrentSeal()->sealData;
}

void Picture(benchmark::State& state, const QString& name) {
    const std::vector<uint8_t> seal = SealData(name);
    if (seal.empty()) state.SkipWithError("no seal data");
    for (auto _ : state) {
        SealPictureResult picture = BuildSealPicture(seal);
        if (picture.image.isNull()) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(picture.image.constBits());
    }
}

void PngPicture(benchmark::State& state) { Picture(state, QStringLiteral("测试章一")); }
void OfdPicture(benchmark::State& state) { Picture(state, QStringLiteral("测试章三")); }
BENCHMARK(PngPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(OfdPicture)->Unit(benchmark::kMillisecond);

}  // namespace
