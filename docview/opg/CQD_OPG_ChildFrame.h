// The document window of an open OPG file. It starts in list mode (one
// thumbnail per loaded component, each opening in a window of its own
// kind) and switches to the merged view (every page of the run in one
// scrolling view) and back; each mode's page is built the first time it
// shows and kept, so the merged view keeps its zoom and position.
//
// The window calls that go to a view (zoom, layout, rotation, pages) work
// only while the merged view shows. A component opened from the list is
// known by the key "P:<OPG path>-S:<section>-C:<component>" as its window's
// document path: the main window's key, never a file to write (its
// document opens from memory, untitled).
//
// GUI thread only. The window deletes itself when closed and owns the
// document, which it deletes after the view area.
#pragma once

#include <QModelIndex>

#include "docview/CQD_ViewChildFrame.h"

class CQD_OPG_DisplayView;
class CQD_OPG_Document;
class CQD_ViewArea;
class QButtonGroup;
class QListView;
class QStandardItemModel;
class QVBoxLayout;

class CQD_OPG_ChildFrame final : public CQD_ViewChildFrame {
    Q_OBJECT
public:
    // Item data roles of the list: section index, component index, caption.
    static constexpr int kRoleSection = Qt::UserRole;
    static constexpr int kRoleComponent = Qt::UserRole + 1;
    static constexpr int kRoleCaption = Qt::UserRole + 2;

    // Takes the document over.
    CQD_OPG_ChildFrame(IQD_App* app, CQD_OPG_Document* document, QWidget* parent);
    ~CQD_OPG_ChildFrame() override;

    bool IsListMode() const { return m_listMode; }
    CQD_OPG_Document* GetOPGDocument() const { return m_document; }
    // The merged view; null until it was first shown.
    CQD_OPG_DisplayView* GetOPGDisplayView() const { return m_display; }
    QListView* GetListView() const { return m_list; }
    QStandardItemModel* GetListModel() const { return m_model; }
    QButtonGroup* GetListButtons() const { return m_listButtons; }
    QButtonGroup* GetMergedButtons() const { return m_mergedButtons; }
    // The key of a component's window.
    static QString ComponentKey(const QString& opgPath, int section, int component);
    // Opens the list item's component in a window of its own kind, or
    // brings its window forward.
    void OpenComponentWindow(const QModelIndex& index);
    // From list mode to the merged view and back.
    void SwitchMode();

    CQD_DisplayViewBase* DisplayViewBase() const override;
    int GetDocType() override { return 5; }
    IQD_Base_Document* GetDocument() override;
    QString GetSourceFileName() override;
    bool HasSidePanels() override { return m_buildingPanels; }
    QWidget* GetDisplayView() override { return m_content; }
    void UpdateStatusBar(bool withPageCount) override;
    int GetLayoutMode() override;
    int GetZoomMode() override;
    float GetZoom() override;
    int GetCurrentPageIndex() override;
    int GetPageCount() override;
    void GoToDestination(int pageIndex) override;
    bool SupportsViewCommands() override { return !m_listMode; }
    // The side panel hidden; with enter, the splitter (view and panel)
    // shown full screen as a window of its own.
    void EnterFullScreen(bool enter) override;
    void ExitFullScreen(bool flag) override;

public slots:
    void toolbarButtonsClicked(int id);
    void OnListItemClicked(const QModelIndex& index);
    void OnListItemDbClicked(const QModelIndex& index);

private:
    void BuildListPage();
    void FillList();
    void BuildMergedPage();

    IQD_App* m_app;
    CQD_OPG_Document* m_document;
    bool m_listMode = true;
    bool m_buildingPanels = false;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_listPage = nullptr;
    QButtonGroup* m_listButtons = nullptr;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QWidget* m_mergedPage = nullptr;
    QButtonGroup* m_mergedButtons = nullptr;
    CQD_ViewArea* m_area = nullptr;
    CQD_OPG_DisplayView* m_display = nullptr;
};
