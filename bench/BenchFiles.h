// Files the in-process benchmarks make for themselves: a blank one-page A4
// package, zipped in memory with the library's own writer, and bytes of
// noise that no compression shrinks.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "bench/GeneratedViewPackage.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/ZipArchive.h"

namespace benchfiles {

// size bytes from a Mersenne twister started at seed (the last size % 4
// bytes stay 0).
inline std::string Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const uint32_t value = random();
        std::memcpy(&out[i], &value, 4);
    }
    return out;
}

// A one-page A4 package without content, in memory.
inline XK::CStreamRef BlankA4Package() {
    const std::string head = kViewBenchHead;
    const std::string ns = std::string("xmlns:ofd=\"") + kViewBenchNs + "\"";
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"page.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    AddViewBenchPart(zip, L"OFD.xml",
                     head + "<ofd:OFD " + ns +
                         " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>"
                         "0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml"
                         "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    AddViewBenchPart(zip, L"Doc_0/Document.xml",
                     head + "<ofd:Document " + ns +
                         "><ofd:CommonData><ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 "
                         "297</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages><ofd:Page ID=\"1\" "
                         "BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>");
    AddViewBenchPart(zip, L"Doc_0/Pages/Page_0/Content.xml",
                     head + "<ofd:Page " + ns +
                         "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area><ofd:Content/>"
                         "</ofd:Page>");
    XK::ZipCommit(zip);
    return out;
}

}  // namespace benchfiles
