// A font resource: names, style, charset and the font program file.
//
// The font program lives in the package under FontFile (resolved against
// the resource part's BaseLoc). New data is never written at once: it
// becomes an added part of the document and reaches the package at the next
// save; a removed file is deleted at that save and stays readable until then.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/package/IFileStream.h"
#include "ofd/page/CResourceObject.h"

namespace XK {

enum FontStyleBit : uint32_t {
    kFontSerif = 0x1,
    kFontBold = 0x2,
    kFontItalic = 0x4,
    kFontFixedWidth = 0x8,
};

// File state bits of fonts and multimedia objects.
enum ResourceFileState : uint32_t {
    kFileInPackage = 0x1,   // the file exists in the package
    kFileInAdded = 0x2,     // look in the document's added parts first
    kFileRemoved = 0x4,     // fonts: the file is deleted at save, not named
};

// Write bits: the data lies in the added parts and is written from there.
inline constexpr uint32_t kFontFileWriteBit = 0x100;
inline constexpr uint32_t kMediaFileWriteBit = 0x200;
inline constexpr uint32_t kProfileWriteBit = 0x80;

class CFont : public CResourceObject {
public:
    CFont() : CResourceObject(kResourceFont) {}
    ~CFont() override = default;

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element) override;

    const std::wstring& GetFontName() const { return m_fontName; }
    void SetFontName(const std::wstring& name);
    const std::wstring& GetFamilyName() const { return m_familyName; }
    void SetFamilyName(const std::wstring& name);
    uint32_t GetStyle() const { return m_style; }
    // ORs the bits in; reports only when none of them was set before.
    void AddStyle(uint32_t bits);
    bool IsBold() const { return (m_style & kFontBold) != 0; }
    bool IsItalic() const { return (m_style & kFontItalic) != 0; }
    // 0 none, 1 prc, 2 big5, 3 shift-jis, 4 wansung, 5 johab, 6 thai,
    // 7 arabic, 8 symbol.
    int GetCharset() const { return m_charset; }
    void SetCharset(int code);
    const std::wstring& GetFontFile() const { return m_fontFile; }
    uint32_t GetFileWriteBits() const { return m_writeBits; }
    uint32_t GetFileState() const { return m_stateBits; }

    // ---- the font program --------------------------------------------------
    // Package path of FontFile; empty without FontFile or owner.
    std::wstring GetFontFilePath() const;
    std::wstring GetFontFileDir() const;
    // The program: from the added parts first when they hold newer data,
    // else from the package; empty when neither has it.
    CStreamRef OpenFontFileStream() const;
    // As OpenFontFileStream, read into a memory stream (a stream of size 0
    // is returned as found).
    CStreamRef GetFontFileStream() const;
    // New program data. FontFile is named "Font<ID>_<n>.ttf" when it is
    // empty or newName is set. False for a null stream.
    bool SetFontFileData(const CStreamRef& stream, bool newName);
    // The same for a rebuilt program (font embedding): an existing FontFile
    // receives the data whatever name says; an empty one takes name, or
    // "Font<ID>_<n>.ttf" when name is empty.
    bool SetFontFileStream(const CStreamRef& stream, const std::wstring& name);
    // Uses the file of another font of the same document: the source's
    // FontFile when both files lie in one folder, else "/" + its package
    // path. With markOldDeleted this font's former file is deleted at save.
    // False for null, itself, another document or a source without file.
    bool CopyFontFileFrom(CFont* source, bool markOldDeleted);
    // Deletes the program at save; FontFile is no longer written. False
    // without document or FontFile.
    bool RemoveFontFile();
    // Copies names, style, charset and the program (as "Font_<n>.<ext>")
    // from a font of another document into this new one.
    bool CopyFrom(CFont* source);

protected:
    void Reset() override;
    void AfterRead() override;
    bool ReadNodeResult(bool) const override { return true; }

private:
    // Common end of SetFontFileData and SetFontFileStream.
    bool StoreFontData(const CStreamRef& stream);
    void FilePass(CSaveContext* context) const;
    // Drops the document's loaded font of this resource after its program
    // changed, so that the next lookup loads the new one.
    void ForgetLoadedFont() const;

    std::wstring m_fontName;
    std::wstring m_familyName;
    uint32_t m_style = 0;
    int m_charset = 0;
    std::wstring m_fontFile;
    uint32_t m_writeBits = 0;
    uint32_t m_stateBits = 0;
};

}  // namespace XK
