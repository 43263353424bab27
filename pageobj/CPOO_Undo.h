// The undo item of every change of a page object: added (kind 0), deleted
// (1), moved or resized (2), its properties changed (3). It keeps the
// object's record (page index, ID, kind, and for kinds 0 and 1 its place:
// the layer's index and the index in the layer, through the page blocks
// that hold it) and its XML text, never depending on a wrapper: the page
// view lets go of its wrappers (a delete, a page released, pages changed)
// through RemapPageObject, and an item without a wrapper finds its object
// by ID on its page and wraps it when it runs. Items count themselves as
// holders of the wrapper they keep (IQD_PageObject::AddUndoHolder), so
// that a wrapper no item keeps goes without a walk over the document's
// items; the item of a deletion keeps none. A deleted object comes back
// at its old place, with its ID, and the undo service re-points the items
// of the document at the new wrapper.
//
// An item acts on the document it was made for, whichever is active when
// it runs. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/IUndoDataItem.h"

class IQD_App;
class IQD_Base_Document;
class IQD_OFD_PageView;
class IQD_PageObject;

namespace XK {
class CGraphicObject;
class CPage;
}  // namespace XK

// The object's element as text; empty for null.
std::string PageObjectXml(IQD_PageObject* object);

class CPOO_Undo final : public IUndoDataItem {
public:
    enum Kind { kAdded = 0, kDeleted = 1, kChanged = 2, kProperties = 3 };

    // Kinds 0 and 1: the object's text and place taken now (an added object
    // right after it was added, a deleted one right before it goes).
    CPOO_Undo(IQD_App* app, IQD_PageObject* object, int kind);
    // Kinds 2 and 3: the texts before and after the change.
    CPOO_Undo(IQD_App* app, IQD_PageObject* object, std::string before, std::string after, int kind);

    ~CPOO_Undo() override;
    CPOO_Undo(const CPOO_Undo&) = delete;
    CPOO_Undo& operator=(const CPOO_Undo&) = delete;

    int GetType() override { return 2; }
    bool IsGroup() override { return false; }
    void Undo() override;
    void Redo() override;
    void RemapPageObject(IQD_PageObject* oldObject, IQD_PageObject* newObject) override;

    int GetKind() const { return m_kind; }
    uint32_t GetObjectID() const { return m_id; }
    int GetPageIndex() const { return m_pageIndex; }
    int GetLayerIndex() const { return m_layerIndex; }
    // The indices from the layer down to the object.
    const std::vector<int>& GetPlace() const { return m_place; }
    IQD_PageObject* GetPageObject() const { return m_object; }
    IQD_Base_Document* GetDocument() const { return m_document; }

    // The pages the items of an undo or redo step changed are reloaded, and
    // their documents' views refreshed, once when the step has run (the
    // module's undo listener calls it): a step of 500 moves reloads its page
    // once, not 500 times; a visible property dialog then shows each
    // document's selection. Forget drops what is pending for a document.
    static void FlushReloads(IQD_App* app);
    static void ForgetDocument(IQD_Base_Document* document);

    // Where the object lies on the page: the layer's index and the indices
    // down to it; false when the page does not hold it.
    static bool FindPlace(XK::CPage* page, const XK::CGraphicObject* object, int& layerIndex, std::vector<int>& place);
    // The text, path or image object of that ID on the page; null when none.
    static XK::CGraphicObject* FindByID(XK::CPage* page, uint32_t id);

private:
    IQD_OFD_PageView* PageView();
    XK::CGraphicObject* Graphic();
    IQD_PageObject* Wrapper();
    // Keeps the wrapper (or none), counting this item in and out of the
    // wrappers' holders.
    void Hold(IQD_PageObject* object);
    void Recreate();
    void Remove();
    void Restore(const std::string& text, bool properties);
    // The page to reload once the step has run.
    void MarkPage();

    IQD_App* m_app;
    IQD_Base_Document* m_document = nullptr;
    int m_kind;
    IQD_PageObject* m_object = nullptr;
    uint32_t m_id = 0;
    int m_pageIndex = -1;
    int m_objectKind = 6;
    int m_layerIndex = 0;
    std::vector<int> m_place;
    std::string m_xml;
    // Kinds 0 and 1: the object was taken out by this item (or, for a
    // deletion, by its caller) and not put back since.
    bool m_removed = false;
    std::string m_before;
    std::string m_after;
};
