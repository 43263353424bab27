/*
 * Finds tables in OpenType data and rebuilds one face of a collection as a standalone font. Both
 * public readers go through ReadDirectory, which accepts a directory only when every table lies
 * inside the bytes, so the later substr calls need no checks of their own. The rebuild writes the
 * header, reserves the directory, copies the tables while filling in their records, and patches
 * the whole-font checksum last, because that sum covers everything written before.
 */
#include "ofd/convert/SfntProgram.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace XK {

namespace {

// Gives 0 when the two bytes do not both fit. The bound is tested by subtraction, since at + 2
// could wrap for a huge offset.
uint32_t ReadU16(std::string_view bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) return 0;
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 8) |
           static_cast<unsigned char>(bytes[at + 1]);
}

uint32_t ReadU32(std::string_view bytes, size_t at) { return (ReadU16(bytes, at) << 16) | ReadU16(bytes, at + 2); }

void AppendU16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void AppendU32(std::string& out, uint32_t v) {
    AppendU16(out, v >> 16);
    AppendU16(out, v & 0xFFFF);
}

void PutU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The sum of the big-endian 32-bit words, the last one padded with zeros.
uint32_t Checksum(std::string_view bytes) {
    // Unsigned overflow is intended: the sum is defined modulo 2^32.
    uint32_t sum = 0;
    size_t at = 0;
    for (; at + 4 <= bytes.size(); at += 4) sum += ReadU32(bytes, at);
    // The one to three left-over bytes fill a word from its high end: 00 00 00 01 02 sums to 1 +
    // 0x02000000 = 0x02000001.
    uint32_t last = 0;
    for (size_t i = 0; at + i < bytes.size(); ++i)
        last |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (24 - 8 * i);
    return sum + last;
}

// The offset counts from the start of the whole program, not from the directory, so faces of a
// collection can name the same table. The stored checksum at byte 4 of a record is not kept.
struct TableRecord {
    uint32_t tag = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The table records of the font directory at offset; false when they do
// not fit or a table lies outside the bytes.
bool ReadDirectory(std::string_view program, size_t offset, uint32_t& version, std::vector<TableRecord>& tables) {
    if (offset > program.size() || program.size() - offset < 12) return false;
    version = ReadU32(program, offset);
    const uint32_t count = ReadU16(program, offset + 4);
    // With no tables refused here, FaceOfCollection can rely on a count of at least 1.
    if (count == 0 || program.size() - offset - 12 < 16ull * count) return false;
    tables.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const size_t record = offset + 12 + 16ull * i;
        TableRecord table{ReadU32(program, record), ReadU32(program, record + 8), ReadU32(program, record + 12)};
        if (table.offset > program.size() || table.length > program.size() - table.offset) return false;
        tables.push_back(table);
    }
    return true;
}

}  // namespace

bool IsFontCollection(std::string_view program) { return program.size() >= 4 && program.substr(0, 4) == "ttcf"; }

std::string SfntTable(std::string_view program, const char tag[4]) {
    size_t directory = 0;
    if (IsFontCollection(program)) {
        // A collection has its face count at byte 8 and the face offsets from byte 12, so the
        // table is looked up in the first face.
        if (ReadU32(program, 8) == 0) return {};
        directory = ReadU32(program, 12);
    }
    uint32_t version = 0;
    std::vector<TableRecord> tables;
    if (!ReadDirectory(program, directory, version, tables)) return {};
    uint32_t wanted = 0;
    // The cast to unsigned char stops a tag byte above 127 from being sign-extended over the
    // others.
    for (int i = 0; i < 4; ++i) wanted = (wanted << 8) | static_cast<unsigned char>(tag[i]);
    for (const TableRecord& table : tables)
        if (table.tag == wanted) return std::string(program.substr(table.offset, table.length));
    return {};
}

std::string FaceOfCollection(std::string_view program, int index) {
    if (index < 0) return {};
    if (!IsFontCollection(program)) return index == 0 ? std::string(program) : std::string();
    const uint32_t faces = ReadU32(program, 8);
    // The face's whole four-byte offset entry must be present: index 2 needs 12 + 4 * 3 = 24
    // bytes.
    if (static_cast<uint32_t>(index) >= faces || program.size() < 12 + 4ull * (static_cast<size_t>(index) + 1))
        return {};
    uint32_t version = 0;
    std::vector<TableRecord> tables;
    if (!ReadDirectory(program, ReadU32(program, 12 + 4ull * static_cast<size_t>(index)), version, tables)) return {};
    // The directory must be in ascending tag order, because font readers may search it by
    // bisection.
    std::sort(tables.begin(), tables.end(), [](const TableRecord& a, const TableRecord& b) { return a.tag < b.tag; });

    const uint32_t count = static_cast<uint32_t>(tables.size());
    // The largest power of two not above count feeds the search fields: 10 tables give power 8 and
    // log2 3, written as 128, 3 and 160 - 128 = 32.
    uint32_t power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    std::string out;
    AppendU32(out, version);
    AppendU16(out, count);
    AppendU16(out, power * 16);
    AppendU16(out, log2);
    AppendU16(out, count * 16 - power * 16);
    const size_t records = out.size();
    // The records are reserved now and filled in the loop, once each table's place is known.
    out.resize(records + 16ull * count, '\0');
    size_t headAt = std::string::npos;
    for (uint32_t i = 0; i < count; ++i) {
        const TableRecord& table = tables[i];
        while (out.size() % 4) out += '\0';
        const size_t at = out.size();
        std::string_view data = program.substr(table.offset, table.length);
        out.append(data.data(), data.size());
        // The field takes bytes 8 to 11 of head, so a shorter table is copied as it is. It must be
        // zero before both the table checksum and the final sum are taken.
        if (table.tag == 0x68656164u /* head */ && table.length >= 12) {
            headAt = at;
            PutU32(out, at + 8, 0);  // checkSumAdjustment, computed below
        }
        const size_t record = records + 16ull * i;
        PutU32(out, record, table.tag);
        PutU32(out, record + 4, Checksum(std::string_view(out).substr(at, table.length)));
        PutU32(out, record + 8, static_cast<uint32_t>(at));
        PutU32(out, record + 12, table.length);
    }
    while (out.size() % 4) out += '\0';
    // Record offsets are 32 bits wide, so a larger font could not be addressed.
    if (out.size() > UINT32_MAX) return {};
    // With the field still zero, this difference makes the words of the finished font add up to
    // 0xB1B0AFBA. Any later change to the bytes would break that sum.
    if (headAt != std::string::npos) PutU32(out, headAt + 8, 0xB1B0AFBAu - Checksum(out));
    return out;
}

}  // namespace XK
