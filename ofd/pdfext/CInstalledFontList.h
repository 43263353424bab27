// The installed fonts offered to the user by the application's font
// chooser: one record per family with its PostScript name, style, charset
// and script coverage, and its font file; a font is loaded from a record on
// request.
//
// The process list is built from the font catalogue (FontCatalog.h) once,
// on the first Get, and lives until ReleaseFontFileCatalog. Fonts
// installed later are seen after the next start.
//
// Threads: a built list is read-only; any thread may query it and load
// fonts from it (faces are shared through the installed-face cache).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCatalog.h"

namespace XK {

struct InstalledFontRecord {
    std::string name;            // the family's first name (UTF-8)
    std::string postscriptName;  // of the family's regular face; may be empty
    uint32_t styleBits = 0;      // 0x40000 bold, 0x40 italic (of that face)
    // The charset bits of every face of the family (InstalledFace), with
    // the script bits of the well-known families added by name.
    uint32_t coverageBits = 0;
    uint32_t reserved = 0;
    std::string filePath;  // the regular face's file
    int faceIndex = 0;
};

class CInstalledFontList {
public:
    CInstalledFontList() = default;
    CInstalledFontList(const CInstalledFontList&) = delete;
    CInstalledFontList& operator=(const CInstalledFontList&) = delete;

    // The process list, built from the catalogue on the first call.
    static std::shared_ptr<CInstalledFontList> Get();
    static void Release();

    // Fills the list from faces: one record per first family name, taken
    // from the family's most regular face; nothing when already built.
    void Build(const std::vector<InstalledFace>& faces);
    bool IsBuilt() const { return m_built; }

    // Appends every record (in name order); the list keeps them.
    void GetFonts(std::vector<const InstalledFontRecord*>& out) const;
    // The record of a family name (any of its names, ASCII case ignored).
    const InstalledFontRecord* FindFontRecord(const std::string& name) const;
    // The file of a family name, a PostScript name or "family style" (any
    // face); empty when none.
    std::string FindFontFilePath(const std::string& name) const;
    // A new font over the record's face (not embedded); null for a record
    // this list does not hold or a face that does not load.
    std::unique_ptr<Font> LoadInstalledFont(const InstalledFontRecord* record) const;

private:
    std::vector<std::unique_ptr<InstalledFontRecord>> m_records;     // by name
    std::unordered_map<std::string, InstalledFontRecord*> m_byName;  // folded names
    std::unordered_map<std::string, std::string> m_paths;            // folded names
    bool m_built = false;
};

}  // namespace XK
