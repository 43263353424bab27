// One page of an OFD document: its content part ("Pages/Page_N/Content.xml"
// by default, named by BaseLoc in Document.xml) with the Area (boxes and
// rotation), the Template references, the page's own resource parts
// (PageRes), the Content (layers of graphic objects) or ContentDir (layers
// in parts of their own) and the Actions.
//
// Reading is piecewise. A page read from Document.xml is load pending: it
// knows its ID and BaseLoc, and each piece is read on first use. The page
// size comes from the Area element found in the first 4,096 bytes of the
// part without parsing the page; the page resources are looked for in the
// raw text before the part is parsed. Otherwise the part is parsed once and
// kept, and each child becomes objects when first asked for. A page made in
// memory (inserted or copied) is complete from the start.
//
// Two masks steer writing: the loaded mask records what was read from the
// part, the held ("materialised") mask what exists as objects that the
// writers must serialise; pieces that are not held are copied from the
// parsed part.
//
// Ownership: the document owns its pages; the page owns everything it reads
// except the signature stamps. Threads: the page is changed on its
// document's thread; reading may happen on several threads at once. Every
// piece read on first use (the Area, templates, page resources, Content or
// ContentDir, actions, the part path) is read under the page lock, and the
// loaded mask, set after the piece is in place, lets later reads skip the
// lock. A renderer takes its use with LoadContent(true) and ends it with
// ReleaseUse; ReleaseContentIfUnused and Unload take the page lock and the
// release tests the use count under it, so content in use is never freed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofd/document/CSerialFile.h"
#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/IPageTrace.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CRipPubFun;
class IPDF_TraceSink;

class CActions;
class CContent;
class CContentDir;
class CLayer;
class CPageArea;
class CResources;
class CSaveContext;
class CStamp;
class CTemplatePage;

// One Template element of a page.
struct CTemplateRef {
    enum Mask : uint32_t { kHasTemplateID = 1, kHasZOrder = 2 };
    uint32_t templateID = 0;
    int zOrder = 2;  // 0 Body, 1 Foreground, 2 Background
    uint32_t mask = 0;
};

// What has been read from the part (loaded mask).
enum PageLoadedBit : uint32_t {
    kPageLoadedArea = 0x1,
    kPageLoadedTemplates = 0x2,
    kPageLoadedPageRes = 0x4,
    kPageLoadedContent = 0x8,
    kPageLoadedContentDir = 0x10,
    kPageLoadedActions = 0x20,
};

// What is held as objects the writers serialise (held mask).
enum PageHeldBit : uint32_t {
    kPageHeldArea = 0x1,
    kPageHeldTemplates = 0x2,
    kPageHeldPageRes = 0x4,
    kPageHeldContent = 0x10,
    kPageHeldContentDir = 0x20,
    kPageHeldActions = 0x40,
};

// Parts kept by BuildSelectedXml and ReduceToParts.
enum PageSelectBit : uint32_t {
    kSelectArea = 0x40,
    kSelectTemplates = 0x80,
    kSelectPageRes = 0x100,
    kSelectContent = 0x400,
    kSelectActions = 0x1000,
};

class CPage : public CSerialFile {
public:
    CPage();
    ~CPage() override;
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // A new empty page: no ID, no key, no BaseLoc, nothing loaded or held,
    // not modified. Owned by the caller.
    static CPage* Create();

    // ---- identity and flags ------------------------------------------------
    void SetID(uint32_t id) { m_id = id; }
    uint32_t GetID() const { return m_id; }
    void SetDocumentKey(const std::string& key);
    const std::string& GetDocumentKey() const { return m_documentKey; }
    void SetBaseLoc(std::wstring baseLoc);
    const std::wstring& GetBaseLoc() const { return m_baseLoc; }

    // Stores the flag and marks the document modified through the registry;
    // with alsoDocumentXml its Document.xml too.
    void SetModified(bool value, bool alsoDocumentXml);
    // Stores the flag only (a page the document has just made).
    void SetModifiedFlag(bool value) { m_modified = value; }
    bool IsModified() const { return m_modified; }
    // The page's part exists in the package and is read on demand.
    void SetLoadPending(bool value) { m_loadPending = value; }
    bool IsLoadPending() const { return m_loadPending; }
    void SetTemplatePage(bool value) { m_template = value; }
    bool IsTemplatePage() const { return m_template; }
    // The parsed part is held.
    bool IsParsed() const { return m_parsed != nullptr; }
    uint32_t GetLoadedMask() const { return m_loadedMask.load(); }
    uint32_t GetHeldMask() const { return m_heldMask; }

    // The package path of the part: the document folder joined with
    // BaseLoc, resolved through the registry and cached; empty (nothing
    // cached) while the document is not registered.
    std::wstring GetPartPath() const;
    std::wstring GetFilePath() const { return GetPartPath(); }
    // The part path up to its last separator; resource and layer paths are
    // relative to it.
    std::wstring GetPartFolder() const;

    // ---- reading ---------------------------------------------------------------
    // Parses the part once (mode 0), and also reads the Content (mode 1) or
    // the ContentDir when there is no Content (mode 2). False when the part
    // cannot be read or parsed, its root is not "Page", or the asked piece
    // is not there.
    bool LoadParts(int mode);
    // The page's own Area: from the parsed part, else from the first 4,096
    // bytes of the part. Run by every box and rotation getter; true when an
    // Area was read by this call.
    bool LoadArea();
    void LoadTemplates();
    void LoadPageRes();
    void LoadActions();

    // ---- content -------------------------------------------------------------
    // The page's Content (read on demand); null when it has none, also for
    // a page whose layers are in a ContentDir.
    CContent* GetContent();
    // A new Content owned by the page; null when it has one. Marks the page
    // modified.
    CContent* CreateContent();
    // The page's ContentDir (read on demand); null when it has none.
    CContentDir* GetContentDir();
    // Reads the content under the page lock. With addUse a use of the page
    // is taken under the same lock, so that no release can free the content
    // before the caller has its use; the caller ends it with ReleaseUse.
    // True when this call read a Content or met a ContentDir.
    bool LoadContent(bool addUse = false);
    // Why the page's stored part could not be read when it was last asked
    // for (missing from the package, unreadable there, not well-formed or
    // past the parser's limits); empty when it was read or never asked for.
    // A page with such a problem has no content: it is not a blank page.
    const std::string& GetContentProblem() const { return m_contentProblem; }
    // Whether bytes of the part that were no UTF-8 were replaced (U+FFFD)
    // so that the page could be read.
    bool ContentTextWasReplaced() const { return m_contentTextReplaced; }
    // The layers of the Content, else of the ContentDir, in list order.
    int GetLayerCount();
    CLayer* GetLayer(int index);

    // ---- actions, page resources, templates ------------------------------------
    CActions* GetActions();
    // A new empty list (owner the page); null when the page has one.
    CActions* CreateActions();
    // The page's resource parts; null when it has none.
    CResources* GetPageRes();
    // A new empty list owned by the page; null when it has one. Marks the
    // page modified.
    CResources* CreatePageRes();
    // GetPageRes, made with CreatePageRes when there is none.
    CResources* GetOrCreatePageRes();
    unsigned GetTemplateCount();
    // Copies reference i; false out of range.
    bool GetTemplate(unsigned index, CTemplateRef& out);
    // The document's template page that reference i names; null when none.
    CTemplatePage* GetTemplatePage(unsigned index);
    // Appends a reference; marks the page modified.
    void AddTemplate(const CTemplateRef& reference);

    // ---- area ------------------------------------------------------------------
    // Box i (0 PhysicalBox .. 4 CropBox): the page's own when valid (width
    // and height above 0); for i > 0 else the page's PhysicalBox when valid;
    // else the document's box i.
    void GetBox(CFX_RectF& out, int index);
    CFX_RectF GetBox(int index);
    // Sets box i of the page's own Area (made when missing); only a real
    // change marks the page modified, the box is marked defined in any case.
    bool SetBox(int index, const CFX_RectF& box);
    // The page's Rotate, else the document's.
    int GetRotate();
    // Stored unchecked; a real change marks the page modified.
    void SetRotate(int degrees);
    // GetBox(0) intersected with GetBox(4); the rotation is not applied.
    void GetVisibleBox(CFX_RectF& out);
    // The page has an own Area and box i is defined in it.
    bool HasAreaBox(int index);
    // -1 no own Area, 0 box i not defined, 1 box copied to out.
    int GetAreaBox(int index, CFX_RectF& out);
    // The page's own Area; null when the page has none.
    const CPageArea* GetPageArea();

    // The matrix that maps box (millimetres) onto the device rectangle
    // (left, top, width, height) turned by quarterTurns quarter turns
    // clockwise: the box's top-left corner lands on the device corner that
    // the turn brings there. quarterTurns is taken modulo 4 (a negative
    // count turns anticlockwise). True.
    static bool GetDisplayMatrix(CFX_Matrix& out, const CFX_RectF& box, int left, int top,
                                 int width, int height, int quarterTurns);
    static bool BuildDisplayMatrix(CFX_Matrix& out, const CFX_RectF& box, float left, float top,
                                   float width, float height, int quarterTurns);

    // ---- use count and memory ------------------------------------------------------
    void AddUse() { m_useCount.fetch_add(1); }
    void ReleaseUse() { m_useCount.fetch_sub(1); }
    int GetUseCount() const { return m_useCount.load(); }
    // Under the page lock, when no use is held: frees the Content, the
    // ContentDir, the part stream and the parsed part (the other pieces
    // read from it stay), clears the modified flag when nothing held is
    // left, and clears the trace helper's caches.
    void ReleaseContentIfUnused();
    // Under the page lock: frees every piece read from the part and the
    // parsed part (the Area, the stamps and the replacement text stay).
    void Unload();

    // ---- trace hooks of the trace conversion (ofd/render/CRipPubFun.cpp) --------
    // Makes the page's render helper on the first call and hands it the sink
    // (not owned) and the parameters unchanged (CRipPubFun::SetTraceSink).
    bool SetTraceSink(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength, const uint8_t* second,
                      size_t secondLength, const uint8_t* third, size_t thirdLength, int mode);
    // The helper's trace pass; false when the page has no helper.
    bool RunTrace();
    // The page's render helper (owned by the page); null before SetTraceSink.
    CRipPubFun* GetRipPubFun() const;

    // The n-th child of the parsed root with that local name, or null
    // (nothing is parsed here); CopyPartElement gives a deep copy.
    XmlNodePtr FindPartElement(const std::string& name, int n) const;
    XmlNodePtr CopyPartElement(const std::string& name, int n) const;

    // ---- writing and copying (CPage_write.cpp) ----------------------------------
    // The page's share of a save: the part regenerated (modified, or the
    // context regenerates parts), copied or kept; then the ContentDir's
    // layer parts, the annotation lists and the page resources. True.
    bool WritePart(CSaveContext* context) override;
    // BuildXml in plain mode under a default context.
    XmlDocHandle* ToXmlDocument() override;
    // The page as a part document. Plain mode writes what the page holds;
    // complete mode also the area values the page takes from its document.
    XmlDocHandle* BuildXml(CSaveContext* context, bool complete);
    // Only the pieces of the flags (PageSelectBit).
    XmlDocHandle* BuildSelectedXml(CSaveContext* context, uint32_t flags);
    // Replaces the stored part, from the next save on, by the selected
    // pieces; the page is unloaded and modified.
    void ReduceToParts(uint32_t flags);
    const std::string& GetReplacementText() const { return m_replacement; }
    // Fills this new page from source through a context with an ID map:
    // content, templates and actions renumbered, the area completed from the
    // source document, annotations and page resources copied. True.
    bool CopyFrom(CSaveContext* context, CPage* source);
    // Appends the source page's annotations (filtered as CAnnots::BuildXml
    // filters them) to this page's list, then copies the page resources
    // they use. True.
    bool CopyAnnotationsFrom(CSaveContext* context, CPage* source, uint32_t filter);
    // Copies the entries of the source page's own resources that content
    // written through the context named (as page resources of the map)
    // into this page's resources (made when missing) under their new IDs.
    void CopyRecordedPageResources(CSaveContext* context, CPage* source);

    // ---- part text and IDs ------------------------------------------------------
    // A complete page part (UTF-8 XML) written instead of the page from the
    // next save on (as ReduceToParts stores it); the page is unloaded.
    void SetContentXml(std::string text);
    // The page is held in memory: a replacement text, or pieces held as
    // objects, or a page that was never stored.
    bool HasContentXml() const;
    // The replacement text, else the page as ToXmlDocument writes it.
    std::string GetContentXml();
    // The page part parsed: the replacement text, else the page as held in
    // memory, else the stored part. Owned by the caller; null when none.
    XmlDocHandle* ReadContentXml() const;
    // Whether the page's own resources hold this ID / any entry.
    bool HasPageResource(uint32_t id) const;
    bool HasPageResources() const;
    // The highest ID the page uses: its own, its content's, its templates'
    // and its own resource parts'.
    uint32_t FindMaxUsedID() const;
    // Appends the package paths of the page's part, its own resource parts
    // and its layer parts (reading what it must to know them).
    void ListPartPaths(std::vector<std::wstring>& paths);

    // ---- signature stamps (CPage_stamps.cpp) ------------------------------------
    // The stamp annotations of the document's signatures that lie on this
    // page, in drawing order. Not owned: each belongs to its signature, which
    // takes it out of the list before it drops it.
    // Adds the stamp before the index-th one (appended when the index is
    // negative or not below the count) and gives the index it took; a stamp
    // already listed stays where it is and gives its index; -1 for null.
    int InsertStamp(CStamp* stamp, int index);
    // False when the stamp is not listed.
    bool RemoveStamp(CStamp* stamp);
    // The listed stamps, in order.
    std::vector<CStamp*>::const_iterator StampsBegin() const { return m_stamps.begin(); }
    std::vector<CStamp*>::const_iterator StampsEnd() const { return m_stamps.end(); }

private:
    std::vector<CStamp*> m_stamps;  // see InsertStamp

    bool OpenPartStream();
    // Whether the stored part's text holds the needle (read whole, not
    // parsed).
    bool PartTextContains(const char* needle);
    void ReleasePartStream() { m_stream = CStreamRef(); }
    // LoadArea's raw scan of the part's first bytes; true when an Area was
    // read.
    bool ScanAreaInPrefix();
    // Reads the PageRes and ResDir children of root into a new list.
    bool ReadPageResFrom(XmlNodePtr root);
    // The document's box i (0 0 0 0 without document).
    CFX_RectF DocumentBox(int index) const;
    void ReleaseContentLocked();
    void WriteAnnotations(CSaveContext* context);

    std::unique_ptr<CPageArea> m_area;
    std::vector<CTemplateRef> m_templates;
    std::unique_ptr<CContent> m_content;
    std::unique_ptr<CContentDir> m_contentDir;
    std::unique_ptr<CResources> m_pageRes;
    std::unique_ptr<CActions> m_actions;
    CStreamRef m_stream;
    XmlDocumentPtr m_parsed;
    std::string m_contentProblem;
    bool m_contentTextReplaced = false;
    std::string m_replacement;
    uint32_t m_id = 0;
    std::wstring m_baseLoc;
    mutable std::wstring m_partPath;  // cache of GetPartPath
    // Bits are set after the piece they name is in place (see the header).
    std::atomic<uint32_t> m_loadedMask{0};
    uint32_t m_heldMask = 0;
    std::atomic<int32_t> m_useCount{0};
    // Recursive: the loaders call one another (the Area scan may parse the
    // whole part).
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<IPageTrace> m_trace;
    bool m_template = false;
    bool m_loadPending = false;
    bool m_modified = false;
    // LoadPageRes found no PageRes in the raw text: not read again.
    std::atomic<bool> m_pageResAbsent{false};
};

// The rectangle (millimetres) that a page's drawing is clipped to, and that
// stands in for an annotation Boundary without size: the PhysicalBox (an
// A4 page, 0 0 210 297, when it has no size), narrowed to the BleedBox when
// neither contains the other, then to the ApplicationBox; a BleedBox or
// ApplicationBox without size is the PhysicalBox. Where the narrowing leaves
// nothing, the BleedBox.
CFX_RectF ComputeEffectiveBox(CPage* page);

}  // namespace XK
