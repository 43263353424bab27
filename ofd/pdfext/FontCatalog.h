// The catalogue of installed fonts: fontconfig's process configuration (the
// one the rest of the process, Qt included, uses; loaded once) with the
// Chinese stand-in rules of FontAliases.h applied after the system's to the
// catalogue's own requests, listed once and matched on request.
//
// The faces and the match answers can be kept in an answer file between
// processes (FontAnswerCache.h, SetFontAnswerFile): while the configuration files and font
// folders fontconfig read are unchanged, a new process answers from it
// without starting fontconfig. Anything else (no file, a damaged or foreign
// one, a changed key, a request not answered yet, a face file gone) is
// answered by fontconfig, and the catalogue's release writes the file anew.
// A face read from the file takes its coverage from fontconfig on its first
// question.
//
// Threads: every function may be called from any thread. All fontconfig
// calls run under one process-wide mutex, the font-mapper lock; the face
// list is built once and then shared read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace XK {

// Whether a face has a glyph for a code point. Immutable; shared by threads.
class IFontCoverage {
public:
    virtual ~IFontCoverage() = default;
    virtual bool Covers(uint32_t codePoint) const = 0;
};

// One installed face.
struct InstalledFace {
    // Every family name of the face in every language (UTF-8), the
    // catalogue's first name first.
    std::vector<std::string> families;
    std::string postscriptName;
    std::string file;
    int index = 0;        // face index in the file (collections)
    int weight = 80;      // fontconfig scale: 80 regular, 200 bold
    bool bold = false;    // weight at least bold
    bool italic = false;  // slant other than roman
    // Charset coverage bits from the face's languages: 0x1 Latin, 0x2 no
    // language (symbol), 0x4 Japanese, 0x8 Korean, 0x20 Simplified Chinese,
    // 0x40 Traditional Chinese, 0x80 Thai, 0x100 Central European, 0x200
    // Cyrillic, 0x400 Greek, 0x800 Turkish, 0x1000 Vietnamese, 0x2000
    // Hebrew, 0x4000 Arabic, 0x8000 Baltic.
    uint32_t charsetBits = 0;
    // The face's main Windows charset: the first of 134, 136, 128, 129,
    // 222 whose language it covers, else 0 with Latin, else 2.
    int charset = 0;
    std::shared_ptr<const IFontCoverage> coverage;  // never null in the catalogue
};

// The installed faces (scalable ones only), sorted by file and index; built
// on first use, empty when fontconfig cannot start. Never null.
std::shared_ptr<const std::vector<InstalledFace>> GetInstalledFaces();

// The answer of a match.
struct FontMatch {
    bool found = false;     // fontconfig named a file
    bool accepted = false;  // the face's family is the request or one that
                            // substitution placed before the generic families
    std::string family;     // the face's first family name
    std::string file;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// Matches the families (the first is the request; later ones are tried as
// if named after it) with the style and, when not empty, the language
// ("zh-cn", "ja", ...). fontconfig always names a face; accepted tells
// whether it answers the request or is the general fallback.
FontMatch MatchInstalledFont(const std::vector<std::string>& families, bool bold, bool italic,
                             const std::string& lang);

// The request as fontconfig sees it after substitution (fontconfig's text
// form of the pattern, every element), for comparing configurations; empty
// when fontconfig cannot start.
std::string DescribeSubstitutedRequest(const std::vector<std::string>& families, bool bold, bool italic,
                                       const std::string& lang);

// The installed family that the request resolves to through the alias rules
// (a stand-in or a metric alias, or the family itself); empty when only a
// general fallback answers.
std::string ResolveInstalledFamily(const std::string& name);

// Whether a face's family names hold the name (ASCII case ignored).
bool FaceHasFamily(const InstalledFace& face, const std::string& name);

// The fontconfig language for a code page or a charset code: 936/134
// zh-cn, 950/136 zh-tw, 932/128 ja, 949/1361/129 ko, 874/222 th, 864/178
// ar; empty for any other (symbol, Latin, none).
std::string LangForCodePage(int codePageOrCharset);

// Drops the catalogue and its configuration, writing the answer file first
// when fontconfig added to its answers; the next use builds them again.
void ReleaseFontCatalog();

// The answer file (empty, the default: none). Programs that want their
// answers kept give DefaultFontAnswerFile() (FontAnswerCache.h); tests and
// fuzzers keep none, so that nothing on disk steers them. Takes effect when
// the catalogue is next built: before its first use or after
// ReleaseFontCatalog.
void SetFontAnswerFile(const std::string& path);

// Whether the catalogue has started fontconfig (or referenced the process's
// configuration) since it was last released.
bool FontCatalogAskedFontconfig();

}  // namespace XK
