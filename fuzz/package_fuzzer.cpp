// Fuzz target of the package reader: the bytes are opened as a zip package,
// every entry is listed, named, opened and read (whole, then with positioned
// reads backwards and forwards), and every ".xml" entry is parsed by the XML
// layer. Work per input is bounded: at most 256 entries, none larger than
// 1 MiB uncompressed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/package/ZipArchive.h"

namespace {

constexpr uint64_t kMaxEntries = 256;
constexpr int64_t kMaxEntrySize = 1 << 20;

bool EndsWithXml(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

void ReadEntry(XK::IFileStream* stream, int64_t size) {
    std::vector<uint8_t> whole(static_cast<size_t>(size) + 1);
    stream->ReadBlock(whole.data(), whole.size());
    if (size == 0) return;
    // A read near the end, one behind it (a rewind) and one past the middle.
    uint8_t buffer[64];
    size_t got = 0;
    const XK::FileSize offsets[] = {size > 16 ? size - 16 : 0, 0, size / 2};
    for (XK::FileSize offset : offsets) stream->ReadBlock(buffer, offset, sizeof buffer, &got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XK::CStreamRef package = XK::CreateMemoryStreamCopy(data, size);
    if (!package) return 0;
    XK::ZipArchiveHandle* archive = XK::ZipOpenArchive(package.Get());
    if (!archive) return 0;
    XK::SharedArchiveLock lock = XK::NewArchiveLock();
    const uint64_t count = XK::ZipGetEntryCount(archive);
    for (uint64_t i = 0; i < count && i < kMaxEntries; ++i) {
        const XK::ZipEntryRecord* record = XK::ZipGetEntryByIndex(archive, i);
        if (!record) continue;
        std::string name;
        XK::ZipGetEntryName(archive, record, name);
        // Looking the name up again exercises the code-page fallback.
        XK::ZipFindEntry(archive, XK::Utf8ToWide(name));
        const int64_t entrySize = XK::ZipGetEntrySize(archive, record);
        if (entrySize < 0 || entrySize > kMaxEntrySize) continue;
        XK::CStreamRef stream =
            XK::CStreamRef::Adopt(XK::ZipOpenEntryStream(archive, record, lock));
        if (!stream) continue;
        ReadEntry(stream.Get(), entrySize);
        if (EndsWithXml(name)) XK::XmlFreeDocument(XK::XmlParseStream(stream.Get()));
    }
    XK::ZipCloseArchive(archive);
    return 0;
}
