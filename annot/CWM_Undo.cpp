/*
 * Undo and Redo mirror each other over two steps, Recreate and Remove: kind 1 re-creates on undo
 * and removes on redo, any other kind the reverse. Each step looks up the page view again and does
 * nothing without one. AfterRun then redraws the page if its view is visible.
 */
#include "annot/CWM_Undo.h"

#include <QWidget>

#include "annot/CBA_Undo.h"
#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/package/XmlLayer.h"

CWM_Undo::CWM_Undo(IQD_App* app, XK::CAnnot* annot, int pageIndex, int kind, IQD_Base_Document* document)
    : m_app(app),
      m_kind(kind),
      m_annot(annot),
      m_xml(AnnotXml(annot)),
      m_pageIndex(pageIndex),
      m_document(document ? document : (app ? app->GetActiveDocument() : nullptr)) {
    m_id = annot ? annot->GetID() : 0;
    m_type = annot ? annot->GetType() : 0;
}

IQD_OFD_PageView* CWM_Undo::PageView() {
    return m_document ? dynamic_cast<IQD_OFD_PageView*>(m_document->GetPageView(m_pageIndex)) : nullptr;
}

void CWM_Undo::Recreate() {
    IQD_OFD_PageView* view = PageView();
    if (!view || m_xml.empty()) return;
    XK::XmlDocumentPtr parsed(XK::XmlParseMemory(m_xml.data(), m_xml.size()));
    XK::XmlNodePtr root = XK::XmlGetRootElement(parsed.get());
    if (!root) return;
    XK::CAnnot* created = view->CreateSdkAnnot(root, m_type, m_subtype);
    if (!created) return;
    // Every item of the document that named the old annotation follows the
    // new one; this item hears it too.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->RemapAnnot(m_document, m_id, created);
    // Set here as well, so that the item follows the new annotation without an undo service too.
    // m_id must change only after the remap above, which is given the old ID.
    m_annot = created;
    m_subtype = created->GetSubtype();
    m_id = created->GetID();
}

void CWM_Undo::Remove() {
    IQD_OFD_PageView* view = PageView();
    if (!view || !m_annot) return;
    view->DeleteAnnot(m_annot, true);
    // m_id stays, since Recreate passes it on as the old ID; the null pointer makes a second
    // Remove do nothing.
    m_annot = nullptr;
}

void CWM_Undo::AfterRun() {
    IQD_OFD_PageView* view = PageView();
    if (!m_document || !view || !view->IsVisible()) return;
    m_document->UpdateView(true);
    if (QWidget* widget = view->GetDisplayView()) widget->update();
}

void CWM_Undo::Undo() {
    if (m_kind == 1) Recreate();
    else Remove();
    AfterRun();
}

void CWM_Undo::Redo() {
    if (m_kind == 1) Remove();
    else Recreate();
    AfterRun();
}

void CWM_Undo::RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) {
    FollowRecreatedAnnot(oldId, newObject, m_annot, m_subtype, m_id);
}
