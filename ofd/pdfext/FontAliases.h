// Stand-ins for the Windows fonts that documents name without embedding
// them and that Debian does not ship: each group of names (the Chinese
// name, the Latin name, the "_GB2312" form) maps to the free families that
// draw the same script in a like style, best first.
//
// The Windows Song, FangSong and Hei faces give every ASCII character half
// an em, and documents place Latin text in them so; the CJK stand-ins have
// proportional Latin, which overlaps at those places. Such groups name
// half-width faces for the characters below U+2E80 as well.
//
// The table is the single source of the fontconfig rules that the font
// catalogue loads into its own configuration (FontAliasConfigXml). Constant
// data; callable from any thread.
#pragma once

#include <string>
#include <vector>

namespace XK {

struct FontAliasGroup {
    std::vector<std::string> names;     // requested family names (UTF-8)
    std::vector<std::string> standIns;  // installed families, best first
    bool bold = false;                  // the stand-in is drawn from its bold face
    // Faces that draw the characters below U+2E80 of the group's text, best
    // first; empty: the stand-in's own Latin.
    std::vector<std::string> latinStandIns = {};
};

// The groups in table order.
const std::vector<FontAliasGroup>& FontAliasGroups();

// The half-width faces for the characters below U+2E80 of a requested
// family name (matched exactly, ASCII case ignored), best first; empty when
// the name belongs to no group or its group has none.
std::vector<std::string> LatinStandInsFor(const std::string& family);

// The fontconfig configuration document of the groups: one rule per name
// that puts the stand-ins before the name, bound like the name itself, and
// for bold groups a rule that asks for the bold face.
std::string FontAliasConfigXml();

}  // namespace XK
