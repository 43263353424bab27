// One OFD document of a package: the object behind one DocBody of OFD.xml
// and its document root part (Doc_N/Document.xml).
//
// The document owns its pages, template pages, document-level parts and the
// parsed Document.xml; the registry owns the document (shared pointer) and
// every model object reaches it by its key. The document is used from the
// thread that holds it; the maps that the registry reaches from other threads
// (parts to delete, added part streams, signature part streams) each have a
// lock word of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CSerialFile.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPageArea.h"

namespace XK {

class CPackageArchive;
class CPage;
class CResources;
class CSaveContext;
class CTemplatePage;

// Bits of the present mask (HasPart) and keys of the part paths.
enum DocumentPartBit : uint32_t {
    kPartDocInfo = 0x1,
    kPartDocInfoDir = 0x2,
    kPartPermissions = 0x4,
    kPartPermissionsLoc = 0x8,
    kPartVPreferences = 0x10,
    kPartVPreferencesLoc = 0x20,
    kPartOutlines = 0x40,
    kPartOutlinesLoc = 0x80,
    kPartBookmarks = 0x100,
    kPartBookmarksLoc = 0x200,
    kPartCustomTags = 0x400,
    kPartCustomTagsDir = 0x800,
    kPartExtensions = 0x1000,
    kPartAttachments = 0x4000,
    kPartAttachmentsDir = 0x8000,
    kPartAnnotations = 0x10000,
    kPartAnnotationsDir = 0x20000,
};

// Bits of the load-attempted, changed and removed masks (another layout).
enum DocumentPartChangeBit : uint32_t {
    kChangedOutlines = 0x1,
    kChangedOutlinesDir = 0x2,
    kChangedPermissions = 0x4,
    kChangedPermissionsDir = 0x8,
    kChangedActions = 0x10,  // load-attempted mask only
    kChangedVPreferences = 0x20,
    kChangedVPreferencesDir = 0x40,
    kChangedBookmarks = 0x80,
    kChangedBookmarksDir = 0x100,
    kChangedAnnotations = 0x200,
    kChangedAnnotationsDir = 0x400,
    kChangedCustomTags = 0x800,
    kChangedCustomTagsDir = 0x1000,
    kChangedAttachments = 0x2000,
    kChangedAttachmentsDir = 0x4000,
    kChangedExtensions = 0x8000,
};

class CDocument : public CSerialFile {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // ---- binding -----------------------------------------------------------
    void SetParser(CParser* parser) { m_parser = parser; }
    CParser* GetParser() const { return m_parser; }
    void SetDocumentKey(const std::string& key);
    const std::string& GetDocumentKey() const { return m_key; }
    CPackageArchive* GetPackageArchive() const;

    // Reads the document from its DocBody and its Document.xml.
    bool LoadFromDocBody(XmlNodePtr docBody, DocRef ref);
    // Sets up a new document of the package numbered docNumber: DocRoot
    // "Doc_N/Document.xml", modified, Document.xml dirty and DocBody dirty.
    void InitNew(int docNumber);
    bool IsLoaded() const { return m_loaded; }
    void SetDocRootPath(const std::wstring& path) { m_docRootPath = path; }
    int GetVersionIndex() const { return m_versionIndex; }

    // ---- flags ---------------------------------------------------------------
    bool IsModified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }
    bool IsDocRootModified() const { return m_docRootDirty; }
    void SetDocRootModified(bool value) { m_docRootDirty = value; }
    bool IsDocBodyModified() const { return m_docBodyDirty; }
    // Also marks the parser modified, so that OFD.xml is rewritten.
    void SetDocBodyModified(bool value);
    // 1 when any bit of mask is in the present mask.
    int HasPart(uint32_t mask) const { return (m_presentMask & mask) ? 1 : 0; }
    // The part masks: present (HasPart's bits), and load attempted, changed
    // and removed (DocumentPartChangeBit layout).
    uint32_t GetPresentMask() const { return m_presentMask; }
    uint32_t GetLoadAttemptedMask() const { return m_loadAttemptedMask; }
    uint32_t GetChangedMask() const { return m_changedMask; }
    uint32_t GetRemovedMask() const { return m_removedMask; }
    void SetPartPresent(uint32_t bits, bool on) { Apply(m_presentMask, bits, on); }
    void SetPartLoadAttempted(uint32_t bits, bool on) { Apply(m_loadAttemptedMask, bits, on); }
    void SetPartChanged(uint32_t bits, bool on) { Apply(m_changedMask, bits, on); }
    void SetPartRemoved(uint32_t bits, bool on) { Apply(m_removedMask, bits, on); }
    // The path of a part read lazily (key: its present bit), as Document.xml
    // gives it; empty when none.
    std::wstring GetPartPath(uint32_t presentBit) const;

    // ---- unit IDs ----------------------------------------------------------
    uint32_t GetMaxUnitID() const { return m_maxUnitId; }
    // The next object ID: MaxUnitID + 1, stored; the document is marked
    // modified and Document.xml dirty. -1 once MaxUnitID is exhausted.
    int64_t NewUnitID();

    // ---- paths and parts ---------------------------------------------------------
    // The DocRoot path joined to the empty base (backslashes read as '/'). A
    // document that was not loaded and has none gets "Doc_N/Document.xml"
    // first (and is marked modified and DocBody dirty).
    std::wstring GetDocRootPath();
    // The folder of GetDocRootPath, e.g. "Doc_0".
    std::wstring GetDocDir();
    int GetDocBodyNumber() const { return m_docBodyNumber; }
    // A new stream over a part of the package (deciphered when protected);
    // one reference for the caller; null when absent.
    IFileStream* OpenPartEntry(const std::wstring& path);
    CStreamRef OpenPartStream(const std::wstring& path);
    // Parses a part ('\' turned into '/', leading '/' removed); null when it
    // cannot be read.
    XmlDocHandle* ReadPartXml(const std::wstring& path);
    // Empties the package archive's cache of shared part streams.
    void ReleasePartCache();

    bool MarkPartDeleted(const std::wstring& path);
    bool UnmarkPartDeleted(const std::wstring& path);
    std::set<std::string> GetPartsToDelete();
    void AddPartStream(const std::wstring& path, const CStreamRef& stream);
    void AddPartStreamIfAbsent(const std::wstring& path, const CStreamRef& stream);
    CStreamRef GetAddedPartStream(const std::wstring& path);
    void SetSignatureStream(const std::wstring& path, const CStreamRef& stream);
    CStreamRef GetSignatureStream(const std::wstring& path);
    void ClearSignatureStreams();
    // "base_i.extension" for the first i free in the package and not handed
    // out before; the name without the folder.
    std::wstring NewUniquePartName(const std::wstring& folder, const std::wstring& base,
                                   const std::wstring& extension);

    // ---- CommonData ----------------------------------------------------------
    CPageArea& GetDocPageArea() { return m_pageArea; }
    bool HasPageAreaBox(int box) const {
        return box >= 0 && box <= 4 && m_pageArea.HasAttribute(1u << box);
    }
    bool HasPageAreaRotate() const { return m_pageArea.HasRotate(); }
    int GetPageAreaRotate() const { return m_pageArea.GetRotate(); }
    uint32_t GetDefaultCS() const { return m_defaultCs; }
    // The resource file list of CommonData, in document order.
    struct ResourceFileEntry {
        int kind;          // 1 PublicRes, 0 DocumentRes
        std::wstring path;
        bool splitFolder;  // read from PublicResDir / DocumentResDir
    };
    const std::vector<ResourceFileEntry>& GetResourceFileList() const { return m_resourceFiles; }
    // The document's resource list, made on first request from the
    // resource file list (the split *Dir forms left out).
    CResources* GetResources();

    // ---- pages ---------------------------------------------------------------
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPage* GetPage(int index) const;
    CPage* GetPageByID(uint32_t id) const;
    int GetPageIndex(const CPage* page) const;
    // BaseLoc of a page as read from Document.xml; empty when none.
    std::wstring GetPageLocationAsRead(uint32_t id) const;
    const std::vector<std::wstring>& GetPagePaths() const { return m_pagePaths; }
    int GetTemplatePageCount() const { return static_cast<int>(m_templates.size()); }
    CTemplatePage* GetTemplatePage(int index) const;
    CTemplatePage* GetTemplatePageByID(uint32_t id) const;

    // ---- fonts ---------------------------------------------------------------
    void SetFontEmbedMode(int mode) { m_fontEmbedMode = mode; }
    int GetFontEmbedMode() const { return m_fontEmbedMode; }
    bool MarkFontForEmbedding(uint32_t fontId);
    const std::map<uint32_t, int>& GetFontsMarkedForEmbedding() const { return m_markedFonts; }

    // ---- saving --------------------------------------------------------------
    // The Document.xml writer, then every part's own files. Always true.
    bool WritePart(CSaveContext* context) override;
    // Every package path the document references.
    void ListPartPaths(std::vector<std::wstring>& paths);

private:
    static void Apply(uint32_t& mask, uint32_t bits, bool on) {
        mask = on ? (mask | bits) : (mask & ~bits);
    }
    void MarkUnknownContent();
    bool ReadCommonData(XmlNodePtr commonData);
    bool ReadPages(XmlNodePtr pages);
    void ReadTemplatePage(XmlNodePtr element);
    XmlNodePtr BuildCommonData();
    XmlNodePtr BuildPages();
    void AppendDocumentParts(XmlNodePtr root);
    void AppendCopy(XmlNodePtr root, const char* name, const char* partner);
    void AppendPathElement(XmlNodePtr root, const char* name, uint32_t presentBit,
                           uint32_t removedBit);
    void WriteFileParts(CSaveContext* context);

    CParser* m_parser = nullptr;
    std::string m_key;
    XmlNodePtr m_docBody = nullptr;
    XmlDocumentPtr m_sourceDocumentXml;
    int m_docBodyNumber = 0;
    int m_versionIndex = -1;
    std::wstring m_docRootPath;

    std::vector<std::unique_ptr<CPage>> m_pages;
    std::unordered_map<uint32_t, CPage*> m_pageById;
    std::unordered_map<uint32_t, std::wstring> m_pageLocations;
    std::vector<std::wstring> m_pagePaths;
    std::vector<std::unique_ptr<CTemplatePage>> m_templates;
    int64_t m_pageFileCounter = -1;
    int64_t m_templateFileCounter = -1;

    uint32_t m_maxUnitId = 0;
    CPageArea m_pageArea;
    std::vector<ResourceFileEntry> m_resourceFiles;
    std::unique_ptr<CResources> m_resources;
    uint32_t m_defaultCs = 0;

    bool m_loaded = false;
    bool m_modified = false;
    bool m_docRootDirty = false;
    bool m_docBodyDirty = false;
    uint32_t m_presentMask = 0;
    uint32_t m_loadAttemptedMask = 0;
    uint32_t m_changedMask = 0;
    uint32_t m_removedMask = 0;
    // Paths of parts read lazily, as found in Document.xml.
    std::map<uint32_t, std::wstring> m_partPaths;

    LockWordPtr m_deleteLock;
    std::set<std::string> m_partsToDelete;
    std::set<std::wstring> m_reservedNames;
    LockWordPtr m_addedLock;
    std::unordered_map<std::string, CStreamRef> m_addedStreams;
    LockWordPtr m_signatureLock;
    std::unordered_map<std::string, CStreamRef> m_signatureStreams;
    LockWordPtr m_fontLock;

    int m_fontEmbedMode = 2;
    std::map<uint32_t, int> m_markedFonts;
};

}  // namespace XK
