#include "ofd/page/CDocFontEmbedder.h"

#include <algorithm>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CBorder.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CKeptElement.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CPattern.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/ContentObjects_p.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/page/OwnerNotice.h"
#include "ofd/pdfext/Font.h"

namespace XK {

// The fonts of one PostScript name: one builder and one subset file.
struct CDocFontEmbedder::Group {
    std::string name;
    std::unique_ptr<IXK_EmbedFontEx> builder;  // null when none could be made
    CStreamRef subset;                         // the written subset
    CFont* fileHolder = nullptr;               // the resource that stores it
};

// One font resource met by the walk.
struct CDocFontEmbedder::Record {
    enum State { kSkipped, kFailed, kReady };
    State state = kSkipped;
    CFont* resource = nullptr;
    Font* font = nullptr;  // the document font cache's, valid until a file is stored
    Group* group = nullptr;
    bool stored = false;  // the resource received the group's file
    // The characters below U+2E80 are drawn by a half-width face of their
    // own (GetLatinStandInFamily), not by this font: they stay out of the
    // subset, so that the saved text draws them from that face as before.
    bool latinStandIn = false;
};

// One text object to rewrite: the source glyph of each code point of each
// TextCode group, and the kept objects that hold it.
struct CDocFontEmbedder::TextJob {
    CTextObject* text = nullptr;
    Record* record = nullptr;
    std::vector<std::vector<uint32_t>> glyphs;
    std::vector<KeptChild*> keptPath;
};

// A child node of a kept element, with the object read from it (none for
// other nodes and for objects that do not read).
struct CDocFontEmbedder::KeptChild {
    XmlNodePtr node = nullptr;  // inside KeptContent::root
    std::shared_ptr<CGraphicObject> object;
    bool dirty = false;
};

struct CDocFontEmbedder::KeptContent {
    CKeptElement* element = nullptr;
    CPattern* pattern = nullptr;
    CCompositeUnit* unit = nullptr;
    XmlNodePtr root = nullptr;  // owned copy of the element
    std::vector<KeptChild> children;
    ~KeptContent() {
        children.clear();
        XmlFreeNode(root);
    }
};

CDocFontEmbedder::CDocFontEmbedder(CDocument* document)
    : m_document(document), m_mode(document ? document->GetFontEmbedMode() : 2) {}

CDocFontEmbedder::~CDocFontEmbedder() {
    // Jobs point into kept objects and records into groups: drop them first.
    m_jobs.clear();
    m_kept.clear();
}

void CDocFontEmbedder::Message(const std::string& text) const {
    if (m_message) m_message(text);
}

bool CDocFontEmbedder::MarkVisited(uint32_t id) { return !m_visited.insert(id).second; }

// ---- resources ---------------------------------------------------------------------

CResourceObject* CDocFontEmbedder::FindResource(CPage* page, uint32_t id) const {
    if (id == 0) return nullptr;
    if (page) {
        if (CResources* own = page->GetPageRes()) {
            if (std::shared_ptr<CResourceObject> found = own->GetResourceByID(id)) return found.get();
        }
    }
    CResources* resources = m_document->GetResources();
    return resources ? resources->GetResourceByID(id).get() : nullptr;
}

CResourceObject* CDocFontEmbedder::FindResource(CPage* page, const std::string& idText) const {
    if (idText.empty()) return nullptr;
    if (page) {
        if (CResources* own = page->GetPageRes()) {
            if (std::shared_ptr<CResourceObject> found = own->FindResource(idText)) return found.get();
        }
    }
    CResources* resources = m_document->GetResources();
    return resources ? resources->FindResource(idText).get() : nullptr;
}

// ---- the run --------------------------------------------------------------------------

bool CDocFontEmbedder::Run() {
    if (!m_document || m_mode == 2) return false;
    const int count = m_document->GetPageCount();
    for (int i = 0; i < count; ++i) {
        CPage* page = m_document->GetPage(i);
        if (!page) continue;
        CollectPage(page);
        const unsigned templates = page->GetTemplateCount();
        for (unsigned t = 0; t < templates; ++t) {
            CTemplatePage* tpl = page->GetTemplatePage(t);
            if (tpl && !MarkVisited(tpl->GetID())) CollectPage(tpl);
        }
    }

    WriteSubsets();
    StoreFiles();
    for (const auto& job : m_jobs)
        if (job->record->stored) RewriteText(*job);
    // Inner kept elements first: an inner one lies in an object of an outer
    // one, which is then written with it.
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) WriteBackKept(**it);

    m_jobs.clear();
    m_kept.clear();
    m_keptSeen.clear();
    m_textsSeen.clear();
    m_recordsByFont.clear();
    m_records.clear();
    m_groupsByName.clear();
    m_groups.clear();
    return true;
}

// ---- first pass ---------------------------------------------------------------------------

bool CDocFontEmbedder::CollectPage(CPage* page) {
    if (!page) return false;
    const int layers = page->GetLayerCount();
    for (int i = 0; i < layers; ++i) CollectLayer(page, page->GetLayer(i));
    if (page->IsTemplatePage()) return true;
    // Every annotation set of the page: the index's and the directory's.
    for (CAnnots* list : m_document->GetPageAnnotLists(page)) {
        const int annots = list->GetAnnotCount();
        for (int i = 0; i < annots; ++i) {
            CAnnot* annot = list->GetAnnot(i);
            if (annot && annot->GetAppearance()) CollectBlock(page, annot->GetAppearance());
        }
    }
    return true;
}

bool CDocFontEmbedder::CollectLayer(CPage* page, CLayer* layer) {
    if (!layer) return false;
    CollectDrawParam(page, layer->GetDrawParam());
    const int count = layer->GetObjectCount();
    for (int i = 0; i < count; ++i) CollectObject(page, layer->GetObject(i));
    return true;
}

bool CDocFontEmbedder::CollectObject(CPage* page, CGraphicObject* object) {
    if (!object) return false;
    const int kind = object->GetObjectKind();
    if (kind == kObjectLayer) return true;
    if (kind == kObjectPageBlock) return CollectBlock(page, static_cast<CPageBlockObject*>(object));
    if (kind < kObjectText || kind > kObjectComposite) return false;
    auto* unit = static_cast<CGraphicUnit*>(object);
    CollectClips(page, unit);
    CollectDrawParam(page, unit->GetDrawParam());
    switch (kind) {
        case kObjectText:
            return CollectText(page, static_cast<CTextObject*>(object));
        case kObjectPath:
            return CollectPathColors(page, static_cast<CPathObject*>(object));
        case kObjectImage:
            return CollectImageBorder(page, static_cast<CImageObject*>(object));
        default:
            return CollectCompositeUnit(page, static_cast<CCompositeObject*>(object));
    }
}

bool CDocFontEmbedder::CollectBlock(CPage* page, CPageBlockObject* block) {
    if (!block) return false;
    const int count = block->GetObjectCount();
    for (int i = 0; i < count; ++i) CollectObject(page, block->GetObject(i));
    return true;
}

bool CDocFontEmbedder::CollectClips(CPage* page, CGraphicUnit* object) {
    if (!object) return false;
    CClips* clips = object->GetClips();
    if (!clips) return true;
    for (int c = 0; c < clips->GetClipCount(); ++c) {
        CClip* clip = clips->GetClip(c);
        if (!clip) continue;
        for (int a = 0; a < clip->GetAreaCount(); ++a) {
            CClipArea* area = clip->GetArea(a);
            if (area && area->GetText()) CollectText(page, area->GetText());
        }
    }
    return true;
}

bool CDocFontEmbedder::CollectDrawParam(CPage* page, uint32_t id) {
    if (id == 0 || MarkVisited(id)) return false;
    CResourceObject* resource = FindResource(page, id);
    if (!resource || resource->GetType() != kResourceDrawParam) return false;
    auto* drawParam = static_cast<CDrawParam*>(resource);
    CollectColor(page, drawParam->GetFillColor());
    CollectColor(page, drawParam->GetStrokeColor());
    return true;
}

bool CDocFontEmbedder::CollectColor(CPage* page, CColor* color) {
    if (!color || color->GetColorKind() != kColorPattern) return false;
    auto* pattern = static_cast<CPattern*>(color);
    return CollectKept(page, pattern->GetCellContent(), pattern->GetOwner(), pattern->GetOwnerKind(),
                       pattern->GetLayer(), pattern, nullptr);
}

bool CDocFontEmbedder::CollectPathColors(CPage* page, CPathObject* path) {
    if (!path) return false;
    CollectColor(page, path->GetFillColor(true));
    CollectColor(page, path->GetStrokeColor(true));
    return true;
}

bool CDocFontEmbedder::CollectImageBorder(CPage* page, CImageObject* image) {
    if (!image) return false;
    if (CBorder* border = image->GetBorder()) CollectColor(page, border->GetBorderColor());
    return true;
}

bool CDocFontEmbedder::CollectCompositeUnit(CPage* page, CCompositeObject* composite) {
    if (!composite) return false;
    const uint32_t id = composite->GetResourceID();
    if (id == 0 || MarkVisited(id)) return false;
    CResourceObject* resource = FindResource(page, id);
    if (!resource || resource->GetType() != kResourceCompositeUnit) return false;
    auto* unit = static_cast<CCompositeUnit*>(resource);
    // The unit owns its content and shows it read-only; the pass is the one
    // writer that puts rewritten text back into it.
    auto* content = const_cast<CKeptElement*>(unit->GetContent());
    auto* owner = static_cast<IContentOwner*>(unit->GetOwner());
    return CollectKept(page, content, owner, owner ? kOwnerResourceFile : kOwnerNone, nullptr, nullptr, unit);
}

bool CDocFontEmbedder::CollectKept(CPage* page, CKeptElement* element, void* owner, int ownerKind,
                                   ILayerLink* layer, CPattern* pattern, CCompositeUnit* unit) {
    if (!element) return false;
    if (!m_keptSeen.insert(element).second) return true;
    XmlNodePtr root = element->WriteNode(nullptr, std::string());
    if (!root) return false;
    auto kept = std::make_unique<KeptContent>();
    kept->element = element;
    kept->pattern = pattern;
    kept->unit = unit;
    kept->root = root;
    XmlChildIteratorPtr it(XmlNewChildIterator(root));
    while (XmlNodePtr node = XmlChildIteratorNext(it.get())) {
        KeptChild child;
        child.node = node;
        const int kind = XmlGetNodeType(node) == kXmlElementNode ? ContentObjectKind(XmlGetNodeName(node)) : -1;
        if (kind >= 0) child.object = ReadContentObject(kind, node, owner, ownerKind, layer);
        kept->children.push_back(std::move(child));
    }
    KeptContent* raw = kept.get();
    m_kept.push_back(std::move(kept));
    for (KeptChild& child : raw->children) {
        if (!child.object) continue;
        m_keptPath.push_back(&child);
        CollectObject(page, child.object.get());
        m_keptPath.pop_back();
    }
    return true;
}

bool CDocFontEmbedder::CollectText(CPage* page, CTextObject* text) {
    if (!text) return false;
    CollectDrawParam(page, text->GetDrawParam());
    CollectColor(page, text->GetFillColor(true));
    CollectColor(page, text->GetStrokeColor(true));

    const std::string& key = text->GetFont();
    CResourceObject* resource = FindResource(page, key);
    if (!resource || resource->GetType() != kResourceFont) return false;
    Record* record = GetEmbedFont(page, static_cast<CFont*>(resource), key);
    if (!record) return true;  // embedded already, or not asked for
    if (record->state != Record::kReady || !record->group->builder) return false;
    if (!m_textsSeen.insert(text).second) return true;

    IXK_EmbedFontEx& builder = *record->group->builder;
    const Font& font = *record->font;
    auto job = std::make_unique<TextJob>();
    job->text = text;
    job->record = record;
    job->keptPath = m_keptPath;
    const int groups = text->GetTextCodeGroupCount();
    job->glyphs.resize(static_cast<size_t>(std::max(groups, 0)));
    for (int g = 0; g < groups; ++g) {
        CTextCodeGroup* group = text->GetTextCodeGroup(g);
        if (!group) continue;
        // Glyph indices of a CGTransform name glyphs of the producer's
        // program, not of the installed font: the text is drawn through the
        // character map, one character per glyph slot. A transform with
        // more or fewer characters than glyphs places the characters in a
        // way no CGTransform of the subset could give, so such a font stays
        // as it is.
        for (int t = 0; t < group->GetCGTransformCount(); ++t) {
            const CCGTransform* transform = group->GetCGTransform(t);
            if (transform && !transform->GetGlyphs().empty() &&
                std::max(transform->GetCodeCount(), 1) != transform->GetGlyphCount()) {
                record->state = Record::kFailed;
                Message("ID=" + std::to_string(record->resource->GetID()) +
                        " the font is used with CGTransforms of more or fewer glyphs than characters\n");
                return false;
            }
        }
        CTextCode* code = group->GetTextCode();
        if (!code) continue;
        std::vector<uint32_t>& glyphs = job->glyphs[static_cast<size_t>(g)];
        for (wchar_t unit : code->GetText()) {
            const auto codePoint = static_cast<uint32_t>(unit);
            const uint32_t glyph =
                record->latinStandIn && codePoint < kLatinStandInLimit ? 0 : font.GlyphFromCharCode(codePoint);
            glyphs.push_back(glyph);
            if (glyph != 0 && builder.MarkGlyph(glyph)) builder.MarkCodePoint(codePoint);
        }
    }
    m_jobs.push_back(std::move(job));
    return true;
}

CDocFontEmbedder::Record* CDocFontEmbedder::GetEmbedFont(CPage* page, CFont* resource, const std::string& key) {
    auto found = m_recordsByFont.find(resource);
    if (found != m_recordsByFont.end()) return found->second->state == Record::kSkipped ? nullptr : found->second;

    auto record = std::make_unique<Record>();
    record->resource = resource;
    Record* raw = record.get();
    m_records.push_back(std::move(record));
    m_recordsByFont[resource] = raw;

    // A font file that opens is embedded already; one that names a missing
    // file counts as none.
    if (resource->OpenFontFileStream()) return nullptr;
    if (m_mode == 1 && m_document->GetFontsMarkedForEmbedding().count(resource->GetID()) == 0) return nullptr;

    Font* font = GetFontByID(page, key);
    if (!font) {
        raw->state = Record::kFailed;
        Message("ID=" + std::to_string(resource->GetID()) + " the font resource can't build IXK_EmbedFont\n");
        return raw;
    }
    // A bold or italic style that the installed face lacks is drawn
    // synthetically on the installed font only; an embedded subset is drawn
    // as its program is, so the text would lose the style.
    if (const FontSubstitute* substitute = font->GetSubstitute();
        substitute && ((substitute->weight > 400 && !font->IsBold()) ||
                       (substitute->italicAngle != 0 && !font->IsItalic()))) {
        raw->state = Record::kFailed;
        Message("ID=" + std::to_string(resource->GetID()) +
                " the font's bold or italic style is synthetic and would be lost in an embedded font\n");
        return raw;
    }
    std::string name = font->GetPostScriptName();
    if (name.empty()) name = font->GetFaceName();

    Group*& group = m_groupsByName[name];
    if (!group) {
        auto fresh = std::make_unique<Group>();
        fresh->name = name;
        fresh->builder = m_factory ? m_factory(*font) : CreateEmbedFontExFromFont(font);
        if (!fresh->builder)
            Message("ID=" + std::to_string(resource->GetID()) + " the font \"" + name +
                    "\" can't be subset\n");
        group = fresh.get();
        m_groups.push_back(std::move(fresh));
    }
    raw->state = Record::kReady;
    raw->font = font;
    raw->group = group;
    raw->latinStandIn = !GetLatinStandInFamily(resource).empty();
    return raw;
}

// ---- second pass ---------------------------------------------------------------------------

void CDocFontEmbedder::WriteSubsets() {
    // Every subset is made before any file is stored: storing a file drops
    // the resource's loaded font, whose program a builder reads.
    for (const auto& group : m_groups) {
        if (!group->builder) continue;
        CStreamRef stream = CreateNamedMemoryStreamShared(std::wstring());
        if (stream && group->builder->WriteSubset(stream.Get()) && stream->GetSize() > 0)
            group->subset = std::move(stream);
        else
            Message("the subset of the font \"" + group->name + "\" can't be written\n");
    }
}

void CDocFontEmbedder::StoreFiles() {
    for (const auto& record : m_records) {
        if (record->state != Record::kReady || !record->group->subset) continue;
        Group& group = *record->group;
        CFont* resource = record->resource;
        record->font = nullptr;  // the store below may drop it
        if (!group.fileHolder) {
            record->stored = resource->SetFontFileStream(group.subset, std::wstring());
            if (record->stored) group.fileHolder = resource;
        } else {
            record->stored = resource->CopyFontFileFrom(group.fileHolder, false);
        }
    }
}

void CDocFontEmbedder::RewriteText(const TextJob& job) {
    const IXK_EmbedFontEx& builder = *job.record->group->builder;
    CTextObject* text = job.text;
    const int groups = std::min(text->GetTextCodeGroupCount(), static_cast<int>(job.glyphs.size()));
    bool missing = false;
    for (int g = 0; g < groups; ++g) {
        CTextCodeGroup* group = text->GetTextCodeGroup(g);
        if (!group) continue;
        // The CGTransforms of the installed font's text drew nothing of
        // their own (one character per glyph slot through the character
        // map, see CollectText): the subset's transform replaces them.
        while (group->GetCGTransformCount() > 0) group->RemoveCGTransform(0);
        if (!group->GetTextCode()) continue;
        std::vector<int> fresh;
        for (uint32_t glyph : job.glyphs[static_cast<size_t>(g)]) {
            const int32_t number = glyph != 0 ? builder.MapCode(glyph) : -1;
            if (number < 1)
                missing = true;
            else
                fresh.push_back(number);
        }
        if (fresh.empty() || missing) continue;
        if (CCGTransform* transform = group->InsertCGTransform(-1)) {
            transform->SetCodeCount(static_cast<int>(fresh.size()));
            transform->SetGlyphs(fresh);
        }
    }
    for (KeptChild* child : job.keptPath) child->dirty = true;
}

void CDocFontEmbedder::WriteBackKept(KeptContent& kept) {
    const bool dirty =
        std::any_of(kept.children.begin(), kept.children.end(), [](const KeptChild& c) { return c.dirty; });
    if (!dirty) return;
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    std::vector<XmlNodePtr> fresh;
    fresh.reserve(kept.children.size());
    for (const KeptChild& child : kept.children) {
        XmlNodePtr node = nullptr;
        if (child.dirty && child.object) {
            const bool block = child.object->GetObjectKind() == kObjectPageBlock;
            node = child.object->WriteNode(context.get(), block ? "PageBlock" : "");
        }
        if (!node) node = XmlCopyNode(child.node);
        if (node) fresh.push_back(node);
    }
    kept.children.clear();  // their nodes go with the old children
    while (XmlGetChildCount(kept.root) > 0) XmlRemoveChildAt(kept.root, 0);
    for (XmlNodePtr node : fresh)
        if (!XmlAppendChild(kept.root, node)) XmlFreeNode(node);
    if (!kept.element->ParseNode(kept.root)) return;
    if (kept.pattern) {
        kept.pattern->MarkModified(true);
        if (ILayerLink* layer = kept.pattern->GetLayer()) layer->SetLayerModified(true);
    }
    if (kept.unit) kept.unit->NotifyModified(true);
}

}  // namespace XK
