// Tiny TrueType fonts written by the tests: a few empty glyphs and one
// triangle, with the names, metrics, character maps and OS/2 code pages a
// test asks for. Header-only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace XK::test {

// MakeTinyFont takes these values as they are and checks none of them. Glyph 1 is the only one
// with an outline, so glyphCount has to be at least 2 for it to exist, and map targets belong
// below glyphCount.
struct TinyFontRecipe {
    std::string family = "Tiny Test";
    std::string style = "Regular";
    uint16_t unitsPerEm = 1000;
    int16_t ascender = 800;
    int16_t descender = -200;
    uint16_t glyphCount = 4;
    uint16_t advance = 500;
    // Format-4 maps (code -> glyph) under platform 3: encoding 1 (Unicode)
    // and encoding 3 (PRC, GB2312 codes). An absent map is not written.
    bool unicodeMap = true;
    // Read only while unicodeMap is true, just as prc is read only while prcMap is. A map that is
    // switched on but empty is still written and then holds just the closing segment.
    std::map<uint16_t, uint16_t> unicode = {{0x41, 1}};
    bool prcMap = false;
    std::map<uint16_t, uint16_t> prc;
    // A format-4 map under platform 1 (Macintosh) encoding 0 (Roman),
    // written before the platform-3 maps; not written when empty.
    std::map<uint16_t, uint16_t> macRoman;
    // An OS/2 table of version 1 with this code-page range.
    bool os2 = false;
    uint32_t codePageRange1 = 0;
    // Bytes appended to the family name record's string, to vary programs.
    std::string nameSalt;
};

namespace tinyfont {

// Appends the low 16 bits of v, high byte first, as TrueType stores numbers. Higher bits are
// dropped, so a negative value cast to uint16_t goes out in two's complement: -200 becomes FF 38.
inline void U16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
inline void U32(std::string& out, uint32_t v) {
    U16(out, v >> 16);
    U16(out, v & 0xFFFF);
}
// Turns each byte into one UTF-16 unit, so the input has to be ASCII. The cast to unsigned char
// keeps a byte above 0x7F from being sign-extended into the high half of the unit.
inline std::string Utf16Be(const std::string& ascii) {
    std::string out;
    for (char c : ascii) U16(out, static_cast<unsigned char>(c));
    return out;
}

// Gives each code a segment of its own whose start and end are equal, so no glyph index array is
// needed. The std::map hands the codes over in ascending order, which the format requires of its
// segments.
inline std::string Format4(const std::map<uint16_t, uint16_t>& map) {
    std::vector<std::pair<uint16_t, uint16_t>> segments(map.begin(), map.end());
    // The closing segment already covers 0xFFFF, so an entry for that code is dropped instead of
    // producing a second segment for it.
    segments.erase(
        std::remove_if(segments.begin(), segments.end(), [](const auto& s) { return s.first == 0xFFFF; }),
        segments.end());
    const uint16_t segCount = static_cast<uint16_t>(segments.size() + 1);
    // Finds the largest power of two not above segCount, doubled, and its exponent. With the
    // single mapping 0x41 to 1 there are two segments, giving searchRange 4, entrySelector 1 and a
    // range shift of 0.
    uint16_t searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segCount * 2) {
        searchRange = static_cast<uint16_t>(searchRange * 2);
        ++entrySelector;
    }
    std::string body;
    U16(body, 4);
    // Fourteen header bytes, two padding bytes and four 2-byte arrays: two segments make 32 bytes.
    U16(body, static_cast<uint16_t>(16 + segCount * 8));
    U16(body, 0);
    U16(body, static_cast<uint16_t>(segCount * 2));
    U16(body, searchRange);
    U16(body, entrySelector);
    U16(body, static_cast<uint16_t>(segCount * 2 - searchRange));
    for (const auto& s : segments) U16(body, s.first);
    U16(body, 0xFFFF);
    U16(body, 0);
    for (const auto& s : segments) U16(body, s.first);
    U16(body, 0xFFFF);
    // A reader adds the delta to the code modulo 65536. For 0x41 to glyph 1 the delta is 0xFFC0,
    // and 0x41 + 0xFFC0 wraps to 1. The closing delta of 1 likewise sends 0xFFFF to glyph 0.
    for (const auto& s : segments) U16(body, static_cast<uint16_t>(s.second - s.first));
    U16(body, 1);
    for (size_t i = 0; i < segments.size() + 1; ++i) U16(body, 0);
    return body;
}

}  // namespace tinyfont

inline std::string MakeTinyFont(const TinyFontRecipe& recipe) {
    using namespace tinyfont;
    std::map<std::string, std::string> tables;

    std::string head;
    U32(head, 0x00010000);
    U32(head, 0x00010000);
    U32(head, 0);
    U32(head, 0x5F0F3CF5);
    U16(head, 0x000B);
    U16(head, recipe.unitsPerEm);
    head.append(16, '\0');
    U16(head, 0);
    U16(head, 0);
    U16(head, 100);
    U16(head, 100);
    U16(head, 0);
    U16(head, 8);
    U16(head, 2);
    U16(head, 0);  // short loca
    U16(head, 0);
    tables["head"] = head;

    std::string hhea;
    U32(hhea, 0x00010000);
    U16(hhea, static_cast<uint16_t>(recipe.ascender));
    U16(hhea, static_cast<uint16_t>(recipe.descender));
    U16(hhea, 0);
    U16(hhea, recipe.advance);
    U16(hhea, 0);
    U16(hhea, 0);
    U16(hhea, 100);
    U16(hhea, 1);
    U16(hhea, 0);
    U16(hhea, 0);
    hhea.append(8, '\0');
    U16(hhea, 0);
    U16(hhea, recipe.glyphCount);
    tables["hhea"] = hhea;

    std::string maxp;
    U32(maxp, 0x00010000);
    U16(maxp, recipe.glyphCount);
    U16(maxp, 3);
    U16(maxp, 1);
    U16(maxp, 0);
    U16(maxp, 0);
    U16(maxp, 2);
    for (int i = 0; i < 8; ++i) U16(maxp, 0);
    tables["maxp"] = maxp;

    std::string hmtx;
    // Every glyph gets a full advance and bearing pair, which must match the metric count that
    // ends hhea.
    for (uint16_t g = 0; g < recipe.glyphCount; ++g) {
        U16(hmtx, recipe.advance);
        U16(hmtx, 0);
    }
    tables["hmtx"] = hmtx;

    // Glyph 1 is a triangle; every other glyph is empty.
    std::string glyph;
    U16(glyph, 1);
    U16(glyph, 0);
    U16(glyph, 0);
    U16(glyph, 100);
    U16(glyph, 100);
    U16(glyph, 2);
    U16(glyph, 0);
    // Three on-curve points with 16-bit coordinate deltas. The x deltas 0, 100, -50 and y deltas
    // 0, 0, 100 give (0,0), (100,0) and (50,100), within the bounds stated above and in head.
    glyph += std::string("\x01\x01\x01", 3);
    U16(glyph, 0);
    U16(glyph, 100);
    U16(glyph, static_cast<uint16_t>(-50));
    U16(glyph, 0);
    U16(glyph, 0);
    U16(glyph, 100);
    // Short loca entries hold half the byte offset, so the glyph length must be even: 29 bytes
    // become 30. For four glyphs loca is then 0, 0, 15, 15, 15, and equal neighbours mark an empty
    // glyph.
    if (glyph.size() % 2) glyph += '\0';
    tables["glyf"] = glyph;
    std::string loca;
    for (uint16_t g = 0; g <= recipe.glyphCount; ++g)
        U16(loca, g < 2 ? 0 : static_cast<uint16_t>(glyph.size() / 2));
    tables["loca"] = loca;

    struct Map {
        uint16_t platform;
        uint16_t encoding;
        std::string body;
    };
    std::vector<Map> maps;
    if (!recipe.macRoman.empty()) maps.push_back({1, 0, Format4(recipe.macRoman)});
    if (recipe.unicodeMap) maps.push_back({3, 1, Format4(recipe.unicode)});
    if (recipe.prcMap) maps.push_back({3, 3, Format4(recipe.prc)});
    std::string cmap;
    U16(cmap, 0);
    U16(cmap, static_cast<uint16_t>(maps.size()));
    // Subtable offsets count from the start of cmap, past the 4-byte header and 8 bytes per
    // record. One map starts at 12; with two, the first starts at 20. The bodies must follow in
    // record order.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(maps.size());
    for (const auto& [platform, encoding, body] : maps) {
        U16(cmap, platform);
        U16(cmap, encoding);
        U32(cmap, offset);
        offset += static_cast<uint32_t>(body.size());
    }
    for (const auto& entry : maps) cmap += entry.body;
    tables["cmap"] = cmap;

    std::string psName;
    for (char c : recipe.family + "-" + recipe.style)
        if (c != ' ') psName += c;
    const std::vector<std::pair<uint16_t, std::string>> names = {
        {1, Utf16Be(recipe.family + recipe.nameSalt)},
        {2, Utf16Be(recipe.style)},
        {4, Utf16Be(recipe.family + " " + recipe.style)},
        {6, Utf16Be(psName)},
    };
    // Records and strings grow side by side, so strings.size() is the offset of the text about to
    // be added. "Tiny Test" takes 18 bytes, which puts the style at offset 18.
    std::string name, strings;
    U16(name, 0);
    U16(name, static_cast<uint16_t>(names.size()));
    U16(name, static_cast<uint16_t>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        U16(name, 3);
        U16(name, 1);
        U16(name, 0x409);
        U16(name, id);
        U16(name, static_cast<uint16_t>(text.size()));
        U16(name, static_cast<uint16_t>(strings.size()));
        strings += text;
    }
    tables["name"] = name + strings;

    if (recipe.os2) {
        std::string os2;
        U16(os2, 1);
        U16(os2, recipe.advance);
        U16(os2, 400);
        U16(os2, 5);
        U16(os2, 0);
        os2.append(20, '\0');
        U16(os2, 0);
        os2.append(10, '\0');
        os2.append(16, '\0');
        os2 += "TEST";
        U16(os2, 0x40);
        U16(os2, 0x20);
        U16(os2, 0xFFFF);
        U16(os2, static_cast<uint16_t>(recipe.ascender));
        U16(os2, static_cast<uint16_t>(recipe.descender));
        U16(os2, 0);
        U16(os2, static_cast<uint16_t>(recipe.ascender));
        // The Windows descent is measured downwards as a positive number, so -200 is written as
        // 200.
        U16(os2, static_cast<uint16_t>(-recipe.descender));
        U32(os2, recipe.codePageRange1);
        U32(os2, 0);
        tables["OS/2"] = os2;
    }

    // The table directory in tag order, tables 4-byte aligned.
    const uint16_t count = static_cast<uint16_t>(tables.size());
    // The same search as in Format4, over 16-byte records: eight tables give 128, 3 and 0, and a
    // ninth, OS/2, changes only the last value, to 16.
    uint16_t searchRange = 16, entrySelector = 0;
    while (searchRange * 2 <= count * 16) {
        searchRange = static_cast<uint16_t>(searchRange * 2);
        ++entrySelector;
    }
    std::string font;
    U32(font, 0x00010000);
    U16(font, count);
    U16(font, searchRange);
    U16(font, entrySelector);
    U16(font, static_cast<uint16_t>(count * 16 - searchRange));
    uint32_t dataOffset = 12 + 16u * count;
    std::string data;
    for (const auto& [tag, body] : tables) {
        // The checksum adds up big-endian 32-bit words modulo 2^32, so it runs over the
        // zero-padded body, while the directory records the unpadded length.
        uint32_t sum = 0;
        std::string padded = body;
        padded.append((4 - padded.size() % 4) % 4, '\0');
        for (size_t i = 0; i < padded.size(); i += 4)
            sum += (static_cast<uint32_t>(static_cast<unsigned char>(padded[i])) << 24) |
                   (static_cast<uint32_t>(static_cast<unsigned char>(padded[i + 1])) << 16) |
                   (static_cast<uint32_t>(static_cast<unsigned char>(padded[i + 2])) << 8) |
                   static_cast<uint32_t>(static_cast<unsigned char>(padded[i + 3]));
        font += tag;
        U32(font, sum);
        U32(font, dataOffset + static_cast<uint32_t>(data.size()));
        U32(font, static_cast<uint32_t>(body.size()));
        data += padded;
    }
    return font + data;
}

}  // namespace XK::test
