// The annotation and page-object selections of an OFD document.
#include <algorithm>

#include "app/IQD_App.h"
#include "app/IQD_PageObjectPropertyMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_PageObject.h"

namespace {

template <typename T>
bool Erase(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// Adding an annotation twice keeps one entry, but the flag and the panel are set again, so the
// panel moves to the annotation picked last.
void CQD_OFD_Document::AddSelectedAnnot(IQD_Annot* annot) {
    if (!annot) return;
    if (std::find(m_selectedAnnots.begin(), m_selectedAnnots.end(), annot) == m_selectedAnnots.end())
        m_selectedAnnots.push_back(annot);
    annot->SetSelected(true);
    if (IQD_AnnotsPanel* panel = FindAnnotsPanel(m_app, this)) panel->SelectAnnot(annot);
}

void CQD_OFD_Document::RemoveSelectedAnnot(IQD_Annot* annot) {
    if (annot && Erase(m_selectedAnnots, annot)) annot->SetSelected(false);
}

// The flags are cleared through the stored pointers, so each annotation in the list must still
// exist here. m_currentAnnot is left as it is.
void CQD_OFD_Document::ClearAnnotSelection() {
    for (IQD_Annot* annot : m_selectedAnnots) annot->SetSelected(false);
    m_selectedAnnots.clear();
    if (IQD_AnnotsPanel* panel = FindAnnotsPanel(m_app, this)) panel->DeselectAnnot();
}

IQD_Annot* CQD_OFD_Document::GetSelectedAnnot(int index) const {
    // With two annotations selected, indexes 0 and 1 are valid, and 2 or -1 gives null.
    if (index < 0 || index >= GetSelectedAnnotCount()) return nullptr;
    return m_selectedAnnots[static_cast<size_t>(index)];
}

void CQD_OFD_Document::AddSelectedPageObject(IQD_PageObject* object) {
    if (!object) return;
    // Only this selection marks wrappers selected, so an unselected one is
    // not in it: a box over 10 000 objects adds each in constant time.
    if (!object->IsSelected()) m_selectedPageObjects.push_back(object);
    object->SetSelected(true);
}

// The dialog is given the selection list, not the object passed in, so the list has to be up to
// date before this call.
void CQD_OFD_Document::SetCurrentPageObject(IQD_PageObject* object) {
    m_currentPageObject = object;
    RefreshPageObjectProperties(m_app ? m_app->GetPageObjectPropertyMgr() : nullptr, m_selectedPageObjects);
}

// The flag must be cleared together with the entry: AddSelectedPageObject skips the list for an
// object still marked selected, so a stale flag would keep it from being selected again.
void CQD_OFD_Document::RemoveSelectedPageObject(IQD_PageObject* object) {
    if (object && Erase(m_selectedPageObjects, object)) object->SetSelected(false);
}

// Unlike the annotation version, this also drops the current object.
void CQD_OFD_Document::ClearPageObjectSelection() {
    for (IQD_PageObject* object : m_selectedPageObjects) object->SetSelected(false);
    m_selectedPageObjects.clear();
    m_currentPageObject = nullptr;
}

IQD_PageObject* CQD_OFD_Document::GetSelectedPageObject(int index) const {
    if (index < 0 || index >= GetSelectedPageObjectCount()) return nullptr;
    return m_selectedPageObjects[static_cast<size_t>(index)];
}
