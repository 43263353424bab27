// The semantic-index panel of OFD windows ("SemanticTreePanel", "标引面板"):
// the document's custom tags as a tree (CQD_STTreeWidget), a detail box for
// the data of a leaf, and, with the edit permission, the tool strip and
// menu that add, remove and associate nodes, import a template from the
// program's "templates/semantic/" folder and export a tree as XML. The text
// menu's "关联语义" (11275, module name "OFD_OfficeTree") associates the
// selected page text with the current node.
//
// None of the edits is undone step by step: each marks the document
// modified and the next save writes the tag files. GUI thread only; the
// panel container owns the widget, the widget its tree, strip, node
// manager and detail box.
#pragma once

#include <memory>

#include <QString>

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"

class CQD_PanelActionsMgr;
class CQD_STNodeMgr;
class CQD_STTreeWidget;
class IQD_App;
class IQD_Base_Document;
class QAction;
class QLabel;
class QStandardItem;
class QTextEdit;
class QToolButton;

namespace XK {
class CTagGroupNode;
}

enum SemanticPanelAction {
    kSemanticAdd = 1001,
    kSemanticRemove = 1002,
    kSemanticExport = 1003,
    kSemanticImport = 1005,
    kSemanticAssociate = 1006,
    kSemanticAddBefore = 1007,
    kSemanticAddAfter = 1008,
    kSemanticAddChild = 1009,
};

// The command id of "关联语义" in the text menu.
inline constexpr int kSemanticLinkCommand = 11275;

// The three functions of "关联语义" the command dispatch calls.
bool SemanticLinkOnCommand(IQD_App* app, int commandId);
bool SemanticLinkEnabled(IQD_App* app, int commandId);
bool SemanticLinkVisible(IQD_App* app, int commandId);
// Registers them under "OFD_OfficeTree".
void RegisterSemanticCommands();

class CQD_STPanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_STPanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kSemanticTreePanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

class CQD_STPanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_STPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);
    ~CQD_STPanelWidget() override;

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    bool HasCurrentNode() const;
    void DisableAllActions();
    void LoadTree(IQD_Base_Document* document);

    // Editing: a sibling leaf before or after the current node; removal
    // after the user agreed; the current page's selected text as the
    // current leaf's references.
    bool AddSibling(CQD_STTreeWidget* tree, bool after, const QString& text);
    void RemoveNodeWithConfirmation();
    void AssociateSelectedText();
    // A template chosen in CSelectTemplate becomes a new custom tag.
    void ImportTemplate();
    // The current top-level node's tree as an invoice or official-document
    // file chosen in the save dialog.
    void ExportSemanticTree();
    void ExportInvoice(XK::CTagGroupNode* root);
    void ExportOfficial(XK::CTagGroupNode* root);

    void ShowDetails(const QString& text);
    void HideDetails();

    // The folder templates are offered from: the program folder's
    // "templates/semantic/" unless set otherwise.
    QString TemplateFolder() const;
    void SetTemplateFolder(const QString& folder) { m_templateFolder = folder; }

    IQD_Base_Document* Document() const { return m_document; }
    CQD_STTreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }
    CQD_STNodeMgr* NodeMgr() const { return m_nodeMgr.get(); }
    QTextEdit* DetailBox() const { return m_detailBox; }
    QLabel* DetailLabel() const { return m_detailLabel; }
    QToolButton* AddButton() const;

public slots:
    void OnAddButtonMenuActionTriggered(QAction* action);
    void UpdateItemStatus(QStandardItem* current, QStandardItem* previous);
    void OnPopContextMenu(const QPoint& point);

private:
    void BuildToolStrip(IQD_Base_Document* document);
    // The file the user chose for an export, ".xml" added; empty when
    // cancelled or refused (with its message).
    QString AskExportPath();
    void SetModified();

    bool m_initialised = false;
    IQD_Base_Document* m_document = nullptr;
    CQD_PanelActionsMgr* m_actions = nullptr;
    CQD_STTreeWidget* m_tree = nullptr;
    std::unique_ptr<CQD_STNodeMgr> m_nodeMgr;
    QTextEdit* m_detailBox = nullptr;
    QLabel* m_detailLabel = nullptr;
    QString m_templateFolder;
};
