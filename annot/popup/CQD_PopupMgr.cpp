/*
 * Keeps at most one note widget per annotation, in a map from document to annotation to note. Two
 * states matter: a note's open flag says whether the user-level state is open, while its
 * visibility also depends on the view and on which document is active. The annotation keys are raw
 * pointers that several methods dereference, so a note must be closed before its annotation is
 * destroyed. The entries are QPointers, which turn null when Qt destroys the widget first.
 */
#include "annot/popup/CQD_PopupMgr.h"

#include "annot/popup/CQD_Popup_Rope.h"
#include "annot/popup/CQD_Popup_Widget.h"
#include "app/IQD_App.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/IQD_RibbonBackstageView.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_PageView.h"

// Deletes at once instead of through Discard; an entry whose widget is already gone is null, and
// deleting null does nothing.
CQD_PopupMgr::~CQD_PopupMgr() {
    for (auto& [document, notes] : m_documents)
        for (auto& [annot, note] : notes) delete note.data();
}

// The rope is dropped and the note hidden at once, because deleteLater acts only when control
// returns to the event loop. Callers then erase the entry, so a later ShowPopup builds a new note.
void CQD_PopupMgr::Discard(CQD_Popup_Widget* note) {
    if (!note) return;
    note->UpdateRope(nullptr, false);
    note->hide();
    note->deleteLater();
}

// Null also stands for an entry whose widget was destroyed; ShowPopup then makes a new note and
// overwrites that entry.
CQD_Popup_Widget* CQD_PopupMgr::FindPopup(IQD_Base_Document* document, IQD_Annot* annot) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return nullptr;
    const auto it = notes->second.find(annot);
    return it == notes->second.end() ? nullptr : it->second.data();
}

bool CQD_PopupMgr::IsAnnotInView(IQD_Base_Document* document, IQD_Annot* annot) {
    IQD_PageView* view = document && annot ? document->GetPageView(annot->GetPageIndex()) : nullptr;
    QWidget* display = view ? view->GetDisplayView() : nullptr;
    if (!display) return false;
    // The display's rect starts at (0, 0), so the device rectangle has to be in the display view's
    // own coordinates.
    return view->PageRectToDevice(annot->GetBoundary()).intersects(display->rect());
}

bool CQD_PopupMgr::IsPopupVisible(IQD_Base_Document* document, IQD_Annot* annot) {
    CQD_Popup_Widget* note = FindPopup(document, annot);
    return note && note->isVisible();
}

void CQD_PopupMgr::ShowPopup(IQD_Base_Document* document, IQD_Annot* annot) {
    if (!document || !annot) return;
    if (CQD_Popup_Widget* note = FindPopup(document, annot)) {
        // The open flag is what RevealDocumentPopups and UpdatePopupVisibility consult later; show
        // alone would not bring the note back after a document switch.
        note->SetOpen(true);
        note->show();
        note->raise();
        note->SetAnchor(document, annot->GetPopupAnchor());
        note->UpdateRope(document, true);
        return;
    }
    IQD_PageView* view = document->GetPageView(annot->GetPageIndex());
    QWidget* display = view ? view->GetDisplayView() : nullptr;
    if (!display) return;
    auto* note = new CQD_Popup_Widget(m_app, annot, display);
    note->show();
    note->SetAnchor(document, annot->GetPopupAnchor());
    // Needed only as the output argument of GetStrokeColor; its value is not used.
    bool stroke = false;
    note->SetNoteColor(annot->GetStrokeColor(stroke));
    note->ShowNote(document, true);
    note->UpdateRope(document, true);
    m_documents[document][annot] = note;
}

// A null annotation hides every note of the document. Unlike HideDocumentPopups this clears the
// open flag, so the notes stay away when the document becomes active again.
void CQD_PopupMgr::HidePopup(IQD_Base_Document* document, IQD_Annot* annot) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [key, note] : notes->second) {
        if (annot && key != annot) continue;
        if (!note) continue;
        note->SetOpen(false);
        note->hide();
        note->UpdateRope(document, false);
    }
}

void CQD_PopupMgr::ClosePopupBySdkAnnot(IQD_Base_Document* document, XK::CAnnot* annot) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end() || !annot) return;
    for (auto& [key, note] : notes->second) {
        if (key && key->GetXKAnnot() == annot) {
            ClosePopup(document, key);
            // ClosePopup has erased the entry this loop stands on, so the iteration must not go
            // on.
            return;
        }
    }
}

void CQD_PopupMgr::ClosePopup(IQD_Base_Document* document, IQD_Annot* annot) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    const auto it = notes->second.find(annot);
    if (it == notes->second.end()) return;
    // A note already destroyed arrives here as null, which Discard accepts, and its stale entry is
    // still erased.
    Discard(it->second.data());
    notes->second.erase(it);
}

void CQD_PopupMgr::ShowRope(IQD_Base_Document* document, IQD_Annot* annot, bool show) {
    if (annot) {
        if (CQD_Popup_Widget* note = FindPopup(document, annot); note && note->isVisible()) note->UpdateRope(document, show);
        return;
    }
    // Without an annotation the show argument has no effect: the ropes of all visible notes are
    // taken away.
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [key, note] : notes->second)
        if (note && note->isVisible()) note->UpdateRope(document, false);
}

void CQD_PopupMgr::RepositionPopup(IQD_Base_Document* document, IQD_Annot* annot) {
    CQD_Popup_Widget* note = FindPopup(document, annot);
    if (!note) return;
    // ShowPopup never stores a null annotation, so finding a note also means annot is not null.
    // The anchor is updated for a hidden note too, while the rope follows only a visible one.
    note->SetAnchor(document, annot->GetPopupAnchor());
    if (note->isVisible()) note->UpdateRope(document, true);
}

// Like the three refreshers below, copies the annotation's present value into its note and does
// nothing without one; the annotation has to be changed before the call.
void CQD_PopupMgr::RefreshPopupModDate(IQD_Base_Document* document, IQD_Annot* annot) {
    if (CQD_Popup_Widget* note = FindPopup(document, annot)) note->SetModDateText(annot->GetLastModDate());
}

void CQD_PopupMgr::RefreshPopupColor(IQD_Base_Document* document, IQD_Annot* annot) {
    bool stroke = false;
    if (CQD_Popup_Widget* note = FindPopup(document, annot)) note->SetNoteColor(annot->GetStrokeColor(stroke));
}

void CQD_PopupMgr::RefreshPopupCreator(IQD_Base_Document* document, IQD_Annot* annot) {
    if (CQD_Popup_Widget* note = FindPopup(document, annot)) note->SetCreatorText(annot->GetCreator());
}

void CQD_PopupMgr::RefreshPopupRemark(IQD_Base_Document* document, IQD_Annot* annot) {
    if (CQD_Popup_Widget* note = FindPopup(document, annot)) note->SetRemarkText(annot->GetRemark());
}

// The document's entry goes with its notes, so a repeated call finds nothing and returns.
void CQD_PopupMgr::CloseDocumentPopups(IQD_Base_Document* document) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [key, note] : notes->second) Discard(note.data());
    m_documents.erase(notes);
}

void CQD_PopupMgr::RevealDocumentPopups(IQD_Base_Document* document) {
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    IQD_RibbonBackstageView* backstage = ui ? ui->GetBackstageView() : nullptr;
    // While the backstage view is showing, or when there is none, the notes stay as they are.
    if (!backstage || backstage->IsVisible()) return;
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [annot, note] : notes->second)
        if (note) note->setVisible(note->IsOpen() && IsAnnotInView(document, annot));
}

// Leaves the open flags alone, so RevealDocumentPopups can tell which notes to show again.
void CQD_PopupMgr::HideDocumentPopups(IQD_Base_Document* document) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [annot, note] : notes->second)
        if (note) note->hide();
}

void CQD_PopupMgr::UpdatePopupVisibility(IQD_Base_Document* document) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [annot, note] : notes->second)
        if (note && note->IsOpen()) note->ShowNote(document, IsAnnotInView(document, annot));
}

// Hidden notes are skipped, so visibility has to be settled before this is called.
void CQD_PopupMgr::ReanchorPopups(IQD_Base_Document* document) {
    const auto notes = m_documents.find(document);
    if (notes == m_documents.end()) return;
    for (auto& [annot, note] : notes->second)
        if (note && note->isVisible()) note->SetAnchor(document, annot->GetPopupAnchor());
}
