// The page-object property dialog as the application keeps it
// (IQD_App::SetPageObjectPropertyMgr / GetPageObjectPropertyMgr): the
// page-object module installs it, and the document, the undo items, the
// handler manager and the document events show the selection in it while it
// is visible, through RefreshPageObjectProperties. The dialog is shown and
// hidden, never re-created. GUI thread only.
#pragma once

#include <utility>
#include <vector>

class IQD_PageObject;

class IQD_PageObjectPropertyMgr {
public:
    // Shows the dialog (when hidden) with the objects' properties; a visible
    // dialog given an empty list shows its empty page.
    virtual void OpenPageObjectPropertyWidget(std::vector<IQD_PageObject*> objects) = 0;
    virtual void HidePropertyWidget() = 0;
    virtual bool IsPropertyWidgetVisible() = 0;
    virtual ~IQD_PageObjectPropertyMgr() = default;
};

// A visible dialog is given the objects (in selection order); a hidden or
// missing one is left alone.
inline void RefreshPageObjectProperties(IQD_PageObjectPropertyMgr* manager, std::vector<IQD_PageObject*> objects) {
    if (manager && manager->IsPropertyWidgetVisible()) manager->OpenPageObjectPropertyWidget(std::move(objects));
}
