/*
 * Keeps a document's loaded fonts and hands out plain pointers to fonts its maps own. A lookup
 * goes from the ID to its own font, then through one share to the owner's font. Checksums are
 * recorded both ways, from ID to checksum and from checksum to IDs, so that a loader can find
 * candidates for sharing and ForgetFont can undo both records. A separate byte count refuses
 * further programs once the budget would be passed.
 */
#include "ofd/font/CDocFontCache.h"

#include <algorithm>
#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/font/FontNames.h"
#include "ofd/pdfext/Font.h"

namespace XK {

// The document's accessor lives with the cache so that the document's
// files need not know its definition. The caller holds the font lock,
// which also guards the first creation.
CDocFontCache* CDocument::GetFontCache() {
    if (!m_fontCache) m_fontCache = std::make_shared<CDocFontCache>();
    return m_fontCache.get();
}

CDocFontCache::CDocFontCache() = default;
CDocFontCache::~CDocFontCache() = default;

// The signed step matters for bytes from 0x80 up, which subtract: 0x01 then 0xFF gives 1, then 31
// * 1 - 1 = 30. Unsigned arithmetic makes overflow wrap. Empty input gives 0, the value
// FindChecksum returns for no record.
uint32_t CDocFontCache::Checksum(const uint8_t* data, size_t size) {
    uint32_t h = 0;
    for (size_t i = 0; i < size; ++i) {
        const auto b = static_cast<int8_t>(data[i]);
        h = 31u * h + static_cast<uint32_t>(static_cast<int32_t>(b));
    }
    return h;
}

Font* CDocFontCache::FindFont(const std::string& idText) const {
    auto found = m_fonts.find(idText);
    if (found != m_fonts.end()) return found->second.get();
    auto shared = m_sharedFonts.find(idText);
    if (shared == m_sharedFonts.end()) return nullptr;
    found = m_fonts.find(shared->second);
    return found == m_fonts.end() ? nullptr : found->second.get();
}

Font* CDocFontCache::FindOwnFont(const std::string& idText) const {
    auto found = m_fonts.find(idText);
    return found == m_fonts.end() ? nullptr : found->second.get();
}

// The owner must have its own entry in m_fonts, so one hop in FindFont is enough. A repeated call
// points the ID to the new owner.
void CDocFontCache::ShareFont(const std::string& idText, const std::string& ownerIdText) {
    if (idText == ownerIdText || m_fonts.find(ownerIdText) == m_fonts.end()) return;
    m_sharedFonts.insert_or_assign(idText, ownerIdText);
}

Font* CDocFontCache::AddFont(const std::string& idText, std::unique_ptr<Font> font) {
    if (!font) return nullptr;
    return m_fonts.try_emplace(idText, std::move(font)).first->second.get();
}

Font* CDocFontCache::GetDefaultFont() {
    if (!m_defaultFont) m_defaultFont = LoadDefaultFont();
    return m_defaultFont.get();
}

void CDocFontCache::RemoveFont(const std::string& idText) {
    m_fonts.erase(idText);
    // The ID's own share, and every share of its font, go with it.
    m_sharedFonts.erase(idText);
    std::erase_if(m_sharedFonts, [&idText](const auto& share) { return share.second == idText; });
}

uint32_t CDocFontCache::FindChecksum(const std::string& idText) const {
    auto found = m_checksums.find(idText);
    return found == m_checksums.end() ? 0 : found->second;
}

// The first checksum recorded stays; another one is taken only after RemoveChecksum, which
// ForgetFont calls.
void CDocFontCache::SetChecksum(const std::string& idText, uint32_t checksum) {
    m_checksums.try_emplace(idText, checksum);
}

void CDocFontCache::RemoveChecksum(const std::string& idText) { m_checksums.erase(idText); }

std::vector<std::string> CDocFontCache::FindIDsByChecksum(uint32_t checksum) const {
    auto found = m_idsByChecksum.find(checksum);
    return found == m_idsByChecksum.end() ? std::vector<std::string>() : found->second;
}

void CDocFontCache::AddIDForChecksum(uint32_t checksum, const std::string& idText) {
    std::vector<std::string>& ids = m_idsByChecksum[checksum];
    if (std::find(ids.begin(), ids.end(), idText) == ids.end()) ids.push_back(idText);
}

void CDocFontCache::RemoveIDForChecksum(uint32_t checksum, const std::string& idText) {
    auto found = m_idsByChecksum.find(checksum);
    if (found == m_idsByChecksum.end()) return;
    std::vector<std::string>& ids = found->second;
    ids.erase(std::remove(ids.begin(), ids.end(), idText), ids.end());
    if (ids.empty()) m_idsByChecksum.erase(found);
}

Font* CDocFontCache::FindSystemFont(const std::string& familyName) const {
    auto found = m_systemFonts.find(familyName);
    return found == m_systemFonts.end() ? nullptr : found->second.get();
}

Font* CDocFontCache::AddSystemFont(const std::string& familyName, std::unique_ptr<Font> font) {
    if (!font) return nullptr;
    return m_systemFonts.try_emplace(familyName, std::move(font)).first->second.get();
}

void CDocFontCache::ForgetFont(const std::string& idText) {
    RemoveFont(idText);
    // Read before RemoveChecksum, because this value is the key to the ID's record in
    // m_idsByChecksum.
    const uint32_t checksum = FindChecksum(idText);
    if (checksum != 0) {
        RemoveChecksum(idText);
        RemoveIDForChecksum(checksum, idText);
    }
}

bool CDocFontCache::ChargeProgramBytes(uint64_t bytes) {
    // The first test keeps the subtraction from wrapping below zero, and subtracting instead of
    // adding avoids overflow. With a budget of 100 and 70 charged, 40 is refused (70 > 60) and 30
    // is accepted, filling the budget exactly.
    if (bytes > m_programBudget || m_programBytes > m_programBudget - bytes) return false;
    m_programBytes += bytes;
    return true;
}

}  // namespace XK
