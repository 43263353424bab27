// A page of an OFD document, as far as the document layer needs it: its ID,
// its document's key, the BaseLoc of its content part and the flags the
// Document.xml reader and writer use. The content model (layers, graphic
// objects, annotations) is not held here yet. A page made in memory (a new
// or copied page) holds its content part as XML text and writes it on save;
// a page read from the package writes its stored part by the
// unchanged-part rules of the save context.
//
// A page is owned by its document and used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "ofd/document/CSerialFile.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CResources;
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
    std::wstring GetFilePath() const;

    // The content part held in memory (UTF-8 XML text of the Page element);
    // a page holding one writes it on every save.
    void SetContentXml(std::string text);
    bool HasContentXml() const { return m_hasContent; }
    const std::string& GetContentXml() const { return m_content; }
    // The page's content part parsed: the held text, else the stored part
    // (through the registry). Owned by the caller; null when neither exists
    // or it cannot be parsed.
    XmlDocHandle* ReadContentXml() const;

    // Fills this page from source through a context that carries an ID
    // map: the Area and other page-level elements as they are, the Template
    // references with their TemplateID mapped, and the Content and Actions
    // with every object ID drawn anew and every resource, draw-parameter,
    // composite-unit and attachment reference mapped. While it runs the
    // map's source page is the source when that page has own resources.
    // The page's own resource files (PageRes) are not copied yet: they wait
    // for the resource model. The result is held as this page's content
    // part. False (this page unchanged) without a context with a map, for a
    // null source, a source whose part cannot be read, and when an ID
    // cannot be given.
    bool CopyFrom(CSaveContext* context, const CPage* source);
    // Appends the annotations of the source page (those the filter of
    // CAnnots::BuildPageAnnotXml does not exclude) to this page's list,
    // with IDs renumbered through the context; this page is an existing
    // page of its document. Always true.
    bool CopyAnnotationsFrom(CSaveContext* context, const CPage* source, uint32_t filter);

    // Whether a resource with this ID is in the page's own resource files
    // (PageRes), read once on first use.
    bool HasPageResource(uint32_t id) const;
    bool HasPageResources() const;

    // ---- page resources (CPage_resources.cpp) ----
    // The page's own resource list: its PageRes parts, read on the first
    // request from the content part (folder of the part). Owned by the page;
    // never null.
    CResources* GetPageRes();

    // The highest ID the page uses: its own, and every ID in its content
    // part and its own resource files at any depth. Reads what it needs and
    // keeps nothing. When the content model lands, a loaded page walks its
    // objects here instead of the stored part.
    uint32_t FindMaxUsedID() const;

    // Writes the page's annotation lists (those of the document's index and
    // of each index of its annotation directory), then the held content
    // part (rewritten); else a page not read from the package writes an
    // empty Page part; else the stored part is copied when the context must
    // copy unchanged parts, kept when it keeps unchanged parts, else
    // nothing. True.
    bool WritePart(CSaveContext* context) override;

private:
    // The annotation step of WritePart; nothing for template pages.
    void WriteAnnotations(CSaveContext* context) const;
    void LoadPageResourceIDs() const;

    uint32_t m_id = 0;
    std::wstring m_baseLoc;
    mutable std::wstring m_filePath;  // cache of GetFilePath
    std::string m_content;
    bool m_hasContent = false;
    mutable std::unordered_set<uint32_t> m_pageResourceIds;
    mutable bool m_pageResourcesRead = false;
    bool m_modified = false;
    bool m_loadPending = false;
    bool m_template = false;
    // ---- state of CPage_resources.cpp ----
    std::shared_ptr<CResources> m_pageRes;
};

}  // namespace XK
