// Fuzz target of the AbbreviatedData path text: the bytes, read as UTF-8,
// are parsed into path data with its outline, written back as text and
// parsed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPathData.h"
#include "ofd/pdfext/CFX_PathData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Paths in real files are short; longer inputs only slow the search.
    if (size > 1 << 16) return 0;
    const std::wstring text = XK::Utf8ToWide(reinterpret_cast<const char*>(data), size);
    XK::CPathData path;
    XK::CFX_PathData outline;
    if (!XK::CPathData::ParseAbbreviatedData(&path, &outline, text)) return 0;
    std::wstring written;
    path.ToAbbreviatedData(3, written);
    XK::CPathData again;
    XK::CPathData::ParseAbbreviatedData(&again, nullptr, written);
    return 0;
}
