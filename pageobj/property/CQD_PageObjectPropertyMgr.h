// The page-object property manager the module installs with the
// application (IQD_App::SetPageObjectPropertyMgr): it keeps the one
// property dialog (made on first use, the main window its parent, shown and
// hidden, never made again) and opens it for a list of objects, logging
// its steps in "OFD_General". GUI thread only.
#pragma once

#include <vector>

#include <QPointer>

#include "app/IQD_PageObjectPropertyMgr.h"
#include "pageobj/property/CQD_PageObjectPropertyWidget.h"

class IQD_App;

class CQD_PageObjectPropertyMgr final : public IQD_PageObjectPropertyMgr {
public:
    explicit CQD_PageObjectPropertyMgr(IQD_App* app);
    ~CQD_PageObjectPropertyMgr() override;
    CQD_PageObjectPropertyMgr(const CQD_PageObjectPropertyMgr&) = delete;
    CQD_PageObjectPropertyMgr& operator=(const CQD_PageObjectPropertyMgr&) = delete;

    // A visible dialog given no object shows its empty page; otherwise the
    // dialog is shown (when hidden) and loaded with the objects.
    void OpenPageObjectPropertyWidget(std::vector<IQD_PageObject*> objects) override;
    void HidePropertyWidget() override;
    bool IsPropertyWidgetVisible() override;

    // The dialog, made when missing.
    CQD_PageObjectPropertyWidget* GetWidget();

private:
    IQD_App* m_app;
    // Owned here unless the main window (its parent) went first.
    QPointer<CQD_PageObjectPropertyWidget> m_widget;
};
