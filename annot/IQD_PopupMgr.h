// The pop-up note manager as the annotation framework calls it: the note
// window that a proof-reading mark or note owns, shown and hidden per
// document and annotation, and the lines of it that follow the annotation.
// The pop-up module installs one in the OFD provider (SetPopupMgr); while
// there is none, the framework skips every pop-up step. GUI thread only.
#pragma once

class IQD_Annot;
class IQD_Base_Document;

namespace XK {
class CAnnot;
}

class IQD_PopupMgr {
public:
    virtual ~IQD_PopupMgr() = default;
    virtual bool IsPopupVisible(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    virtual void ShowPopup(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    virtual void HidePopup(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    // The first pop-up of the document whose annotation wraps annot is
    // closed as ClosePopup closes it.
    virtual void ClosePopupBySdkAnnot(IQD_Base_Document* /*document*/, XK::CAnnot* /*annot*/) {}
    // The annotation goes: its pop-up is closed for good.
    virtual void ClosePopup(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    // The connector between the annotation and its pop-up.
    virtual void ShowRope(IQD_Base_Document* document, IQD_Annot* annot, bool show) = 0;
    // After the annotation moved.
    virtual void RepositionPopup(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    // A line of the pop-up shows the annotation's new value.
    virtual void RefreshPopupModDate(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    virtual void RefreshPopupCreator(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    virtual void RefreshPopupRemark(IQD_Base_Document* document, IQD_Annot* annot) = 0;
    virtual void RefreshPopupColor(IQD_Base_Document* document, IQD_Annot* annot) = 0;
};
