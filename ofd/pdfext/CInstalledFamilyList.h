// The installed font families of the process, with three questions about
// them: is a family installed, which installed family stands in for a
// missing Chinese family by the table of name alternatives, and which
// family can draw a character.
//
// The process list is built from the font catalogue (FontCatalog.h) on the
// first Get and lives until ReleaseInstalledFontList. Tests build their own
// list from faces and a resolver of their own.
//
// Threads: any thread may query a list. The families and coverage are fixed
// at construction; the map of families that answered character queries
// before is guarded by a mutex of the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "ofd/pdfext/FontCatalog.h"

namespace XK {

// One row of the Chinese font-name alternatives: a family name and up to
// four alternatives (null when absent), UTF-8.
struct FontNameAlternative {
    const char* name;
    const char* alternatives[4];
};

// The 135 rows, searched in order; several rows may share a name.
extern const FontNameAlternative FontNameAlternatives[];
extern const size_t kFontNameAlternativeCount;

class CInstalledFamilyList {
public:
    // The installed family that a name resolves to through the alias rules
    // (empty when none): SimSun resolves to its stand-in.
    using Resolver = std::function<std::string(const std::string&)>;

    // The families of the faces in their order (every name of every
    // language, each once) and the coverage of each face's first family
    // name (the first face of a name counts).
    CInstalledFamilyList(const std::vector<InstalledFace>& faces, Resolver resolver);
    CInstalledFamilyList(const CInstalledFamilyList&) = delete;
    CInstalledFamilyList& operator=(const CInstalledFamilyList&) = delete;

    // The process list over the font catalogue, built on the first call.
    static std::shared_ptr<CInstalledFamilyList> Get();
    // Drops the process list; the next Get builds it again.
    static void Release();

    // The name equals one of the family names, ASCII case ignored.
    bool IsInstalled(const std::string& name) const;
    // The first family, in list order, that holds the name as a byte
    // substring; empty when none or for an empty name.
    std::string FindFamilyContaining(const std::string& name) const;
    // For each row whose name equals the name (ASCII case ignored), in
    // table order: its first alternative that is installed. Empty when no
    // row yields one.
    std::string FindInstalledAlternative(const std::string& name) const;
    // A family covering the code point: the preferred families 宋体, SimSun
    // and Arial Unicode MS first (each as listed, else as its stand-in
    // resolves), then the families that answered an earlier scan, in name
    // order, then every family in name order (the one found is remembered).
    // charset (when given) gets the family's main charset. Empty when no
    // family covers it; charset is then untouched.
    std::string FamilyForCharacter(uint32_t codePoint, int* charset) const;

    const std::vector<std::string>& GetFamilies() const { return m_families; }
    // How many families answered scans so far.
    size_t GetUsedBeforeCount() const;

private:
    struct Coverage {
        int charset = 0;
        std::shared_ptr<const IFontCoverage> coverage;
    };

    bool CoveredBy(const std::string& family, uint32_t codePoint, int* charset) const;

    std::vector<std::string> m_families;
    std::unordered_set<std::string> m_foldedNames;  // ASCII lower case
    std::map<std::string, Coverage> m_coverage;     // by byte order of the name
    std::vector<std::string> m_preferred;           // resolved preferred families
    mutable std::mutex m_usedLock;
    mutable std::map<std::string, Coverage> m_usedBefore;
};

}  // namespace XK
