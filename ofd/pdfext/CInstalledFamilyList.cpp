/*
 * Answers name and character queries from tables that the constructor fills out of the installed
 * faces. Names are matched through an ASCII-folded set, characters through a coverage map keyed by
 * each face's first family name. A character query goes through the preferred families, then
 * m_usedBefore, then the whole coverage map. Only m_usedBefore changes after construction, which
 * is why the const queries need m_usedLock for it alone.
 */
#include "ofd/pdfext/CInstalledFamilyList.h"

#include <utility>

namespace XK {

namespace {

std::mutex g_listLock;
std::shared_ptr<CInstalledFamilyList> g_list;

// Changes only the bytes A to Z, so the multi-byte sequences of UTF-8 names pass through intact:
// "宋体" stays as it is and "SimSun" becomes "simsun".
std::string FoldAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The families that character queries try first, before any scan.
const char* const kPreferredFamilies[] = {"宋体", "SimSun", "Arial Unicode MS"};

}  // namespace

CInstalledFamilyList::CInstalledFamilyList(const std::vector<InstalledFace>& faces, Resolver resolver) {
    std::unordered_set<std::string> listed;
    for (const InstalledFace& face : faces) {
        if (face.families.empty()) continue;
        for (const std::string& name : face.families) {
            // Names starting with '@' are left out of both the list and the folded set, so
            // IsInstalled is false for them.
            if (name.empty() || name[0] == '@') continue;
            if (listed.insert(name).second) m_families.push_back(name);
            m_foldedNames.insert(FoldAscii(name));
        }
        const std::string& key = face.families.front();
        // Coverage hangs on the first name only. A face whose first name is empty or starts with
        // '@' adds none, even if its other names were listed above.
        if (face.coverage && !key.empty() && key[0] != '@' && m_coverage.count(key) == 0)
            m_coverage.emplace(key, Coverage{face.charset, face.coverage});
    }
    for (const char* name : kPreferredFamilies) {
        if (m_coverage.count(name) != 0) {
            m_preferred.emplace_back(name);
            continue;
        }
        // Without the family itself its stand-in answers: otherwise the scan
        // in byte order would take the first CJK family for every character.
        const std::string resolved = resolver ? resolver(name) : std::string();
        if (!resolved.empty() && m_coverage.count(resolved) != 0) m_preferred.push_back(resolved);
    }
}

std::shared_ptr<CInstalledFamilyList> CInstalledFamilyList::Get() {
    {
        std::lock_guard lock(g_listLock);
        if (g_list) return g_list;
    }
    // Built outside the lock (the catalogue takes the font-mapper lock);
    // when two threads build at once, the first one stored wins.
    auto faces = GetInstalledFaces();
    auto list = std::make_shared<CInstalledFamilyList>(*faces, ResolveInstalledFamily);
    std::lock_guard lock(g_listLock);
    if (!g_list) g_list = std::move(list);
    return g_list;
}

void CInstalledFamilyList::Release() {
    // Declared before the lock guard and so destroyed after it: if this was the last reference,
    // the list is torn down with g_listLock already released.
    std::shared_ptr<CInstalledFamilyList> dropped;
    std::lock_guard lock(g_listLock);
    dropped = std::move(g_list);
}

bool CInstalledFamilyList::IsInstalled(const std::string& name) const {
    return !name.empty() && m_foldedNames.count(FoldAscii(name)) != 0;
}

std::string CInstalledFamilyList::FindFamilyContaining(const std::string& name) const {
    if (name.empty()) return {};
    for (const std::string& family : m_families)
        if (family.find(name) != std::string::npos) return family;
    return {};
}

std::string CInstalledFamilyList::FindInstalledAlternative(const std::string& name) const {
    if (name.empty()) return {};
    const std::string folded = FoldAscii(name);
    for (size_t i = 0; i < kFontNameAlternativeCount; ++i) {
        const FontNameAlternative& row = FontNameAlternatives[i];
        // The search goes on after a matching row without an installed alternative, since a later
        // row may carry the same name.
        if (FoldAscii(row.name) != folded) continue;
        for (const char* alternative : row.alternatives)
            if (alternative && IsInstalled(alternative)) return alternative;
    }
    return {};
}

// The family must be spelled exactly as its key in m_coverage; no case folding happens here.
// charset is written only on success.
bool CInstalledFamilyList::CoveredBy(const std::string& family, uint32_t codePoint, int* charset) const {
    auto found = m_coverage.find(family);
    if (found == m_coverage.end() || !found->second.coverage->Covers(codePoint)) return false;
    if (charset) *charset = found->second.charset;
    return true;
}

std::string CInstalledFamilyList::FamilyForCharacter(uint32_t codePoint, int* charset) const {
    for (const std::string& family : m_preferred)
        if (CoveredBy(family, codePoint, charset)) return family;
    // Held through the full scan too, because a hit there inserts into m_usedBefore.
    std::lock_guard lock(m_usedLock);
    for (const auto& [family, coverage] : m_usedBefore) {
        if (coverage.coverage->Covers(codePoint)) {
            if (charset) *charset = coverage.charset;
            return family;
        }
    }
    for (const auto& [family, coverage] : m_coverage) {
        if (coverage.coverage->Covers(codePoint)) {
            // From now on this family goes ahead of the name order. If B was stored for one
            // character, a later character that both A and B cover gets B, although A sorts first.
            m_usedBefore.emplace(family, coverage);
            if (charset) *charset = coverage.charset;
            return family;
        }
    }
    return {};
}

size_t CInstalledFamilyList::GetUsedBeforeCount() const {
    std::lock_guard lock(m_usedLock);
    return m_usedBefore.size();
}

}  // namespace XK
