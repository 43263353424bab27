/*
 * Records which fonts and other resources are referenced by page content, actions and outlines, so
 * that a resource can be asked about with IsUsed. The entry points queue graphic objects on
 * m_pending, and Drain visits them one by one, each visit recording IDs and queueing nested
 * objects. Draw parameters and composite units are looked up first in the current page's
 * resources, then in the document's, and followed once per visited set. Recorded counts add up
 * over all calls on the same object. Separately, ListResourceFilePaths gathers the file paths that
 * resources name.
 */
#include "ofd/document/UsedResources.h"

#include <charconv>
#include <utility>

#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/COutline.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CBorder.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CKeptElement.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CPattern.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"

namespace XK {

namespace {

// 16 characters are ample: the largest value, 4294967295, has 10 digits.
std::string DecimalText(uint32_t id) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, id);
    return std::string(buffer, result.ptr);
}

// Looks up with find so that asking about an unused key does not insert it; IsUsed tests for
// presence, and an inserted zero would count as use.
int CountIn(const std::unordered_map<std::string, int>& set, const std::string& key) {
    const auto it = set.find(key);
    return it == set.end() ? 0 : it->second;
}

}  // namespace

// A page block read from kept XML, with the copy of the element it was read
// from (freed after the block, so that nothing read can outlive it).
struct UsedResources::TemporaryBlock {
    XmlNodePtr element = nullptr;
    CPageBlockObject block;
    ~TemporaryBlock() { XmlFreeNode(element); }
};

UsedResources::UsedResources(CResources* documentResources)
    : m_documentResources(documentResources) {}

UsedResources::~UsedResources() = default;

// The page's visited set holds pointers into that page's resources, so it is cleared on a change
// of page. The document's set is kept: a draw parameter shared by several pages is followed only
// the first time.
void UsedResources::SetPage(CPage* page) {
    if (page == m_page) return;
    m_page = page;
    m_visitedPage.clear();
}

// ---- recording -------------------------------------------------------------------

void UsedResources::AddFontText(const std::string& idText) {
    if (!idText.empty()) ++m_fonts[idText];
}

void UsedResources::AddFont(uint32_t id) {
    if (id != 0) ++m_fonts[DecimalText(id)];
}

void UsedResources::AddResource(uint32_t id) {
    if (id != 0) ++m_others[DecimalText(id)];
}

int UsedResources::GetFontUseCount(const std::string& idText) const {
    return CountIn(m_fonts, idText);
}

int UsedResources::GetResourceUseCount(const std::string& idText) const {
    return CountIn(m_others, idText);
}

// Tries the resource's own ID text first, then its number in plain decimal. A resource with the
// text "007" and the number 7 is thus found by a reference recorded as "7". The number 0 means no
// ID and is not looked up.
bool UsedResources::IsUsed(const CResourceObject& resource) const {
    const auto& set = resource.GetType() == kResourceFont ? m_fonts : m_others;
    if (set.count(resource.GetIDText()) != 0) return true;
    return resource.GetID() != 0 && set.count(DecimalText(resource.GetID())) != 0;
}

// ---- entry points ----------------------------------------------------------------

void UsedResources::AddObject(const CGraphicObject* object) {
    if (!object) return;
    m_pending.push_back(object);
    Drain();
}

void UsedResources::AddPageContent(CPage& page) {
    // The page must be set before the walk, since FindResource prefers the page's own resources
    // over those of the document.
    SetPage(&page);
    const int layers = page.GetLayerCount();
    for (int i = 0; i < layers; ++i)
        if (const CLayer* layer = page.GetLayer(i)) m_pending.push_back(layer);
    Drain();
    AddActions(page.GetActions());
}

// Only sound and movie actions add a resource here; other types are passed over.
void UsedResources::AddActions(const CActions* actions) {
    if (!actions) return;
    for (int i = 0; i < actions->GetCount(); ++i) {
        const CAction* action = actions->GetAction(i);
        if (!action) continue;
        if (action->GetType() == kActionSound)
            AddResource(static_cast<const CActionSound*>(action)->GetResourceID());
        else if (action->GetType() == kActionMovie)
            AddResource(static_cast<const CActionMovie*>(action)->GetResourceID());
    }
}

void UsedResources::AddOutline(const COutline* root) {
    // Iterative: outline trees can be deep.
    std::vector<const COutline*> pending;
    // The root's own actions are recorded too, not just those of its descendants.
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        const COutline* entry = pending.back();
        pending.pop_back();
        AddActions(entry->GetActions());
        for (int i = 0; i < entry->GetChildCount(); ++i)
            if (const COutline* child = entry->GetChild(i)) pending.push_back(child);
    }
}

// ---- the walk --------------------------------------------------------------------

void UsedResources::Drain() {
    // A nested call (from a visit) only queues; the outermost call walks.
    if (m_draining) return;
    m_draining = true;
    while (!m_pending.empty()) {
        const CGraphicObject* object = m_pending.back();
        m_pending.pop_back();
        VisitObject(*object);
    }
    // Queued pointers may lead into these blocks, so they can be released only once the queue is
    // empty. Clearing them in a nested call would leave the outer walk with dangling pointers.
    m_temporary.clear();
    m_draining = false;
}

void UsedResources::VisitObject(const CGraphicObject& object) {
    const int kind = object.GetObjectKind();
    if (kind == kObjectLayer) {
        const auto& layer = static_cast<const CLayer&>(object);
        VisitDrawParam(layer.GetDrawParam());
        for (int i = 0; i < layer.GetObjectCount(); ++i)
            if (const CGraphicObject* child = layer.GetObject(i)) m_pending.push_back(child);
        return;
    }
    if (kind == kObjectPageBlock) {
        const auto& block = static_cast<const CPageBlockObject&>(object);
        for (int i = 0; i < block.GetObjectCount(); ++i)
            if (const CGraphicObject* child = block.GetObject(i)) m_pending.push_back(child);
        return;
    }

    // A graphic unit: what every kind shares, then its own references.
    const auto& unit = static_cast<const CGraphicUnit&>(object);
    VisitDrawParam(unit.GetDrawParam());
    AddActions(unit.GetActions());
    if (const CClips* clips = unit.GetClips()) {
        for (int c = 0; c < clips->GetClipCount(); ++c) {
            const CClip* clip = clips->GetClip(c);
            for (int a = 0; clip && a < clip->GetAreaCount(); ++a) {
                const CClipArea* area = clip->GetArea(a);
                if (!area) continue;
                VisitDrawParam(area->GetDrawParam());
                // Clip paths and texts are queued as ordinary objects, so their fonts, colours and
                // own clips are recorded by the same code as visible content.
                if (area->GetPath()) m_pending.push_back(area->GetPath());
                if (area->GetText()) m_pending.push_back(area->GetText());
            }
        }
    }

    switch (kind) {
    case kObjectText: {
        const auto& text = static_cast<const CTextObject&>(object);
        // The font may be given as text, as a number or both, and each form present is recorded.
        // When both give the same key, one text object adds 2 to its count, so counts are not
        // numbers of objects.
        AddFontText(text.GetFont());
        AddFont(text.GetFontID());
        VisitColor(text.GetFillColor(false));
        VisitColor(text.GetStrokeColor(false));
        break;
    }
    case kObjectPath: {
        const auto& path = static_cast<const CPathObject&>(object);
        VisitColor(path.GetFillColor(false));
        VisitColor(path.GetStrokeColor(false));
        break;
    }
    case kObjectImage: {
        const auto& image = static_cast<const CImageObject&>(object);
        AddResource(image.GetResourceID());
        AddResource(image.GetSubstitution());
        AddResource(image.GetImageMask());
        if (const CBorder* border = image.GetBorder()) VisitColor(border->GetBorderColor());
        break;
    }
    case kObjectComposite:
        VisitCompositeUnit(static_cast<const CCompositeObject&>(object).GetResourceID());
        break;
    default:
        break;
    }
}

void UsedResources::VisitColor(const CColor* color) {
    // Only a pattern is followed, for its thumbnail and for the objects drawn in its cell.
    if (!color || color->GetColorKind() != kColorPattern) return;
    const auto* pattern = static_cast<const CPattern*>(color);
    AddResource(pattern->GetThumbnail());
    QueueKeptContent(pattern->GetCellContent());
}

void UsedResources::VisitDrawParam(uint32_t id) {
    // Along the Relative links; each draw parameter once per walk, so that a
    // Relative cycle ends.
    while (id != 0) {
        bool firstVisit = false;
        // With 5 relative to 8 and 8 relative to 5, both are recorded and the third lookup finds 5
        // already visited, which ends the loop. A draw parameter is counted on its first visit
        // only, and an ID that resolves to none is not recorded.
        CResourceObject* found = FindResource(kResourceDrawParam, id, firstVisit);
        if (!found || !firstVisit) return;
        AddResource(id);
        const auto* drawParam = static_cast<const CDrawParam*>(found);
        VisitColor(drawParam->GetFillColor());
        VisitColor(drawParam->GetStrokeColor());
        id = drawParam->GetRelative();
    }
}

void UsedResources::VisitCompositeUnit(uint32_t id) {
    // Recorded before the lookup, so every use counts, even of an ID that resolves to nothing. The
    // content is walked on the first visit only, which also ends the walk for a unit that contains
    // itself.
    AddResource(id);
    bool firstVisit = false;
    CResourceObject* found = FindResource(kResourceCompositeUnit, id, firstVisit);
    if (!found || !firstVisit) return;
    const auto* unit = static_cast<const CCompositeUnit*>(found);
    AddResource(unit->GetThumbnail());
    AddResource(unit->GetSubstitution());
    QueueKeptContent(unit->GetContent());
}

void UsedResources::QueueKeptContent(const CKeptElement* kept) {
    if (!kept) return;
    auto temporary = std::make_unique<TemporaryBlock>();
    // Kept content is stored as XML, so it is written out to a new element and parsed into a block
    // that the walk can visit. If either step fails, the content adds nothing.
    temporary->element = kept->WriteNode(nullptr, {});
    if (!temporary->element || !temporary->block.ParseNode(temporary->element)) return;
    // The queued address stays valid after the move below, because moving the unique_ptr does not
    // move the block it owns.
    m_pending.push_back(&temporary->block);
    m_temporary.push_back(std::move(temporary));
}

// Finds a resource of the given type and tells whether this is its first visit. A page resource
// with the right ID but another type does not end the search; the document's resources are tried
// next. The result is a raw pointer that does not keep the resource alive, so it is valid only
// while something else owns it.
CResourceObject* UsedResources::FindResource(int type, uint32_t id, bool& firstVisit) {
    firstVisit = false;
    if (id == 0) return nullptr;
    if (m_page) {
        if (CResources* own = m_page->GetPageRes()) {
            std::shared_ptr<CResourceObject> found = own->GetResourceByID(id);
            if (found && found->GetType() == type) {
                firstVisit = m_visitedPage.insert(found.get()).second;
                return found.get();
            }
        }
    }
    if (!m_documentResources) return nullptr;
    std::shared_ptr<CResourceObject> found = m_documentResources->GetResourceByID(id);
    if (!found || found->GetType() != type) return nullptr;
    firstVisit = m_visitedDocument.insert(found.get()).second;
    return found.get();
}

// ---- resource files ----------------------------------------------------------------

void ListResourceFilePaths(CResources* resources, std::vector<std::wstring>& paths) {
    // Paths come in list order, and a file named by two resources appears twice. Resources of
    // other types, or with an empty path, add nothing.
    if (!resources) return;
    for (int p = 0; p < resources->GetItemCount(); ++p) {
        CResource* part = resources->GetItemAt(p);
        for (int r = 0; part && r < part->GetResourceCount(); ++r) {
            const CResourceObject* object = part->GetResourceAt(r);
            if (!object) continue;
            std::wstring path;
            switch (object->GetType()) {
            case kResourceFont: path = static_cast<const CFont*>(object)->GetFontFilePath(); break;
            case kResourceMultimedia:
                path = static_cast<const CMultimedia*>(object)->GetMediaFilePath();
                break;
            case kResourceColorSpace:
                path = static_cast<const CColorSpace*>(object)->GetProfilePath();
                break;
            default: break;
            }
            if (!path.empty()) paths.push_back(std::move(path));
        }
    }
}

}  // namespace XK
