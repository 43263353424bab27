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

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CAnnotationsDir.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CAttachmentsDir.h"
#include "ofd/document/CCTags.h"
#include "ofd/document/CCTagsDir.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CBookmarksDir.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CExtensions.h"
#include "ofd/document/COutlinesDir.h"
#include "ofd/document/CPageAreaScans.h"
#include "ofd/document/CPermissions.h"
#include "ofd/document/CSerialFile.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/document/CVersions.h"
#include "ofd/document/ReadPageList.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPageArea.h"

namespace XK {

class CDocFontCache;
class CGlyphCache;
class CPackageArchive;
class CPage;
class CResources;
class CSaveContext;
class CSign;
class CSigns;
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

    // ---- paths and parts ---------------------------------------------------------
    // The DocRoot path joined to the empty base (backslashes read as '/'). A
    // document that was not loaded and has none gets "Doc_N/Document.xml"
    // first (and is marked modified and DocBody dirty).
    std::wstring GetDocRootPath();
    // The DocRoot text of the DocBody the document was read from, joined to
    // the empty base (a chosen version may have named another root); empty
    // without a DocBody or a DocRoot in it.
    std::wstring GetDocRootFromDocBody() const;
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
    CStreamRef FindAddedPartStream(const std::wstring& path);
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
    // Stores the DefaultCS colour-space ID (0: none); marks nothing.
    void SetDefaultCS(uint32_t id) { m_defaultCs = id; }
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
    // The page parts as read (Document.xml order).
    std::vector<std::wstring> GetPagePaths() const;
    int GetTemplatePageCount() const { return static_cast<int>(m_templates.size()); }
    CTemplatePage* GetTemplatePage(int index) const;
    CTemplatePage* GetTemplatePageByID(uint32_t id) const;

    // ---- fonts ---------------------------------------------------------------
    void SetFontEmbedMode(int mode) { m_fontEmbedMode = mode; }
    int GetFontEmbedMode() const { return m_fontEmbedMode; }
    bool MarkFontForEmbedding(uint32_t fontId);
    const std::map<uint32_t, int>& GetFontsMarkedForEmbedding() const { return m_markedFonts; }
    // The document's font cache (ofd/font/CDocFontCache.h), made on the
    // first call; defined with the cache. Read and change the cache only
    // while holding GetFontLock(), a mutex because a miss loads the font
    // (entry reads, fontconfig, FreeType) under it.
    CDocFontCache* GetFontCache();
    std::mutex& GetFontLock() const { return m_fontLock; }

    // ---- glyph outlines ------------------------------------------------------
    // The document's cache of weighted glyph outlines (ofd/pdfext/
    // CGlyphCache.h), shared by all text drawing of the document; made on
    // the first call, from any thread. Defined with the text drawing
    // (ofd/render/CTextRip.cpp).
    CGlyphCache* GetGlyphCache();

    // ---- document information, permissions, viewer preferences --------------
    // (CDocument_info.cpp)
    // Each form of a part is refused while the other exists. Objects handed
    // out are owned by the document; the split forms (CDocInfoDir,
    // CPermissionsDir, CVPreferencesDir) need ofd/document/CSplitPartDir.h.

    // The inline DocInfo of the DocBody, read on first request. Null when the
    // DocBody names a split folder ("DocInfoRoot"), whatever create says;
    // without either element, create gives a new empty DocInfo (held, but
    // not counted present) and false gives null.
    CDocInfo* GetDocInfo(bool create);
    // A new split form in "DocInfos"; null when either form exists.
    CDocInfoDir* CreateDocInfoDir();
    // The split form named by "DocInfoRoot", scanned on first request.
    CDocInfoDir* GetDocInfoDir();
    // The inline DocInfo (kind set to 1) or else the split form (kind 2):
    // the one pointer of the pair that is not null. Both null and kind
    // unchanged when there is neither.
    std::pair<CDocInfo*, CDocInfoDir*> GetDocInfoObject(int& kind);
    // The inline DocInfo, else that of the split form's highest-numbered
    // file, else null.
    CDocInfo* GetCurrentDocInfo();
    // The DocBody's document information for a save (the creators call it):
    // the split folder writes its files and, with a docBody to build,
    // "ofd:DocInfoRoot" is appended; otherwise the inline DocInfo (made when
    // missing, so that every DocBody carries one) is appended, or, without a
    // docBody, only writes its cover file. False for a null context.
    bool WriteDocInfo(CSaveContext* context, XmlNodePtr docBody);

    // False when the split form exists, and (unless the inline form was
    // removed) when the permissions equal the held ones; then nothing is
    // marked.
    bool SetPermissions(const CPermissions& permissions);
    // False when removed or absent.
    bool GetPermissions(CPermissions& permissions);
    // True also when the document has none.
    bool RemovePermissions();
    // A new split form in "Permissions"; null when either form exists.
    CPermissionsDir* CreatePermissionsDir();
    CPermissionsDir* GetPermissionsDir();

    // As the permissions; the element name is copied but not compared.
    bool SetVPreferences(const CVPreferences& preferences);
    bool GetVPreferences(CVPreferences& preferences);
    // False when the document has no inline preferences.
    bool RemoveVPreferences();
    CVPreferencesDir* CreateVPreferencesDir();
    CVPreferencesDir* GetVPreferencesDir();

    // ---- page tree and template pages (CDocument_pages.cpp) ------------------
    // Indexes are read as unsigned: a negative index is past every end.
    // "Marks the document changed" sets the modified and Document.xml flags.

    // Box 0..4 of the document PageArea (marks the document changed; an index
    // above 4 changes no box). GetPageArea leaves out untouched above 4.
    void SetPageArea(int box, const OfdBox& value);
    OfdBox& GetPageArea(OfdBox& out, int box) const;

    // A new page with a fresh ID and the next "Pages/Page_N/Content.xml",
    // inserted before index (appended when index is not below the count);
    // null when no ID can be given. Owned by the document.
    CPage* InsertPage(int index);
    // Removes the page; with deleteFiles a content part read from the
    // package is deleted on save; with deleteSignatures the signatures
    // whose stamps all lie on the page go too, with their files. False for
    // a bad index.
    bool DeletePage(int index, bool deleteFiles, bool deleteSignatures);
    // Moves the page so that it ends at newIndex; true unmarked when it is
    // there already.
    bool MovePage(uint32_t pageId, int newIndex);
    // True and marked also for equal indexes.
    bool SwapPages(int index1, int index2);
    bool SwapPagesByID(uint32_t id1, uint32_t id2);

    // As InsertPage, with "Temps/Temp_N/Content.xml".
    CTemplatePage* InsertTemplatePage(int index);
    // The content part is not deleted on save.
    bool DeleteTemplatePage(int index);
    // Stored content parts are deleted on save. False (unmarked) with none.
    bool DeleteAllTemplatePages();
    int GetTemplatePageIndex(const CTemplatePage* page) const;

    // Import from another open document (or this one): Begin, Import calls,
    // End. Begin gives the import's save context (owned by this document,
    // freed by End), or null when an import is open or source is null.
    CSaveContext* BeginImportPages(CDocument* source);
    CSaveContext* BeginImportTemplatePages(CDocument* source);
    // 0 copied; -1 bad argument or no page import open; -2 source page of
    // another document than the import's; -3 no page could be inserted; -4
    // the copy failed (the inserted page stays). After a copy, every
    // finished source signature with a stamp on the page is copied with that
    // page's stamps (ImportSignature).
    int ImportPage(CSaveContext* context, CPage* source, int index);
    int ImportTemplatePage(CSaveContext* context, CTemplatePage* source, const std::wstring& name,
                           int zOrder, int index);
    // Copies what the import recorded (template pages, attachments,
    // resources), frees the context; 0, or -1 when no such import is open.
    int EndImportPages(CSaveContext* context);
    int EndImportTemplatePages(CSaveContext* context);
    // Copies the recorded resources only, frees the context; -1 when no page
    // import is open.
    // Copies the annotations of a source page into the page at targetIndex
    // through an open page import: -1 without source or context or outside
    // a page import, -2 for a page of another document than the import's
    // source, -3 without a page at the index, -4 when the copy fails, 0.
    int ImportPageAnnotations(CSaveContext* context, CPage* source, int targetIndex,
                              uint32_t filter);
    int EndImportAnnotations(CSaveContext* context);
    // Ends a page import whose content the caller wrote through the
    // context itself (objects and annotations of one source page, and of
    // its template pages, put into an existing page): copies the recorded
    // attachments and resources, and the own resources of the source pages
    // (the page, then its templates) that were named into the page at
    // targetIndex; frees the context. -1 when no page import is open.
    int EndImportPageContent(CSaveContext* context, const std::vector<CPage*>& sources, int targetIndex);
    // Drops an open page import without copying what it recorded (the IDs
    // it drew stay used) and frees its context; -1 when none is open.
    int CancelImport(CSaveContext* context);
    // One-shot imports from another document; false for a null source, ID
    // 0, a page of this document, when no page can be inserted, and when the
    // copy fails (the inserted page stays, as with ImportPage's -4).
    bool ImportPageFrom(CPage* source, int index);
    bool ImportTemplatePageFrom(CTemplatePage* source, const std::wstring& name, int zOrder,
                                int index);
    // 0 none, 1 a page import open, 2 a template-page import open.
    int GetImportState() const { return m_importState; }

    // ---- unit IDs, ID ranges and ID maps (CDocument_ids.cpp) -----------------
    uint32_t GetMaxUnitID() const { return m_maxUnitId; }
    // The next object ID: from the ID range while one is active (MaxUnitID
    // and the flags untouched), else MaxUnitID + 1, stored, with the document
    // marked modified and Document.xml dirty. -1 when the counter has no ID
    // left (0xFFFFFFFF is never handed out).
    int64_t NewUnitID();
    // Raises MaxUnitID by at least 2000 to v and records the custom datum
    // "IsCanAddAnnots" = "true" in the document information. False, with
    // nothing changed, for 0xFFFFFFFF, when MaxUnitID + v wraps to
    // 0xFFFFFFFF, for a rise below 2000, and while the document carries a
    // signature list stored in the package.
    bool SetMaxUnitID(uint32_t value);
    // The highest ID used in the document's content (resources, pages with
    // their resources and content, annotations, attachments, DefaultCS,
    // template pages), walked recursively; 0 when none.
    uint32_t CalcMaxUsedID();
    // While a range is active NewUnitID hands out start+1, start+2, ...
    // There is no nesting: a second Begin restarts the counter.
    void BeginIDRange(uint32_t start);
    // The last ID handed out in the range (0 when none is active).
    uint32_t GetIDRangeCounter() const { return m_idRangeCounter; }
    void EndIDRange();
    bool IsIDRangeActive() const { return m_idRangeActive; }

    // ---- annotations (CDocument_annots.cpp) -----------------------------------
    // The annotation index (read with Document.xml) and the annotation
    // directory. Objects handed out are owned by the document. The two forms
    // may exist together.

    // A new, modified index "Annots/Annotations.xml"; null when one is held.
    CAnnotations* CreateAnnotations();
    CAnnotations* GetAnnotations() const { return m_annotations.get(); }
    // Empties and drops the index (its stored part is deleted on save);
    // false when none is held.
    bool RemoveAnnotations();
    // A new directory "AnnotsDir"; null when one is held.
    CAnnotationsDir* CreateAnnotationsDir();
    CAnnotationsDir* GetAnnotationsDir() const { return m_annotationsDir.get(); }
    bool RemoveAnnotationsDir();
    // The page's annotation lists, in drawing order: the index's, then that
    // of every index of the directory in turn (each read on first use).
    // Indexes without a list for the page give none.
    std::vector<CAnnots*> GetPageAnnotLists(CPage* page) const;
    // The page writer's step: the page's lists of the index and of every
    // index of the directory (loaded first when the context regenerates
    // parts).
    void WritePageAnnotations(CSaveContext* context, const CPage* page);
    // Whether a package path (leading '/' ignored) is used by an annotation
    // list of the document, an entry of the package or a reserved part name.
    bool IsAnnotationPathTaken(const std::wstring& path);

    // ---- signatures (CDocument_signs.cpp) -------------------------------------
    // The signature list that the DocBody names, read with the DocBody.
    // Owned by the document; null when there is none.

    // A new, dirty list "/<document folder>/Signs/Signatures.xml"; the
    // DocBody and the document are marked changed. Null when one is held.
    CSigns* CreateSignatures();
    CSigns* GetSignatures() const { return m_signatures.get(); }
    // Removes every signature (stored files are deleted on save) and the
    // list (its stored part too). The result of CSigns::DeleteAllSigns
    // (false for an empty list), and false when no list is held.
    bool RemoveSignatures();
    // Copies a finished signature of the page import's source document
    // into this document's list (made when missing), its stamps re-pointed
    // to the imported pages: 0; -1 without source or context or outside a
    // page import; -2 for a signature of another document than the
    // import's source; -5 when no signature can be added; -6 when the copy
    // fails (nothing of it is left).
    int ImportSignature(CSaveContext* context, CSign* source, int index);
    // Whether a seal covers the annotation index or the annotation folder:
    // -6 when a Reference of a signature not of Type "Sign" names one of
    // them (paths compared without their leading '/'); 0 when none does;
    // -1 without a list, -2 for an empty one, -3 without annotation paths,
    // -4/-5 without resources or resource parts.
    int CheckAnnotationsSigned();
    // The next signature or stamp ID (MaxSignId + 1, stored); -1 without a
    // list or when no ID is left.
    int64_t NewSignID();
    // The "Signatures" text of the DocBody being saved: the held list's
    // path; without a list, the path read (a list that could not be read is
    // carried) unless the list was removed; else empty.
    std::wstring GetSignaturesPathForSave() const;

    // ---- outlines, bookmarks and document actions (CDocument_outlines.cpp) ----
    // Read from the stored Document.xml on first request. Objects handed out
    // are owned by the document; the split forms (COutlinesDir,
    // CBookmarksDir) need ofd/document/CSplitPartDir.h. Each form of a part is
    // refused while the other exists. A held part is written from its object
    // once it was created or changed, else its stored element is carried
    // over as it was.

    // A new empty root; null when either form exists.
    COutline* CreateOutlines();
    // The inline tree's root; null when none or removed.
    COutline* GetOutlines();
    // Drops the inline tree; false when there is none.
    bool RemoveOutlines();
    // A new split form in "Outlines"; null when either form exists.
    COutlinesDir* CreateOutlinesDir();
    COutlinesDir* GetOutlinesDir();
    // The document's action list (owner kind 1): a new empty one marks the
    // document changed; null when the document has one.
    CActions* CreateActions();
    CActions* GetActions();
    // A new empty list; null when either form exists.
    CBookmarks* CreateBookmarks();
    CBookmarks* GetBookmarks();
    // Empties and drops the inline list; false when there is none.
    bool RemoveBookmarks();
    // A new split form in "Bookmarks"; null when either form exists.
    CBookmarksDir* CreateBookmarksDir();
    CBookmarksDir* GetBookmarksDir();

    // ---- attachments and custom tags (CDocument_attachments.cpp,
    //      CDocument_tags.cpp) ---------------------------------------------------
    // The lists and their split folders, each read on first request from the
    // path Document.xml names. Objects handed out are owned by the document.
    // A get returns null for a removed part; a create returns null while the
    // part (of that form) exists, and brings a removed part back.

    // A new, changed list "Attachs/Attachments.xml".
    CAttachments* CreateAttachments();
    CAttachments* GetAttachments();
    // Removes every attachment and the list (stored files are deleted on
    // save); true when removed before, false when there is none.
    bool RemoveAttachments();
    // A new split folder "AttachsDir".
    CAttachmentsDir* CreateAttachmentsDir();
    CAttachmentsDir* GetAttachmentsDir();
    bool RemoveAttachmentsDir();
    // A new, modified tag list "Tags/CustomTags.xml".
    CCTags* CreateCustomTags();
    CCTags* GetCustomTags();
    bool RemoveCustomTags();
    // A new split folder "TagsDir".
    CCTagsDir* CreateCustomTagsDir();
    CCTagsDir* GetCustomTagsDir();
    bool RemoveCustomTagsDir();
    // Reserves a package path (as NewUniquePartName joins it) for a new
    // part: false when the package holds the entry or the name was handed
    // out before, else recorded and true.
    bool ReservePartName(const std::wstring& path);

    // ---- extensions and versions (CDocument_versions.cpp) ---------------------
    // The extensions part is read on first request from the path Document.xml
    // names; the version list is read with the DocBody. Objects handed out are
    // owned by the document.

    // A new, modified list "Extends/Extensions.xml"; null while one exists,
    // also while Document.xml names a part that could not be read.
    CExtensions* CreateExtensions();
    // Null when removed or absent (also when its part cannot be read).
    CExtensions* GetExtensions();
    // Removes the list and its extend-data files (deleted on save); true
    // when removed before, false when the document has none.
    bool RemoveExtensions();
    // The DocBody's version list; null when it has none.
    CVersions* GetVersions() const { return m_versions.get(); }
    // Reads the DocBody's version list (once) and takes the DocRoot of the
    // chosen version as the document root path: the version at
    // versionIndex, or with -1 the current one (whose index is stored).
    // False only for a null element.
    bool LoadVersions(XmlNodePtr docBody, int versionIndex);
    // The DocBody's "Versions" for a save (the creators call it): built from
    // the list (or the element read, when the list is held in a form not
    // understood), else copied from the DocBody read, and appended to
    // docBody when it is not null; the version files are written either way.
    void WriteVersions(CSaveContext* context, XmlNodePtr docBody);

    // ---- page-area scan (CDocument_scan.cpp) ---------------------------------
    // Starts a background scan that reports every page's Area (in
    // Document.xml order, as read) to the callback on a worker thread; see
    // CPageAreaScans.h. False, destroying the callback, without a parser, a
    // stream or a callback, and for a protected package (a decrypting filter
    // is installed: the raw zip would miss the enciphered pages); the stream
    // then stays the caller's. A stream that is no zip is released and gives
    // false. On success the scan owns the stream reference. Closing the
    // document stops and joins its scans.
    bool StartPageAreaScan(IFileStream* stream, std::unique_ptr<getPageAreadata> callback);
    // The same over the package file at path (opened read-only, UTF-8); false
    // for an empty path or a file that cannot be opened or is no zip.
    bool StartPageAreaScanFromFile(const std::wstring& path,
                                   std::unique_ptr<getPageAreadata> callback);
    // Stops and joins the scans this document started.
    void StopPageAreaScans() { m_pageAreaScans.StopAll(); }

    // ---- resource clean-up (CDocument_cleanup.cpp) ----------------------------
    // Bits of CleanUpResources' flags.
    enum CleanUpFlag : uint32_t {
        kCleanUpKeepFonts = 0x1,        // fonts are neither removed nor merged
        kCleanUpSkipPageContent = 0x2,  // page contents are not counted as users
    };
    // Removes the font and multimedia entries of the document's resources
    // that nothing uses, and makes used entries of one kind whose files hold
    // the same bytes share the first one's file (media first, then fonts).
    // Users are found by the used-resource walk (UsedResources.h) over every
    // page's content, its annotations' appearances, every template page and
    // the action lists of the document, its outlines and its pages. Pages
    // the walk had to read, stored and unchanged, are unloaded again. A
    // removed entry's file is deleted on save only when no entry that stays
    // names it and it can be read; a file given up for a shared one only
    // when that entry was its one user. Byte equality is checked after the
    // MD5 digests match. The page resources are searched by the walk but
    // never cleaned.
    void CleanUpResources(uint32_t flags = 0);

    // ---- saving --------------------------------------------------------------
    // The Document.xml writer, then every part's own files. Always true.
    bool WritePart(CSaveContext* context) override;
    // Every package path the document references.
    void ListPartPaths(std::vector<std::wstring>& paths);
    // Embeds the fonts the document uses before a save (CDocFontEmbedder);
    // the creators call it unless the font-embedding mode is 2. False, and
    // nothing done, in mode 2; true otherwise, also when some fonts could
    // not be embedded.
    bool EmbedFonts();
    // The DocBody of OFD.xml the document was read from; null for a document
    // made anew. The creators copy what they do not build from it.
    XmlNodePtr GetSourceDocBody() const { return m_docBody; }

private:
    // ---- state of CDocument_info.cpp ----
    // The first child of the stored Document.xml root named inlineName or
    // locName; null when there is none or no stored tree.
    XmlNodePtr FindStoredPart(const char* inlineName, const char* locName) const;
    // The folder of a part stored in its split form ("<locName>" holding a
    // folder path), asked once: false when asked before (changedBit), when
    // there is no stored tree or when the part is stored inline; otherwise
    // marks partBit present and gives the folder.
    bool TakeStoredSplitFolder(const char* inlineName, const char* locName, uint32_t changedBit,
                               uint32_t partBit, std::wstring& folder);
    // The first "DocInfo" or "DocInfoRoot" child of the DocBody read.
    XmlNodePtr FindDocBodyDocInfo() const;
    void LoadPermissions();
    void LoadPermissionsDir();
    void LoadVPreferences();
    void LoadVPreferencesDir();
    // Reads the split forms that live in files of their own before a save
    // that copies or keeps unchanged parts, so that their files survive it.
    void LoadInfoPartsForSave(CSaveContext* context);
    // Document.xml's permissions and viewer-preference elements.
    void AppendInfoParts(XmlNodePtr root, bool permissions);
    // The split forms' files.
    void WriteInfoPartFiles(CSaveContext* context);
    std::unique_ptr<CDocInfo> m_docInfo;
    std::unique_ptr<CDocInfoDir> m_docInfoDir;
    CPermissions m_permissions;
    std::unique_ptr<CPermissionsDir> m_permissionsDir;
    CVPreferences m_vpreferences;
    std::unique_ptr<CVPreferencesDir> m_vpreferencesDir;

    // ---- state of CDocument_pages.cpp ----
    std::wstring NextPageLocation();
    std::wstring NextTemplateLocation();
    // The ID of a new page or template page: -1 when none can be given.
    int64_t NewPageID() { return NewUnitID(); }
    CSaveContext* BeginImport(CDocument* source, int state);
    // The checks shared by the Import calls: 0, or the result code.
    int CheckImport(CSaveContext* context, const CPage* source, int state) const;
    // The template pages, attachments and resources recorded in the map.
    void FinishImport(CSaveContext* context);
    void CopyRecordedTemplatePages(CSaveContext* context);
    void CopyRecordedAttachments(CSaveContext* context);
    void CopyRecordedResources(CSaveContext* context);
    void MarkChanged() {
        m_modified = true;
        m_docRootDirty = true;
    }
    // A part was created or set: present (presentBit of the present mask),
    // changed and no longer removed (changeBit of the changed/removed
    // layout); Document.xml must be rewritten.
    void NotePartCreated(uint32_t presentBit, uint32_t changeBit) {
        m_changedMask |= changeBit;
        m_removedMask &= ~changeBit;
        m_presentMask |= presentBit;
        MarkChanged();
    }
    // The package path of a list part named in Document.xml that has no
    // object (it could not be read) and was not removed; empty otherwise.
    std::wstring UnreadListPartPath(uint32_t presentBit, uint32_t changeBit);
    // A part was removed: no longer present, changed and removed.
    void NotePartRemoved(uint32_t presentBit, uint32_t changeBit) {
        m_changedMask |= changeBit;
        m_removedMask |= changeBit;
        m_presentMask &= ~presentBit;
        MarkChanged();
    }
    int m_importState = 0;
    std::unique_ptr<CSaveContext> m_importContext;

    // ---- state of CDocument_ids.cpp ----
    // Sets the custom datum "IsCanAddAnnots" to "true" in the document
    // information (created when missing): in place when a datum of that
    // name exists, else appended.
    void MarkCanAddAnnots();
    uint32_t m_idRangeCounter = 0;
    bool m_idRangeActive = false;

    // ---- state of CDocument_annots.cpp ----
    // Reads the index and the directory named in Document.xml (after the
    // walk, so that every page is known).
    void LoadAnnotationParts();
    // "ofd:Annotations" and "ofd:AnnotationsDir" of Document.xml.
    void AppendAnnotationParts(XmlNodePtr root);
    // The index part and the directory's index parts.
    void WriteAnnotationIndexes(CSaveContext* context);
    // DeletePage's step, while the page is still at the index.
    void RemovePageAnnotations(int index);
    // The Document.xml path of an index whose read failed; empty otherwise.
    std::wstring UnreadAnnotationIndexPath() const;
    // The highest ID of every annotation list (loaded or stored).
    uint32_t FindMaxAnnotationID() const;
    void ListAnnotationIndexPaths(std::vector<std::wstring>& paths);
    void ListPageAnnotationPaths(const CPage* page, std::vector<std::wstring>& paths);
    std::unique_ptr<CAnnotations> m_annotations;
    std::unique_ptr<CAnnotationsDir> m_annotationsDir;

    // ---- state of CDocument_signs.cpp ----
    // Reads the list named by the DocBody's "Signatures".
    void LoadSignatures(XmlNodePtr docBody);
    // The list part and the signatures' files.
    void WriteSignatures(CSaveContext* context);
    void ListSignaturePaths(std::vector<std::wstring>& paths);
    // DeletePage's step: the signatures whose stamps all lie on the page go,
    // with their files.
    void DeletePageSignatures(uint32_t pageId);
    // ImportPage's step: the source signatures with a stamp on the source
    // page, each copied with the stamps of that page.
    void ImportPageSignatures(CSaveContext* context, const CPage* source);
    int ImportSignatureFor(CSaveContext* context, CSign* source, int index, uint32_t onlyPageId);
    std::shared_ptr<CSigns> m_signatures;
    std::wstring m_signaturesPathRead;
    bool m_signaturesRemoved = false;

    // ---- state of CDocument_outlines.cpp ----
    void LoadOutlines();
    void LoadOutlinesDir();
    void LoadBookmarks();
    void LoadBookmarksDir();
    void LoadActions();
    // Document.xml's outline, action and bookmark elements.
    void AppendOutlineParts(XmlNodePtr root);
    void AppendActionsPart(XmlNodePtr root);
    void AppendBookmarkParts(XmlNodePtr root);
    // The split forms' files (read first when the save copies or keeps
    // unchanged parts, so that they survive it).
    void WriteOutlineFiles(CSaveContext* context);
    std::unique_ptr<COutline> m_outlines;
    std::unique_ptr<COutlinesDir> m_outlinesDir;
    std::unique_ptr<CActions> m_actions;
    std::unique_ptr<CBookmarks> m_bookmarks;
    std::unique_ptr<CBookmarksDir> m_bookmarksDir;

    // ---- state of CDocument_attachments.cpp ----
    void LoadAttachments();
    void LoadAttachmentsDir();
    // "ofd:Attachments" and "ofd:AttachmentsDir" of Document.xml.
    void AppendAttachmentParts(XmlNodePtr root);
    // The list with its files and the split folder's entries.
    void WriteAttachmentParts(CSaveContext* context);
    void ListAttachmentPaths(std::vector<std::wstring>& paths);
    std::unique_ptr<CAttachments> m_attachments;
    std::unique_ptr<CAttachmentsDir> m_attachmentsDir;
    bool m_attachmentsLoadTried = false;
    bool m_attachmentsDirLoadTried = false;

    // ---- state of CDocument_tags.cpp ----
    void LoadCustomTags();
    void LoadCustomTagsDir();
    void AppendCustomTagParts(XmlNodePtr root);
    void WriteCustomTagParts(CSaveContext* context);
    void ListCustomTagPaths(std::vector<std::wstring>& paths);
    std::unique_ptr<CCTags> m_customTags;
    std::unique_ptr<CCTagsDir> m_customTagsDir;
    bool m_customTagsLoadTried = false;
    bool m_customTagsDirLoadTried = false;

    // ---- state of CDocument_versions.cpp ----
    void LoadExtensions();
    // "ofd:Extensions" of Document.xml.
    void AppendExtensionsPart(XmlNodePtr root);
    // The extensions part and its extend-data files.
    void WriteExtensionParts(CSaveContext* context);
    void ListExtensionPaths(std::vector<std::wstring>& paths);
    // The version files and every version's document root.
    void ListVersionPaths(std::vector<std::wstring>& paths) const;
    std::unique_ptr<CExtensions> m_extensions;
    bool m_extensionsLoadTried = false;
    std::unique_ptr<CVersions> m_versions;

    // ---- state of CDocument_scan.cpp ----
    bool CanStartPageAreaScan() const;
    CPageAreaScans m_pageAreaScans;

    // ---- state of CDocument.cpp ----
    static void Apply(uint32_t& mask, uint32_t bits, bool on) {
        mask = on ? (mask | bits) : (mask & ~bits);
    }
    void MarkUnknownContent();
    bool ReadCommonData(XmlNodePtr commonData);
    // The page records of Document.xml's Pages elements, taken while it is
    // parsed: per list, each page's ID and BaseLoc texts (UTF-8, as spans
    // of one text).
    struct StreamedPageLists {
        using Span = std::pair<size_t, size_t>;  // offset, length
        struct Record {
            Span id{0, 0};
            Span baseLoc{0, 0};
            bool hasId = false;
            bool hasBaseLoc = false;
        };
        std::string text;
        std::vector<std::vector<Record>> lists;

        void Add(size_t list, const std::vector<XmlItemAttribute>& attributes);
        std::wstring Text(Span span) const;
    };
    bool ReadPages(XmlNodePtr pages);
    bool ReadPages(const StreamedPageLists& streamed, size_t list);
    void BeginPages(size_t count);
    void AddReadPage(uint32_t id, CReadPageList& list);
    std::shared_ptr<CReadPageList> NewReadPageList(size_t more);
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

    // One page of the page list: its ID and, for a page read from
    // Document.xml, its record in m_readPages; the page object is made on
    // first use (GetPage, GetPageByID, the walks over every page) and owned
    // by the slot. Drawing threads may ask for pages at once: objects are
    // made under m_pageMutex and published through the atomic pointer.
    // Slots move only while the list is edited, which no other thread does
    // at the same time.
    struct PageSlot {
        static constexpr uint32_t kNoRecord = UINT32_MAX;
        uint32_t id = 0;
        uint32_t record = kNoRecord;
        mutable std::atomic<CPage*> page{nullptr};

        PageSlot(uint32_t pageId, uint32_t recordIndex, CPage* made) : id(pageId), record(recordIndex), page(made) {}
        PageSlot(PageSlot&& other) noexcept;
        PageSlot& operator=(PageSlot&& other) noexcept;
        ~PageSlot();
    };
    // The page of the slot, made when it is not yet.
    CPage* MakePageLocked(const PageSlot& slot) const;
    CPage* PageOf(const PageSlot& slot) const;
    // Every page made; the list of slots.
    const std::vector<PageSlot>& AllPages();
    // The page list changed: the lookups by ID and by page start again.
    void PagesChanged();

    std::vector<PageSlot> m_pages;
    // Guards making page objects and the two lookups below.
    mutable std::mutex m_pageMutex;
    // GetPageByID's index: (ID, position) sorted by ID, the first page of
    // an ID first; made on the first lookup after a change.
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_pageIdIndex;
    // The pages as read, shared with the page-area scans, which read it on
    // their own threads: replaced, never changed in place.
    std::shared_ptr<const CReadPageList> m_readPages;
    std::vector<std::unique_ptr<CTemplatePage>> m_templates;
    int64_t m_pageFileCounter = -1;
    int64_t m_templateFileCounter = -1;

    uint32_t m_maxUnitId = 0;
    CPageArea m_pageArea;
    std::vector<ResourceFileEntry> m_resourceFiles;
    // GetPageIndex's answers by page, checked against the list on use
    // (guarded by m_pageMutex).
    mutable std::unordered_map<const CPage*, int> m_pageIndexCache;
    std::unique_ptr<CResources> m_resources;
    // The resource list read on first request, also by renderers on several
    // threads: made under the mutex, then read through the published pointer.
    std::mutex m_resourcesMutex;
    std::atomic<CResources*> m_resourcesReady{nullptr};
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
    mutable std::mutex m_fontLock;
    // Made by GetFontCache; a shared pointer so that this header needs no
    // definition of the cache.
    std::shared_ptr<CDocFontCache> m_fontCache;
    // GetGlyphCache's cache and the word that guards its creation.
    LockWordPtr m_glyphCacheLock = NewLockWord();
    std::shared_ptr<CGlyphCache> m_glyphCache;

    int m_fontEmbedMode = 2;
    std::map<uint32_t, int> m_markedFonts;
};

}  // namespace XK
