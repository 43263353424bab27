// One attachment of a document: its record in the attachment list
// (Attachs/Attachments.xml) and the attached file, stored as a package entry
// next to the list and named by FileLoc.
//
// Name, Format, Usage and FileLoc are document input: the model passes them
// on unchanged and resolves FileLoc inside the package only (never as a local
// path). An attachment is owned by its list (CAttachments) from its insertion
// on; one made with Create and never inserted belongs to the caller. Used on
// the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CAttachments;

class CAttachment : public CSerialObject {
public:
    // Data-state bit: new data was given and is written on save.
    static constexpr uint32_t kDataNew = 0x80;
    // File-state bits: the file is in the package (FileLoc read from the
    // list); the file is held among the document's added parts.
    static constexpr uint32_t kFileInPackage = 1;
    static constexpr uint32_t kFileAdded = 2;
    // Files up to this size are copied into memory by CopyFrom; larger ones
    // share the source's stream.
    static constexpr int64_t kCopyInMemoryLimit = 67108864;

    CAttachment() = default;
    ~CAttachment() override = default;
    CAttachment(const CAttachment&) = delete;
    CAttachment& operator=(const CAttachment&) = delete;

    // A new attachment with the defaults (visible, everything else empty).
    static std::unique_ptr<CAttachment> Create();

    // The list that holds the attachment (set by the list); null for none.
    CAttachments* GetOwner() const { return m_owner; }
    void SetOwner(CAttachments* owner) { m_owner = owner; }

    // Setters compare first; a change of an owned attachment marks the list
    // changed and the document modified.
    uint32_t GetID() const { return m_id; }
    void SetID(uint32_t id) { m_id = id; }
    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name);
    const std::wstring& GetFormat() const { return m_format; }
    void SetFormat(const std::wstring& format);
    // Dates are kept as text ("yyyy-MM-ddThh:mm:ss" when the application
    // writes them), never parsed.
    const std::wstring& GetCreationDate() const { return m_creationDate; }
    void SetCreationDate(const std::wstring& text);
    const std::wstring& GetModDate() const { return m_modDate; }
    void SetModDate(const std::wstring& text);
    float GetSize() const { return m_size; }
    void SetSize(float size);
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    // "external" marks an attachment without data of its own in the package.
    const std::wstring& GetUsage() const { return m_usage; }
    void SetUsage(const std::wstring& usage);
    // FileLoc comes from the list or from SetFileData; there is no setter.
    const std::wstring& GetFileLoc() const { return m_fileLoc; }
    // The package path of the file: the list's folder joined with FileLoc;
    // empty without an owner or a FileLoc.
    std::wstring GetFilePath() const;
    uint32_t GetDataState() const { return m_dataState; }
    uint32_t GetFileState() const { return m_fileState; }

    // Takes over the caller's reference to the stream and makes it the
    // attachment's data. An attachment without FileLoc gets a new file name
    // from name and extension ("Attach", "dat" when empty), unique in the
    // list's folder; without an owner in a registered document the name is a
    // GUID and the extension. False (nothing changed) for a null stream.
    bool SetFileData(IFileStream* stream, const std::wstring& name, const std::wstring& extension);
    // The attached file: the added data, else the package entry; null
    // without an owner or a file. The stream stays owned by the document (it
    // is held by its added parts or its archive's cache): do not release it.
    IFileStream* OpenFileStream();
    // The same, with a reference of the caller's own.
    CStreamRef OpenFileStreamShared();

    // Copies the fields of source and, unless source is "external" (then
    // FileLoc only), its data into a new file of this attachment's list:
    // in memory up to kCopyInMemoryLimit, else the source stream shared.
    // Reports no change (the insertion did). True.
    bool CopyFrom(CAttachment* source);

    // Reads the record ("Attachment" element); false only for null.
    bool ParseNode(XmlNodePtr element);
    // By the context's stage: 1 the element and the file; 2 the element
    // only; 3 the file only (null is returned). The name is ignored.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

private:
    // Marks the owning list changed and its document modified.
    void ReportChange();
    // A free file name (without folder) for base.extension in the list's
    // folder, reserved in the document.
    std::wstring NewFileName(const std::wstring& base, const std::wstring& extension);

    CAttachments* m_owner = nullptr;
    uint32_t m_id = 0;
    std::wstring m_name;
    std::wstring m_format;
    std::wstring m_creationDate;
    std::wstring m_modDate;
    float m_size = 0.0f;
    bool m_visible = true;
    std::wstring m_usage;
    std::wstring m_fileLoc;
    uint32_t m_dataState = 0;
    uint32_t m_fileState = 0;
};

}  // namespace XK
