/*
 * Shows an OFD document's bookmarks or a PDF's outline as a tree, and carries out the edits made
 * there as well as the text menu's command that makes a bookmark from a selection. OFD rows hold
 * the address of a bookmark owned by one of the document's lists, so rows must be rebuilt or
 * dropped when a bookmark is replaced or removed; PDF rows hold an object number and an index into
 * a table of destinations. Adding, deleting, renaming and re-aiming push a CBM_Undo with the
 * bookmark's XML text. InitPanel has to run first, since it creates the tree.
 */
#include "panels/bookmarks/CQD_BM_Panel.h"

#include <algorithm>

#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/document/CBookmark.h"
#include "ofd/document/CBookmarks.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CSplitPartDir.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/PanelDocument.h"
#include "panels/bookmarks/CBM_Undo.h"
#include "panels/outline/CQD_OFD_OutlinePanel.h"

namespace {

QIcon BookmarkIcon() { return QIcon(QStringLiteral(":/res/panel/bookmark/bm_item.png")); }

QString NameOf(const XK::CBookmark* bookmark) { return QString::fromStdWString(bookmark->GetName()); }

// The text that a rename or re-aim item compares in RemapOutline. It has to be made with the same
// argument as the text stored in the item, or the two would not match.
QString KeyOf(XK::CBookmark* bookmark) { return QString::fromStdString(bookmark->ToXmlString({})); }

// Takes the item off the caller's hands in either case: the undo service owns it, or it is
// released here when there is no service.
void PushUndo(IQD_App* app, IQD_Base_Document* document, CBM_Undo* item) {
    if (IUndoMgr* undo = app ? app->GetUndoMgr() : nullptr)
        undo->Push(document, item);
    else
        item->Release();
}

}  // namespace

// The document's own list takes precedence, and the directory's files are read only without one;
// entries with no loaded element are left out. The order of the result is the order of the rows in
// the tree, on which RowOf relies.
std::vector<XK::CBookmarks*> BookmarkLists(XK::CDocument* document) {
    std::vector<XK::CBookmarks*> lists;
    if (!document) return lists;
    if (XK::CBookmarks* list = document->GetBookmarks()) {
        lists.push_back(list);
    } else if (XK::CBookmarksDir* dir = document->GetBookmarksDir()) {
        for (size_t i = 0; i < dir->GetEntryCount(); ++i)
            if (XK::CBookmarksDir::Entry* file = dir->GetEntry(i); file && file->element)
                lists.push_back(file->element.get());
    }
    return lists;
}

// Compares addresses and does not follow the pointer. The index counts within the list returned,
// not across the lists; a bookmark found in none gives null and -1.
XK::CBookmarks* FindBookmarkList(XK::CDocument* document, const XK::CBookmark* bookmark, int* index) {
    if (index) *index = -1;
    if (!bookmark) return nullptr;
    for (XK::CBookmarks* list : BookmarkLists(document)) {
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetBookmark(i) != bookmark) continue;
            if (index) *index = i;
            return list;
        }
    }
    return nullptr;
}

// Takes the last list, so that an appended bookmark also comes last in the tree. When there is no
// list it has the document create one, so a call can change the document.
XK::CBookmarks* BookmarkListForNew(XK::CDocument* document) {
    if (!document) return nullptr;
    const std::vector<XK::CBookmarks*> lists = BookmarkLists(document);
    return lists.empty() ? document->CreateBookmarks() : lists.back();
}

// The widget is still empty here; InitPanel fills it once the frame, and with it the type of
// document, is known.
IQD_PanelWidget* CQD_BM_PanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_BM_PanelWidget(App(), this, parent);
}

// ---- the command of the text menu ----------------------------------------------

namespace {

// The common condition of the command's test and its execution: an active OFD document that grants
// the edit permission, otherwise null.
IQD_Base_Document* EditableActiveDocument(IQD_App* app) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document || document->GetDocType() != kPanelOfdDocument || !document->HasPermission(kPanelEditPermission))
        return nullptr;
    return document;
}

}  // namespace

bool IsCreateBookmarkEnabled(IQD_App* app) {
    IQD_Base_Document* document = EditableActiveDocument(app);
    if (!document) return false;
    std::vector<XK::CFX_RectF> rects;
    // Stops at the first page with a selection; a page without a view is passed over.
    for (int i = 0; i < document->GetPageCount(); ++i) {
        IQD_PageView* view = document->GetPageView(i);
        if (!view) continue;
        view->GetTextSelectionRects(rects);
        if (!rects.empty()) return true;
    }
    return false;
}

bool CreateBookmarkFromSelection(IQD_App* app) {
    IQD_Base_Document* document = EditableActiveDocument(app);
    XK::CBookmarks* list = BookmarkListForNew(PanelSdkDocument(document));
    if (!list) return false;
    QString name;
    IQD_OFD_PageView* view = nullptr;
    // The first page with selected text gives both the name and the view; the loop ends as soon as
    // the name is filled.
    for (int i = 0; i < document->GetPageCount() && name.isEmpty(); ++i) {
        auto* candidate = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(i));
        if (!candidate) continue;
        name = candidate->GetSelectedText();
        if (!name.isEmpty()) view = candidate;
    }
    // Without a selection the bookmark gets the title for unnamed ones and points into the current
    // page's view.
    if (name.isEmpty()) {
        name = QObject::tr("未命名");
        view = dynamic_cast<IQD_OFD_PageView*>(document->GetCurrentPageView());
    }
    XK::CDest dest;
    if (!view || !CurrentViewDest(document, dest, view)) return false;
    // No further left or up than the selection, so that it shows.
    std::vector<XK::CFX_RectF> rects;
    view->GetTextSelectionRects(rects);
    float left = dest.GetLeft();
    float top = dest.GetTop();
    for (const XK::CFX_RectF& rect : rects) {
        // With the view at left 100 and top 300 and a selection at left 40 and top 350, the
        // bookmark gets left 40 and top 300. Without rectangles the view's own values stay.
        left = std::min(left, rect.left);
        top = std::min(top, rect.top);
    }
    dest.Set(XK::kDestXYZ, {left, top, dest.GetZoom(), 0.0f});
    std::unique_ptr<XK::CBookmark> made = XK::CBookmark::Create();
    made->SetName(name.toStdWString());
    made->SetDest(dest);
    // Taken before the move below, which leaves made empty; from then on the list owns the
    // bookmark.
    XK::CBookmark* bookmark = made.get();
    // -1 appends. The undo item needs the index that the list returns, to put the bookmark back
    // there.
    const int index = list->InsertBookmark(std::move(made), -1);
    // The text is taken after name and destination are set, because a redo builds the bookmark
    // from it alone.
    PushUndo(app, document, new CBM_Undo(app, document, bookmark, bookmark->ToXmlString({}), list, index,
                                         CBM_Undo::kAdded));
    IQD_MainFrame* main = app->GetMainFrame();
    IQD_ChildFrame* frame = main ? main->FindChildFrameByDocument(document) : nullptr;
    IQD_UIMgr* ui = app->GetUIMgr();
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    // By now the bookmark exists and can be undone, so a missing frame or panel manager merely
    // means that no panel is shown. UpdatePanel reloads the rows, which brings the new bookmark
    // into a panel that was already open.
    if (frame && panels) {
        panels->ShowPage(frame, TranslatedPanelKey(kBookmarkPanel));
        if (IQD_PanelWidget* page = panels->FindPageWidget(frame, TranslatedPanelKey(kBookmarkPanel)))
            page->UpdatePanel(document);
    }
    document->SetModified(true);
    return true;
}

void RegisterBookmarkCommands() {
    UiCommandSet set;
    set.name = QLatin1String(kBookmarkInstanceName);
    set.menuExec = [](IQD_App* app, int id) { return id == kCreateBookmarkCommand && CreateBookmarkFromSelection(app); };
    set.menuEnabled = [](IQD_App* app, int id) { return id == kCreateBookmarkCommand && IsCreateBookmarkEnabled(app); };
    // Visible under the same test as enabled, so without a selection the entry is hidden rather
    // than greyed.
    set.menuVisible = set.menuEnabled;
    set.exec = set.menuExec;
    set.enabled = set.menuEnabled;
    set.visible = set.menuEnabled;
    RegisterCommandSet(std::move(set));
}

// ---- the tree --------------------------------------------------------------------

CQD_BM_TreeWidget::CQD_BM_TreeWidget(CQD_BM_PanelWidget* panel, bool dragAndDrop)
    : CQD_TreeWidget(panel), m_panel(panel) {
    setObjectName(QStringLiteral("bookmarkTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing stays off until CreatePanelActions allows the double click for a document that may
    // be edited.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Asked for by the type of document alone; OnItemDropped tests whether the panel may edit.
    if (dragAndDrop) EnableItemDrag();
}

XK::CBookmark* CQD_BM_TreeWidget::GetBookmarkOfItem(QStandardItem* item) {
    // A PDF item's object number is no pointer.
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    // Accepts nothing but a value stored as void*, which is why the rows are filled through a cast
    // to void*. With a variant of type XK::CBookmark* this would answer null and the row could not
    // be edited.
    return data.metaType() == QMetaType::fromType<void*>() ? static_cast<XK::CBookmark*>(data.value<void*>())
                                                           : nullptr;
}

namespace {

// The view's form of a destination: elements 2 to 5 of the array, in user
// space. A value the array leaves null keeps the page's edge (left 0, top
// the page's top) and the view's zoom (0).
PdfDest ToViewDest(const XK::PdfDest& dest) {
    PdfDest view;
    view.pageIndex = dest.pageIndex;
    // Picks the given value if its bit is set, else the substitute: an XYZ destination with only
    // top 700 given becomes left 0, top 700 and zoom 0.
    const auto value = [&](uint8_t bit, float given, float missing) { return dest.given & bit ? given : missing; };
    constexpr float kPageTop = 1e9f;  // clamped to the page's top
    switch (dest.kind) {
        case XK::PdfDest::kXYZ:
            view.zoomMode = 1;
            view.values = {value(XK::PdfDest::kLeft, dest.left, 0.0f), value(XK::PdfDest::kTop, dest.top, kPageTop),
                           value(XK::PdfDest::kZoom, dest.zoom, 0.0f), 0.0f};
            break;
        case XK::PdfDest::kFitH:
        case XK::PdfDest::kFitBH:
            view.zoomMode = 3;
            // The one value of this kind goes into the first place, though it is a top and XYZ has
            // left there.
            view.values = {value(XK::PdfDest::kTop, dest.top, kPageTop), 0.0f, 0.0f, 0.0f};
            break;
        case XK::PdfDest::kFitV:
        case XK::PdfDest::kFitBV:
            view.zoomMode = 4;
            view.values = {value(XK::PdfDest::kLeft, dest.left, 0.0f), 0.0f, 0.0f, 0.0f};
            break;
        case XK::PdfDest::kFitR:
            view.zoomMode = 5;
            // Left, bottom, right, top is the order of the PDF array, not that of a Qt rectangle.
            view.values = {dest.left, dest.bottom, dest.right, dest.top};
            break;
        // The remaining kinds carry the page and the mode, with no values of their own.
        default: view.zoomMode = 2; break;
    }
    return view;
}

}  // namespace

// Goes to the row's destination in the current page view; the menu's entry for this comes here
// too. Nothing happens when the view is not of the document's kind or, for a PDF, the destination
// is not valid.
void CQD_BM_TreeWidget::OnItemClicked(QStandardItem* item) {
    IQD_Base_Document* document = m_panel->Document();
    if (m_panel->IsPdf()) {
        const XK::PdfDest dest = m_panel->PdfDestOfItem(item);
        auto* pdfView = dynamic_cast<IQD_PDF_PageView*>(document ? document->GetCurrentPageView() : nullptr);
        if (dest.IsValid() && pdfView) pdfView->GoToDest(ToViewDest(dest));
        return;
    }
    XK::CBookmark* bookmark = GetBookmarkOfItem(item);
    auto* view = dynamic_cast<IQD_OFD_PageView*>(document ? document->GetCurrentPageView() : nullptr);
    if (bookmark && view) view->GoToOfdDest(*bookmark->GetDest());
}

void CQD_BM_TreeWidget::OnItemDataChanged(QStandardItem* item) {
    // A call without an item refers to the current row.
    if (!item) item = GetCurrentItem();
    XK::CBookmark* bookmark = GetBookmarkOfItem(item);
    if (!bookmark) return;
    const QString clean = CleanOutlineTitle(item->text());
    if (item->text() != clean) item->setText(clean);
    // A stored name with line breaks is unchanged by an edit that leaves
    // the visible text alone.
    if (clean == CleanOutlineTitle(NameOf(bookmark))) return;
    // Has to be read before SetName; PushChange reads the text after the change itself, so it has
    // to come after.
    std::string before = bookmark->ToXmlString({});
    bookmark->SetName(clean.toStdWString());
    m_panel->PushChange(bookmark, std::move(before), CBM_Undo::kRenamed);
    m_panel->SetModified();
}

bool CQD_BM_TreeWidget::OnItemDropped(QStandardItem* source, QStandardItem* target) {
    XK::CBookmark* moved = GetBookmarkOfItem(source);
    XK::CBookmark* below = GetBookmarkOfItem(target);
    // The dropped row lands right below the target, so a source already there is refused: with the
    // target in row 2 and the source in row 3 nothing would change.
    if (!m_panel->CanEdit() || GetTopLevelCount() <= 1 || !moved || !below || source == target ||
        source->row() == target->row() + 1)
        return false;
    XK::CDocument* document = m_panel->SdkDocument();
    int targetIndex = -1;
    XK::CBookmarks* targetList = FindBookmarkList(document, below, &targetIndex);
    // Both bookmarks must be found before the first change, so that a refused drop leaves the
    // lists as they were.
    if (!targetList || !FindBookmarkList(document, moved, nullptr)) return false;
    // A new bookmark right below the target takes the moved one's name and
    // destination; then the moved one goes, and undo items follow the new.
    std::unique_ptr<XK::CBookmark> copy = XK::CBookmark::Create();
    copy->SetName(moved->GetName());
    copy->SetDest(*moved->GetDest());
    XK::CBookmark* made = copy.get();
    targetList->InsertBookmark(std::move(copy), targetIndex + 1);
    // Read while the moved bookmark still exists; after the removal below, its address serves as
    // an identity and nothing more.
    const QString key = KeyOf(moved);
    // Looked up after the insertion, which can shift it: with the target at 1 and the moved one at
    // 4 of the same list, the copy goes to 2 and the moved one is now at 5. An index taken earlier
    // would remove the wrong bookmark.
    int movedIndex = -1;
    XK::CBookmarks* movedList = FindBookmarkList(document, moved, &movedIndex);
    if (movedList) movedList->RemoveBookmark(movedIndex);
    if (IUndoMgr* undo = m_panel->App() ? m_panel->App()->GetUndoMgr() : nullptr)
        undo->RemapOutline(m_panel->Document(), moved, key, made);
    // The old row still holds the address of the removed bookmark; the reload gives the new one a
    // row in its place.
    m_panel->LoadBookmarks();
    m_panel->SetModified();
    return true;
}

void CQD_BM_TreeWidget::mousePressEvent(QMouseEvent* event) {
    window()->activateWindow();
    // buttons() is the set held down, so the base class gets the press only if the left button is
    // the sole one. Others ask for the menu.
    if (event->buttons() == Qt::LeftButton) {
        CQD_TreeWidget::mousePressEvent(event);
        return;
    }
    // A PDF outline has no menu.
    if (m_panel->IsPdf()) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    // The menu's actions work on the current row, so the row under the pointer has to become
    // current first.
    SetCurrentItem(ItemFromIndex(index));
    m_panel->ShowContextMenu(event->position().toPoint());
}

// ---- the page widget -----------------------------------------------------------

CQD_BM_PanelWidget::CQD_BM_PanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent) {}

XK::CDocument* CQD_BM_PanelWidget::SdkDocument() const { return PanelSdkDocument(m_document); }

void CQD_BM_PanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // A repeated call keeps the first frame, document and tree.
    if (m_initialised) return;
    m_frame = frame;
    m_document = frame ? frame->GetDocument() : nullptr;
    const bool ofd = m_document && m_document->GetDocType() == kPanelOfdDocument;
    m_pdf = m_document && m_document->GetDocType() == kPanelPdfDocument;
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("vBoxLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Stays false for a PDF, whose outline is shown but not edited.
    m_canEdit = ofd && m_document->HasPermission(kPanelEditPermission);
    // Comes before CreatePanelActions, which sets up editing on the tree and connects to it. The
    // buttons still appear above, since the layout takes them first.
    m_tree = new CQD_BM_TreeWidget(this, ofd);
    if (m_canEdit) CreatePanelActions();
    if (m_actions) m_layout->addWidget(m_actions);
    m_layout->addWidget(m_tree);
    GetProxy()->SetDocument(m_document);
    m_initialised = true;
    LoadBookmarks();
    UpdateActionStates();
    show();
}

// Shows the document's present state and leaves no row current. m_pdf and m_canEdit keep what
// InitPanel found, so the document has to be of the same type and with the same permission.
void CQD_BM_PanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    if (!m_tree) return;
    m_document = document;
    LoadBookmarks();
    UpdateActionStates();
    if (isVisible()) update();
}

void CQD_BM_PanelWidget::CreatePanelActions() {
    m_actions = new CQD_PanelActionsMgr(this, this, true);
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Add.png")), kBookmarkAdd, tr("将当前视图保存为书签"));
    m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Remove.png")), kBookmarkDelete, tr("删除书签"));
    // Replaces the setting without edit triggers made in the tree's constructor.
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_tree->InstallItemDelegate();
    m_actions->AddMenuAction(tr("删除书签"), kBookmarkDelete);
    m_actions->AddMenuAction(tr("重命名"), kBookmarkRename);
    m_actions->AddMenuAction(QString(), -1);
    m_actions->AddMenuAction(tr("跳至书签"), kBookmarkGoTo);
    m_actions->AddMenuAction(tr("设置目标位置"), kBookmarkSetDestination);
    // Keeps the delete action in step with the current row, as soon as that changes.
    connect(m_tree, &CQD_TreeWidget::currentItemChanged, this, [this] { UpdateActionStates(); },
            Qt::DirectConnection);
}

// Buttons and menu entries share these numbers. Each action that edits tests m_canEdit again,
// while going to a bookmark needs just a current row.
void CQD_BM_PanelWidget::OnPanelAction(int actionId) {
    if (!m_tree) return;
    QStandardItem* current = m_tree->GetCurrentItem();
    switch (actionId) {
        case kBookmarkAdd:
            if (m_canEdit && AddBookmark(QString())) SetModified();
            UpdateActionStates();
            break;
        case kBookmarkDelete:
            if (m_canEdit && current && DeleteBookmarkItem(current)) SetModified();
            UpdateActionStates();
            break;
        case kBookmarkRename:
            // Starts the editor and no more; the new text reaches the bookmark in
            // OnItemDataChanged.
            if (m_canEdit && current) m_tree->edit(current->index());
            break;
        case kBookmarkGoTo:
            if (current) m_tree->OnItemClicked(current);
            break;
        case kBookmarkSetDestination:
            // Marks the document as modified itself, because the user can still cancel there.
            if (m_canEdit && current) SetDestinationToCurrentView();
            break;
        default: break;
    }
}

// Rebuilds the rows from the document and leaves none current; a caller that wants one current
// sets it afterwards, as AddBookmark does.
void CQD_BM_PanelWidget::LoadBookmarks() {
    if (!m_tree) return;
    m_tree->RemoveItem(nullptr);
    // The rows of a PDF hold indexes into this table, so both are emptied together.
    m_pdfDests.clear();
    if (m_pdf) {
        auto* pdf = dynamic_cast<IQD_PDF_Document*>(m_document);
        XK::PdfDocument* document = pdf ? pdf->GetPdfDocument() : nullptr;
        if (document) AddPdfEntries(document->ReadOutline(), nullptr);
        m_tree->SetCurrentItem(nullptr);
        return;
    }
    for (XK::CBookmarks* list : BookmarkLists(SdkDocument()))
        for (int i = 0; i < list->GetCount(); ++i)
            if (XK::CBookmark* bookmark = list->GetBookmark(i))
                m_tree->AddItem(nullptr, CleanOutlineTitle(NameOf(bookmark)),
                                QVariant::fromValue(static_cast<void*>(bookmark)), BookmarkIcon());
    m_tree->SetCurrentItem(nullptr);
}

void CQD_BM_PanelWidget::AddPdfEntries(const std::vector<XK::PdfOutlineEntry>& entries, QStandardItem* parent) {
    for (const XK::PdfOutlineEntry& entry : entries) {
        QStandardItem* item =
            m_tree->AddItem(parent, CleanOutlineTitle(QString::fromStdString(entry.title)),
                            QVariant::fromValue(entry.object), BookmarkIcon());
        // The size before push_back is the index this entry is about to get. Children are added
        // after it and continue the count: A with a child B, followed by C, get 0, 1 and 2.
        item->setData(static_cast<int>(m_pdfDests.size()), kPdfDestRole);
        m_pdfDests.push_back(entry.dest);
        // The reader caps the depth, so the recursion is too.
        AddPdfEntries(entry.children, item);
    }
}

// A row without an index, or with one outside the table, gives a default destination;
// OnItemClicked asks IsValid before it uses the result.
XK::PdfDest CQD_BM_PanelWidget::PdfDestOfItem(QStandardItem* item) const {
    bool ok = false;
    const int index = item ? item->data(kPdfDestRole).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= static_cast<int>(m_pdfDests.size())) return {};
    return m_pdfDests[static_cast<size_t>(index)];
}

XK::CBookmark* CQD_BM_PanelWidget::AddBookmark(const QString& name) {
    XK::CDest dest;
    // Asked before the list, since BookmarkListForNew may create one: without a destination the
    // document stays unchanged.
    if (!CurrentViewDest(m_document, dest)) return nullptr;
    XK::CBookmarks* list = BookmarkListForNew(SdkDocument());
    if (!list) return nullptr;
    std::unique_ptr<XK::CBookmark> made = XK::CBookmark::Create();
    made->SetName((name.isEmpty() ? tr("未命名") : name).toStdWString());
    made->SetDest(dest);
    // The bookmark just appended, at the index the list gives it: another
    // of the same name at the same view must not be taken for it.
    XK::CBookmark* bookmark = made.get();
    const int index = list->InsertBookmark(std::move(made), -1);
    // The new bookmark needs a row before it can be made current, and the reload clears the
    // current row in passing.
    LoadBookmarks();
    m_tree->SetCurrentItem(FindBookmarkItem(bookmark));
    PushUndo(App(), m_document,
             new CBM_Undo(App(), m_document, bookmark, bookmark->ToXmlString({}), list, index, CBM_Undo::kAdded));
    return bookmark;
}

bool CQD_BM_PanelWidget::DeleteBookmarkItem(QStandardItem* item) {
    XK::CBookmark* bookmark = CQD_BM_TreeWidget::GetBookmarkOfItem(item);
    int index = -1;
    XK::CBookmarks* list = FindBookmarkList(SdkDocument(), bookmark, &index);
    // Reached for PDF rows too, since they yield no bookmark.
    if (!list) return false;
    // Has to be read before the removal, for undoing the delete builds the bookmark from this
    // text.
    std::string snapshot = bookmark->ToXmlString({});
    // The pointer stays with the undo item as the old identity that a
    // re-creation hands on; it is compared, never followed.
    if (!list->RemoveBookmark(index)) return false;
    // The row goes only once the list has given up the bookmark, so that after a refusal tree and
    // document still agree.
    m_tree->RemoveItem(item);
    PushUndo(App(), m_document,
             new CBM_Undo(App(), m_document, bookmark, std::move(snapshot), list, index, CBM_Undo::kDeleted));
    return true;
}

void CQD_BM_PanelWidget::SetDestinationToCurrentView() {
    XK::CBookmark* bookmark = m_tree ? CQD_BM_TreeWidget::GetBookmarkOfItem(m_tree->GetCurrentItem()) : nullptr;
    if (!bookmark) return;
    IQD_App* app = App();
    const int answer =
        ShowMessageBox(app ? app->GetMainWindow() : this, tr("确定将文档当前位置设为书签的目标位置吗？"),
                       kIconInformation, {tr("确定"), tr("取消")}, {kMessageBoxYes, kMessageBoxCancel});
    if (answer != kMessageBoxYes) return;
    XK::CDest dest;
    // The position is read after the user has agreed; if there is none, neither bookmark nor undo
    // item is touched.
    if (!CurrentViewDest(m_document, dest)) return;
    std::string before = bookmark->ToXmlString({});
    bookmark->SetDest(dest);
    PushChange(bookmark, std::move(before), CBM_Undo::kDestinationSet);
    SetModified();
    // The reload clears the current row. Re-aiming changes the bookmark in place, so its address
    // still finds the new row.
    LoadBookmarks();
    m_tree->SetCurrentItem(FindBookmarkItem(bookmark));
}

// To be called after the change, since the second text is read from the bookmark here. The kind
// has to be kRenamed or kDestinationSet: the item made this way records no list and no index,
// which the other two kinds need.
void CQD_BM_PanelWidget::PushChange(XK::CBookmark* bookmark, std::string before, int kind) {
    PushUndo(App(), m_document,
             new CBM_Undo(App(), m_document, bookmark, std::move(before), bookmark->ToXmlString({}),
                          static_cast<CBM_Undo::Kind>(kind)));
}

// Looks by address among the top-level rows, where the OFD bookmarks are. PDF rows yield null and
// so cannot match.
QStandardItem* CQD_BM_PanelWidget::FindBookmarkItem(const XK::CBookmark* bookmark) const {
    if (!m_tree || !bookmark) return nullptr;
    for (int row = 0; row < m_tree->GetTopLevelCount(); ++row)
        if (CQD_BM_TreeWidget::GetBookmarkOfItem(m_tree->GetTopLevelItem(row)) == bookmark)
            return m_tree->GetTopLevelItem(row);
    return nullptr;
}

// Turns a place in one list into a row of the tree, which shows the lists one after another: with
// lists of 3 and 5 bookmarks, index 2 of the second is row 3 + 2 = 5. A list that the document
// does not have gives -1.
int CQD_BM_PanelWidget::RowOf(const XK::CBookmarks* list, int index) const {
    int row = 0;
    for (XK::CBookmarks* shown : BookmarkLists(SdkDocument())) {
        if (shown == list) return row + index;
        row += shown->GetCount();
    }
    return -1;
}

// Expects the bookmark to be in its list already, since its row follows from its place there; one
// found in no list is ignored.
void CQD_BM_PanelWidget::InsertBookmarkItem(XK::CBookmark* bookmark) {
    int index = -1;
    XK::CBookmarks* list = FindBookmarkList(SdkDocument(), bookmark, &index);
    const int row = list ? RowOf(list, index) : -1;
    if (!m_tree || row < 0) return;
    // The row is capped at the number of rows present, so a tree with fewer rows than the lists
    // gets the bookmark at its end.
    m_tree->InsertItem(nullptr, std::min(row, m_tree->GetTopLevelCount()), CleanOutlineTitle(NameOf(bookmark)),
                       QVariant::fromValue(static_cast<void*>(bookmark)), BookmarkIcon());
}

// Searches again after each removal, because the rows below move up. A bookmark without a row is
// no error.
void CQD_BM_PanelWidget::RemoveBookmarkItem(const XK::CBookmark* bookmark) {
    while (QStandardItem* item = FindBookmarkItem(bookmark)) m_tree->RemoveItem(item);
}

// Called after an undo or redo has put other text into the bookmark. The name goes in cleaned, the
// form that LoadBookmarks shows and OnItemDataChanged compares with.
void CQD_BM_PanelWidget::RefreshBookmarkItem(const XK::CBookmark* bookmark) {
    if (QStandardItem* item = FindBookmarkItem(bookmark)) item->setText(CleanOutlineTitle(NameOf(bookmark)));
}

// Does nothing in a panel without actions, so callers need not ask whether the document may be
// edited.
void CQD_BM_PanelWidget::UpdateActionStates() {
    if (m_actions && m_tree) m_actions->SetActionEnabled(kBookmarkDelete, m_tree->GetCurrentItem() != nullptr);
}

// The position is relative to the viewport, as in the tree's mouse events, and is mapped from
// there to the screen. popup returns at once; the chosen action arrives later.
void CQD_BM_PanelWidget::ShowContextMenu(const QPoint& position) {
    QMenu* menu = m_actions ? m_actions->GetMenu() : nullptr;
    if (!menu || !m_tree || !m_tree->currentIndex().isValid()) return;
    UpdateActionStates();
    menu->popup(m_tree->viewport()->mapToGlobal(position));
}

// Left to the callers, which use it after an edit that went through; pushing an undo item does not
// do it.
void CQD_BM_PanelWidget::SetModified() {
    if (m_document) m_document->SetModified(true);
}
