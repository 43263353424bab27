// The generated documents of the find benchmarks: n pages of 40 lines of 50
// characters, Latin and CJK mixed, one text object per line, written to a
// file under the temporary folder of this process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TextPackageFixture.h"

inline std::string FindBenchLine(int page, int line) {
    // 50 characters: 20 ideographs and 30 Latin ones.
    std::string text = "第" + std::to_string(page % 10) + "页电子公文阅读器查找文字 Kelvane reader line ";
    std::string latin = std::to_string(line % 10);
    text += latin;
    while (XK::test::CodePointCount(text) < 44) text += "x";
    text += "公文内容结尾";
    return text;
}

inline std::filesystem::path FindBenchPackage(int pages, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() /
                          ("kr_bench_find_" + std::to_string(getpid()) + "_" + tag + "_" + std::to_string(pages) + ".ofd");
    if (fs::exists(path)) return path;
    XK::test::PageLines lines(static_cast<size_t>(pages));
    for (int p = 0; p < pages; ++p)
        for (int l = 0; l < 40; ++l) lines[static_cast<size_t>(p)].push_back(FindBenchLine(p, l));
    std::ofstream(path, std::ios::binary) << XK::test::MakeTextPackage(lines);
    return path;
}
