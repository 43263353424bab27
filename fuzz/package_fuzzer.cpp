// Fuzz target of the package reader: the bytes are read by the central
// directory reader and opened as a zip package, every entry is listed,
// named, looked up again by its name, opened (through a second handle over
// the same archive for every other entry) and read (whole, then with
// positioned reads backwards and forwards), and every ".xml" entry is parsed
// by the XML layer. Work per input is bounded: at most 256 entries, none
// larger than 1 MiB uncompressed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/package/ZipDirectory.h"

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
    XK::ZipDirectory directory;
    std::string error;
    const bool read = XK::ReadZipDirectory(package.Get(), directory, error);
    // Every stored name finds an entry of that name.
    for (size_t i = 0; read && i < directory.entries.size() && i < kMaxEntries; ++i)
        if (XK::FindZipEntry(directory, directory.NameOf(i)) < 0) __builtin_trap();
    XK::ZipArchiveHandle* archive = XK::ZipOpenArchive(package.Get(), &error);
    if ((archive != nullptr) != read) __builtin_trap();
    if (!archive) return 0;
    XK::ZipArchiveHandle* shared = XK::ZipShareArchive(archive);
    XK::ZipHasDuplicateNames(archive);
    XK::SharedArchiveLock lock = XK::NewArchiveLock();
    const uint64_t count = XK::ZipGetEntryCount(archive);
    for (uint64_t i = 0; i < count && i < kMaxEntries; ++i) {
        const XK::ZipEntryRecord* record = XK::ZipGetEntryByIndex(archive, i);
        if (!record) continue;
        std::string name;
        XK::ZipGetEntryName(archive, record, name);
        // Looking the name up again exercises the code-page fallbacks.
        XK::ZipFindEntry(archive, XK::Utf8ToWide(name));
        const int64_t entrySize = XK::ZipGetEntrySize(archive, record);
        if (entrySize < 0 || entrySize > kMaxEntrySize) continue;
        XK::ZipArchiveHandle* opener = i % 2 ? shared : archive;
        XK::CStreamRef stream = XK::CStreamRef::Adopt(
            XK::ZipOpenEntryStream(opener, XK::ZipGetEntryByIndex(opener, i), lock, &error));
        if (!stream) continue;
        ReadEntry(stream.Get(), entrySize);
        if (EndsWithXml(name)) XK::XmlFreeDocument(XK::XmlParseStream(stream.Get()));
    }
    XK::ZipCloseArchive(archive);
    XK::ZipCloseArchive(shared);
    return 0;
}
