/*
 * Builds one record per family from the installed faces, plus two folded-name indexes: m_byName
 * leads to records, m_paths to font files. Build runs in three passes: it picks each family's most
 * regular face while collecting paths and coverage bits, then creates the records, then adds the
 * names of the remaining faces. Get publishes a list only after Build has finished, so the queries
 * read it without a lock.
 */
#include "ofd/pdfext/CInstalledFontList.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace XK {

namespace {

std::mutex g_listLock;
std::shared_ptr<CInstalledFontList> g_list;

std::string FoldAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Script coverage that the language list of a few well-known families does
// not show.
uint32_t ScriptBitsByName(const std::string& name) {
    struct Entry {
        const char* name;
        uint32_t bits;
    };
    static const Entry kEntries[] = {
        {"Arial", 0x44400},
        {"Courier New", 0x44400},
        {"Times New Roman", 0x44400},
        {"Microsoft JhengHei", 0x40},
        {"MingLiU", 0x40},
        {"Calibri", 0x44400},
        {"Tahoma", 0x80},
        {"Leelawadee UI", 0x80},
        {"Malgun Gothic", 0x10},
        {"MS Gothic", 0x4},
        {"Yu Gothic", 0x4},
        {"MS Mincho", 0x4},
        {"Microsoft Himalaya", 0x200000},
        {"Mongolian Baiti", 0x20000},
        {"MinLiu-ExtB", 0x80000},
        {"Microsoft Yi Baiti", 0x100000},
        {"Arial Unicode MS", 0x54400},
    };
    // The match is exact, case included; other families get no extra bits.
    for (const Entry& entry : kEntries)
        if (name == entry.name) return entry.bits;
    return 0;
}

// Regular upright faces first, then the lightest.
bool MoreRegular(const InstalledFace& a, const InstalledFace& b) {
    const bool aPlain = !a.bold && !a.italic;
    const bool bPlain = !b.bold && !b.italic;
    if (aPlain != bPlain) return aPlain;
    // Among faces of the same kind the weight nearer to 80 wins: 100 (20 away) beats 50 (30 away).
    // Equal distances give false, which keeps the face listed earlier.
    return std::abs(a.weight - 80) < std::abs(b.weight - 80);
}

}  // namespace

std::shared_ptr<CInstalledFontList> CInstalledFontList::Get() {
    {
        std::lock_guard lock(g_listLock);
        if (g_list) return g_list;
    }
    auto faces = GetInstalledFaces();
    auto list = std::make_shared<CInstalledFontList>();
    list->Build(*faces);
    std::lock_guard lock(g_listLock);
    if (!g_list) g_list = std::move(list);
    return g_list;
}

void CInstalledFontList::Release() {
    // Outlives the lock guard below, so the records are freed outside g_listLock if no caller
    // still holds the list.
    std::shared_ptr<CInstalledFontList> dropped;
    std::lock_guard lock(g_listLock);
    dropped = std::move(g_list);
}

void CInstalledFontList::Build(const std::vector<InstalledFace>& faces) {
    // A second call changes nothing, so record pointers already handed out stay valid.
    if (m_built) return;
    std::map<std::string, const InstalledFace*> regular;  // first name -> face
    std::map<std::string, uint32_t> bits;
    for (const InstalledFace& face : faces) {
        if (face.families.empty()) continue;
        const std::string& name = face.families.front();
        // Bits are collected from all faces of the family, not just the chosen one: faces with 0x4
        // and 0x10 give 0x14.
        bits[name] |= face.charsetBits;
        auto found = regular.find(name);
        if (found == regular.end() || MoreRegular(face, *found->second)) regular[name] = &face;
        // Every name of the face, its PostScript name and "family style"
        // find its file; the first face listed keeps a name.
        for (const std::string& family : face.families) {
            // emplace leaves an existing entry alone, which is what lets the first face keep the
            // name.
            m_paths.emplace(FoldAscii(family), face.file);
            if (face.bold || face.italic) {
                // A bold face of "Arial" is also found as "arial bold", a bold italic one as
                // "arial bold italic".
                const std::string style = face.bold && face.italic ? " Bold Italic"
                                          : face.bold              ? " Bold"
                                                                   : " Italic";
                m_paths.emplace(FoldAscii(family + style), face.file);
            }
        }
        if (!face.postscriptName.empty()) m_paths.emplace(FoldAscii(face.postscriptName), face.file);
    }
    // The map iterates in byte order of the names, and that gives m_records its order.
    for (const auto& [name, face] : regular) {
        auto record = std::make_unique<InstalledFontRecord>();
        record->name = name;
        record->postscriptName = face->postscriptName;
        record->styleBits = (face->bold ? 0x40000u : 0u) | (face->italic ? 0x40u : 0u);
        record->coverageBits = bits[name] | ScriptBitsByName(name);
        record->filePath = face->file;
        record->faceIndex = face->index;
        // The raw pointer remains good after the move below, since the record itself stays put on
        // the heap. When two families share a folded name, the one sorting first keeps it.
        for (const std::string& family : face->families) m_byName.emplace(FoldAscii(family), record.get());
        m_records.push_back(std::move(record));
    }
    // A face of the family that is not the regular one may carry more names.
    for (const InstalledFace& face : faces) {
        if (face.families.empty()) continue;
        // The family's record is reached through its first name. Names already taken are not
        // redirected by the emplace below.
        auto found = m_byName.find(FoldAscii(face.families.front()));
        if (found == m_byName.end()) continue;
        for (const std::string& family : face.families) m_byName.emplace(FoldAscii(family), found->second);
    }
    m_built = true;
}

// The pointers belong to the list, so a caller must keep its shared_ptr to the list while using
// them.
void CInstalledFontList::GetFonts(std::vector<const InstalledFontRecord*>& out) const {
    for (const auto& record : m_records) out.push_back(record.get());
}

const InstalledFontRecord* CInstalledFontList::FindFontRecord(const std::string& name) const {
    auto found = m_byName.find(FoldAscii(name));
    return found == m_byName.end() ? nullptr : found->second;
}

std::string CInstalledFontList::FindFontFilePath(const std::string& name) const {
    auto found = m_paths.find(FoldAscii(name));
    return found == m_paths.end() ? std::string() : found->second;
}

std::unique_ptr<Font> CInstalledFontList::LoadInstalledFont(const InstalledFontRecord* record) const {
    // Looking the name up again and comparing addresses turns away a record of another list, even
    // one with equal contents. The record is read for this, so the pointer must still be live.
    if (!record || record->name.empty() || FindFontRecord(record->name) != record) return nullptr;
    auto font = std::make_unique<Font>();
    if (!font->LoadInstalled(record->filePath, record->faceIndex)) return nullptr;
    return font;
}

}  // namespace XK
