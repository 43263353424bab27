// The versions panel of OFD windows ("MultilVersionPanel", "多版本面板"):
// the document's version list as a tree, one row per version ("版本N",
// "(默认)" after the current one) with its ID, name, format version and
// creation date under it. Clicking a version other than the current one
// opens it, read only, in a window of its own through the OFD provider.
//
// Rows are made once per window; they keep the XK::CVersion they show under
// Qt::UserRole (owned by the document model). GUI thread only; the panel
// container owns the widget, the widget its tree.
#pragma once

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "panels/CQD_TreeWidget.h"

class IQD_Base_Document;

namespace XK {
class CVersion;
class CVersions;
}  // namespace XK

class CQD_MultiVersionsPanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_MultiVersionsPanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kMultiVersionPanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

// The position in the list to open for a version: Index - 1 when the entry
// there carries that Index, else the version's own position (lists whose
// Index values do not follow their order); -1 when it is not in the list.
int VersionPositionToOpen(const XK::CVersions* list, const XK::CVersion* version);

class CQD_MultiVersionsTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    CQD_MultiVersionsTreeWidget(IQD_App* app, IQD_ChildFrame* frame, QWidget* parent);

    // The rows of the document's versions, once: false when there is no
    // document or version list, or the tree has rows already.
    bool FillVersionTree(IQD_Base_Document* document);
    void AddVersionDetails(QStandardItem* versionRow);
    // A version row other than the current one opens its version.
    void OnItemClicked(QStandardItem* item) override;

    static XK::CVersion* VersionOfItem(QStandardItem* item);

private:
    IQD_App* m_app;
    IQD_ChildFrame* m_frame;
    IQD_Base_Document* m_document = nullptr;
};

class CQD_MultiVersionsPanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_MultiVersionsPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
        : CQD_PanelWidgetBase(app, proxy, parent) {}

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;

    CQD_MultiVersionsTreeWidget* Tree() const { return m_tree; }

private:
    bool m_initialised = false;
    CQD_MultiVersionsTreeWidget* m_tree = nullptr;
};
