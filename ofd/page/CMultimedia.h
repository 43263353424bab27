// A multimedia resource (image, sound, video) and its media file. The file
// is handled like a font program (see CFont.h), without a removed state.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/package/IFileStream.h"
#include "ofd/page/CResourceObject.h"

namespace XK {

class CMultimedia : public CResourceObject {
public:
    CMultimedia() : CResourceObject(kResourceMultimedia) {}
    ~CMultimedia() override = default;

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element) override;

    const std::wstring& GetMediaType() const { return m_type; }
    void SetMediaType(const std::wstring& type);
    const std::wstring& GetFormat() const { return m_format; }
    void SetFormat(const std::wstring& format);
    const std::wstring& GetMediaFile() const { return m_mediaFile; }
    // MediaFile after its last '/' or '\'.
    std::wstring GetMediaFileName() const;
    uint32_t GetFileWriteBits() const { return m_writeBits; }
    uint32_t GetFileState() const { return m_stateBits; }

    std::wstring GetMediaFilePath() const;
    std::wstring GetMediaFileDir() const;
    CStreamRef OpenMediaFileStream() const;
    CStreamRef GetMediaFileStream() const;
    // New data; an empty MediaFile is named "<base>_<n>.<extension>".
    bool SetMediaFileData(const CStreamRef& stream, const std::wstring& base,
                          const std::wstring& extension);
    bool CopyMediaFileFrom(CMultimedia* source, bool markOldDeleted);
    bool RemoveMediaFile();
    // Type, Format and the file (as "image_<n>.<ext>") from another document.
    bool CopyFrom(CMultimedia* source);

protected:
    void Reset() override;
    void AfterRead() override;

private:
    void FilePass(CSaveContext* context) const;
    void ForgetBitmap() const;

    std::wstring m_type;
    std::wstring m_format;
    std::wstring m_mediaFile;
    uint32_t m_writeBits = 0;
    uint32_t m_stateBits = 0;
};

}  // namespace XK
