// The pop-up note manager: per document, the notes of the annotations that
// showed one (IQD_PopupMgr), and the reactions to the document events that
// keep them in step with the view: notes go when the document closes or
// its pages are about to change, hide while it is inactive and come back
// when it is active again (open notes whose annotations are in view), and
// their connectors follow zooms, resizes and layout changes.
//
// The manager owns its notes (deleted with deleteLater, since a note's own
// menu may be running); a note whose window went first is simply gone.
// GUI thread only.
#pragma once

#include <map>

#include <QPointer>

#include "annot/IQD_PopupMgr.h"

class CQD_Popup_Widget;
class IQD_App;

namespace XK {
class CAnnot;
}

class CQD_PopupMgr : public IQD_PopupMgr {
public:
    explicit CQD_PopupMgr(IQD_App* app) : m_app(app) {}
    ~CQD_PopupMgr() override;
    CQD_PopupMgr(const CQD_PopupMgr&) = delete;
    CQD_PopupMgr& operator=(const CQD_PopupMgr&) = delete;

    bool IsPopupVisible(IQD_Base_Document* document, IQD_Annot* annot) override;
    void ShowPopup(IQD_Base_Document* document, IQD_Annot* annot) override;
    void HidePopup(IQD_Base_Document* document, IQD_Annot* annot) override;
    void ClosePopupBySdkAnnot(IQD_Base_Document* document, XK::CAnnot* annot) override;
    void ClosePopup(IQD_Base_Document* document, IQD_Annot* annot) override;
    void ShowRope(IQD_Base_Document* document, IQD_Annot* annot, bool show) override;
    void RepositionPopup(IQD_Base_Document* document, IQD_Annot* annot) override;
    void RefreshPopupModDate(IQD_Base_Document* document, IQD_Annot* annot) override;
    void RefreshPopupColor(IQD_Base_Document* document, IQD_Annot* annot) override;
    void RefreshPopupCreator(IQD_Base_Document* document, IQD_Annot* annot) override;
    void RefreshPopupRemark(IQD_Base_Document* document, IQD_Annot* annot) override;

    // The document events.
    void CloseDocumentPopups(IQD_Base_Document* document);
    void RevealDocumentPopups(IQD_Base_Document* document);
    void HideDocumentPopups(IQD_Base_Document* document);
    void UpdatePopupVisibility(IQD_Base_Document* document);
    void ReanchorPopups(IQD_Base_Document* document);

    // The note of the annotation, or null.
    CQD_Popup_Widget* FindPopup(IQD_Base_Document* document, IQD_Annot* annot);
    // Whether the annotation's boundary shows in its display view.
    bool IsAnnotInView(IQD_Base_Document* document, IQD_Annot* annot);

private:
    using Notes = std::map<IQD_Annot*, QPointer<CQD_Popup_Widget>>;
    static void Discard(CQD_Popup_Widget* note);

    IQD_App* m_app;
    std::map<IQD_Base_Document*, Notes> m_documents;
};
