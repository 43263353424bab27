// The font cache of one OFD document: the loaded font of each font
// resource (by the ID text that text objects name in their Font
// attribute), the checksums of the font programs so that byte-identical
// programs of different resources share one font, and the installed fonts
// that the text drawing resolved by family name.
//
// The font programs one document may read add up to a budget (128 MB by
// default, far above real documents, whose embedded fonts are a few MB):
// past it, a font's program is not read and an installed font stands in,
// so a package of many huge font programs costs bounded time and memory.
//
// There is no other size limit and no eviction: an entry goes when its resource's
// program changes (ForgetFont) or with the document. An ID whose program
// equals another ID's is kept as a share of that ID's font, so later text of
// the ID neither reads nor compares its program again; a share goes with
// either ID's font.
//
// Threads: the cache does not lock. Its document's font lock
// (CDocument::GetFontLock) guards every call; the front ends of
// FontLookup.h take it. Fonts handed out are owned by the cache and stay
// valid until forgotten or until the document goes; they may be used by
// any thread (see Font.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace XK {

class Font;

class CDocFontCache {
public:
    CDocFontCache();
    ~CDocFontCache();
    CDocFontCache(const CDocFontCache&) = delete;
    CDocFontCache& operator=(const CDocFontCache&) = delete;

    // The checksum of a font program: h = 31 * h + b over its bytes, each
    // taken as a signed byte, modulo 2^32.
    static uint32_t Checksum(const uint8_t* data, size_t size);

    // ---- fonts by ID text ------------------------------------------------------
    // The font of the ID, its own or the one it shares.
    Font* FindFont(const std::string& idText) const;
    // The font loaded for the ID itself, never a share.
    Font* FindOwnFont(const std::string& idText) const;
    // Takes the font; an ID already present keeps its font (the new one is
    // destroyed). The cached font, or null for a null font.
    Font* AddFont(const std::string& idText, std::unique_ptr<Font> font);
    void RemoveFont(const std::string& idText);
    // The ID answers with the font of ownerIdText from now on (whose program
    // is byte-identical); nothing when the owner has no font of its own.
    void ShareFont(const std::string& idText, const std::string& ownerIdText);

    // ---- program checksums -------------------------------------------------------
    // 0 when none is recorded.
    uint32_t FindChecksum(const std::string& idText) const;
    void SetChecksum(const std::string& idText, uint32_t checksum);
    void RemoveChecksum(const std::string& idText);
    // The IDs whose fonts were loaded from programs of this checksum, in the
    // order they were recorded. Equal checksums do not prove equal
    // programs: the caller compares the bytes before it shares a font.
    std::vector<std::string> FindIDsByChecksum(uint32_t checksum) const;
    void AddIDForChecksum(uint32_t checksum, const std::string& idText);
    void RemoveIDForChecksum(uint32_t checksum, const std::string& idText);

    // ---- installed fonts by family name ------------------------------------------
    Font* FindSystemFont(const std::string& familyName) const;
    // As AddFont.
    Font* AddSystemFont(const std::string& familyName, std::unique_ptr<Font> font);

    // ---- the default font ---------------------------------------------------------
    // The one font for text whose Font names no resource at all (the
    // installed stand-in of SimSun, FontNames.h), loaded on first use; null
    // when none loads, and the next call tries again.
    Font* GetDefaultFont();

    // After a resource's program changed: its font, its checksum and its
    // record under that checksum go, so that the next lookup loads the new
    // program.
    void ForgetFont(const std::string& idText);

    size_t GetFontCount() const { return m_fonts.size(); }

    // How many times a font program was read from its part to be compared or
    // loaded (a diagnostic: each ID should cost one read at most).
    void CountProgramRead() { ++m_programReads; }
    size_t GetProgramReadCount() const { return m_programReads; }

    // Charges a program of this many bytes to the document's budget before
    // it is read; false, charging nothing, when it would pass the budget.
    static constexpr uint64_t kDefaultProgramBudget = uint64_t{128} * 1024 * 1024;
    bool ChargeProgramBytes(uint64_t bytes);
    uint64_t GetProgramBytesCharged() const { return m_programBytes; }
    void SetProgramBudget(uint64_t bytes) { m_programBudget = bytes; }
    uint64_t GetProgramBudget() const { return m_programBudget; }

private:
    std::unordered_map<std::string, std::unique_ptr<Font>> m_fonts;
    std::unordered_map<std::string, std::string> m_sharedFonts;  // ID -> ID owning the font
    std::unordered_map<std::string, uint32_t> m_checksums;
    std::unordered_map<uint32_t, std::vector<std::string>> m_idsByChecksum;
    std::unordered_map<std::string, std::unique_ptr<Font>> m_systemFonts;
    std::unique_ptr<Font> m_defaultFont;
    size_t m_programReads = 0;
    uint64_t m_programBytes = 0;
    uint64_t m_programBudget = kDefaultProgramBudget;
};

}  // namespace XK
