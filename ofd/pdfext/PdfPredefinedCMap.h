// The predefined CMaps of PDF's CJK fonts as MuPDF carries them
// ("UniGB-UCS2-H", "ETenms-B5-H", "90ms-RKSJ-H", "KSCms-UHC-H" and the
// other names MuPDF knows), for writers that name a font without its
// program: the codespace of the encoding and the CID of a character code.
// Also the glyph names that a simple font's Differences array gives.
//
// This header shows no MuPDF type. A loaded CMap is read-only and may be
// used from any thread; loading and dropping take the thread's context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace XK {

// Codes of `bytes` bytes from low to high (each byte of the code within
// the bytes of low and high at its place).
struct CMapCodeRange {
    int bytes = 1;
    uint32_t low = 0;
    uint32_t high = 0;
};

class PredefinedCMap {
public:
    // Null when MuPDF has no CMap of that name.
    static std::unique_ptr<PredefinedCMap> Load(const std::string& name);
    ~PredefinedCMap();
    PredefinedCMap(const PredefinedCMap&) = delete;
    PredefinedCMap& operator=(const PredefinedCMap&) = delete;

    const std::string& Name() const { return m_name; }
    const std::vector<CMapCodeRange>& Codespace() const { return m_codespace; }
    // The CID of the code that the bytes form as a whole; 0 when they are
    // not one code of the codespace or the CMap maps it nowhere.
    uint32_t CidOfCode(const std::string& bytes) const;

private:
    PredefinedCMap() = default;
    std::string m_name;
    std::vector<CMapCodeRange> m_codespace;
    void* m_cmap = nullptr;  // pdf_cmap
};

// The glyph name of a Unicode value for an encoding's Differences: a name
// of the Adobe glyph list that maps back to the value, else "uniXXXX"
// (or "uXXXXX" above the BMP), which PDF readers resolve by the same list's
// rule; ".notdef" for 0.
std::string GlyphNameOfUnicode(uint32_t unicode);

}  // namespace XK
