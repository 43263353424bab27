/*
 * Runs one undo or redo step for one page object: it takes the object out of the page, rebuilds it
 * from stored XML text, or loads an earlier or later text into the object already there. The item
 * reaches its page through the document and page index, and the object through the wrapper it
 * holds or, without one, by ID. Undo and Redo change the model and only note the page in a list
 * shared by the items. FlushReloads has to follow a step, since the reloads and view updates
 * happen there. Whether an item holds a wrapper, and whether its object is currently out of the
 * page, carries over from one run to the next.
 */
#include "pageobj/CPOO_Undo.h"

#include <algorithm>
#include <utility>

#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_PageObjectPropertyMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "pageobj/CQD_BasePageObject.h"

namespace {

// The document of the view the wrapper was made for comes first. The active document is only the
// fallback, for a null object, another wrapper class, or a view without a document.
IQD_Base_Document* DocumentOf(IQD_App* app, IQD_PageObject* object) {
    auto* base = dynamic_cast<CQD_BasePageObject*>(object);
    IQD_PageView* view = base ? base->GetPageView() : nullptr;
    if (IQD_Base_Document* document = view ? view->GetDocument() : nullptr) return document;
    return app ? app->GetActiveDocument() : nullptr;
}

// Null when one link of the chain is missing; Remove then deletes the wrapper itself.
IQD_PageObjectHandlerMgr* ObjectMgr(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetPageObjectModule() : nullptr;
}

// The pages to reload after the running step, in the order first marked.
std::vector<std::pair<IQD_Base_Document*, int>>& PendingPages() {
    // One list for the items of all documents, created on first use, so entries of different
    // documents can lie side by side.
    static std::vector<std::pair<IQD_Base_Document*, int>> pages;
    return pages;
}

// The kinds an ID lookup may return. A page block is not among them, but the searches still go
// down into it.
bool IsUnit(const XK::CGraphicObject* object) {
    const int kind = object ? object->GetObjectKind() : -1;
    return kind == XK::kObjectText || kind == XK::kObjectPath || kind == XK::kObjectImage;
}

// Depth-first search that uses place as a stack: an index is pushed before its object is tested
// and popped when neither the object nor its subtree matches. After a failure place is as it was
// on entry. For the third object of a block that is second in its layer, place comes in as {1} and
// ends as {1, 2}.
bool PlaceInBlock(const XK::CPageBlockObject& block, const XK::CGraphicObject* target, std::vector<int>& place) {
    for (int i = 0; i < block.GetObjectCount(); ++i) {
        const XK::CGraphicObject* object = block.GetObject(i);
        if (!object) continue;
        place.push_back(i);
        if (object == target) return true;
        if (object->GetObjectKind() == XK::kObjectPageBlock &&
            PlaceInBlock(static_cast<const XK::CPageBlockObject&>(*object), target, place))
            return true;
        place.pop_back();
    }
    return false;
}

// Returns the first match in depth-first order. A block that carries the wanted ID is not returned
// itself, only searched.
XK::CGraphicObject* IdInBlock(const XK::CPageBlockObject& block, uint32_t id) {
    for (int i = 0; i < block.GetObjectCount(); ++i) {
        XK::CGraphicObject* object = block.GetObject(i);
        if (!object) continue;
        if (object->GetID() == id && IsUnit(object)) return object;
        if (object->GetObjectKind() == XK::kObjectPageBlock)
            if (XK::CGraphicObject* found = IdInBlock(static_cast<const XK::CPageBlockObject&>(*object), id))
                return found;
    }
    return nullptr;
}

}  // namespace

// Empty text also tells the undo item that there is nothing to work with: Recreate and Restore
// both return early on it.
std::string PageObjectXml(IQD_PageObject* object) {
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    return graphic ? graphic->ToXmlString(std::string()) : std::string();
}

// Compares pointers, not IDs, so the object must still be on the page. On failure place is
// emptied, which Recreate takes as "no known place", while layerIndex keeps its old value.
bool CPOO_Undo::FindPlace(XK::CPage* page, const XK::CGraphicObject* object, int& layerIndex,
                          std::vector<int>& place) {
    // Items are made for runs of neighbours (the objects a paste or a
    // commit appended, a selection in layer order): the place after the
    // last one found, and a layer's last object, are tried before a walk.
    struct Hint {
        const XK::CPage* page = nullptr;
        int layer = -1;
        int index = -1;
    };
    // Kept between calls and shared by all items. An outdated hint costs only a failed test,
    // because the indices are checked against the page passed in and the object pointer is
    // compared again. Objects found inside a block do not update it.
    static Hint hint;
    auto found = [&](int layer, int index) {
        place.assign(1, index);
        layerIndex = layer;
        hint = Hint{page, layer, index};
        return true;
    };
    if (page && object && hint.page == page && hint.layer >= 0 && hint.layer < page->GetLayerCount()) {
        XK::CLayer* layer = page->GetLayer(hint.layer);
        const int count = layer ? layer->GetObjectCount() : 0;
        // After a find at index 4, index 5 is tried for the next neighbour, then 4 again: if the
        // object found there has been deleted since, its neighbour has moved down into its place.
        for (int index : {hint.index + 1, hint.index})
            if (index >= 0 && index < count && layer->GetObject(index) == object) return found(hint.layer, index);
    }
    // An object just appended is the last of its layer, so this pass looks at one object per
    // layer.
    for (int i = 0; page && object && i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        const int count = layer ? layer->GetObjectCount() : 0;
        if (count > 0 && layer->GetObject(count - 1) == object) return found(i, count - 1);
    }
    for (int i = 0; page && object && i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        for (int j = 0; layer && j < layer->GetObjectCount(); ++j) {
            const XK::CGraphicObject* item = layer->GetObject(j);
            if (!item) continue;
            if (item == object) return found(i, j);
            // Starts the stack with the index in the layer; PlaceInBlock adds the deeper indices
            // behind it.
            place.assign(1, j);
            if (item->GetObjectKind() == XK::kObjectPageBlock &&
                PlaceInBlock(static_cast<const XK::CPageBlockObject&>(*item), object, place)) {
                layerIndex = i;
                return true;
            }
        }
    }
    place.clear();
    return false;
}

// Walks the layers in order and goes down into page blocks, so the cost grows with the number of
// objects on the page. A null page gives null.
XK::CGraphicObject* CPOO_Undo::FindByID(XK::CPage* page, uint32_t id) {
    for (int i = 0; page && i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        for (int j = 0; layer && j < layer->GetObjectCount(); ++j) {
            XK::CGraphicObject* item = layer->GetObject(j);
            if (!item) continue;
            if (item->GetID() == id && IsUnit(item)) return item;
            if (item->GetObjectKind() == XK::kObjectPageBlock)
                if (XK::CGraphicObject* found = IdInBlock(static_cast<const XK::CPageBlockObject&>(*item), id))
                    return found;
        }
    }
    return nullptr;
}

CPOO_Undo::CPOO_Undo(IQD_App* app, IQD_PageObject* object, int kind)
    : m_app(app), m_document(DocumentOf(app, object)), m_kind(kind) {
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    m_id = graphic ? graphic->GetID() : 0;
    m_pageIndex = object ? object->GetPageIndex() : -1;
    m_objectKind = object ? object->GetObjectType() : 6;
    m_xml = PageObjectXml(object);
    // PageView reads m_document and m_pageIndex, so both have to be set before this line. If the
    // page or the object is not found, m_place stays empty and Recreate will do nothing.
    if (IQD_OFD_PageView* view = PageView()) FindPlace(view->GetSdkPage(), graphic, m_layerIndex, m_place);
    // A deleted object's wrapper goes right after: the item keeps none, so
    // that its going asks no item to let go of it.
    if (kind != kDeleted) Hold(object);
    // The caller takes a deleted object out right after.
    m_removed = kind == kDeleted;
}

// Takes this item out of the wrapper's count. The wrapper must still exist here, or the item must
// have been told to let go through RemapPageObject.
CPOO_Undo::~CPOO_Undo() { Hold(nullptr); }

// The only place that changes m_object after construction, which keeps the count right: each item
// counts at most once for the wrapper it holds. Holding the same wrapper again returns early and
// null just lets go.
void CPOO_Undo::Hold(IQD_PageObject* object) {
    if (object == m_object) return;
    if (m_object) m_object->AddUndoHolder(-1);
    m_object = object;
    if (m_object) m_object->AddUndoHolder(1);
}

// Takes neither place nor m_xml: a change is undone by loading text into the existing object,
// which needs only the ID or the wrapper.
CPOO_Undo::CPOO_Undo(IQD_App* app, IQD_PageObject* object, std::string before, std::string after, int kind)
    : m_app(app), m_document(DocumentOf(app, object)), m_kind(kind), m_before(std::move(before)),
      m_after(std::move(after)) {
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    m_id = graphic ? graphic->GetID() : 0;
    m_pageIndex = object ? object->GetPageIndex() : -1;
    m_objectKind = object ? object->GetObjectType() : 6;
    Hold(object);
}

// Looked up on each call instead of being kept, so an item does not depend on a page view staying
// alive between steps.
IQD_OFD_PageView* CPOO_Undo::PageView() {
    return m_document ? dynamic_cast<IQD_OFD_PageView*>(m_document->GetPageView(m_pageIndex)) : nullptr;
}

// Finds the object without creating a wrapper, so a change can be restored on an object nobody has
// wrapped.
XK::CGraphicObject* CPOO_Undo::Graphic() {
    if (m_object) return m_object->GetXKObject();
    IQD_OFD_PageView* view = PageView();
    return view ? FindByID(view->GetSdkPage(), m_id) : nullptr;
}

// Asks the page view for an existing wrapper before creating one, so that the object does not get
// a second. The result is held by this item, and can still be null if none could be created.
IQD_PageObject* CPOO_Undo::Wrapper() {
    if (m_object) return m_object;
    IQD_OFD_PageView* view = PageView();
    XK::CGraphicObject* graphic = view ? FindByID(view->GetSdkPage(), m_id) : nullptr;
    if (!graphic) return nullptr;
    IQD_PageObject* object = view->FindPageObject(graphic);
    Hold(object ? object : view->CreatePageObject(graphic));
    return m_object;
}

// Puts the object back from m_xml at m_place. With {4} the page view adds it to the layer at index
// 4; with {4, 2, 0} the walk goes to object 4 of the layer, then to its child 2, and adds at index
// 0 of that block. An early return leaves the item unchanged.
void CPOO_Undo::Recreate() {
    IQD_OFD_PageView* view = PageView();
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!page || m_xml.empty() || m_place.empty()) return;
    // Already there (a second run without the removal in between). The
    // page is walked only when this item did not see the object go: a
    // step of thousands of deletions comes back in linear time.
    if (!m_removed && FindByID(page, m_id)) return;
    // root is a node inside this tree, so parsed has to live until the object has been built from
    // it.
    XK::XmlDocumentPtr parsed(XK::XmlParseMemory(m_xml.data(), m_xml.size()));
    XK::XmlNodePtr root = XK::XmlGetRootElement(parsed.get());
    if (!root) return;
    IQD_PageObject* created = nullptr;
    if (m_place.size() == 1) {
        created = view->AddPageObject(root, m_layerIndex, m_objectKind, m_place[0]);
    } else {
        XK::CLayer* layer = page->GetLayer(m_layerIndex);
        XK::CGraphicObject* holder = layer ? layer->GetObject(m_place[0]) : nullptr;
        for (size_t i = 1; holder && i + 1 < m_place.size(); ++i) {
            holder = holder->GetObjectKind() == XK::kObjectPageBlock
                         ? static_cast<XK::CPageBlockObject*>(holder)->GetObject(m_place[i])
                         : nullptr;
        }
        // The block is gone or changed: the object goes back to its layer.
        if (!holder || holder->GetObjectKind() != XK::kObjectPageBlock) {
            created = view->AddPageObject(root, m_layerIndex, m_objectKind, m_place[0]);
        } else {
            auto* block = static_cast<XK::CPageBlockObject*>(holder);
            XK::CGraphicObject* graphic = block->AddObjectFromElement(m_objectKind, root, m_place.back());
            created = graphic ? view->CreatePageObject(graphic) : nullptr;
        }
    }
    if (!created) return;
    m_removed = false;
    // Remembered before Hold overwrites m_object. This item already holds the new wrapper when the
    // undo service is called, so a remap that reaches it changes nothing. Items without a wrapper
    // need no remap, since they search by ID.
    IQD_PageObject* old = m_object;
    Hold(created);
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr; undo && old)
        undo->RemapPageObject(m_document, old, created);
}

// Leaves m_removed alone when no wrapper is found, so a later Recreate still checks the page for
// the ID.
void CPOO_Undo::Remove() {
    IQD_OFD_PageView* view = PageView();
    IQD_PageObject* object = view ? Wrapper() : nullptr;
    if (!object) return;
    // This item lets go first; the page view then asks the undo service
    // to re-point the others only when one of them keeps the wrapper, so a
    // step of thousands of added objects is undone in linear time. The
    // page is reloaded once the step has run.
    Hold(nullptr);
    // The wrapper leaves the page view before it is released; the local pointer is needed because
    // Hold has already cleared m_object.
    view->RemovePageObject(object);
    m_removed = true;
    if (IQD_PageObjectHandlerMgr* manager = ObjectMgr(m_app))
        manager->ReleasePageObject(object);
    else
        delete object;
}

// When the text is loaded, the wrapper's cached styling no longer matches the object. A property
// change always reloads the cache, a move or resize only if it had been loaded before. Without a
// wrapper there is no cache to refresh.
void CPOO_Undo::Restore(const std::string& text, bool properties) {
    XK::CGraphicObject* graphic = Graphic();
    if (!graphic || text.empty() || !graphic->FromXmlString(text)) return;
    auto* base = dynamic_cast<CQD_BasePageObject*>(m_object);
    if (base && (properties || base->IsLoaded())) base->LoadProperties(true);
}

// Adds a page only once, so the search stays short however many items a step has.
void CPOO_Undo::MarkPage() {
    auto& pages = PendingPages();
    const std::pair<IQD_Base_Document*, int> page{m_document, m_pageIndex};
    if (m_document && std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
}

void CPOO_Undo::FlushReloads(IQD_App* app) {
    std::vector<std::pair<IQD_Base_Document*, int>> pages;
    // The list is emptied before the first reload, so a page marked while reloading goes into a
    // fresh list and cannot disturb this loop.
    pages.swap(PendingPages());
    std::vector<IQD_Base_Document*> documents;
    for (const auto& [document, index] : pages) {
        if (auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(index))) {
            view->ReloadPage();
            if (QWidget* widget = view->IsVisible() ? view->GetDisplayView() : nullptr) widget->update();
        }
        // Collected even when the page has no view. Pages (A, 0), (A, 3) and (B, 1) give the
        // documents A and B, each updated once after all pages are reloaded.
        if (std::find(documents.begin(), documents.end(), document) == documents.end()) documents.push_back(document);
    }
    IQD_PageObjectPropertyMgr* properties = app ? app->GetPageObjectPropertyMgr() : nullptr;
    for (IQD_Base_Document* document : documents) {
        document->UpdateView(true);
        // A visible property dialog shows the restored values.
        auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
        if (!ofd || !properties || !properties->IsPropertyWidgetVisible()) continue;
        std::vector<IQD_PageObject*> selection;
        for (int i = 0; i < ofd->GetSelectedPageObjectCount(); ++i) selection.push_back(ofd->GetSelectedPageObject(i));
        properties->OpenPageObjectPropertyWidget(std::move(selection));
    }
}

// Pending entries are plain pointers that FlushReloads dereferences, so this has to run before a
// document with marked pages is destroyed.
void CPOO_Undo::ForgetDocument(IQD_Base_Document* document) {
    auto& pages = PendingPages();
    pages.erase(std::remove_if(pages.begin(), pages.end(), [document](const auto& page) { return page.first == document; }),
                pages.end());
}

// Runs the opposite of the recorded change; the default branch serves both kinds that carry a
// before and an after text.
void CPOO_Undo::Undo() {
    switch (m_kind) {
        case kAdded: Remove(); break;
        case kDeleted: Recreate(); break;
        default: Restore(m_before, m_kind == kProperties); break;
    }
    MarkPage();
}

// For a deletion, Remove here drops the wrapper that Recreate took during the undo.
void CPOO_Undo::Redo() {
    switch (m_kind) {
        case kAdded: Recreate(); break;
        case kDeleted: Remove(); break;
        default: Restore(m_after, m_kind == kProperties); break;
    }
    MarkPage();
}

// The null test matters: without it, items holding no wrapper would match a null oldObject and
// take on a wrapper of some other object. A null newObject makes the item let go and search by ID
// on its next run.
void CPOO_Undo::RemapPageObject(IQD_PageObject* oldObject, IQD_PageObject* newObject) {
    if (oldObject && oldObject == m_object) Hold(newObject);
}
