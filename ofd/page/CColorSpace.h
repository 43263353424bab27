// A colour-space resource: type (1 gray, 2 RGB, 3 CMYK), bits per
// component, an optional ICC profile file and palette.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

class CColorSpace : public CResourceObject, public IColorSpaceValues {
public:
    CColorSpace() : CResourceObject(kResourceColorSpace) {}
    ~CColorSpace() override = default;

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element) override;

    int GetType() const override { return m_spaceType; }
    // Code 0 changes nothing; otherwise the code and its canonical text
    // ("GRAY", "RGB", "CMYK") are stored.
    void SetType(int code);
    const std::wstring& GetTypeText() const { return m_typeText; }
    int GetBitsPerComponent() const override { return m_bitsPerComponent; }
    void SetBitsPerComponent(int bits);
    const std::wstring& GetProfile() const { return m_profile; }
    // The palette entries as written; empty when there is none.
    const std::vector<std::wstring>& GetPalette() const override;
    bool HasPalette() const { return m_palette != nullptr; }
    int GetPaletteCount() const { return m_palette ? static_cast<int>(m_palette->size()) : 0; }
    std::wstring GetPaletteEntry(int index) const;
    uint32_t GetProfileWriteBits() const { return m_writeBits; }
    uint32_t GetProfileState() const { return m_stateBits; }

    std::wstring GetProfilePath() const;
    // From the added parts when the profile was set there, else the package.
    CStreamRef OpenProfileStream() const;
    // Type, bits and palette, and the profile as "profile_<n>.icc", from
    // another document. False, nothing changed, for a colour space read
    // from a part.
    bool CopyFrom(CColorSpace* source);

protected:
    void Reset() override;

private:
    void FilePass(CSaveContext* context) const;

    int m_spaceType = 2;
    std::wstring m_typeText;
    int m_bitsPerComponent = 8;
    std::wstring m_profile;
    std::unique_ptr<std::vector<std::wstring>> m_palette;
    uint32_t m_writeBits = 0;
    uint32_t m_stateBits = 0;
};

}  // namespace XK
