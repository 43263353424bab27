/*
 * Serves a page from its package part, piece by piece: content, area, templates and actions are
 * read when first asked for, and m_loadedMask records which are done. LoadParts parses the part
 * into m_parsed, and the other loaders take their elements from that tree. Pieces made or changed
 * in memory are marked in m_heldMask, while unchanged ones can be released and read again.
 * m_loadPending marks a page with a stored part and stays set after loading. Loaders call one
 * another while holding m_lock, so it is recursive.
 */
#include "ofd/page/CPage.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/IDWalk_p.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CContentDir.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPageArea.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

// Page sizes come from this many bytes at the head of the part.
constexpr size_t kAreaScanBytes = 4096;

CFX_RectF ToRect(const OfdBox& box) { return CFX_RectF{box.x, box.y, box.width, box.height}; }
OfdBox ToBox(const CFX_RectF& rect) { return OfdBox{rect.left, rect.top, rect.width, rect.height}; }
// The test is for greater than zero, so a NaN size fails as well as a negative one.
bool IsValid(const CFX_RectF& rect) { return rect.width > 0 && rect.height > 0; }

// Boxes differ when a corner does (left, top, right, bottom as float sums).
bool SameCorners(const CFX_RectF& x, const CFX_RectF& y) {
    return x.left == y.left && x.top == y.top && x.left + x.width == y.left + y.width &&
           x.top + x.height == y.top + y.height;
}

// "Body" 0, "Foreground" 1, anything else 2.
int ZOrderFromText(const std::wstring& text) {
    if (text == L"Body") return 0;
    if (text == L"Foreground") return 1;
    return 2;
}

}  // namespace

CPage::CPage() = default;

CPage::~CPage() = default;

// The object comes from a plain new, so the caller takes over its ownership.
CPage* CPage::Create() { return new CPage(); }

void CPage::SetDocumentKey(const std::string& key) {
    // The cached path is built from the document's folder and m_baseLoc. A new key or a new
    // location makes it stale, so either setter clears it and GetPartPath builds it again.
    if (key != m_documentKey) m_partPath.clear();
    m_documentKey = key;
}

void CPage::SetBaseLoc(std::wstring baseLoc) {
    if (baseLoc != m_baseLoc) m_partPath.clear();
    m_baseLoc = std::move(baseLoc);
}

void CPage::SetModified(bool value, bool alsoDocumentXml) {
    m_modified = value;
    CDocumentRegistry* registry = GetDocumentRegistry();
    // The registry gets the same value, so passing false clears its flags along with the page's
    // own.
    registry->SetModified(m_documentKey, value, 1);
    if (alsoDocumentXml) registry->SetModified(m_documentKey, value, 0);
}

std::wstring CPage::GetPartPath() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_partPath.empty()) return m_partPath;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    // Nothing is cached on this way out, so the path can still be found once the document is
    // registered.
    if (!document) return {};
    std::wstring baseLoc = m_baseLoc;
    // Done on a copy: m_baseLoc keeps the text it was given.
    NormalizeSlashes(baseLoc);
    m_partPath = JoinPackagePath(document->GetDocDir(), baseLoc);
    return m_partPath;
}

std::wstring CPage::GetPartFolder() const { return ParentPath(GetPartPath()); }

// ---- reading the part ---------------------------------------------------------------

bool CPage::OpenPartStream() {
    if (m_stream) return true;
    if (m_documentKey.empty()) return false;
    const std::wstring path = GetPartPath();
    if (path.empty()) return false;
    m_stream = CStreamRef::Adopt(GetDocumentRegistry()->OpenPart(m_documentKey, path));
    return static_cast<bool>(m_stream);
}

// Mode 0 only makes sure the part is parsed, mode 1 also loads Content and mode 2 ContentDir. The
// result does not say whether the page has content: with Content already loaded, modes 1 and 2
// give false, whereas a loaded ContentDir gives true in each mode.
bool CPage::LoadParts(int mode) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // What reading the part meets is recorded under its path.
    CDiagnosticsScope scope(m_documentKey.empty() ? nullptr
                                                  : GetDocumentRegistry()->GetDiagnostics(m_documentKey),
                            GetPartPath());
    if (!m_parsed) {
        // A page never stored has no part to read.
        if (!m_loadPending) return false;
        const std::string part = WideToUtf8(GetPartPath());
        if (!OpenPartStream()) {
            m_contentProblem = "its part " + part + " is missing from the package or cannot be opened";
            ReportDiagnostic(DiagnosticSeverity::kError, "Page " + std::to_string(m_id), m_contentProblem);
            return false;
        }
        XmlParseReport report;
        XmlDocHandle* parsed = XmlParseStream(m_stream.Get(), report);
        // The tree no longer needs the stream, so it is released whether or not the parse
        // succeeded.
        ReleasePartStream();
        if (!parsed) {
            m_contentProblem = "its part " + part + " cannot be read: " + report.error;
            ReportDiagnostic(DiagnosticSeverity::kError, "Page " + std::to_string(m_id), m_contentProblem);
            return false;
        }
        // A failed attempt leaves m_parsed empty, so the next call opens the part again; success
        // then clears the old message.
        m_contentProblem.clear();
        m_contentTextReplaced = report.replacedText;
        // What entities stand for is never read: the text they hold is
        // missing from the page, and the page says so.
        if (report.usesEntities)
            ReportDiagnostic(DiagnosticSeverity::kWarning, "Page " + std::to_string(m_id),
                             "the part uses XML entities, which are not read");
        m_parsed.reset(parsed);
    }
    XmlNodePtr root = XmlGetRootElement(m_parsed.get());
    // The tree is kept even under a wrong root name, so later calls fail here without parsing
    // again.
    if (XmlGetNodeName(root) != "Page") return false;
    if (!m_content) {
        if (m_contentDir) return true;
        if (mode == 1) {
            XmlNodePtr element = XmlFindFirstChild(root, "Content");
            if (!element) return false;
            m_content = CContent::Create();
            // The page is set before ParseNode, so the content already knows it while its children
            // are read.
            m_content->SetPage(this);
            m_content->ParseNode(element);
            m_loadedMask |= kPageLoadedContent;
            return true;
        }
    }
    if (m_contentDir) return true;
    if (mode != 1 && mode != 2) return true;
    if (m_content) return false;
    // Content has priority: a part that holds both elements does not get its directory loaded.
    if (XmlFindFirstChild(root, "Content")) return false;
    XmlNodePtr directory = XmlFindFirstChild(root, "ContentDir");
    if (!directory) return false;
    m_contentDir = CContentDir::Create();
    m_contentDir->SetPage(this);
    m_contentDir->Load(XmlGetText(directory));
    m_loadedMask |= kPageLoadedContentDir;
    return true;
}

bool CPage::LoadArea() {
    if (m_loadedMask & kPageLoadedArea) return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tested again under the lock, because another thread may have read the area while this one
    // waited. False means only that this call read nothing; the area may be there already.
    if (m_loadedMask & kPageLoadedArea) return false;
    // With a tree at hand the lookup costs little. Otherwise the head of the part is scanned, so
    // that asking for a page size does not parse the whole page.
    if (m_parsed || !m_loadPending) {
        bool read = false;
        if (XmlNodePtr element = FindPartElement("Area", 0)) {
            auto area = std::make_unique<CPageArea>();
            if (area->ReadNode(element)) {
                m_area = std::move(area);
                read = true;
            }
        }
        // Set also when no Area was found, so the search is not repeated.
        m_loadedMask |= kPageLoadedArea;
        return read;
    }
    return ScanAreaInPrefix();
}

bool CPage::ScanAreaInPrefix() {
    // A part that cannot be opened or read leaves the loaded bit clear, so a later request tries
    // again.
    if (!OpenPartStream()) return false;
    std::string text(kAreaScanBytes, '\0');
    size_t got = 0;
    if (!m_stream->ReadBlock(text.data(), 0, text.size(), &got) || got == 0) {
        ReleasePartStream();
        return false;
    }
    // A part shorter than the scan size is normal: the text shrinks to the bytes read, so no zero
    // padding reaches the XML reader.
    text.resize(got);
    ReleasePartStream();

    bool read = false;
    auto readElement = [&](XmlNodePtr element) {
        auto area = std::make_unique<CPageArea>();
        if (element && area->ReadNode(element)) {
            m_area = std::move(area);
            read = true;
        }
    };
    // Parses the whole part and reads its Area child, when there is one.
    auto readFromWholePart = [&] {
        if (LoadParts(0)) readElement(FindPartElement("Area", 0));
    };

    // An Area after the start of Content belongs to a clip: the page has
    // none of its own.
    XmlDocumentPtr slice;
    // With a head of 4096 bytes, an Area from byte 200 to 400 is read from the slice alone, while
    // one from 4000 to 4300 is incomplete and costs a full parse.
    switch (XmlReadHeadChild(text.data(), text.size(), "Area", "Content", slice)) {
        case XmlHeadChild::kFound: readElement(XmlGetRootElement(slice.get())); break;
        // An Area that starts past the head is not the page's until the
        // part is parsed.
        case XmlHeadChild::kAbsent:
        case XmlHeadChild::kCutOff: break;
        // It starts in the head but does not end there: read the whole part.
        case XmlHeadChild::kIncomplete: readFromWholePart(); break;
    }
    m_loadedMask |= kPageLoadedArea;
    return read;
}

void CPage::LoadTemplates() {
    if (m_loadedMask & kPageLoadedTemplates) return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_loadedMask & kPageLoadedTemplates) return;
    // A failed parse returns without setting the loaded bit, so the templates are tried again on
    // the next request.
    if (!m_parsed && !LoadParts(0)) return;
    XmlNodePtr root = XmlGetRootElement(m_parsed.get());
    if (XmlCountChildrenNamed(root, "Template") == 0) return;
    XmlChildIteratorPtr it(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Template") continue;
        CTemplateRef reference;
        std::wstring value;
        if (XmlGetAttribute(child, "TemplateID", value)) {
            reference.templateID = ReadContentID(value);
            reference.mask |= CTemplateRef::kHasTemplateID;
        }
        // The mask bit tells a stated ZOrder from a missing one: "Body" gives 0 with the bit set,
        // while a missing attribute keeps the reference's initial value and leaves the bit clear.
        if (XmlGetAttribute(child, "ZOrder", value)) {
            reference.zOrder = ZOrderFromText(value);
            reference.mask |= CTemplateRef::kHasZOrder;
        }
        m_templates.push_back(reference);
    }
    m_loadedMask |= kPageLoadedTemplates;
}

void CPage::LoadActions() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Read once: a page whose parsed part was released is not parsed again
    // for actions it already has.
    if (m_actions || (m_loadedMask & kPageLoadedActions)) return;
    if (m_loadPending) LoadParts(0);
    if (!m_parsed) return;
    if (XmlNodePtr element = FindPartElement("Actions", 0)) {
        std::unique_ptr<CActions> actions = CActions::Create();
        // The owner is set before the parse, and the actions are kept only if it succeeds. The
        // loaded bit below is set in both cases, so unreadable actions are not tried again.
        actions->SetOwner(this, kOwnerPage);
        if (actions->ParseNode(element)) m_actions = std::move(actions);
    }
    m_loadedMask |= kPageLoadedActions;
}

XmlNodePtr CPage::FindPartElement(const std::string& name, int n) const {
    return XmlFindChild(XmlGetRootElement(m_parsed.get()), name, n);
}

XmlNodePtr CPage::CopyPartElement(const std::string& name, int n) const {
    XmlNodePtr element = FindPartElement(name, n);
    // The copy belongs to the caller and stays valid after m_parsed is released, unlike the
    // element FindPartElement returns.
    return element ? XmlCopyNode(element) : nullptr;
}

// ---- content ---------------------------------------------------------------------------

CContent* CPage::GetContent() {
    // Either loaded bit settles the question, as a page loads Content or ContentDir. On a page
    // with a directory the null result here is normal, and GetLayerCount and GetLayer then turn to
    // GetContentDir.
    if (m_loadPending && !(m_loadedMask & (kPageLoadedContent | kPageLoadedContentDir))) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_content) LoadParts(1);
    }
    return m_content.get();
}

CContent* CPage::CreateContent() {
    // GetContent runs first so that stored content is loaded and blocks the creation. Null
    // therefore means that the page already has content.
    if (GetContent()) return nullptr;
    m_content = CContent::Create();
    m_content->SetPage(this);
    m_heldMask |= kPageHeldContent;
    SetModified(true, false);
    return m_content.get();
}

CContentDir* CPage::GetContentDir() {
    if (m_loadPending && !(m_loadedMask & (kPageLoadedContent | kPageLoadedContentDir))) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_content && !m_contentDir) LoadParts(2);
    }
    return m_contentDir.get();
}

bool CPage::LoadContent(bool addUse) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The use is counted before the early returns below, so a caller that passed true holds one
    // whatever the result and has to give it back.
    if (addUse) AddUse();
    // False here means that Content was loaded before, not that it is missing.
    if (m_content) return false;
    if (m_contentDir) return true;
    if (!m_loadPending) return false;
    // The Content, else the ContentDir, so that a renderer finds either
    // without reading anything outside the lock.
    return LoadParts(1) || LoadParts(2);
}

int CPage::GetLayerCount() {
    if (CContent* content = GetContent()) return content->GetLayerCount();
    if (CContentDir* directory = GetContentDir()) return directory->GetLayerCount();
    return 0;
}

CLayer* CPage::GetLayer(int index) {
    // Same order of sources as GetLayerCount, so an index below that count refers to the same
    // list.
    if (CContent* content = GetContent()) return content->GetLayer(index);
    if (CContentDir* directory = GetContentDir()) return directory->GetLayer(index);
    return nullptr;
}

// ---- actions and templates ---------------------------------------------------------

CActions* CPage::GetActions() {
    if (m_loadPending && !(m_loadedMask & kPageLoadedActions)) LoadActions();
    return m_actions.get();
}

CActions* CPage::CreateActions() {
    // Stored actions are loaded first, so they cannot be replaced unnoticed by a new empty set.
    if (GetActions()) return nullptr;
    m_actions = CActions::Create();
    m_actions->SetOwner(this, kOwnerPage);
    m_heldMask |= kPageHeldActions;
    SetModified(true, false);
    return m_actions.get();
}

unsigned CPage::GetTemplateCount() {
    if (m_loadPending) LoadTemplates();
    return static_cast<unsigned>(m_templates.size());
}

bool CPage::GetTemplate(unsigned index, CTemplateRef& out) {
    // The count loads the templates, so m_templates is filled before it is indexed. A refused
    // index leaves out untouched.
    if (index >= GetTemplateCount()) return false;
    out = m_templates[index];
    return true;
}

CTemplatePage* CPage::GetTemplatePage(unsigned index) {
    CTemplateRef reference;
    if (!GetTemplate(index, reference)) return nullptr;
    CDocument* document = GetDocumentRegistry()->Find(m_documentKey);
    return document ? document->GetTemplatePageByID(reference.templateID) : nullptr;
}

void CPage::AddTemplate(const CTemplateRef& reference) {
    // Stored references are loaded first, so the new one comes after them. Added before the load,
    // it would end up in front.
    if (m_loadPending) LoadTemplates();
    m_templates.push_back(reference);
    m_heldMask |= kPageHeldTemplates;
    SetModified(true, false);
}

// ---- area ---------------------------------------------------------------------------

CFX_RectF CPage::DocumentBox(int index) const {
    CDocument* document = GetDocumentRegistry()->Find(m_documentKey);
    if (!document || index < 0 || index > 4) return CFX_RectF{};
    OfdBox box;
    document->GetPageArea(box, index);
    return ToRect(box);
}

const CPageArea* CPage::GetPageArea() {
    if (m_loadPending) LoadArea();
    return m_area.get();
}

void CPage::GetBox(CFX_RectF& out, int index) {
    if (m_loadPending) LoadArea();
    out = CFX_RectF{};
    // Three sources in turn: the page's own box, its physical box, then the document's box of the
    // same index. A page that states only a physical box of 200 by 100 gives that for a crop
    // request too, even if the document has a crop box. A box without a positive width and height
    // counts as missing.
    if (m_area && index >= 0 && index <= 4) out = ToRect(m_area->GetBox(index));
    if (IsValid(out)) return;
    if (index != 0 && m_area) {
        out = ToRect(m_area->GetBox(kPhysicalBox));
        if (IsValid(out)) return;
    }
    out = DocumentBox(index);
}

CFX_RectF CPage::GetBox(int index) {
    CFX_RectF box;
    GetBox(box, index);
    return box;
}

bool CPage::SetBox(int index, const CFX_RectF& box) {
    // Loaded first, or a stored area would look absent and be replaced by a new one holding just
    // this box.
    if (m_loadPending) LoadArea();
    if (m_area) {
        // This is the page's own box without the fallbacks of GetBox. Giving a page the value it
        // so far took from the document therefore counts as a change.
        CFX_RectF current;
        if (index >= 0 && index <= 4) current = ToRect(m_area->GetBox(index));
        if (!SameCorners(current, box)) {
            m_heldMask |= kPageHeldArea;
            SetModified(true, false);
        }
    } else {
        m_area = std::make_unique<CPageArea>();
        m_heldMask |= kPageHeldArea;
        SetModified(true, false);
    }
    m_area->SetBox(index, ToBox(box));
    return true;
}

int CPage::GetRotate() {
    if (m_loadPending) LoadArea();
    // An area of the page decides alone, whatever its angle; the document's angle is used only for
    // a page without an area.
    if (m_area) return m_area->GetRotate();
    CDocument* document = GetDocumentRegistry()->Find(m_documentKey);
    return document ? document->GetPageAreaRotate() : 0;
}

void CPage::SetRotate(int degrees) {
    if (m_loadPending) LoadArea();
    // A new area counts as a change for any angle, since from then on the page stops following the
    // document's rotation. An existing area with the same angle returns without a notice.
    if (!m_area) {
        m_area = std::make_unique<CPageArea>();
    } else if (m_area->GetRotate() == degrees) {
        return;
    }
    m_heldMask |= kPageHeldArea;
    m_area->SetRotate(degrees);
    SetModified(true, false);
}

namespace {

bool HasSize(const CFX_RectF& r) { return r.width > 0 && r.height > 0; }

bool BoxContains(const CFX_RectF& outer, const CFX_RectF& inner) {
    // Shared edges count as inside, so two equal boxes contain each other.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

CFX_RectF BoxIntersection(const CFX_RectF& a, const CFX_RectF& b) {
    const float l = std::max(a.left, b.left), t = std::max(a.top, b.top);
    const float r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    // Boxes that merely touch give an empty result, and written this way the test also rejects
    // NaN.
    if (!(r > l) || !(btm > t)) return {};
    return {l, t, r - l, btm - t};
}

}  // namespace

CFX_RectF ComputeEffectiveBox(CPage* page) {
    if (!page) return {0, 0, 210, 297};
    CFX_RectF physical = page->GetBox(kPhysicalBox);
    if (!HasSize(physical)) physical = {0, 0, 210, 297};
    CFX_RectF bleed = page->GetBox(kBleedBox);
    if (!HasSize(bleed)) bleed = physical;
    CFX_RectF application = page->GetBox(kApplicationBox);
    if (!HasSize(application)) application = physical;
    CFX_RectF r = physical;
    // Physical and bleed are cut against each other only when they overlap in part; with one
    // inside the other, r stays physical. Physical 0, 0, 210, 297 lies inside bleed -3, -3, 216,
    // 303, so an application box 10, 10, 190, 277 is then found inside r and returned whole.
    if (!BoxContains(bleed, physical) && !BoxContains(physical, bleed)) {
        r = BoxIntersection(physical, bleed);
        if (!HasSize(r)) return bleed;
    }
    if (BoxContains(r, application)) return application;
    // An application box that sticks out is clipped: 100, 0, 210, 297 against 0, 0, 210, 297
    // leaves 100, 0, 110, 297. With no overlap at all the bleed box is the answer.
    r = BoxIntersection(r, application);
    return HasSize(r) ? r : bleed;
}

void CPage::GetVisibleBox(CFX_RectF& out) {
    const CFX_RectF physical = GetBox(kPhysicalBox);
    const CFX_RectF crop = GetBox(kCropBox);
    // The overlap is taken edge by edge: physical 0, 0, 210, 297 and crop 20, 30, 250, 100 give
    // right 210 and bottom 130, so the result is 20, 30, 190, 100. Boxes without a common surface
    // give an empty one.
    const float left = std::max(physical.left, crop.left);
    const float top = std::max(physical.top, crop.top);
    const float right = std::min(physical.right(), crop.right());
    const float bottom = std::min(physical.bottom(), crop.bottom());
    if (right <= left || bottom <= top)
        out = CFX_RectF{};
    else
        out = CFX_RectF{left, top, right - left, bottom - top};
}

bool CPage::HasAreaBox(int index) {
    if (m_loadPending) LoadArea();
    // Each box has the bit of its index, so index 2 tests mask 4. Only the page's own area counts,
    // without the fallbacks of GetBox.
    return m_area && index >= 0 && index <= 4 && m_area->HasAttribute(1u << index);
}

int CPage::GetAreaBox(int index, CFX_RectF& out) {
    if (m_loadPending) LoadArea();
    // Three answers: -1 without an area, 0 when the area lacks this box or the index is out of
    // range, and 1 with out filled. In the first two cases out is left as it was.
    if (!m_area) return -1;
    if (index < 0 || index > 4 || !m_area->HasAttribute(1u << index)) return 0;
    out = ToRect(m_area->GetBox(index));
    return 1;
}

bool CPage::GetDisplayMatrix(CFX_Matrix& out, const CFX_RectF& box, int left, int top, int width,
                             int height, int quarterTurns) {
    return BuildDisplayMatrix(out, box, static_cast<float>(left), static_cast<float>(top),
                              static_cast<float>(width), static_cast<float>(height), quarterTurns);
}

bool CPage::BuildDisplayMatrix(CFX_Matrix& out, const CFX_RectF& box, float left, float top,
                               float width, float height, int quarterTurns) {
    // A negative count turns the other way: -1 is three quarter turns.
    const int r = ((quarterTurns % 4) + 4) % 4;
    // The edges are truncated, not the size, so neighbouring targets meet without a gap. Left 10.6
    // with width 20.7 gives edges 10 and 31, a width of 21. Truncation goes toward zero, so -0.5
    // becomes 0.
    const float x0 = std::trunc(left);
    const float x1 = std::trunc(left + width);
    const float y0 = std::trunc(top);
    const float y1 = std::trunc(top + height);
    // An empty box would divide by zero: it maps onto nothing.
    const float w = box.width != 0 ? box.width : 1.0f;
    const float h = box.height != 0 ? box.height : 1.0f;
    CFX_Matrix turn;
    switch (r) {
        case 0: turn = CFX_Matrix((x1 - x0) / w, 0, 0, (y1 - y0) / h, x0, y0); break;
        // One turn puts the box's top left corner at the target's top right, and the box's x axis
        // runs downward. For a box of 100 by 200 on a target of 200 by 100 at the origin, (0, 0)
        // goes to (200, 0) and (100, 0) to (200, 100).
        case 1: turn = CFX_Matrix(0, (y1 - y0) / w, -(x1 - x0) / h, 0, x1, y0); break;
        case 2: turn = CFX_Matrix(-(x1 - x0) / w, 0, 0, -(y1 - y0) / h, x1, y1); break;
        default: turn = CFX_Matrix(0, -(y1 - y0) / w, (x1 - x0) / h, 0, x0, y1); break;
    }
    // The turn matrices expect a box that starts at 0, 0, so the shift has to come first; applied
    // afterwards, the offset would not be scaled or turned with the box.
    out = CFX_Matrix::Translation(-box.left, -box.top);
    out.Concat(turn);
    return true;
}

// ---- use count and memory ---------------------------------------------------------------

void CPage::ReleaseContentLocked() {
    // The caller must hold m_lock. Clearing the loaded bits along with the objects is what lets
    // GetContent and GetContentDir read again; pointers handed out earlier become invalid.
    ReleasePartStream();
    m_content.reset();
    m_heldMask &= ~kPageHeldContent;
    m_loadedMask &= ~kPageLoadedContent;
    m_contentDir.reset();
    m_heldMask &= ~kPageHeldContentDir;
    m_loadedMask &= ~kPageLoadedContentDir;
}

void CPage::ReleaseContentIfUnused() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tested under the lock: a renderer takes its use under the same lock
    // (LoadContent(true)), so it either holds its use already or reads the
    // content again after this release.
    if (m_useCount.load() > 0) return;
    // Content made or changed in memory cannot be read back: only an
    // unchanged stored page lets its content go.
    if (!m_loadPending || m_modified) return;
    // Only the content's bits are cleared: area, templates and actions stay loaded and need no new
    // parse.
    ReleaseContentLocked();
    // The parsed part is the page's largest piece (several times the
    // content objects): it goes too. The pieces already read from it are
    // objects of their own, and a later read parses the part again.
    m_parsed.reset();
    if (m_heldMask == 0) m_modified = false;
    if (m_trace) m_trace->ClearCaches();
}

void CPage::Unload() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A page without a stored part keeps everything, as there is nothing to read it back from.
    // Unlike ReleaseContentIfUnused, this looks at neither the use count nor m_modified, so the
    // caller must be done with the content and with unsaved edits.
    if (!m_loadPending) return;
    ReleaseContentLocked();
    m_pageRes.reset();
    m_heldMask &= ~kPageHeldPageRes;
    m_loadedMask &= ~kPageLoadedPageRes;
    m_pageResAbsent = false;
    m_actions.reset();
    m_heldMask &= ~kPageHeldActions;
    m_loadedMask &= ~kPageLoadedActions;
    // The list must be emptied together with its loaded bit: LoadTemplates appends, so references
    // left here would appear twice after the next load.
    m_templates.clear();
    m_heldMask &= ~kPageHeldTemplates;
    m_loadedMask &= ~kPageLoadedTemplates;
    m_parsed.reset();
    if (m_heldMask == 0) m_modified = false;
    if (m_trace) m_trace->ClearCaches();
}

// ---- part text and IDs ------------------------------------------------------------------

void CPage::SetContentXml(std::string text) {
    m_replacement = std::move(text);
    Unload();
    // Set after Unload, which clears the flag when nothing is held.
    m_modified = true;
}

bool CPage::HasContentXml() const {
    // True when the stored part alone does not describe the page: there is replacement text, a
    // piece is held in memory, or the page has no stored part.
    return !m_replacement.empty() || m_heldMask != 0 || !m_loadPending;
}

std::string CPage::GetContentXml() {
    if (!m_replacement.empty()) return m_replacement;
    XmlDocumentPtr document(ToXmlDocument());
    std::string text;
    if (document) XmlSaveToString(document.get(), text);
    return text;
}

XmlDocHandle* CPage::ReadContentXml() const {
    auto* self = const_cast<CPage*>(this);
    // The sources follow the order of validity: replacement text, then the page as held in memory,
    // then the stored part. The result is a tree of its own for the caller to free, and m_parsed
    // is not touched.
    if (!m_replacement.empty()) return XmlParseMemory(m_replacement.data(), m_replacement.size());
    if (HasContentXml()) return self->ToXmlDocument();
    const std::wstring path = GetPartPath();
    if (path.empty()) return nullptr;
    // Opened as a separate stream, so m_stream stays as it is.
    CStreamRef stream = CStreamRef::Adopt(GetDocumentRegistry()->OpenPart(m_documentKey, path));
    if (!stream) return nullptr;
    CDiagnosticsScope scope(GetDocumentRegistry()->GetDiagnostics(m_documentKey), path);
    return XmlParseStream(stream.Get());
}

uint32_t CPage::FindMaxUsedID() const {
    uint32_t highest = m_id;
    XmlDocumentPtr page(ReadContentXml());
    highest = std::max(highest, MaxIDInDocument(page.get()));
    auto* self = const_cast<CPage*>(this);
    // Layer parts and page resources are stored outside the page's own XML, so their IDs have to
    // be collected separately. With page ID 5, 40 in the XML, 62 in the layers and 55 in the
    // resources, the result is 62.
    if (CContentDir* directory = self->GetContentDir())
        highest = std::max(highest, directory->FindMaxUsedID());
    if (CResources* resources = self->GetPageRes()) {
        for (int i = 0; i < resources->GetItemCount(); ++i) {
            CResource* part = resources->GetItemAt(i);
            if (!part) continue;
            XmlDocumentPtr xml(part->ToXmlDocument());
            highest = std::max(highest, MaxIDInDocument(xml.get()));
        }
    }
    return highest;
}

void CPage::ListPartPaths(std::vector<std::wstring>& paths) {
    const std::wstring path = GetPartPath();
    // A page whose path cannot be resolved adds nothing, not even its resources. Otherwise its own
    // part comes first, then resources and layer parts, which may be loaded for this.
    if (path.empty()) return;
    paths.push_back(path);
    if (CResources* resources = GetPageRes()) resources->ListPartPaths(paths);
    if (CContentDir* directory = GetContentDir())
        for (int i = 0; i < directory->GetLayerCount(); ++i) paths.push_back(directory->GetLayerPath(i));
}

}  // namespace XK
