// The font catalogue's answers kept between processes: the installed faces
// (without their coverage) and the match answers, with the stamp of the
// fontconfig configuration and font folders they were found under, so that
// a process whose fonts did not change answers without starting fontconfig.
//
// The file lives in the user's cache folder, but it is read as outside
// input: a file that is not the user's own regular file, is larger than its
// bound, fails its checksum or holds a value out of range is not used.
// Writing goes to a new file beside it, renamed over it.
//
// Pure functions over the data given; callable from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ofd/pdfext/FontCatalog.h"

typedef struct _FcConfig FcConfig;

namespace XK {

// What stat says of one path: missing, or its identity, size and times.
struct FontFileStamp {
    std::string path;
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    uint32_t mode = 0;

    bool operator==(const FontFileStamp&) const = default;
};

FontFileStamp StampFontFile(const std::string& path);

// What the answers depend on: the fingerprint (fontconfig's version, the
// stand-in rules, the program name and the environment that steer
// fontconfig) and the stamps of every configuration file and folder and
// every font folder of the configuration.
struct FontAnswerKey {
    std::string fingerprint;
    std::vector<FontFileStamp> files;

    bool operator==(const FontAnswerKey&) const = default;
};

// The fingerprint of this process (computed once).
const std::string& CurrentFontAnswerFingerprint();
// The key of a loaded configuration: its configuration files, their
// folders, its configuration and font folders, and the user's configuration
// places that it would read if they existed, each stamped now.
FontAnswerKey FontAnswerKeyOf(FcConfig* config);
// Whether the key is the one of this process and every stamp still holds.
bool FontAnswerKeyHolds(const FontAnswerKey& key);

// The text that identifies a match request in the answers.
std::string FontRequestText(const std::vector<std::string>& families, bool bold, bool italic,
                            const std::string& lang);

struct FontAnswerData {
    FontAnswerKey key;
    bool hasFaces = false;
    std::vector<InstalledFace> faces;  // coverage not kept
    std::map<std::string, FontMatch> answers;
};

// Bounds of the file and its parts.
constexpr uint64_t kMaxFontAnswerFileBytes = 16u << 20;
constexpr size_t kMaxFontAnswerCount = 20000;

// Reads the file into data; false (data unspecified) when it is missing,
// not the user's regular file, foreign, damaged or out of bounds.
bool ReadFontAnswerFile(const std::string& path, FontAnswerData& data);
// Writes the data to a new file beside path (owner-only) and renames it over
// path, making the file's folder when missing; false on any failure, which
// leaves an existing file as it was.
bool WriteFontAnswerFile(const std::string& path, const FontAnswerData& data);

// The answer file of the running program: "font-answers-" and the program's
// file name (other characters than letters, digits, '-' and '_' as '_') in
// $XDG_CACHE_HOME/KelvaneReaderPer (or ~/.cache/KelvaneReaderPer); empty when
// neither place is known.
std::string DefaultFontAnswerFile();

}  // namespace XK
