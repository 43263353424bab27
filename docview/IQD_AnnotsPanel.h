// The annotation list of a document window, as the code that changes
// annotations tells it: the page widget registered under "AnnotsPanel" in
// the window's side panel. FindAnnotsPanel finds it for a document; null
// while that window's list page was never opened. GUI thread only.
#pragma once

class IQD_Annot;
class IQD_App;
class IQD_Base_Document;

namespace XK {
class CAnnot;
}

class IQD_AnnotsPanel {
public:
    virtual ~IQD_AnnotsPanel() = default;
    virtual void AddAnnot(IQD_Annot* annot) = 0;
    virtual void AddSdkAnnot(int pageIndex, XK::CAnnot* annot) = 0;
    virtual void RemoveSdkAnnot(int pageIndex, XK::CAnnot* annot) = 0;
    virtual void SelectAnnot(IQD_Annot* annot) = 0;
    virtual void DeselectAnnot() = 0;
    // The annotation's row shows its changed fields.
    virtual void UpdateAnnot(IQD_Annot* /*annot*/) {}
    // The whole list is read again from the document.
    virtual void UpdatePanel(IQD_Base_Document* /*document*/) {}
};

// The annotation list of the window that shows document, found through the
// main frame and the panel manager.
IQD_AnnotsPanel* FindAnnotsPanel(IQD_App* app, IQD_Base_Document* document);
