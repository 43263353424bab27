// The bookmark panel ("BookmarkPanel", "书签面板") of OFD windows: the
// document's bookmarks as a flat list; clicking one shows its destination.
// With the edit permission: "将当前视图保存为书签" adds one at the current
// view, "删除书签" deletes, names are edited in place, "设置目标位置"
// re-aims one at the current view (after a question), and drags move a
// bookmark below another; every edit but the move can be undone (CBM_Undo).
// The text menu's "创建书签" (11274, "OFD_Bookmark") makes one named after
// the selected text.
//
// For a PDF document the page shows the document outline, read only, as a
// nested tree (no strip, no menu); clicking an entry shows its destination.
//
// A split bookmark list (CBookmarksDir) shows its files' bookmarks in file
// order; edits go to the list of the file that holds the bookmark, new
// bookmarks to the last file's list.
//
// OFD items hold the XK::CBookmark they show under Qt::UserRole (valid
// until the next reload); PDF items hold the object number of their outline
// entry there and the index of its destination under kPdfDestRole, never a
// MuPDF pointer. GUI thread only; the panel container owns the widget,
// the widget its tree and tool strip.
#pragma once

#include <vector>

#include <QString>

#include "ofd/pdfext/PdfDocument.h"

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "panels/CQD_TreeWidget.h"

class CQD_PanelActionsMgr;
class IQD_App;
class IQD_Base_Document;
class IQD_OFD_PageView;
class QVBoxLayout;

namespace XK {
class CBookmark;
class CBookmarks;
class CDocument;
}  // namespace XK

class CQD_BM_PanelWidget;

// The bookmark panel's action ids (tool strip and menu).
enum BookmarkPanelAction {
    kBookmarkAdd = 1001,
    kBookmarkDelete = 1002,
    kBookmarkRename = 1003,
    kBookmarkGoTo = 1004,
    kBookmarkSetDestination = 1005,
};

// The item role of a PDF entry's destination index.
inline constexpr int kPdfDestRole = Qt::UserRole + 1;

// The text command of the selection menu.
inline constexpr int kCreateBookmarkCommand = 11274;
inline constexpr const char kBookmarkInstanceName[] = "OFD_Bookmark";

// The lists the panel shows, in order: the document's list, or the lists
// of the files of its split form, in file order.
std::vector<XK::CBookmarks*> BookmarkLists(XK::CDocument* document);
// The list that holds the bookmark and its index there; null and -1 when
// no list of the document does.
XK::CBookmarks* FindBookmarkList(XK::CDocument* document, const XK::CBookmark* bookmark, int* index);
// The list new bookmarks go to: the last one shown, made when there is
// none.
XK::CBookmarks* BookmarkListForNew(XK::CDocument* document);

// "创建书签": enabled while the active document grants the edit
// permission and one of its page views has selected text.
bool IsCreateBookmarkEnabled(IQD_App* app);
// A bookmark named after the first selected text (in page order) at that
// page's view, no further left or up than the selection, recorded for
// undo; the window's bookmark page is shown with it.
bool CreateBookmarkFromSelection(IQD_App* app);
// Registers the command set of "OFD_Bookmark".
void RegisterBookmarkCommands();

class CQD_BM_PanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_BM_PanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kBookmarkPanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

class CQD_BM_TreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    CQD_BM_TreeWidget(CQD_BM_PanelWidget* panel, bool dragAndDrop);

    static XK::CBookmark* GetBookmarkOfItem(QStandardItem* item);

    // Shows the bookmark's destination in the current page view.
    void OnItemClicked(QStandardItem* item) override;
    // A finished in-place edit: the text loses its line breaks and becomes
    // the bookmark's name (recorded for undo) unless it equals it.
    void OnItemDataChanged(QStandardItem* item) override;

protected:
    // The source's bookmark moves right below the target's (a new object;
    // undo items follow it). Refused in a tree of one row, onto empty
    // space, onto itself and onto the row right above it.
    bool OnItemDropped(QStandardItem* source, QStandardItem* target) override;
    // Anything but a plain left press selects the item under the cursor and
    // opens the panel's menu there instead of reaching the view.
    void mousePressEvent(QMouseEvent* event) override;

private:
    CQD_BM_PanelWidget* m_panel;
};

class CQD_BM_PanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_BM_PanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override {}
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPanelAction(int actionId) override;

    // The items again from the document's lists (of a PDF document, its
    // outline); nothing current.
    void LoadBookmarks();
    // The destination of a PDF item; invalid for another item.
    XK::PdfDest PdfDestOfItem(QStandardItem* item) const;
    // A bookmark named name ("未命名" when empty) going to the current view,
    // appended, its item made current, recorded for undo. Null without a
    // page view.
    XK::CBookmark* AddBookmark(const QString& name);
    // Deletes the item's bookmark, recorded for undo.
    bool DeleteBookmarkItem(QStandardItem* item);
    // After the user agreed: the current bookmark goes to the current view,
    // recorded for undo.
    void SetDestinationToCurrentView();
    // Records the change of the bookmark from before (its XML text) to now.
    void PushChange(XK::CBookmark* bookmark, std::string before, int kind);

    // The item of the bookmark (null when none), and the undo items' view
    // of the tree.
    QStandardItem* FindBookmarkItem(const XK::CBookmark* bookmark) const;
    void InsertBookmarkItem(XK::CBookmark* bookmark);
    void RemoveBookmarkItem(const XK::CBookmark* bookmark);
    void RefreshBookmarkItem(const XK::CBookmark* bookmark);

    // 1002 is enabled with a current item.
    void UpdateActionStates();
    // The menu at the position of the tree's viewport, when there is a
    // current item and the menu has entries.
    void ShowContextMenu(const QPoint& position);
    void SetModified();

    IQD_Base_Document* Document() const { return m_document; }
    XK::CDocument* SdkDocument() const;
    CQD_BM_TreeWidget* Tree() const { return m_tree; }
    CQD_PanelActionsMgr* Actions() const { return m_actions; }
    bool CanEdit() const { return m_canEdit; }
    bool IsPdf() const { return m_pdf; }

private:
    void AddPdfEntries(const std::vector<XK::PdfOutlineEntry>& entries, QStandardItem* parent);
    void CreatePanelActions();
    // The tree's row of the bookmark at index of list.
    int RowOf(const XK::CBookmarks* list, int index) const;

    IQD_ChildFrame* m_frame = nullptr;
    IQD_Base_Document* m_document = nullptr;
    CQD_PanelActionsMgr* m_actions = nullptr;
    CQD_BM_TreeWidget* m_tree = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_initialised = false;
    bool m_canEdit = false;
    bool m_pdf = false;
    std::vector<XK::PdfDest> m_pdfDests;
};
