// Writing a page back into its part, and copying pages between documents.
#include "ofd/page/CPage.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

#include "ofd/document/CActions.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CContentDir.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPageArea.h"
#include "ofd/page/CResources.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

const char* const kBoxNames[5] = {"PhysicalBox", "ApplicationBox", "ContentBox", "BleedBox",
                                  "CropBox"};

bool IsValid(const OfdBox& box) { return box.width > 0 && box.height > 0; }

// Compares the left, top, right and bottom edges exactly, with no tolerance. 0 0 210 297 and 0 0
// 210 296 differ because their lower edges are 297 and 296.
bool Differ(const OfdBox& x, const OfdBox& y) {
    return x.x != y.x || x.y != y.y || x.x + x.width != y.x + y.width ||
           x.y + x.height != y.y + y.height;
}

void AppendBox(XmlNodePtr area, int index, const OfdBox& box) {
    XmlAppendTextElement(area, kOfdPrefix, kBoxNames[index], BoxToWString(box, 6));
}

void AppendRotate(XmlNodePtr area, int rotate) {
    // A rotation of 0 gets no element; a record that reads an area without Rotate keeps its
    // initial 0.
    if (rotate > 0) XmlAppendTextElement(area, kOfdPrefix, "Rotate", IntToWString(rotate));
}

// An empty "ofd:Area"; the writers' rules fill it.
XmlNodePtr NewArea() { return XmlNewPrefixedElement(kOfdPrefix, "Area"); }

// What the writers need of the document: its PageArea.
struct DocumentArea {
    bool registered = false;
    CPageArea area;

    explicit DocumentArea(const std::string& key) {
        // The document's area is copied here, so later changes to the document do not show. With
        // an unknown key the accessors answer zero boxes, no bits and rotation 0, and the writers
        // need no test of their own.
        if (CDocument* document = GetDocumentRegistry()->Find(key)) {
            registered = true;
            area = document->GetDocPageArea();
        }
    }
    // Answers whatever the mask says. An area still as constructed yields 210 by 297 for the
    // PhysicalBox although HasBox(0) is false, so callers choose between the two on purpose.
    OfdBox Box(int index) const { return registered ? area.GetBox(index) : OfdBox{}; }
    bool HasBox(int index) const { return registered && area.HasAttribute(1u << index); }
    bool HasRotate() const { return registered && area.HasRotate(); }
    int Rotate() const { return registered ? area.GetRotate() : 0; }
};

const wchar_t* ZOrderText(int zOrder) {
    switch (zOrder) {
        case 0: return L"Body";
        case 1: return L"Foreground";
        // Every value but 0 and 1 becomes Background, the counterpart of CopyFrom, which reads
        // every text but Body and Foreground as 2.
        default: return L"Background";
    }
}

XmlNodePtr TemplateElement(const CTemplateRef& reference, CSaveContext* context, bool saving) {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Template");
    if (!element) return nullptr;
    uint32_t id = reference.templateID;
    // Only the writers that are not saving translate the ID; a save writes the reference's own. A
    // mapped value outside 0 to UINT32_MAX, such as -1, becomes 0, and the attribute is still
    // written.
    if (!saving && context && context->HasIDMap()) {
        const int64_t mapped = context->MapTemplatePageID(id);
        id = (mapped >= 0 && mapped <= UINT32_MAX) ? static_cast<uint32_t>(mapped) : 0;
    }
    SetContentUInt(element, "TemplateID", id);
    // A save writes every ZOrder; the other writers leave out Background,
    // the readers' default.
    if (saving || reference.zOrder == 0 || reference.zOrder == 1)
        XmlSetAttribute(element, "ZOrder", ZOrderText(reference.zOrder));
    return element;
}

void AppendCopyOf(XmlNodePtr parent, XmlNodePtr element) {
    // The element stays in the tree it was parsed into and only a copy is appended, so each
    // document can be freed without the other.
    if (element) AppendOwned(parent, XmlCopyNode(element));
}

}  // namespace

// ---- the page document -------------------------------------------------------------------

namespace {

// The pieces of a page part, appended in the part's order by the writers.
class PageBuilder {
public:
    PageBuilder(CPage& page, CSaveContext* context) : m_page(page), m_context(context) {
        m_document.reset(NewPartDocument(XmlNewPrefixedElement(kOfdPrefix, "Page")));
        m_root = XmlGetRootElement(m_document.get());
    }
    // To be tested before anything is appended, since the append methods use the root as parent
    // without a check of their own.
    bool Ok() const { return m_root != nullptr; }
    XmlNodePtr Root() const { return m_root; }
    // Hands the tree to the caller. The root pointer still points into it afterwards, so all
    // appending has to be done before this call.
    XmlDocHandle* Release() { return m_document.release(); }
    void Append(XmlNodePtr child) { AppendOwned(m_root, child); }

    void AppendPageRes() {
        if (m_page.IsLoadPending()) m_page.LoadPageRes();
        CResources* resources = m_page.GetPageRes();
        if (!resources) return;
        for (int i = 0; i < resources->GetItemCount(); ++i) {
            CResource* part = resources->GetItemAt(i);
            // A part without a path is left out: ReadPageResFrom would ignore an empty location
            // when the page is read again.
            if (part && !part->GetPath().empty()) XmlAppendTextElement(m_root, kOfdPrefix, "PageRes", part->GetPath());
        }
    }

    // The Content; with inlineDirectory a page whose layers are in a
    // ContentDir writes them as a Content, so that a document of the page
    // (a copy) keeps its drawing.
    void AppendContent(bool inlineDirectory) {
        if (CContent* content = m_page.GetContent()) {
            Append(content->WriteNode(m_context, {}));
            return;
        }
        // The part writer passes false. It names the ContentDir in the page part and has the
        // directory write its own parts, so inlining the layers here would store them twice.
        if (!inlineDirectory) return;
        CContentDir* directory = m_page.GetContentDir();
        if (!directory || directory->GetLayerCount() == 0) return;
        XmlNodePtr content = XmlNewPrefixedElement(kOfdPrefix, "Content");
        for (int i = 0; i < directory->GetLayerCount(); ++i)
            if (CLayer* layer = directory->GetLayer(i)) AppendOwned(content, layer->WriteNode(m_context, {}));
        Append(content);
    }

    void AppendActions() {
        if (CActions* actions = m_page.GetActions()) Append(actions->WriteNode(m_context, {}));
    }

    void AppendTemplates(bool saving) {
        const unsigned count = m_page.GetTemplateCount();
        for (unsigned i = 0; i < count; ++i) {
            CTemplateRef reference;
            if (m_page.GetTemplate(i, reference)) Append(TemplateElement(reference, m_context, saving));
        }
    }

    // Copies the parsed elements whole and in their order instead of rebuilding them. A Template
    // that has no ZOrder stays without one, where AppendTemplates(true) would write Background.
    void AppendParsedTemplates() {
        for (XmlNodePtr element = m_page.FindPartElement("Template", 0); element;
             element = XmlNextSiblingElement(element, "Template"))
            AppendCopyOf(m_root, element);
    }

private:
    CPage& m_page;
    CSaveContext* m_context;
    XmlDocumentPtr m_document;
    XmlNodePtr m_root = nullptr;
};

// The Area of the part writer: the page's boxes that are defined, the
// document's PhysicalBox in place of an undefined one, and the other boxes
// where they differ from the PhysicalBox.
XmlNodePtr SaveArea(const CPageArea& page, const DocumentArea& document) {
    XmlNodePtr area = NewArea();
    OfdBox reference;
    if (page.HasAttribute(1u)) {
        reference = page.GetBox(kPhysicalBox);
        AppendBox(area, kPhysicalBox, reference);
    } else {
        // The document's box is the yardstick for the others even when it is not written. For an
        // unregistered document it is 0 0 0 0: no PhysicalBox is written, but a defined ContentBox
        // 10 10 190 277 differs from it and is.
        reference = document.Box(kPhysicalBox);
        if (IsValid(reference)) AppendBox(area, kPhysicalBox, reference);
    }
    for (int i = 1; i < 5; ++i)
        if (page.HasAttribute(1u << i) && Differ(page.GetBox(i), reference))
            AppendBox(area, i, page.GetBox(i));
    AppendRotate(area, page.GetRotate());
    return area;
}

// Plain mode: the PhysicalBox always (0 0 0 0 when undefined). With
// validPhysicalOnly (the selected-parts writer) only a valid PhysicalBox.
XmlNodePtr PlainArea(const CPageArea& page, bool validPhysicalOnly) {
    XmlNodePtr area = NewArea();
    // The bit has to be tested, because a new record holds 210 by 297 without having it defined.
    // The document is not asked, so the result tells only what the page itself states.
    const OfdBox physical = page.HasAttribute(1u) ? page.GetBox(kPhysicalBox) : OfdBox{};
    if (!validPhysicalOnly || IsValid(physical)) AppendBox(area, kPhysicalBox, physical);
    for (int i = 1; i < 5; ++i)
        if (page.HasAttribute(1u << i) && Differ(page.GetBox(i), physical))
            AppendBox(area, i, page.GetBox(i));
    AppendRotate(area, page.GetRotate());
    return area;
}

// Complete mode with the page's own Area held.
XmlNodePtr CompleteAreaFromPage(const CPageArea& page, const DocumentArea& document) {
    XmlNodePtr area = NewArea();
    OfdBox physical = page.HasAttribute(1u) ? page.GetBox(kPhysicalBox) : OfdBox{};
    if (!IsValid(physical)) physical = document.Box(kPhysicalBox);
    AppendBox(area, kPhysicalBox, physical);
    for (int i = 1; i < 5; ++i) {
        OfdBox box = page.HasAttribute(1u << i) ? page.GetBox(i) : OfdBox{};
        // The document's own box i is used only when no valid PhysicalBox was found on the page or
        // in the document. A page with a usable size therefore never takes over, say, the
        // document's CropBox.
        if (!IsValid(box)) box = IsValid(physical) ? physical : document.Box(i);
        if (Differ(box, physical)) AppendBox(area, i, box);
    }
    // The bit is asked rather than the value, so a page that defines Rotate as 0 is not turned by
    // a document that has 90.
    AppendRotate(area, page.HasRotate() ? page.GetRotate() : document.Rotate());
    return area;
}

// Complete mode from the Area element of the parsed part.
XmlNodePtr CompleteAreaFromElement(XmlNodePtr element, const DocumentArea& document) {
    CPageArea read;
    read.ReadNode(element);
    XmlNodePtr area = NewArea();
    OfdBox physical = read.GetBox(kPhysicalBox);
    // Without its bit the box just read has no usable width or height, so the document's takes its
    // place, provided the document defines one.
    if (!read.HasAttribute(1u) && document.HasBox(kPhysicalBox)) physical = document.Box(kPhysicalBox);
    AppendBox(area, kPhysicalBox, physical);
    for (int i = 1; i < 5; ++i) {
        if (read.HasAttribute(1u << i)) {
            if (Differ(read.GetBox(i), physical)) AppendBox(area, i, read.GetBox(i));
        } else if (read.HasAttribute(1u)) {
            // Once the page has its own PhysicalBox, the boxes it lacks are spelled out from it
            // and not taken from the document. An Area with PhysicalBox 0 0 100 100 and CropBox 0
            // 0 50 50 gives ApplicationBox, ContentBox and BleedBox as 0 0 100 100, then the
            // CropBox as read.
            AppendBox(area, i, physical);
        } else if (document.HasBox(i) && Differ(document.Box(i), physical)) {
            AppendBox(area, i, document.Box(i));
        }
    }
    int rotate = read.GetRotate();
    if (!read.HasRotate() && document.HasRotate()) rotate = document.Rotate();
    AppendRotate(area, rotate);
    return area;
}

// Complete mode without any Area: the document's five boxes.
XmlNodePtr CompleteAreaFromDocument(const DocumentArea& document) {
    XmlNodePtr area = NewArea();
    // No comparison with the PhysicalBox here: equal boxes are written too, and an unregistered
    // document gives five boxes of 0 0 0 0.
    for (int i = 0; i < 5; ++i) AppendBox(area, i, document.Box(i));
    AppendRotate(area, document.Rotate());
    return area;
}

}  // namespace

// The context lives only for this call, while the returned tree belongs to the caller. The Area is
// written as the page states it, without values from the document.
XmlDocHandle* CPage::ToXmlDocument() {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    return BuildXml(context.get(), false);
}

// Builds the whole page as a new tree that the caller owns, or null when the Page element cannot
// be made. With complete set, the Area also takes in what the page inherits from its document,
// which CopyFrom needs because the target document may have a different PageArea. Layers from a
// ContentDir are written inline, so the tree does not depend on other layer parts.
XmlDocHandle* CPage::BuildXml(CSaveContext* context, bool complete) {
    if (!m_modified && m_loadPending) LoadParts(1);
    if (m_loadPending) LoadArea();
    PageBuilder builder(*this, context);
    if (!builder.Ok()) return nullptr;
    // An Area object held by the page goes before the parsed element, since changes are made to
    // the object and not to the tree.
    const bool held = (m_heldMask & kPageHeldArea) && m_area;
    XmlNodePtr parsedArea = FindPartElement("Area", 0);
    if (complete) {
        const DocumentArea document(m_documentKey);
        if (held)
            builder.Append(CompleteAreaFromPage(*m_area, document));
        else if (parsedArea)
            builder.Append(CompleteAreaFromElement(parsedArea, document));
        else
            builder.Append(CompleteAreaFromDocument(document));
    } else if (held) {
        builder.Append(PlainArea(*m_area, false));
    } else {
        AppendCopyOf(builder.Root(), parsedArea);
    }
    builder.AppendTemplates(false);
    builder.AppendPageRes();
    builder.AppendContent(true);
    builder.AppendActions();
    return builder.Release();
}

// Writes the chosen pieces in the same order as BuildXml, whatever the flags. Nothing is taken
// from the document's area, and with no flag set the result is a Page element without children.
// The caller owns the tree.
XmlDocHandle* CPage::BuildSelectedXml(CSaveContext* context, uint32_t flags) {
    if (!m_modified && m_loadPending) LoadParts(1);
    if (m_loadPending) LoadArea();
    PageBuilder builder(*this, context);
    if (!builder.Ok()) return nullptr;
    if (flags & kSelectArea) {
        if ((m_heldMask & kPageHeldArea) && m_area)
            builder.Append(PlainArea(*m_area, true));
        else
            AppendCopyOf(builder.Root(), FindPartElement("Area", 0));
    }
    if (flags & kSelectTemplates) builder.AppendTemplates(false);
    if (flags & kSelectPageRes) builder.AppendPageRes();
    if (flags & kSelectContent) builder.AppendContent(true);
    if (flags & kSelectActions) builder.AppendActions();
    return builder.Release();
}

// Replaces the page by a text that holds only the selected pieces. The order matters: all parts
// are loaded first, the text is taken from them, and only then are they unloaded. The modified
// mark at the end sends WritePart into its rewrite branch, where the stored text is written in
// place of a built page.
void CPage::ReduceToParts(uint32_t flags) {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    if (m_loadPending) {
        LoadParts(1);
        LoadParts(2);
        LoadActions();
        LoadPageRes();
    }
    XmlDocumentPtr document(BuildSelectedXml(context.get(), flags));
    std::string text;
    if (document && XmlSaveToString(document.get(), text)) m_replacement = std::move(text);
    Unload();
    SetModified(true, false);
}

// ---- the part writer ----------------------------------------------------------------------

void CPage::WriteAnnotations(CSaveContext* context) {
    if (m_template || (context->GetStage() & 2) != 0) return;
    // The shared pointer keeps the document alive until its annotations are written.
    if (std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey))
        document->WritePageAnnotations(context, this);
}

// Writes the page part, then its layer parts, annotations and resource parts. A null context or an
// empty path means there is nothing to write and counts as success.
bool CPage::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetPartPath();
    if (path.empty()) return true;
    // Only new IDs force an unchanged page to be rebuilt. Under an encrypter
    // the stored part is copied through the context, which enciphers it (or
    // writes it plain again): the same content, byte for byte.
    const bool regenerate = context->HasIDMap();
    // An unmodified page whose load is still pending, saved without an ID map, is the one case in
    // which the stored part is passed on. New IDs force a rebuild even when nothing else changed.
    const bool rewrite = m_modified || regenerate || !m_loadPending;

    if (rewrite) {
        XmlDocumentPtr built;
        CStreamRef stream;
        WriteFlags flags;
        flags.writeEntry = true;
        flags.reference = true;
        flags.encrypt = context->IsEncrypting();
        // The text left by ReduceToParts goes before anything the page holds, and no tree is built
        // for it.
        if (!m_replacement.empty()) {
            context->WritePartFromBuffer(m_replacement.data(), m_replacement.size(), path, flags);
        } else {
            if (regenerate && m_loadPending) LoadParts(1);
            if (!regenerate && m_loadPending && !m_parsed) LoadParts(0);
            if (m_loadPending) LoadArea();
            PageBuilder builder(*this, context);
            if (builder.Ok()) {
                // A held Area is merged with the document's PhysicalBox by SaveArea; otherwise the
                // parsed element is copied as it stands, and a page with neither gets no Area.
                if ((m_heldMask & kPageHeldArea) && m_area)
                    builder.Append(SaveArea(*m_area, DocumentArea(m_documentKey)));
                else
                    AppendCopyOf(builder.Root(), FindPartElement("Area", 0));
                // Templates are rebuilt from the references when the page holds its own list, when
                // IDs are being renewed or when there is no parsed tree to copy from. In the
                // remaining case the original elements are carried over.
                if ((m_heldMask & kPageHeldTemplates) || regenerate || !m_parsed)
                    builder.AppendTemplates(true);
                else
                    builder.AppendParsedTemplates();
                builder.AppendPageRes();
                builder.AppendContent(false);
                if (m_loadPending) LoadParts(2);
                // A Content goes before a ContentDir, so the part names the directory only when no
                // Content was appended. The layers themselves are written further down by the
                // directory.
                if (!m_content && m_contentDir)
                    XmlAppendTextElement(builder.Root(), kOfdPrefix, "ContentDir", m_contentDir->GetDirectoryName());
                builder.AppendActions();
                built.reset(builder.Release());
            }
            if (built) {
                stream = CStreamRef::Adopt(CreateNamedMemoryStream(path));
                // The tree is first written to memory. If that fails the stream is dropped and the
                // context receives nothing for this path, so a half-written part is not passed on;
                // otherwise Detach gives the stream away.
                if (stream && !XmlSaveToStream(built.get(), stream.Get())) stream = CStreamRef();
            }
        }
        if (stream) context->WritePart(stream.Detach(), path, flags);
    } else {
        WriteUnchangedPart(context, m_documentKey, path);
    }

    // The layer parts follow the page part: written when the page is, and
    // carried along (copied or kept) whenever unchanged parts must pass
    // through the context, so that a signature or a selective save sees
    // them too.
    if (rewrite || context->MustCopyUnchangedParts() || context->KeepsUnchangedParts()) {
        // An unread page is parsed only when its part names a ContentDir.
        if (m_loadPending && !m_content && !m_contentDir &&
            (m_parsed || PartTextContains("ContentDir")))
            LoadParts(2);
        if (m_contentDir) m_contentDir->WritePart(context);
    }
    WriteAnnotations(context);
    // Reached on both branches, so an unchanged page has its resource list loaded too and the
    // parts in it can be written.
    if (m_loadPending) LoadPageRes();
    if (m_pageRes) m_pageRes->WritePart(context);
    return true;
}

// ---- copying ------------------------------------------------------------------------------

namespace {

// Copies the entries of the source page's own resources that the copied
// content named (the map's per-page lists) into the target page's
// resources under their new IDs.
class PageResourceCopy {
public:
    PageResourceCopy(CPage& target, CPage& source, CSaveContext* context)
        : m_target(target), m_source(source.GetPageRes()), m_context(context),
          m_map(context ? context->GetIDMap() : nullptr) {}

    void Run() {
        // The map's lists must be filled before this runs, which happens while the copied content
        // is written under the same context. Without a map, or when the source has no resources of
        // its own, there is nothing to do.
        if (!m_source || !m_map) return;
        // Draw parameters twice: the first pass may map the Relative
        // parameters of those it copies.
        const int drawParams = m_map->GetSourceIDCount(CIDMap::kPageDrawParam);
        CopyList(CIDMap::kPageDrawParam, 0, drawParams, kResourceDrawParam);
        CopyList(CIDMap::kPageDrawParam, drawParams, m_map->GetSourceIDCount(CIDMap::kPageDrawParam),
                 kResourceDrawParam);
        // Composite units likewise: their content names resources and
        // further units.
        const int units = m_map->GetSourceIDCount(CIDMap::kPageCompositeUnit);
        CopyList(CIDMap::kPageCompositeUnit, 0, units, kResourceCompositeUnit);
        CopyList(CIDMap::kPageCompositeUnit, units, m_map->GetSourceIDCount(CIDMap::kPageCompositeUnit),
                 kResourceCompositeUnit);
        // What the units' content added to the draw parameters.
        CopyList(CIDMap::kPageDrawParam, 0, m_map->GetSourceIDCount(CIDMap::kPageDrawParam),
                 kResourceDrawParam);
        // The count is asked again on every turn, so entries added during the loop are copied as
        // well.
        for (int i = 0; i < m_map->GetSourceIDCount(CIDMap::kPageResource); ++i)
            CopyResource(static_cast<uint32_t>(m_map->GetSourceID(CIDMap::kPageResource, i)),
                         CIDMap::kPageResource, 0);
    }

private:
    void CopyList(int kind, int from, int to, int type) {
        for (int i = from; i < to; ++i)
            CopyResource(static_cast<uint32_t>(m_map->GetSourceID(kind, i)), kind, type);
    }

    // type 0: colour spaces, fonts and media (resource list); else only
    // entries of that type.
    void CopyResource(uint32_t sourceId, int kind, int type) {
        // Marked before copying, so an ID that is listed twice or met again in a later pass is
        // copied once. The list kind is part of the key, because the same ID may stand in more
        // than one list.
        if (!m_done.insert({kind, sourceId}).second) return;
        std::shared_ptr<CResourceObject> found = m_source->GetResourceByID(sourceId);
        if (!found) {
            // An entry that was not found is unmarked, so a later pass looks for it again. One
            // that is found but has another type, or has no usable new ID, stays marked.
            m_done.erase({kind, sourceId});
            return;
        }
        const int foundType = found->GetType();
        if (type != 0 ? foundType != type
                      : (foundType != kResourceColorSpace && foundType != kResourceFont &&
                         foundType != kResourceMultimedia))
            return;
        const int64_t newId = m_map->FindID(kind, sourceId);
        if (newId <= 0 || newId > UINT32_MAX) return;
        // The target's list is created only now that an entry is known to be wanted, so a page
        // that needs none does not get an empty list.
        CResources* resources = m_target.GetOrCreatePageRes();
        if (!resources) return;
        CResourceObject* copy = resources->NewResource(foundType, static_cast<uint32_t>(newId));
        if (!copy) return;
        switch (foundType) {
            case kResourceColorSpace:
                static_cast<CColorSpace*>(copy)->CopyFrom(static_cast<CColorSpace*>(found.get()));
                break;
            case kResourceFont:
                static_cast<CFont*>(copy)->CopyFrom(static_cast<CFont*>(found.get()));
                break;
            case kResourceMultimedia:
                static_cast<CMultimedia*>(copy)->CopyFrom(static_cast<CMultimedia*>(found.get()));
                break;
            default:
                // Draw parameters and composite units are copied through XML under the save
                // context. That is how the IDs they refer to reach the map, and why Run goes over
                // their lists more than once.
                copy->CopyFromByXml(m_context, found.get());
                break;
        }
    }

    struct PairHash {
        size_t operator()(const std::pair<int, uint32_t>& p) const {
            // The kind fills the upper 32 bits and the ID the lower: kind 2 with ID 7 hashes the
            // value 0x200000007, so different pairs never give the same input.
            return std::hash<uint64_t>()((static_cast<uint64_t>(p.first) << 32) | p.second);
        }
    };

    CPage& m_target;
    CResources* m_source;
    CSaveContext* m_context;
    CIDMap* m_map;
    std::unordered_set<std::pair<int, uint32_t>, PairHash> m_done;
};

}  // namespace

// Builds the source page as a complete tree with IDs already translated by the context, then reads
// this page's objects from that tree. Annotations and the page's own resources follow. Without an
// ID map or a source nothing is copied, and the result is still true.
bool CPage::CopyFrom(CSaveContext* context, CPage* source) {
    CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!map || !source) return true;
    if (source->IsLoadPending()) source->LoadPageRes();
    // Set before the build, so that IDs belonging to the source page's own resources can be
    // recorded while its content is written. It is taken back at the end, so later writing under
    // this context is not tied to this page.
    if (source->GetPageRes()) map->SetSourcePage(source);

    XmlDocHandle* built = source->BuildXml(context, true);
    m_parsed.reset(built);
    XmlNodePtr root = XmlGetRootElement(m_parsed.get());
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        // Only the first Area is taken, and none when the page already holds one; Content and
        // Actions follow the same rule, while every Template is added.
        if (name == "Area" && !m_area) {
            auto area = std::make_unique<CPageArea>();
            if (area->ReadNode(child)) {
                m_area = std::move(area);
                m_heldMask |= kPageHeldArea;
            }
        } else if (name == "Template") {
            CTemplateRef reference;
            std::wstring value;
            if (XmlGetAttribute(child, "TemplateID", value)) reference.templateID = ReadContentID(value);
            // Background is assumed first and stays when the attribute is absent. The mask below
            // marks both fields as present in either case.
            reference.zOrder = 2;
            if (XmlGetAttribute(child, "ZOrder", value))
                reference.zOrder = value == L"Body" ? 0 : value == L"Foreground" ? 1 : 2;
            reference.mask = CTemplateRef::kHasTemplateID | CTemplateRef::kHasZOrder;
            m_templates.push_back(reference);
            m_heldMask |= kPageHeldTemplates;
        } else if (name == "Content" && !m_content) {
            m_content = CContent::Create();
            // The page is set before parsing, so that the content knows its page while its
            // children are read.
            m_content->SetPage(this);
            m_content->ParseNode(child);
            m_heldMask |= kPageHeldContent;
        } else if (name == "Actions" && !m_actions) {
            std::unique_ptr<CActions> actions = CActions::Create();
            actions->SetOwner(this, kOwnerPage);
            if (actions->ParseNode(child)) {
                m_actions = std::move(actions);
                m_heldMask |= kPageHeldActions;
            }
        }
    }
    // Set even when the tree had no Area or Template: both questions are answered by now.
    m_loadedMask |= kPageLoadedArea | kPageLoadedTemplates;

    // The source page's annotations go into this page's list.
    CDocumentRegistry* registry = GetDocumentRegistry();
    CDocument* from = registry->Find(source->GetDocumentKey());
    CDocument* to = registry->Find(m_documentKey);
    CAnnotations* sourceIndex = from ? from->GetAnnotations() : nullptr;
    CAnnots* sourceList = sourceIndex ? sourceIndex->GetPageAnnotsByPage(source) : nullptr;
    if (sourceList && to) {
        XmlDocumentPtr copied(sourceList->BuildPageAnnotXml(context, 0));
        if (XmlNodePtr annotRoot = XmlGetRootElement(copied.get())) {
            CAnnots* list = nullptr;
            CAnnotations* index = to->GetAnnotations();
            if (index) {
                // All lists are loaded before the lookup, so that an existing list of this page is
                // found and a second one is not added.
                index->LoadAllPageAnnots();
                list = index->GetPageAnnotsByPage(this);
            } else {
                index = to->CreateAnnotations();
            }
            if (index && !list) list = index->AddPageAnnots(to->GetPageIndex(this));
            if (list) list->ReadPageAnnotNode(annotRoot);
        }
    }

    // Comes after the annotations on purpose: their appearances may name page resources too, and
    // an earlier run would miss the IDs they add to the map.
    PageResourceCopy(*this, *source, context).Run();
    map->SetSourcePage(nullptr);
    return true;
}

// Unlike CopyFrom this also works without an ID map; the annotations are then copied, but no page
// resources, since the lists of what to copy live in the map. The filter goes to the source list,
// which builds the tree to be appended here.
bool CPage::CopyAnnotationsFrom(CSaveContext* context, CPage* source, uint32_t filter) {
    CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!context || !source) return true;
    if (source->IsLoadPending()) source->LoadPageRes();
    if (map && source->GetPageRes()) map->SetSourcePage(source);
    CDocumentRegistry* registry = GetDocumentRegistry();
    CDocument* from = registry->Find(source->GetDocumentKey());
    CDocument* to = registry->Find(m_documentKey);
    CAnnotations* sourceIndex = from ? from->GetAnnotations() : nullptr;
    CAnnots* sourceList = sourceIndex ? sourceIndex->GetPageAnnotsByPage(source) : nullptr;
    if (sourceList && to) {
        XmlDocumentPtr copied(sourceList->BuildPageAnnotXml(context, filter));
        if (XmlNodePtr root = XmlGetRootElement(copied.get())) {
            CAnnotations* index = to->GetAnnotations();
            if (!index) index = to->CreateAnnotations();
            CAnnots* list = index ? index->GetPageAnnotsByPage(this) : nullptr;
            if (index && !list) list = index->AddPageAnnots(to->GetPageIndex(this));
            // The list marks itself modified when annotations are appended.
            if (list) list->ReadPageAnnotNode(root);
        }
    }
    if (map) {
        PageResourceCopy(*this, *source, context).Run();
        map->SetSourcePage(nullptr);
    }
    return true;
}

// The resource step of CopyFrom on its own, for IDs that the map has recorded already. The source
// page is set around the run because entries copied through XML can name further resources of that
// page, and it is cleared again afterwards.
void CPage::CopyRecordedPageResources(CSaveContext* context, CPage* source) {
    CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!map || !source) return;
    if (source->IsLoadPending()) source->LoadPageRes();
    if (!source->GetPageRes()) return;
    map->SetSourcePage(source);
    PageResourceCopy(*this, *source, context).Run();
    map->SetSourcePage(nullptr);
}

}  // namespace XK
