// What the conversion tests share: a converter that records what the entry
// asks of it, a stream that counts its references' end and can fail after
// a number of bytes, packages of n pages and a private folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ofd/convert/CConverter.h"
#include "ofd/convert/ConverterTable.h"
#include "ofd/convert/PageRange.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "support/OfdFixture.h"

namespace XK::test {

// A memory stream that notes its destruction in *destroyed and refuses every
// write that would take it past limit bytes.
class CCountingStream final : public IFileStream {
public:
    // The constructor and destructor are private, so a stream can live only on the heap and cannot
    // be deleted through this type. The counter behind destroyed must outlive the stream, because
    // the destructor writes to it.
    static CCountingStream* Create(int* destroyed, size_t limit = SIZE_MAX) {
        return new CCountingStream(destroyed, limit);
    }
    bool IsEOF() override { return m_position >= static_cast<FileSize>(m_bytes.size()); }
    FileSize GetPosition() override { return m_position; }
    FileSize GetSize() override { return static_cast<FileSize>(m_bytes.size()); }
    // The sequential read goes through the positioned one and then moves m_position by what was
    // copied. At the end, or for a size of zero, it returns 0 and the position stays.
    size_t ReadBlock(void* buffer, size_t size) override {
        size_t got = 0;
        if (!ReadBlock(buffer, m_position, size, &got)) return 0;
        m_position += static_cast<FileSize>(got);
        return got;
    }
    // Leaves m_position alone. A read that runs past the end is shortened and still succeeds: with
    // 10 bytes held, offset 8 and size 5 copy 2 bytes. An offset at or past the end fails, and
    // *bytesRead is then not written.
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        if (!buffer || size == 0 || offset < 0 || offset >= GetSize()) return false;
        const size_t n = std::min(size, m_bytes.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        if (bytesRead) *bytesRead = n;
        return true;
    }
    using IFileStream::WriteBlock;
    // The limit applies to where the write ends and is tested before the resize, so a refused
    // write changes nothing. With a limit of 2048, 1024 bytes at offset 1024 fit, while one more
    // byte at 2048 is refused. A write beyond the current end fills the gap with zero bytes.
    bool WriteBlock(const void* data, FileSize offset, size_t size) override {
        if (offset < 0 || static_cast<size_t>(offset) + size > m_limit) return false;
        if (m_bytes.size() < static_cast<size_t>(offset) + size) m_bytes.resize(static_cast<size_t>(offset) + size);
        std::memcpy(m_bytes.data() + offset, data, size);
        return true;
    }
    void* GetInnerStream() override { return nullptr; }
    const std::string& Bytes() const { return m_bytes; }

private:
    CCountingStream(int* destroyed, size_t limit) : m_destroyed(destroyed), m_limit(limit) {}
    // Adds one instead of setting a flag, so a counter shared by several streams tells how many
    // have ended.
    ~CCountingStream() override { ++*m_destroyed; }

    int* m_destroyed;
    size_t m_limit;
    std::string m_bytes;
    FileSize m_position = 0;
};

// What the recording converter was asked and what it does.
struct ConverterRecord {
    std::vector<std::string> calls;          // "Open", "Convert", "Finish"
    std::vector<int32_t> pages;              // converted, in order
    std::vector<std::pair<int32_t, int32_t>> progress;  // (total, current)
    bool failOpen = false;
    bool failFinish = false;
    // Rounded up to whole blocks of 1024: 1500 gives two writes and 2048 bytes, 0 gives none.
    size_t finishBytes = 8192;                // written by Finish, 1 KB a write
};

// One record for the whole process, since converters are made through plain function pointers and
// a test holds no reference to them. CScopedSlot clears it, so its contents belong to the latest
// slot set up.
inline ConverterRecord& Record() {
    static ConverterRecord record;
    return record;
}

// A converter of streams whose input says "pages=N", or of an open document.
class CRecordingConverter final : public CConverter {
public:
    CRecordingConverter(CStreamRef input, CStreamRef output, const ConvertOptions& options, int32_t pages)
        : CConverter(std::move(input), std::move(output), options), m_pages(pages) {}

    // The call is recorded before anything can fail, so a refused Open still shows in calls. An
    // input of "pages=3" sets m_pages to 3; digits must follow the prefix, because std::stoi
    // throws without them. A converter made by ForDocument has no input stream, so Open returns
    // false on it.
    bool Open() override {
        Record().calls.push_back("Open");
        std::string text;
        if (!InputStream || !ReadWholeStream(InputStream.Get(), text) || text.rfind("pages=", 0) != 0) return false;
        m_pages = std::stoi(text.substr(6));
        return !Record().failOpen;
    }
    bool Convert() override {
        Record().calls.push_back("Convert");
        // The range in Options selects the pages out of m_pages, which must be known by now: from
        // Open for streams, from the constructor for a document.
        return ForEachPageInRange(Options, m_pages, [](int32_t page) {
            Record().pages.push_back(page);
            return true;
        });
    }
    bool Finish() override {
        Record().calls.push_back("Finish");
        const std::string block(1024, 'x');
        // Writes come before failFinish is looked at, so that failure happens with the output
        // already filled. A refused block ends the loop at once and leaves the earlier blocks in
        // the stream.
        for (size_t done = 0; done < Record().finishBytes; done += block.size())
            if (!OutputStream->WriteBlock(block.data(), block.size())) return false;
        return !Record().failFinish;
    }

    static std::unique_ptr<CConverter> ForStreams(CStreamRef input, CStreamRef output,
                                                  const ConvertOptions& options) {
        // The page count of 0 holds only until Open reads the real one from the input.
        return std::make_unique<CRecordingConverter>(std::move(input), std::move(output), options, 0);
    }
    static std::unique_ptr<CConverter> ForDocument(CDocument* document, CStreamRef output,
                                                   const ConvertOptions& options) {
        // The document must not be null. Its page count is read here and the pointer is not kept
        // by this class.
        return std::make_unique<CRecordingConverter>(CStreamRef(), std::move(output), options,
                                                     document->GetPageCount());
    }

private:
    int32_t m_pages;
};

// Files the recording converter in a slot for the test's life.
class CScopedSlot {
public:
    // The former slot is kept for the destructor to put back, so nested scopes unwind in reverse
    // order. Clearing the record here and not at the end lets a test read it after the scope
    // closes, but a nested scope wipes what the outer one recorded.
    CScopedSlot(int32_t type, const ConverterSlot& slot) : m_type(type) {
        m_previous = SetConverterSlotForTesting(type, slot);
        Record() = ConverterRecord{};
    }
    ~CScopedSlot() { SetConverterSlotForTesting(m_type, m_previous); }
    CScopedSlot(const CScopedSlot&) = delete;
    CScopedSlot& operator=(const CScopedSlot&) = delete;

private:
    int32_t m_type;
    ConverterSlot m_previous;
};

inline ConverterSlot RecordingSlot() {
    ConverterSlot slot;
    slot.makeForStreams = &CRecordingConverter::ForStreams;
    slot.makeForDocument = &CRecordingConverter::ForDocument;
    return slot;
}

// An OFD package of n empty A4 pages.
inline std::string PagesPackage(int n) {
    std::string pages;
    std::vector<PartText> parts;
    for (int i = 0; i < n; ++i) {
        // IDs count from 1 and folders from 0, so the page with ID 1 lies in Pages/Page_0. The IDs
        // stay within the MaxUnitID of 100 declared below for up to 100 pages.
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", PageXml()});
    }
    // The two leading parts are inserted last because Document.xml needs the finished page list.
    parts.insert(parts.begin(),
                 {{"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
                  {"Doc_0/Document.xml",
                   DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                               "</ofd:PhysicalBox></ofd:PageArea>",
                               pages)}});
    return MakePackage(parts);
}

// The first document of a package held in memory.
struct OpenedPackageFixture {
    // The document is borrowed from the parser and lives no longer than this fixture. It stays
    // null when the package does not open, so tests check it before use.
    explicit OpenedPackageFixture(const std::string& bytes) : parser(OpenPackage(bytes)) {
        if (parser) document = parser->GetDocument(DocRef{0, -1});
    }
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// A private folder, removed with everything in it at the end.
class CTempFolder {
public:
    CTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kr-convert-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself and creates the folder, so the path is
        // taken from the pattern only after the call succeeds.
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~CTempFolder() {
        std::error_code ec;
        // Access is given back first, since entries cannot be removed from a folder that a test
        // has made read-only. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    // The names in the folder, hidden ones included, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, ec))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so sorting is what lets a test compare the
        // list directly. A folder that cannot be read gives an empty list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace XK::test
