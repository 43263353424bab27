// Replays every file of the folders or files given on the command line
// through LLVMFuzzerTestOneInput, without libFuzzer: crashers kept under
// tests/corpus/ run as ordinary tests. As libFuzzer does, it calls the
// target's LLVMFuzzerInitialize first when there is one; at the end it stops
// the library a target started, so that what the library holds for the
// process (font configuration, caches) is released before leaks are counted.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ofd/package/Library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec)) {
                if (!entry.is_regular_file()) continue;
                RunFile(entry.path());
                ++count;
            }
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            RunFile(arg);
            ++count;
        }
    }
    if (XK::IsLibraryStarted()) XK::DestroyLibrary();
    std::printf("replayed %d inputs\n", count);
    return 0;
}
