// Byte-level reading of OpenType and TrueType programs: one table of a
// font, and one face of a collection file (.ttc) written out as a plain
// font of its own, which PDF embeds where it cannot take a collection.
// Every offset and length is checked against the bytes given.
#pragma once

#include <string>
#include <string_view>

namespace XK {

// Whether the bytes start as a font collection ("ttcf").
bool IsFontCollection(std::string_view program);

// The bytes of one table of an OpenType font; empty when it has none or
// the directory does not fit the bytes.
std::string SfntTable(std::string_view program, const char tag[4]);

// Face index of a collection as a font of its own: its table directory and
// the tables it names (shared tables copied), each table on a four-byte
// boundary, the table checksums and the head table's checkSumAdjustment
// computed afresh. A program that is no collection comes back unchanged
// for index 0. Empty for an index the collection lacks or a directory or
// table outside the bytes.
std::string FaceOfCollection(std::string_view program, int index);

}  // namespace XK
