/*
 * Builds small ZIP archives, damages or rewrites chosen bytes in them, and checks how the layer's
 * directory reader and archive functions answer. A test archive is made as a string, patched at
 * fixed record offsets, wrapped in a stream and handed to ReadZipDirectory or ZipOpenArchive;
 * entries are then looked up and read through the archive handle. Directory damage has to stop the
 * archive from opening, while damage to one entry shows only when that entry is opened or read.
 * The last test compares the layer with libzip over a folder of real packages, name by name and
 * byte by byte.
 */
#include "ofd/package/ZipDirectory.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;
using test::FixtureEntry;
using test::StreamOf;

// Overwrites bytes in place, lowest byte first, as ZIP stores its numbers; the string must already
// reach at + bytes. The shift binds tighter than the mask, so byte i is (value >> 8 * i) & 0xFF:
// 500 in two bytes becomes F4 01. Higher bytes that do not fit the width are dropped.
void PutLe(std::string& b, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}
// Gives the same encoding as a new string for appending: Le(24, 2) is the bytes 18 00.
std::string Le(uint64_t value, int bytes) {
    std::string out(static_cast<size_t>(bytes), '\0');
    PutLe(out, 0, value, bytes);
    return out;
}

// Takes the last signature in the string, because the end record follows all entries and directory
// records. An archive comment that itself held these four bytes would be taken for the record, so
// test comments must not contain them.
size_t EndAt(const std::string& zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }
// Reads the 32-bit offset stored 16 bytes into the end record. In an archive made by ToZip64 that
// field is saturated, so this gives 0xFFFFFFFF there and no usable position.
size_t DirectoryAt(const std::string& zip) { return test::FixtureLe(zip, EndAt(zip) + 16, 4); }
// The offset of the central record of entry index (in a Zip64 archive, the
// directory's offset is given).
size_t CentralAt(const std::string& zip, size_t index, size_t directory = 0) {
    // Zero stands for "read it from the end record". For a ToZip64 archive the caller passes the
    // plain archive's directory offset, which still holds because ToZip64 copies everything before
    // the directory unchanged.
    size_t at = directory ? directory : DirectoryAt(zip);
    // Records vary in length, so the index is reached by walking: 46 fixed bytes plus the name,
    // extra field and comment lengths stored at 28, 30 and 32. A record with a 7-byte name and
    // nothing else puts the next one 53 bytes on. The index is not checked against the entry
    // count.
    for (size_t i = 0; i < index; ++i)
        at += 46 + test::FixtureLe(zip, at + 28, 2) + test::FixtureLe(zip, at + 30, 2) + test::FixtureLe(zip, at + 32, 2);
    return at;
}

// The archive turned into a Zip64 one: every entry's sizes and offset moved
// into a Zip64 extra field, and a Zip64 end record and locator put before
// the end record, whose fields are all saturated.
std::string ToZip64(const std::string& zip) {
    const size_t end = EndAt(zip);
    const size_t directory = DirectoryAt(zip);
    const size_t count = test::FixtureLe(zip, end + 10, 2);
    // Local headers and entry data keep their positions, so the local offsets moved into the extra
    // fields below stay right.
    std::string out = zip.substr(0, directory);
    size_t at = directory;
    for (size_t i = 0; i < count; ++i) {
        const size_t name = test::FixtureLe(zip, at + 28, 2);
        const size_t extra = test::FixtureLe(zip, at + 30, 2);
        const size_t comment = test::FixtureLe(zip, at + 32, 2);
        // Copies only the fixed part and the name; the extra field and comment are appended later,
        // behind the new Zip64 field.
        std::string record = zip.substr(at, 46 + name);
        // Header ID 1, a length of 24, then three 8-byte values in the order the format fixes:
        // uncompressed size, compressed size, local header offset. The explicit length 2 keeps the
        // zero byte of the ID, which a plain C string would lose. The whole field takes 28 bytes.
        const std::string field = std::string("\x01\x00", 2) + Le(24, 2) + Le(test::FixtureLe(zip, at + 24, 4), 8) +
                                  Le(test::FixtureLe(zip, at + 20, 4), 8) + Le(test::FixtureLe(zip, at + 42, 4), 8);
        // A saturated 32-bit field tells a reader to take the value from the Zip64 field instead.
        // The values were read from zip above, not from record, so overwriting them here loses
        // nothing.
        PutLe(record, 20, 0xFFFFFFFF, 4);
        PutLe(record, 24, 0xFFFFFFFF, 4);
        PutLe(record, 42, 0xFFFFFFFF, 4);
        // The stored length has to cover the new field and whatever extra data was there before,
        // or the walk to the next record would land in the wrong place.
        PutLe(record, 30, field.size() + extra, 2);
        // The Zip64 field comes first, directly after the name. The "Zip64 field too short" case
        // counts on that place when it patches the field's length.
        record += field + zip.substr(at + 46 + name, extra + comment);
        out += record;
        at += 46 + name + extra + comment;
    }
    // Measured on the rewritten records, since each has grown by 28 bytes; the plain archive's
    // size field would be 56 too small for two entries.
    const size_t directorySize = out.size() - directory;
    const size_t record64 = out.size();
    // The Zip64 end record is 56 bytes long. Its own size field says 44 because it leaves out the
    // signature and itself, 12 bytes together. The directory offset lands at byte 48, where a
    // later case patches it.
    out += std::string("PK\x06\x06", 4) + Le(44, 8) + Le(45, 2) + Le(45, 2) + Le(0, 4) + Le(0, 4) + Le(count, 8) +
           Le(count, 8) + Le(directorySize, 8) + Le(directory, 8);
    // The 20-byte locator gives the position of the Zip64 end record and a disk count of 1. A
    // reader finds it directly before the ordinary end record, so nothing may come between them.
    out += std::string("PK\x06\x07", 4) + Le(0, 4) + Le(record64, 8) + Le(1, 4);
    out += std::string("PK\x05\x06", 4) + Le(0, 4) + Le(0xFFFF, 2) + Le(0xFFFF, 2) + Le(0xFFFFFFFF, 4) +
           Le(0xFFFFFFFF, 4) + Le(0, 2);
    return out;
}

// Looks the entry up by name and reads it to the end, so a caller checks lookup and data together.
// The reference adopts the opened stream and releases it on return.
std::string Read(ZipArchiveHandle* archive, const wchar_t* name) {
    CStreamRef stream = CStreamRef::Adopt(ZipOpenEntryStream(archive, ZipFindEntry(archive, name), nullptr));
    return test::BytesOf(stream.Get());
}

// ---- the directory ----------------------------------------------------------------

// Damaged directories are refused with a sentence that says what is wrong,
// and the archive does not open.
TEST(ZipDirectory, DamagedDirectoriesAreRefusedWithTheirReason) {
    // Two entries are needed so that cases can damage the second record while the first stays
    // readable. The second name is 18 bytes long, a number one of the cases uses.
    const std::string zip = test::MakeZip({{"OFD.xml", "<ofd/>"}, {"Doc_0/Document.xml", test::Pattern(2000, 2), ZIP_CM_DEFLATE}});
    ASSERT_FALSE(zip.empty());
    const size_t end = EndAt(zip);
    const size_t directory = DirectoryAt(zip);
    const std::string zip64 = ToZip64(zip);
    const size_t end64 = EndAt(zip64);
    // Steps back over the 20-byte locator and the 56-byte Zip64 end record that ToZip64 put before
    // the end record.
    const size_t record64 = end64 - 20 - 56;
    using Edit = std::function<std::string()>;
    // The string comes in by value, so the shared archives stay unchanged and each case starts
    // from an undamaged copy. Calls can be chained to patch several fields.
    auto edited = [](std::string bytes, size_t at, uint64_t value, int width) {
        PutLe(bytes, at, value, width);
        return bytes;
    };
    // Each reason is a fragment searched for in the message, not the whole sentence. The builders
    // capture the locals above by reference and run one at a time in the loop below.
    const struct {
        const char* what;
        Edit bytes;
        const char* reason;
    } cases[] = {
        {"no end record", [&] { return zip.substr(0, end); }, "no end of central directory record"},
        {"directory cut short", [&] { return zip.substr(0, directory + 30) + zip.substr(end); },
         "outside the archive or over its end records"},
        {"directory offset past the end", [&] { return edited(zip, end + 16, 0xFFFFFF00, 4); },
         "outside the archive or over its end records"},
        {"directory size over the end record", [&] { return edited(zip, end + 12, end - directory + 1, 4); },
         "outside the archive or over its end records"},
        {"directory offset at no record", [&] {
             // Starting 5 bytes late and being 10 bytes shorter, the range ends 5 bytes before the
             // end record. It therefore lies inside the archive, and the refusal comes from the
             // missing record signature, not from the range.
             std::string b = edited(zip, end + 16, directory + 5, 4);
             return edited(b, end + 12, end - directory - 10, 4);
         }, "not where the end record says"},
        {"one entry fewer than the directory holds", [&] {
             // The end record holds the count twice, for this disk at 8 and in total at 10. Both
             // are changed so that they still agree and only the comparison with the records
             // walked can fail.
             std::string b = edited(zip, end + 8, 1, 2);
             return edited(b, end + 10, 1, 2);
         }, "entry count (1) is not the directory's (2)"},
        {"more entries than can fit", [&] {
             // 500 records would take at least 500 * 46 = 23000 bytes, far more than this
             // two-entry directory has, so the count can be refused from the directory's size.
             std::string b = edited(zip, end + 8, 500, 2);
             return edited(b, end + 10, 500, 2);
         }, "more entries than the central directory can hold"},
        {"several disks", [&] { return edited(zip, end + 4, 1, 2); }, "several disks"},
        {"a record longer than the directory", [&] { return edited(zip, CentralAt(zip, 1) + 28, 0xFFFF, 2); },
         "runs past the end of the central directory"},
        {"a record of another kind", [&] { return edited(zip, CentralAt(zip, 1), 0x04034b50, 4); },
         "no entry record"},
        {"a saturated size without Zip64", [&] { return edited(zip, CentralAt(zip, 1) + 24, 0xFFFFFFFF, 4); },
         "needs a Zip64 extra field and has none"},
        {"a Zip64 field too short", [&] { return edited(zip64, CentralAt(zip64, 1, directory) + 46 + 18 + 2, 16, 2); },
         "lacks a value its entry needs"},
        {"Zip64 offset overflowing with the size", [&] {
             // This offset is 2^64 - 16, so adding the directory size wraps round to size - 16, a
             // small number. A range test on the plain sum would accept it; the case needs one
             // that allows for overflow.
             std::string b = edited(zip64, record64 + 48, 0xFFFFFFFFFFFFFFF0ull, 8);
             return b;
         }, "outside the archive or over its end records"},
        {"Zip64 end record disagreeing", [&] {
             // ToZip64 saturates both counts, which defers to the Zip64 record. Writing 1 makes
             // them real values again, and they contradict the 2 stored there.
             std::string b = edited(zip64, end64 + 10, 1, 2);
             return edited(b, end64 + 8, 1, 2);
         }, "disagree"},
        {"Zip64 end record missing", [&] { return edited(zip64, record64, 0x12345678, 4); },
         "Zip64 end record is not where its locator says"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.bytes();
        test::SaveSeed(bytes, std::string("directory_") + c.what);
        CStreamRef stream = StreamOf(bytes);
        ZipDirectory read;
        std::string error;
        // The directory reader is called directly first, then through ZipOpenArchive on the same
        // stream. The second has to return null with the identical text, so the reason reaches the
        // caller unaltered.
        EXPECT_FALSE(ReadZipDirectory(stream.Get(), read, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        std::string why;
        EXPECT_EQ(ZipOpenArchive(stream.Get(), &why), nullptr);
        EXPECT_EQ(why, error);
    }
}

TEST(ZipDirectory, NamesAreBoundedInLength) {
    // The format's 16-bit length field could hold names up to 65535 bytes, so 5000 is a valid ZIP
    // name; the limit of 4096 is the reader's own.
    const std::string zip = test::MakeZip({{std::string(5000, 'n'), "long"}});
    CStreamRef stream = StreamOf(zip);
    ZipDirectory read;
    std::string error;
    EXPECT_FALSE(ReadZipDirectory(stream.Get(), read, error));
    EXPECT_NE(error.find("longer than 4096 bytes"), std::string::npos) << error;
}

// Zip64 records and extra fields are read: the entries are found and read
// as in the plain archive, with a comment after the end record too.
TEST(ZipDirectory, Zip64RecordsAndFieldsAreRead) {
    const std::string data = test::Pattern(20000, 5);
    const std::string zip = test::MakeZip({{"OFD.xml", "<ofd/>"}, {"big.bin", data, ZIP_CM_DEFLATE}});
    std::string zip64 = ToZip64(zip);
    test::SaveSeed(zip64, "zip64_fields");
    // The second variant replaces the last two bytes, the zero comment length, with 5 and appends
    // "hello". The end record then no longer ends the archive, and the reader has to search
    // backwards for it.
    for (const std::string& bytes : {zip64, zip64.substr(0, zip64.size() - 2) + Le(5, 2) + "hello"}) {
        CStreamRef stream = StreamOf(bytes);
        ZipDirectory read;
        std::string error;
        ASSERT_TRUE(ReadZipDirectory(stream.Get(), read, error)) << error;
        ASSERT_EQ(read.entries.size(), 2u);
        // The record's 32-bit size is saturated, so a correct value here can only have come from
        // the Zip64 extra field.
        EXPECT_EQ(read.entries[1].size, data.size());
        EXPECT_EQ(read.NameOf(1), "big.bin");
        ZipArchiveHandle* archive = ZipOpenArchive(stream.Get());
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(Read(archive, L"OFD.xml"), "<ofd/>");
        EXPECT_EQ(Read(archive, L"big.bin"), data);
        ZipCloseArchive(archive);
    }
}

// Two entries of one name: the first is found, and the archive says so.
TEST(ZipDirectory, DuplicateNamesFindTheFirst) {
    std::string zip = test::MakeZip({{"a.xml", "first"}, {"b.xml", "second"}});
    // Both records renamed to a.xml (same length).
    const size_t second = CentralAt(zip, 1);
    // Names differ in their first letter only, so one byte is enough: the name starts 46 bytes
    // into the central record and 30 bytes into the local header. Changing both keeps the two
    // copies of the name equal.
    zip[second + 46] = 'a';
    zip[test::ListCentral(zip)[1].localOffset + 30] = 'a';
    CStreamRef stream = StreamOf(zip);
    ZipArchiveHandle* archive = ZipOpenArchive(stream.Get());
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(ZipHasDuplicateNames(archive));
    EXPECT_EQ(ZipLocateEntry(archive, L"a.xml"), 0);
    EXPECT_EQ(Read(archive, L"a.xml"), "first");
    // The old name is gone from the directory, so looking it up has to give null and not the
    // renamed entry.
    EXPECT_EQ(ZipFindEntry(archive, L"b.xml"), nullptr);
    ZipCloseArchive(archive);
}

// Names of a code page, without the UTF-8 flag: GB18030 bytes are found by
// their characters, bytes that are no GB18030 by their CP437 reading, which
// is the name given for them, as libzip gives it.
TEST(ZipDirectory, CodePageNamesAreFoundAndNamedAsLibzipNamesThem) {
    const std::wstring chinese = L"文档/页.xml";
    std::string cp437;  // every byte of CP437's upper half, no GB18030 text
    // Adds the 128 bytes 0x80 to 0xFF, none of them ASCII. The assertion below confirms that the
    // GB18030 conversion gives up on the result by returning an empty string; otherwise the test
    // would never reach the CP437 reading.
    for (int c = 0x80; c <= 0xFF; ++c) cp437.push_back(static_cast<char>(c));
    cp437 += "\xFF.xml";
    const std::string zip = test::MakeZip({{WideToGb18030(chinese), "gb", ZIP_CM_STORE, ZIP_FL_ENC_CP437},
                                           {cp437, "dos", ZIP_CM_STORE, ZIP_FL_ENC_CP437}});
    ASSERT_FALSE(zip.empty());
    ASSERT_TRUE(Gb18030ToUtf8(cp437).empty());

    // libzip's reading of the second name.
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from zip, which must stay alive
    // and unchanged until the archive is discarded.
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    zip_t* libzip = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(libzip, nullptr);
    // Copied into a string because the returned pointer belongs to the archive and ends with
    // zip_discard. Flags of 0 ask for libzip's converted name, not the raw bytes.
    const std::string libzipName = zip_get_name(libzip, 1, 0);
    zip_discard(libzip);
    zip_error_fini(&error);

    CStreamRef stream = StreamOf(zip);
    ZipArchiveHandle* archive = ZipOpenArchive(stream.Get());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(Read(archive, chinese.c_str()), "gb");
    std::string name;
    ASSERT_TRUE(ZipGetEntryNameAt(archive, 1, name));
    EXPECT_EQ(name, libzipName);
    // The name given out must also work as a lookup key, leading back to index 1. One more letter
    // at the end has to give -1, so the match is on the whole name.
    EXPECT_EQ(ZipLocateEntry(archive, Utf8ToWide(libzipName)), 1);
    EXPECT_EQ(Read(archive, Utf8ToWide(libzipName).c_str()), "dos");
    EXPECT_EQ(ZipLocateEntry(archive, Utf8ToWide(libzipName + "x")), -1);
    ZipCloseArchive(archive);
}

// ---- entry data ---------------------------------------------------------------------

// An entry whose data cannot be where the directory says does not open, with
// the reason; the other entries of the archive still read.
TEST(ZipDirectory, EntriesWithImpossibleDataDoNotOpen) {
    const std::string data = test::Pattern(3000, 9);
    const std::string zip = test::MakeZip({{"a.bin", data, ZIP_CM_DEFLATE},
                                           {"b.bin", data, ZIP_CM_STORE},
                                           {"c.txt", "good", ZIP_CM_STORE}});
    const auto records = test::ListCentral(zip);
    ASSERT_EQ(records.size(), 3u);
    // Patches one field of an entry's central record and leaves its local header and data alone.
    // Offsets used below: 8 flags, 10 method, 20 compressed size, 24 uncompressed size, 42 local
    // header offset.
    auto edited = [&](size_t entry, size_t field, uint64_t value, int width) {
        std::string b = zip;
        PutLe(b, CentralAt(zip, entry) + field, value, width);
        return b;
    };
    // The fourth value is the index of the entry to open, 1 unless the damage is in a.bin. For the
    // last case, deflate expands by about 1032 to 1 at most, so some 3000 bytes could never give
    // the declared 2147483647.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
        uint64_t entry = 1;
    } cases[] = {
        {"local header past the data", edited(1, 42, DirectoryAt(zip), 4), "local header lies outside"},
        {"no local header there", edited(1, 42, records[1].localOffset + 1, 4), "no local header where"},
        {"data over the directory", [&] {
             // Both sizes get the same value because b.bin is stored, and unequal sizes would be
             // refused for that reason instead. Data as long as the directory's offset must run
             // past it, since it starts after at least one header.
             std::string b = edited(1, 20, DirectoryAt(zip), 4);
             PutLe(b, CentralAt(zip, 1) + 24, DirectoryAt(zip), 4);
             return b;
         }(), "runs past the start of the central directory"},
        {"data over the next entry", edited(0, 20, data.size(), 4), "overlaps another entry", 0},
        {"two records on one header", edited(1, 42, records[0].localOffset, 4), "overlaps another entry"},
        {"encrypted", edited(1, 8, 1, 2), "encrypted"},
        {"an unknown method", edited(1, 10, 14, 2), "method 14"},
        {"stored sizes that differ", edited(1, 24, data.size() + 1, 4), "stored and declared sizes differ"},
        {"a size deflate cannot reach", edited(0, 24, 0x7FFFFFFF, 4), "declares more bytes", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::SaveSeed(c.bytes, std::string("entry_") + c.what);
        CStreamRef stream = StreamOf(c.bytes);
        ZipArchiveHandle* archive = ZipOpenArchive(stream.Get());
        // The archive itself has to open: these faults are reported per entry, when its stream is
        // asked for.
        ASSERT_NE(archive, nullptr);
        std::string why;
        EXPECT_EQ(ZipOpenEntryStream(archive, ZipGetEntryByIndex(archive, c.entry), nullptr, &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(Read(archive, L"c.txt"), "good");
        ZipCloseArchive(archive);
    }
}

// Deflated data that does not end where its directory record says fails
// the read that reaches the end: a stream longer or shorter than declared,
// a check value that does not match, a stream cut off before its end.
TEST(ZipDirectory, DeflatedEndsAreChecked) {
    const std::string data = test::Pattern(5000, 4);
    const std::string zip = test::MakeZip({{"a.bin", data, ZIP_CM_DEFLATE}});
    const size_t record = CentralAt(zip, 0);
    const uint64_t compressed = test::FixtureLe(zip, record + 20, 4);
    // The fields patched here are all 4 bytes wide: 16 is the check value, 20 the compressed size
    // and 24 the uncompressed size.
    auto edited = [&](size_t field, uint64_t value) {
        std::string b = zip;
        PutLe(b, record + field, value, 4);
        return b;
    };
    // The readable length stays short of the end, where the check happens. With 5000 bytes of
    // data, "declared shorter" declares 4999 and reads 4998. For "cut off" it is 0, which skips
    // the partial read.
    const struct {
        const char* what;
        std::string bytes;
        size_t readable;  // bytes a read from the start may still deliver
    } cases[] = {
        {"declared shorter", edited(24, data.size() - 1), data.size() - 2},
        {"declared longer", edited(24, data.size() + 1), data.size() - 100},
        {"check value", edited(16, test::FixtureLe(zip, record + 16, 4) ^ 1), data.size() - 1},
        {"cut off", edited(20, compressed / 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStreamRef stream = StreamOf(c.bytes);
        ZipArchiveHandle* archive = ZipOpenArchive(stream.Get());
        ASSERT_NE(archive, nullptr);
        // Opening has to succeed, because these mismatches come to light only while the data is
        // inflated.
        CStreamRef entry = CStreamRef::Adopt(ZipOpenEntryStream(archive, ZipGetEntryByIndex(archive, 0), nullptr));
        ASSERT_TRUE(entry);
        std::string whole(static_cast<size_t>(entry->GetSize()), '\0');
        EXPECT_FALSE(entry->ReadBlock(whole.data(), FileSize{0}, whole.size(), nullptr));
        // Reads from offset 0 again on the stream whose full read has just failed. A failure at
        // the end must therefore not stop earlier bytes from being delivered afterwards.
        if (c.readable > 0) {
            std::string head(c.readable, '\0');
            ASSERT_TRUE(entry->ReadBlock(head.data(), FileSize{0}, head.size(), nullptr));
            EXPECT_EQ(head, data.substr(0, c.readable));
        }
        ZipCloseArchive(archive);
    }
}

// ---- the corpus through both readers ------------------------------------------------

struct LibzipEntry {
    bool opened = false;
    std::string name;
    uint64_t size = 0;
    // True only when all bytes of the bounded size arrived and closing the file reported no error;
    // otherwise data is left empty.
    bool read = false;
    std::string data;
};

// 64 * 2^20 = 67108864 bytes. Larger entries are still compared by name and size, but neither
// reader loads their bytes.
constexpr uint64_t kLargestCompared = uint64_t{64} << 20;

// What libzip makes of a package: per entry its name as the layer names it
// (UTF-8, else GB18030, else libzip's CP437 reading), its bounded size and
// its bytes when it reads whole with a matching check value.
bool ReadWithLibzip(const std::string& bytes, std::vector<LibzipEntry>& out) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // libzip takes over the source only when opening succeeds, so after a failure it has to be
        // freed here. Freeing a null source does nothing.
        zip_source_free(source);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        LibzipEntry e;
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (raw) {
            // An empty result from the conversion means the bytes are no GB18030 text, and the
            // next line then falls back to libzip's own reading.
            e.name = IsUtf8(raw) ? raw : Gb18030ToUtf8(raw);
            if (e.name.empty()) e.name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0) {
            const bool plainStored = st.comp_method == ZIP_CM_STORE && st.encryption_method == ZIP_EM_NONE;
            // The expected size is the bounded one, not st.size as declared, and it is what the
            // layer's record size is compared with later.
            e.size = BoundedZipEntrySize(st.size, st.comp_size, plainStored);
            if (e.size <= kLargestCompared) {
                if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) {
                    std::vector<char> block(65536);
                    e.read = true;
                    for (zip_int64_t got; (got = zip_fread(file, block.data(), block.size())) != 0;) {
                        // A negative count is a read error. The length is checked before
                        // appending, so data never grows past the bounded size even if libzip
                        // delivers more.
                        if (got < 0 || e.data.size() + static_cast<size_t>(got) > e.size) {
                            e.read = false;
                            break;
                        }
                        e.data.append(block.data(), static_cast<size_t>(got));
                    }
                    // zip_fclose can still report an error after the last block, so its result
                    // counts too. Data shorter than the bounded size also fails the entry.
                    if (zip_fclose(file) != 0 || e.data.size() != e.size) e.read = false;
                    if (!e.read) e.data.clear();
                }
            }
        }
        out.push_back(std::move(e));
    }
    zip_discard(archive);
    return true;
}

// Every corpus OFD opens through the layer's reader when libzip opens it,
// with the same entries, names and sizes, and every part reads the same
// bytes through both (or through neither).
TEST(ZipDirectory, EveryCorpusPackageReadsAsThroughLibzip) {
    const fs::path root = KR_CORPUS_DIR;
    if (!fs::exists(root)) GTEST_SKIP() << "corpus not present";
    int packages = 0;
    int entries = 0;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file() || item.path().extension() != ".ofd") continue;
        SCOPED_TRACE(item.path().string());
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<LibzipEntry> expected;
        const bool libzipOpened = ReadWithLibzip(bytes, expected);
        CStreamRef stream = StreamOf(bytes);
        std::string why;
        ZipArchiveHandle* archive = ZipOpenArchive(stream.Get(), &why);
        // Works both ways: a package libzip refuses must be refused by the layer as well, and then
        // there is nothing more to compare.
        ASSERT_EQ(archive != nullptr, libzipOpened) << why;
        if (!archive) continue;
        ++packages;
        // The entries are paired by index below, so a different count has to end the test here.
        ASSERT_EQ(ZipGetEntryCount(archive), expected.size());
        for (uint64_t i = 0; i < expected.size(); ++i) {
            const LibzipEntry& e = expected[i];
            SCOPED_TRACE(e.name);
            const ZipEntryRecord* record = ZipGetEntryByIndex(archive, i);
            ASSERT_NE(record, nullptr);
            std::string name;
            ASSERT_TRUE(ZipGetEntryName(archive, record, name));
            EXPECT_EQ(name, e.name);
            EXPECT_EQ(record->size, e.size);
            if (e.size > kLargestCompared) continue;
            CStreamRef entry = CStreamRef::Adopt(ZipOpenEntryStream(archive, record, nullptr, &why));
            std::string data;
            // The size check matters because a short result that raised no error would otherwise
            // count as a successful read.
            const bool read = entry && ReadWholeStream(entry.Get(), data) &&
                              data.size() == static_cast<size_t>(record->size);
            EXPECT_EQ(read, e.read) << why;
            if (read && e.read) {
                // Compared as a truth value so that a mismatch does not print two buffers of up to
                // 64 MiB.
                EXPECT_TRUE(data == e.data);
            }
            // Counts only entries whose bytes were tried through both readers; the larger ones
            // have left the loop body by now.
            ++entries;
        }
        ZipCloseArchive(archive);
    }
    // Guards against a corpus that is present but nearly empty, with which the loop would pass
    // having compared almost nothing.
    EXPECT_GT(packages, 100);
    RecordProperty("packages", packages);
    RecordProperty("entries", entries);
}

}  // namespace
}  // namespace XK
