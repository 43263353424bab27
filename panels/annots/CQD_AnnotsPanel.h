// The annotation list of OFD and PDF windows ("AnnotsPanel", "注释面板"):
// the tree of the document's annotations with, for OFD documents, a tool
// strip: the search field, "删除选中的注释" (with the edit permission),
// "对文档中注释进行分类" (grouping by page, date, author or type) and
// "隐藏注释" / "显示注释", which hides or shows every annotation of the
// window. The page widget is the window's IQD_AnnotsPanel: annotation code
// reports single changes to it, and it passes them to the tree.
//
// The strip is decided once, on the first InitPanel, by the document's kind
// and edit permission. GUI thread only; the container owns the widget, the
// widget its strip and tree.
#pragma once

#include <QWidget>

#include "docview/IQD_AnnotsPanel.h"
#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"

class CQD_AnnotsTreeWidget;
class CQD_PanelActionsMgr;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSpacerItem;
class QVBoxLayout;

// The tool strip's action ids.
enum AnnotsPanelAction { kAnnotsDelete = 1002, kAnnotsGrouping = 1003, kAnnotsHide = 1004 };

class CQD_AnnotsPanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_AnnotsPanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kAnnotsPanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

// The search field: an icon and a 55 x 20 line edit; a press or the focus
// goes to the edit.
class CAnnots_FindEdit : public QWidget {
public:
    CAnnots_FindEdit(const QString& image, QWidget* parent);
    QLineEdit* LineEdit() const { return m_edit; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QLabel* m_icon;
    QLineEdit* m_edit;
};

class CQD_AnnotsPanelWidget : public CQD_PanelWidgetBase, public IQD_AnnotsPanel {
    Q_OBJECT
public:
    CQD_AnnotsPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);
    ~CQD_AnnotsPanelWidget() override;

    void InitPanel(IQD_ChildFrame* frame) override;
    // The groups still to come are stopped.
    void StopPanel() override;
    // Also IQD_AnnotsPanel's: the tree again for the document.
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    // IQD_AnnotsPanel: nothing before the tree exists.
    void AddAnnot(IQD_Annot* annot) override;
    void AddSdkAnnot(int pageIndex, XK::CAnnot* annot) override;
    void RemoveSdkAnnot(int pageIndex, XK::CAnnot* annot) override;
    void SelectAnnot(IQD_Annot* annot) override;
    void DeselectAnnot() override;
    void UpdateAnnot(IQD_Annot* annot) override;

    // 1003 with at least one annotation in the document; 1002 by the
    // current item and the permissions. OFD documents only.
    void UpdateActionStates();

    CQD_AnnotsTreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }
    CAnnots_FindEdit* FindEdit() const { return m_findEdit; }
    QMenu* GroupingMenu() const { return m_groupingMenu; }
    int GetGrouping() const { return m_grouping; }

public slots:
    void OnSortButtonMenuActionTriggered(QAction* action);
    void OnTextChanged(const QString& text);

private:
    void CreatePanelActions(IQD_Base_Document* document);
    IQD_Base_Document* Document();

    bool m_initialised = false;
    CQD_AnnotsTreeWidget* m_tree = nullptr;
    CAnnots_FindEdit* m_findEdit = nullptr;
    QSpacerItem* m_spacer = nullptr;
    bool m_spacerInLayout = false;
    QVBoxLayout* m_layout = nullptr;
    int m_grouping = 0;
    CQD_PanelActionsMgr* m_actions = nullptr;
    QMenu* m_groupingMenu = nullptr;
    IQD_ChildFrame* m_frame = nullptr;
};
