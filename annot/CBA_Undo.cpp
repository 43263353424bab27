/*
 * Takes back and repeats a single annotation change on the document it was recorded for. The
 * constructors copy out the annotation's identity and XML; Undo and Redo choose by kind between
 * Recreate, Remove and Restore and finish in AfterRun, which redraws and marks the document
 * modified. Remove drops the model pointer but keeps ID and XML. From these Recreate builds a new
 * annotation and has the undo service re-point the items that know it by ID.
 */
#include "annot/CBA_Undo.h"

#include <QWidget>

#include "annot/CQD_BaseAnnot.h"
#include "annot/IQD_AnnotPropertyMgr.h"
#include "annot/IQD_PopupMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/package/XmlLayer.h"

namespace {

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_Base_Document* DocumentOfObject(IQD_App* app, IQD_Annot* annot) {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    IQD_PageView* view = base ? base->GetPageView() : nullptr;
    // The page view's document wins over the active one, so a change in a background document is
    // recorded against that document.
    if (IQD_Base_Document* document = view ? view->GetDocument() : nullptr) return document;
    return app ? app->GetActiveDocument() : nullptr;
}

}  // namespace

std::string AnnotXml(XK::CAnnot* annot) { return annot ? annot->ToXmlString(std::string()) : std::string(); }

CBA_Undo::CBA_Undo(IQD_App* app, IQD_Annot* annot, int kind)
    : m_app(app), m_document(DocumentOfObject(app, annot)), m_kind(kind) {
    m_annot = annot ? annot->GetXKAnnot() : nullptr;
    // Read from the living annotation, so an item for a deletion has to be built before the
    // annotation is deleted.
    m_xml = AnnotXml(m_annot);
    m_id = m_annot ? m_annot->GetID() : 0;
    m_pageIndex = annot ? annot->GetPageIndex() : -1;
    m_type = m_annot ? m_annot->GetType() : 0;
    m_subtype = annot ? annot->GetSubtype() : std::wstring();
}

CBA_Undo::CBA_Undo(IQD_App* app, XK::CAnnot* annot, int pageIndex, int kind, IQD_Base_Document* document)
    : m_app(app), m_document(document ? document : (app ? app->GetActiveDocument() : nullptr)), m_kind(kind),
      m_annot(annot), m_pageIndex(pageIndex) {
    m_xml = AnnotXml(annot);
    m_id = annot ? annot->GetID() : 0;
    m_type = annot ? annot->GetType() : 0;
    m_subtype = annot ? annot->GetSubtype() : std::wstring();
}

// m_xml stays empty here and Recreate returns at once on an empty text, so this constructor fits
// only the kinds that Restore handles.
CBA_Undo::CBA_Undo(IQD_App* app, IQD_Annot* annot, std::string before, std::string after, int kind)
    : m_app(app), m_document(DocumentOfObject(app, annot)), m_kind(kind), m_before(std::move(before)),
      m_after(std::move(after)) {
    m_annot = annot ? annot->GetXKAnnot() : nullptr;
    m_id = m_annot ? m_annot->GetID() : 0;
    m_pageIndex = annot ? annot->GetPageIndex() : -1;
    m_type = m_annot ? m_annot->GetType() : 0;
    m_subtype = annot ? annot->GetSubtype() : std::wstring();
}

IQD_OFD_Document* CBA_Undo::Document() { return dynamic_cast<IQD_OFD_Document*>(m_document); }

IQD_OFD_PageView* CBA_Undo::PageView() {
    // Looked up by page index on each use, so the item holds no page view pointer between runs.
    return m_document ? dynamic_cast<IQD_OFD_PageView*>(m_document->GetPageView(m_pageIndex)) : nullptr;
}

void CBA_Undo::Recreate() {
    IQD_OFD_PageView* view = PageView();
    IQD_OFD_Document* document = Document();
    if (!view || !document || m_xml.empty()) return;
    XK::XmlDocumentPtr parsed(XK::XmlParseMemory(m_xml.data(), m_xml.size()));
    XK::XmlNodePtr root = XK::XmlGetRootElement(parsed.get());
    if (!root) return;
    XK::CAnnot* created = view->CreateSdkAnnot(root, m_type, m_subtype);
    if (!created) return;
    const uint32_t oldId = m_id;
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->RemapAnnot(document, oldId, created);
    // Set here as well, so the item follows the new annotation even when there is no undo service
    // to call RemapAnnot on it.
    m_annot = created;
    m_subtype = created->GetSubtype();
    m_id = created->GetID();
    if (m_subtype == L"SignAdjust") {
        document->SetHasUnlockedSeal(true);
        document->SetUnlockedSeal(view->FindAnnotObject(created));
    }
}

void CBA_Undo::Remove() {
    IQD_OFD_PageView* view = PageView();
    IQD_OFD_Document* document = Document();
    if (!view || !document || !m_annot) return;
    // Subtype and object are fetched while the annotation still exists; after DeleteAnnot below
    // m_annot can no longer be asked.
    const std::wstring subtype = m_annot->GetSubtype();
    IQD_Annot* object = view->FindAnnotObject(m_annot);
    if (object && document->GetUnlockedSeal() == object) document->SetUnlockedSeal(nullptr);
    view->DeleteAnnot(m_annot, true);
    // A further Remove does nothing until Recreate or RemapAnnot supplies a new pointer. m_id is
    // kept, since RemapAnnot matches on it.
    m_annot = nullptr;
    // The page view takes the object out of its lists; it is released here.
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // Released with silent set, so taking back a creation does not push a deletion item of its
    // own.
    if (IQD_AnnotHandlerMgr* manager = provider ? provider->GetAnnotModule() : nullptr; manager && object)
        manager->ReleaseAnnot(object, true);
    if (subtype == L"SignAdjust") {
        document->SetHasUnlockedSeal(false);
        document->SetUnlockedSeal(nullptr);
    }
}

void CBA_Undo::Restore(const std::string& text) {
    // The XML is read into the existing annotation, so pointers to it in other items stay valid.
    // If the text cannot be read, the object is not reloaded.
    if (!m_annot || !m_annot->FromXmlText(text, false)) return;
    IQD_OFD_PageView* view = PageView();
    IQD_Annot* object = view ? view->FindAnnotObject(m_annot) : nullptr;
    if (!object) return;
    if (auto* base = dynamic_cast<CQD_BaseAnnot*>(object)) base->ForgetStyle();
    object->ReloadGeometry();
    if (m_kind != kTextChanged) return;
    IQD_OFD_Document* document = Document();
    IQD_Annot* current = document ? document->GetCurrentAnnot() : nullptr;
    // Panel and popup are brought up to date only when the restored annotation is the document's
    // current one.
    if (!current || current->GetXKAnnot() != m_annot) return;
    if (IQD_AnnotsPanel* panel = FindAnnotsPanel(m_app, document)) panel->UpdateAnnot(current);
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    if (IQD_PopupMgr* popups = provider ? provider->GetPopupMgr() : nullptr)
        if (popups->IsPopupVisible(document, current)) popups->RefreshPopupCreator(document, current);
}

void CBA_Undo::AfterRun() {
    IQD_OFD_Document* document = Document();
    if (!document) return;
    IQD_OFD_PageView* view = PageView();
    if (view && view->IsVisible()) {
        document->UpdateView(true);
        if (QWidget* widget = view->GetDisplayView()) widget->update();
    } else {
        document->UpdateView(false);
    }
    document->SetModified(true);
    IQD_Annot* current = document->GetCurrentAnnot();
    IQD_AnnotPropertyMgr* properties = m_app ? m_app->GetAnnotPropertyMgr() : nullptr;
    // After Remove m_annot is null, so the property view is not asked to show an annotation that
    // is gone.
    if (current && m_annot && current->GetXKAnnot() == m_annot && properties &&
        properties->IsAnnotPropertiesVisible())
        properties->ShowAnnotProperties(current);
}

void CBA_Undo::Undo() {
    switch (m_kind) {
        case kCreated: Remove(); break;
        case kDeleted: Recreate(); break;
        default: Restore(m_before); break;
    }
    AfterRun();
}

void CBA_Undo::Redo() {
    switch (m_kind) {
        case kCreated: Recreate(); break;
        case kDeleted: Remove(); break;
        default: Restore(m_after); break;
    }
    AfterRun();
}

void FollowRecreatedAnnot(uint32_t oldId, XK::CSerialObject* newObject, XK::CAnnot*& annot, std::wstring& subtype,
                          uint32_t& id) {
    // IDs decide, not pointers: a record with ID 17 follows when oldId is 17 even if its pointer
    // became null in Remove, and a record with another ID is left alone. The type test comes
    // before the writes, so pointer, subtype and ID change together or not at all.
    if (oldId != id) return;
    auto* created = dynamic_cast<XK::CAnnot*>(newObject);
    if (!created) return;
    annot = created;
    subtype = created->GetSubtype();
    id = created->GetID();
}

void CBA_Undo::RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) {
    FollowRecreatedAnnot(oldId, newObject, m_annot, m_subtype, m_id);
}
