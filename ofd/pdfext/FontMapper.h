// The font mapper's rules: how a request by name (face name, style flags,
// code page) becomes a fontconfig query, and what answers it.
//
// The substitution itself (Font::LoadSubst, FindSubstFont in FontFz.h)
// goes in this order:
//  1. names stay UTF-8;
//  2. a standard PDF font name ("Arial,Bold", "TimesNewRomanPS-BoldMT")
//     asks for its base family with its style; another name that is the
//     PostScript name of an installed face takes that face;
//  3. a TrueType request for "Symbol", "Wingdings", "Wingdings 2" or
//     "Wingdings 3" takes a built-in symbol face: MuPDF's Symbol, and for
//     the Wingdings an installed font of that family, else MuPDF's
//     Dingbats face under the requested family with charset 2 (no free
//     font has the Wingdings layouts);
//  4. style words come off the family (ParseSubstStyle) and the charset is
//     chosen (ChooseSubstCharset); it gives the fontconfig language;
//  5. fontconfig matches the family; its answer counts only when it is
//     accepted (FontCatalog.h). A Chinese, Japanese or Korean request that
//     is not answered tries its preferred face (ChooseCjkFace), then
//     SimSun's stand-in, then MuPDF's built-in CJK face of its script; a
//     symbol request tries the built-in symbol faces again with blanks
//     ignored; any other request gets fontconfig's general fallback with
//     the substitute marked generic.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace XK {

// The Windows charset of a code page: 936 134, 950 136, 932 128, 949 129,
// 1361 130, 874 222, 864 178, 42 2, 1252 0, 0 (none) 1; charset codes
// (128, 129, 130, 134, 136, 178, 222, 2) stand for themselves; others 0.
int CharsetFromCodePage(int codePage);

struct SubstStyle {
    std::string family;
    bool bold = false;
    bool italic = false;
};

// Style words off a requested name: the part after a comma ("Arial,Bold"),
// or trailing words "Bold", "Italic", "Oblique", "Regular", "Roman"
// (alone or together) after a blank or a hyphen. The family is the rest,
// without trailing blanks; a name that is only style words stays whole.
SubstStyle ParseSubstStyle(const std::string& name);

// The charset of a request: from the code page when one is given, else
// symbol (2) for a symbolic request of a non-standard font, else ANSI (0).
// Then a family holding one of the Chinese font words (宋体 仿宋 楷体 方正
// 隶书 黑体 微软雅黑 幼圆 华文彩云, microsoftyahei, MicrosoftYaHei,
// FangSong, KaiTi, FZ) becomes GB2312 (134) whatever the code page said;
// otherwise a TrueType "Symbol" and the Wingdings families become symbol
// (2), and a name whose normalised form holds "pmingliu" Big5 (136). cjk
// tells whether the result is 128, 129, 134 or 136.
int ChooseSubstCharset(const std::string& family, bool trueType, uint32_t flags, int codePage,
                       bool standardFont, bool& cjk);

// The blanks, hyphens and commas removed, cut before a '+' after the first
// character, ASCII lower case.
std::string NormaliseFontNameForMatch(const std::string& name);

struct CjkFacePreference {
    std::string face;  // empty when no rule applies
    int charset = 0;
};

// The preferred face of a CJK request, by the first word the name holds, in
// the order Gothic, Mincho, KaiTi, FZFangSong-Z02, FangSong, SimSun,
// SimHei, Batang, MingLiU. "FZFangSong-Z02" is tested before "FangSong",
// which it contains: it asks for 方正仿宋, not for the plain FangSong.
CjkFacePreference ChooseCjkFace(const std::string& name);

// 14 "Symbol", 15 "Wingdings", 16 "Wingdings 2", 17 "Wingdings 3" (with
// looseBlanks the name's blanks are ignored: "Wingdings2"); -1 otherwise.
int BuiltinSymbolFaceIndex(const std::string& name, bool looseBlanks);

}  // namespace XK
