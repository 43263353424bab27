// The updater as a user meets it, each run a fresh process of its test
// build against a local HTTPS server (tests/updater/update_server.py, a
// test CA and manifest key made here):
// - a 300 MB package downloaded and verified: wall time, the process's peak
//   memory above that of a run that downloads nothing (target: at most
//   16 MB), and the SHA-256 of 300 MB that verifying adds (target: at most
//   1.5 s);
// - "/CheckUpdate" with nothing newer: wall time until exit (target: at
//   most 300 ms).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/updater/UpdateServerFixture.h"

namespace {

constexpr qint64 kPackageBytes = qint64(300) << 20;
const QString kName = QStringLiteral("kelvane-reader_99.0.0_amd64.deb");

struct Bench {
    QTemporaryDir dir;
    updatertest::ManifestKey key;
    updatertest::UpdateServer server;
    QByteArray packageDigest;
    bool ready = false;

    Bench() {
        if (!dir.isValid() || !updatertest::MakeCertificates(dir.path(), "bench") ||
            !server.Start(dir.path(), dir.path(), "bench"))
            return;
        // The package is written in slices, so the bench itself stays small.
        QFile package(server.Root() + "/" + kName);
        if (!package.open(QIODevice::WriteOnly)) return;
        Sha256Stream digest;
        const QByteArray slice = updatertest::RandomBytes(1 << 20, 11);
        for (qint64 done = 0; done < kPackageBytes; done += slice.size()) {
            package.write(slice);
            digest.Add(slice.constData(), slice.size());
        }
        package.close();
        packageDigest = digest.Finish().toHex();
        ready = true;
    }
    void Offer(const QString& version) {
        const QByteArray manifest = updatertest::ManifestFor(kName, version, kPackageBytes, packageDigest);
        server.Put(UpdateFiles::kManifestName, manifest);
        server.Put(UpdateFiles::kSignatureName, key.Sign(manifest));
    }
    // One fresh updater run; its wall time and peak resident memory.
    bool Run(const QString& home, double& ms, double& peakMb) {
        QDir(home).removeRecursively();
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", (home + "/data").toUtf8().constData(), 1);
            setenv("XDG_RUNTIME_DIR", (home + "/runtime").toUtf8().constData(), 1);
            setenv("KR_UPDATER_TEST_SERVER", server.Url().toUtf8().constData(), 1);
            setenv("KR_UPDATER_TEST_CA", (dir.path() + "/bench-ca.pem").toUtf8().constData(), 1);
            setenv("KR_UPDATER_TEST_KEY", key.PublicKey().toHex().constData(), 1);
            // In a sanitizer build the allocator keeps freed chunks in its
            // quarantine (256 MB), which would read as the download's own
            // memory; a release build ignores the setting.
            const char* sanitizer = getenv("ASAN_OPTIONS");
            const std::string options =
                std::string(sanitizer ? sanitizer : "") + (sanitizer && *sanitizer ? ":" : "") + "quarantine_size_mb=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            execl(KR_UPDATER_PROGRAM, KR_UPDATER_PROGRAM, "/CheckUpdate", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child) return false;
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_DownloadAndVerify300MB(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("no bench server");
    const QString home = bench.dir.path() + "/home";
    double baseMs = 0, basePeak = 0;
    bench.Offer(QStringLiteral("0.0.1"));
    if (!bench.Run(home, baseMs, basePeak)) return state.SkipWithError("the updater failed");
    bench.Offer(QStringLiteral("99.0.0"));
    double ms = 0, peak = 0;
    for (auto _ : state) {
        if (!bench.Run(home, ms, peak) ||
            QFileInfo(home + "/data/KelvaneReaderPer/" + kName).size() != kPackageBytes)
            return state.SkipWithError("the package was not kept");
        state.SetIterationTime(ms / 1000.0);
    }
    // What verifying adds: the digest of 300 MB in the updater's chunks.
    const auto start = std::chrono::steady_clock::now();
    Sha256Stream digest;
    const QByteArray slice = updatertest::RandomBytes(1 << 20, 11);
    for (qint64 done = 0; done < kPackageBytes; done += slice.size()) digest.Add(slice.constData(), slice.size());
    digest.Finish();
    const double verifyS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["peak_mb"] = peak;
    state.counters["above_start_mb"] = peak - basePeak;
    state.counters["verify_s"] = verifyS;
    state.counters["MB_per_s"] = 300.0 / (ms / 1000.0);
}
BENCHMARK(BM_DownloadAndVerify300MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CheckNothingNew(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("no bench server");
    bench.Offer(QStringLiteral("0.0.1"));
    const QString home = bench.dir.path() + "/home";
    for (auto _ : state) {
        double ms = 0, peak = 0;
        if (!bench.Run(home, ms, peak)) return state.SkipWithError("the updater failed");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_CheckNothingNew)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
