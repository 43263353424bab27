// A page of an OFD document, as far as the document layer needs it: its ID,
// its document's key, the BaseLoc of its content part and the flags the
// Document.xml reader and writer use. The page content itself (layers,
// resources, annotations) is not held here yet; a page always writes its
// content part by the unchanged-part rules of the save context.
//
// A page is owned by its document and used on the document's thread.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/document/CSerialFile.h"

namespace XK {

class CSaveContext;

class CPage : public CSerialFile {
public:
    CPage() = default;
    ~CPage() override = default;
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // A new empty page: no ID, no key, no BaseLoc, not modified, not read
    // from the package. Owned by the caller.
    static CPage* Create();

    void SetID(uint32_t id) { m_id = id; }
    uint32_t GetID() const { return m_id; }
    void SetDocumentKey(const std::string& key);
    const std::string& GetDocumentKey() const { return m_documentKey; }
    void SetBaseLoc(const std::wstring& baseLoc);
    const std::wstring& GetBaseLoc() const { return m_baseLoc; }

    // Sets the modified byte and marks the document modified through the
    // registry; with alsoDocumentXml the document's Document.xml too.
    void SetModified(bool value, bool alsoDocumentXml);
    // Stores the byte without marking anything (pages being created or read).
    void SetModifiedFlag(bool value) { m_modified = value; }
    bool IsModified() const { return m_modified; }

    // The page's content part exists in the package and is read on demand.
    void SetLoadPending(bool value) { m_loadPending = value; }
    bool IsLoadPending() const { return m_loadPending; }

    void SetTemplatePage(bool value) { m_template = value; }
    bool IsTemplatePage() const { return m_template; }

    // The package path of the content part: the document folder joined with
    // BaseLoc, worked out through the registry and cached; empty while the
    // document is not registered.
    std::wstring GetFilePath();

    // Copies the stored content part when the context must copy unchanged
    // parts, keeps it when it keeps unchanged parts, else nothing. True.
    bool WritePart(CSaveContext* context) override;

private:
    uint32_t m_id = 0;
    std::wstring m_baseLoc;
    std::wstring m_filePath;  // cache of GetFilePath
    bool m_modified = false;
    bool m_loadPending = false;
    bool m_template = false;
};

}  // namespace XK
