// The main of the benchmarks that only need the OFD library started: the
// library runs for the whole process, as it does in the reader.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "ofd/package/Library.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XK::DestroyLibrary();
    return 0;
}
