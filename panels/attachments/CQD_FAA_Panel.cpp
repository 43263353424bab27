/*
 * Lists a document's attachments as tree rows and turns clicks, double clicks, the Delete key and
 * strip buttons into open, add, export and remove calls. A row holds just a number, not a pointer,
 * so each OFD action looks the entry up again in the document model before using it. InitPanel
 * comes first: it settles whether the page is OFD or PDF, builds strip and tree, then fills the
 * rows. Adding and removing change the tree and the model together, push an undo item and mark the
 * document modified, while AddAttachmentRow, InsertAttachmentRow and RemoveAttachmentRow touch
 * rows alone.
 */
#include "panels/attachments/CQD_FAA_Panel.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/attachments/CFA_PanelUndo.h"
#include "panels/attachments/CQD_OFD_FA_Instance.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"
#include "panels/attachments/CQD_PDF_FileAttachmentMgr.h"

namespace {

// These are compared with GetDocType(); a document of another type leaves the panel unbuilt.
constexpr int kOfdDocument = 2;
constexpr int kPdfDocument = 3;
constexpr uint32_t kEditPermission = 0x08;
constexpr uint32_t kExportPermission = 0x10;

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// The index of the visible entry of the ID in the list; -1 when none.
int VisibleIndexOf(XK::CAttachments* list, uint32_t id) {
    // The index counts hidden entries too, so it fits GetAttachment and RemoveAttachment but is
    // not a tree row. With a hidden entry 5 followed by a visible entry 7, ID 7 gives index 1
    // although its row is 0. A null list ends the loop at once and gives -1.
    for (int i = 0; list && i < list->GetCount(); ++i) {
        XK::CAttachment* entry = list->GetAttachment(i);
        if (entry && entry->IsVisible() && entry->GetID() == id) return i;
    }
    return -1;
}

}  // namespace

// Each step is taken only if the one before gave a pointer, so a break anywhere in the chain ends
// in null. A page of another class also gives null through the cast.
CQD_OFD_FAA_PanelWidget* FindAttachmentPanel(IQD_App* app) {
    IQD_MainFrame* main = app ? app->GetMainFrame() : nullptr;
    IQD_ChildFrame* frame = main ? main->GetActiveChildFrame() : nullptr;
    IQD_UIMgr* ui = frame ? app->GetUIMgr() : nullptr;
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    IQD_PanelWidget* page = panels ? panels->FindPageWidget(frame, TranslatedPanelKey(kFileAttachmentPanel)) : nullptr;
    return dynamic_cast<CQD_OFD_FAA_PanelWidget*>(page);
}

IQD_PanelWidget* CQD_FAA_PanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_OFD_FAA_PanelWidget(App(), this, parent);
}

// The tree.

CQD_FA_TreeWidget::CQD_FA_TreeWidget(CQD_OFD_FAA_PanelWidget* panel) : CQD_TreeWidget(panel), m_panel(panel) {
    setObjectName(QStringLiteral("attachmentTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The stored type must be exactly uint, which is why both Add methods wrap the number in uint()
// before storing it; a plain int would make the row look like a detail row. On false, *id is left
// as it was, so callers set it to 0 beforehand.
bool CQD_FA_TreeWidget::GetItemId(QStandardItem* item, uint32_t* id) {
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    if (!data.isValid() || data.metaType() != QMetaType::fromType<uint>()) return false;
    if (id) *id = data.toUInt();
    return true;
}

bool CQD_FA_TreeWidget::FillAttachmentTree(IQD_Base_Document* document) {
    if (auto* pdf = dynamic_cast<IQD_PDF_Document*>(document)) {
        // The map is keyed by name, so PDF rows come out sorted by name and not in file order.
        const QMap<QString, uint32_t> files = CQD_PDF_FileAttachmentMgr::CollectEmbeddedFiles(pdf->GetPdfDocument());
        setUpdatesEnabled(false);
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) AddPdfAttachmentItem(it.key(), it.value(), -1);
        expandAll();
        setUpdatesEnabled(true);
        return !files.isEmpty();
    }
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    const std::vector<XK::CAttachment*> visible = CQD_OFD_FileAttachmentMgr::VisibleAttachments(model);
    // One update for the whole list: a document may carry thousands.
    setUpdatesEnabled(false);
    for (XK::CAttachment* entry : visible) AddOfdAttachmentItem(entry, false, -1);
    expandAll();
    setUpdatesEnabled(true);
    return !visible.empty();
}

// The result is the new row's index only when the row was appended. Appending to three rows
// returns 3, which is right, but inserting at 0 also returns 3.
int CQD_FA_TreeWidget::AddOfdAttachmentItem(XK::CAttachment* entry, bool makeCurrent, int row) {
    if (!entry) return GetTopLevelCount() - 1;
    QStandardItem* top = AddItem(nullptr, Text(entry->GetName()), QVariant::fromValue(uint(entry->GetID())),
                                 QIcon(), row);
    AddItem(top, tr("格式:") + Text(entry->GetFormat()));
    AddItem(top, tr("用途:") + Text(entry->GetUsage()));
    // Only the date text goes through replace, not the label: 2024-05-06T07:08:09 is shown as
    // 2024-05-06 07:08:09.
    AddItem(top, tr("时间:") + Text(entry->GetCreationDate()).replace(QLatin1Char('T'), QLatin1Char(' ')));
    // Size is in kilobytes, as the files of other producers keep it.
    const double bytes = std::max(0.0, static_cast<double>(entry->GetSize()) * 1024.0);
    // A size of 1.5 becomes 1536 bytes. A negative size is shown as 0, and so is NaN, because
    // std::max keeps its first argument when the comparison fails.
    AddItem(top, tr("文件大小:") + FormatFileSize(static_cast<qint64>(std::llround(bytes))));
    if (makeCurrent) {
        SetCurrentItem(top);
        expandAll();
    }
    return GetTopLevelCount() - 1;
}

int CQD_FA_TreeWidget::AddPdfAttachmentItem(const QString& name, uint32_t specObject, int row) {
    // A specObject of 0 is stored like any other number, so the row still counts as an attachment
    // row; UpdateButtons and the double click then refuse to open it.
    QStandardItem* top = AddItem(nullptr, name, QVariant::fromValue(uint(specObject)), QIcon(), row);
    // The format is what follows the last dot: a.tar.gz gives gz, and a name without a dot gives
    // an empty format.
    AddItem(top, tr("格式:") + QFileInfo(name).suffix());
    return GetTopLevelCount() - 1;
}

int CQD_FA_TreeWidget::FindAndRemoveAttachmentRow(uint32_t id) {
    for (int row = 0; row < GetTopLevelCount(); ++row) {
        QStandardItem* item = GetTopLevelItem(row);
        uint32_t itemId = 0;
        if (GetItemId(item, &itemId) && itemId == id) {
            // Removing shifts the rows below up by one, so the loop must not go on from here; row
            // is still the place the item had, which the undo item records.
            RemoveItem(item, true);
            return row;
        }
    }
    return -1;
}

void CQD_FA_TreeWidget::OnItemClicked(QStandardItem* item) { m_panel->UpdateButtons(item); }

void CQD_FA_TreeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    IQD_App* app = m_panel->App();
    // An embedded app gets no opening by double click, just as InitPanel leaves out the open
    // button there.
    if (app && app->IsEmbedded()) return;
    QStandardItem* item = ItemFromIndex(indexAt(event->position().toPoint()));
    if (!item) return;
    // OpenSelectedAttachment works on the current row, not on this item, so the row has to be made
    // current first.
    SetCurrentItem(item);
    uint32_t id = 0;
    // An ID of 0 is accepted for OFD, but in a PDF row 0 means there is no object to open.
    if (GetItemId(item, &id) && (id != 0 || !m_panel->IsPdf())) m_panel->OpenSelectedAttachment();
    m_panel->UpdateButtons(item);
}

// The page widget.

CQD_OFD_FAA_PanelWidget::CQD_OFD_FAA_PanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent) {}

XK::CDocument* CQD_OFD_FAA_PanelWidget::SdkDocument() const {
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    return document ? document->GetSdkDocument() : nullptr;
}

XK::PdfDocument* CQD_OFD_FAA_PanelWidget::PdfDocument() const {
    auto* document = dynamic_cast<IQD_PDF_Document*>(m_document);
    return document ? document->GetPdfDocument() : nullptr;
}

// The string must match CQD_OFD_FA_Instance::GetName(). If the module is not found, Manager() is
// null and the actions that need it end without doing anything.
CQD_OFD_FA_Instance* CQD_OFD_FAA_PanelWidget::Module() const {
    return App() ? dynamic_cast<CQD_OFD_FA_Instance*>(App()->GetInstance(QStringLiteral("OFD_FileAttachment")))
                 : nullptr;
}

CQD_OFD_FileAttachmentMgr* CQD_OFD_FAA_PanelWidget::Manager() const {
    CQD_OFD_FA_Instance* module = Module();
    return module ? module->GetOfdAttachmentMgr() : nullptr;
}

// PDF attachments are read-only here.
bool CQD_OFD_FAA_PanelWidget::CanEdit() const {
    return !m_pdf && m_document && m_document->HasPermission(kEditPermission);
}

bool CQD_OFD_FAA_PanelWidget::CanExport() const {
    return !m_pdf && m_document && m_document->HasPermission(kExportPermission);
}

void CQD_OFD_FAA_PanelWidget::ShowMessage(const QString& text) { ShowMessageBox(this, text, kIconWarning); }

void CQD_OFD_FAA_PanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // A second call changes nothing. A null frame or an unsupported document returns before the
    // flag is set, so a later call can still build the page.
    if (m_initialised) return;
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    const int kind = document ? document->GetDocType() : 0;
    if (kind != kOfdDocument && kind != kPdfDocument) return;
    // Both members must be set before the buttons are made, because CanEdit and CanExport read
    // them.
    m_document = document;
    m_pdf = kind == kPdfDocument;
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("vBoxLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CQD_FA_TreeWidget(this);
    m_actions = new CQD_PanelActionsMgr(this, this, true);
    if (!(App() && App()->IsEmbedded()))
        m_actions->AddButton(QIcon(QStringLiteral(":/res/open/open_24.png")), kAttachmentOpen, tr("打开附件"));
    if (CanEdit()) {
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Add.png")), kAttachmentAdd, tr("添加附件"));
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Remove.png")), kAttachmentRemove, tr("删除附件"));
    }
    if (CanExport())
        m_actions->AddButton(QIcon(QStringLiteral(":/res/panel/Extract.png")), kAttachmentExport, tr("导出附件"));
    m_actions->SetActionEnabled(kAttachmentAdd, CanEdit());
    // No row is chosen yet, so open, remove and export start disabled.
    UpdateButtons(nullptr);
    m_layout->addWidget(m_actions);
    m_layout->addWidget(m_tree);
    GetProxy()->SetDocument(m_document);
    m_initialised = true;
    m_tree->FillAttachmentTree(m_document);
    show();
}

void CQD_OFD_FAA_PanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    // The strip was built for one kind of document, so a document of the other kind is not listed
    // here, although the proxy has already been given it.
    if (!m_tree || !document || document->GetDocType() != (m_pdf ? kPdfDocument : kOfdDocument)) return;
    m_document = document;
    // FillAttachmentTree only adds rows, so the old ones have to go first or attachments would be
    // listed twice.
    m_tree->RemoveItem(nullptr);
    m_tree->FillAttachmentTree(m_document);
    if (isVisible()) update();
}

void CQD_OFD_FAA_PanelWidget::UpdateButtons(QStandardItem* item) {
    if (!m_actions) return;
    uint32_t id = 0;
    // For a detail row or null, id stays 0 and attachment is false, which disables all three
    // actions. Add is not touched, as it needs no row.
    const bool attachment = CQD_FA_TreeWidget::GetItemId(item, &id);
    m_actions->SetActionEnabled(kAttachmentOpen, attachment && (id != 0 || !m_pdf));
    m_actions->SetActionEnabled(kAttachmentRemove, attachment && CanEdit());
    m_actions->SetActionEnabled(kAttachmentExport, attachment && CanExport());
}

void CQD_OFD_FAA_PanelWidget::OnPanelAction(int actionId) {
    if (m_pdf) {
        // OpenCurrentPdfAttachment returns false only when there is nothing to open or no manager,
        // and that disables the button. An open that the manager itself fails still returns true
        // and leaves it enabled.
        if (actionId == kAttachmentOpen && PdfDocument())
            m_actions->SetActionEnabled(kAttachmentOpen, OpenCurrentPdfAttachment());
        return;
    }
    if (!SdkDocument()) return;
    switch (actionId) {
        case kAttachmentOpen: {
            XK::CAttachment* entry = GetSelectedAttachment();
            CQD_OFD_FileAttachmentMgr* manager = Manager();
            if (entry && manager &&
                !manager->OpenAttachment(SdkDocument(), entry, false, m_document->GetSourceFileName()))
                ShowMessage(tr("打开附件失败，请确认附件是否被损坏。"));
            break;
        }
        case kAttachmentAdd: AddAttachmentFromDialog(); break;
        case kAttachmentExport: ExportSelectedAttachment(); break;
        case kAttachmentRemove: RemoveSelectedAttachment(); break;
        default: break;
    }
}

void CQD_OFD_FAA_PanelWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && CanEdit()) RemoveSelectedAttachment();
    CQD_PanelWidgetBase::keyPressEvent(event);
}

void CQD_OFD_FAA_PanelWidget::AddAttachmentRow(XK::CAttachment* entry) {
    if (m_tree) m_tree->AddOfdAttachmentItem(entry, true, -1);
}

void CQD_OFD_FAA_PanelWidget::InsertAttachmentRow(XK::CAttachment* entry, int row) {
    if (m_tree) m_tree->AddOfdAttachmentItem(entry, true, row);
}

// Takes away the row only. The model, the undo list and the modified state are left to the caller.
void CQD_OFD_FAA_PanelWidget::RemoveAttachmentRow(uint32_t id) {
    if (!m_tree) return;
    m_tree->FindAndRemoveAttachmentRow(id);
    UpdateButtons(m_tree->GetCurrentItem());
}

XK::CAttachment* CQD_OFD_FAA_PanelWidget::GetSelectedAttachment() const {
    uint32_t id = 0;
    if (!m_tree || !CQD_FA_TreeWidget::GetItemId(m_tree->GetCurrentItem(), &id)) return nullptr;
    XK::CDocument* document = SdkDocument();
    XK::CAttachments* list = document ? document->GetAttachments() : nullptr;
    const int index = VisibleIndexOf(list, id);
    // An index of 0 or more also proves that list is not null, since VisibleIndexOf gives -1 for a
    // null list.
    return index < 0 ? nullptr : list->GetAttachment(index);
}

bool CQD_OFD_FAA_PanelWidget::OpenCurrentPdfAttachment() {
    uint32_t spec = 0;
    CQD_OFD_FA_Instance* module = Module();
    CQD_PDF_FileAttachmentMgr* manager = module ? module->GetPdfAttachmentMgr() : nullptr;
    if (!m_tree || !CQD_FA_TreeWidget::GetItemId(m_tree->GetCurrentItem(), &spec) || spec == 0 || !manager)
        return false;
    // The manager tells the user of its own failures.
    manager->OpenPdfAttachment(PdfDocument(), spec, CQD_PDF_FileAttachmentMgr::DocumentKey(m_document));
    return true;
}

void CQD_OFD_FAA_PanelWidget::OpenSelectedAttachment() {
    if (m_pdf) {
        OpenCurrentPdfAttachment();
        return;
    }
    uint32_t id = 0;
    if (!m_tree || !CQD_FA_TreeWidget::GetItemId(m_tree->GetCurrentItem(), &id)) {
        ShowMessage(tr("打开附件失败，请确认附件是否被损坏。"));
        return;
    }
    XK::CDocument* document = SdkDocument();
    XK::CAttachments* list = document ? document->GetAttachments() : nullptr;
    // The lookup goes by ID alone, without the visibility test that GetSelectedAttachment makes.
    XK::CAttachment* entry = list ? list->FindByID(id) : nullptr;
    CQD_OFD_FileAttachmentMgr* manager = Manager();
    if (!entry || !manager) return;
    if (!manager->OpenAttachment(document, entry, false, m_document->GetSourceFileName()) && App() &&
        App()->GetShowMessagesFlag())
        ShowMessage(tr("打开附件失败，请确认附件是否被损坏。"));
}

void CQD_OFD_FAA_PanelWidget::AddAttachmentFromDialog() {
    XK::CDocument* document = SdkDocument();
    CQD_OFD_FileAttachmentMgr* manager = Manager();
    // Permission is checked before the dialog, so the user is not asked for a file that could not
    // be added.
    if (!document || !manager || !CanEdit()) return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = ShowOpenFileDialog(App(), this, tr("选择附件文件"), folder, tr("所有文件 (*)"));
    if (path.isEmpty()) return;
    // The manager refuses a missing, unreadable or blocked file and says why.
    XK::CAttachment* entry = manager->AddAttachmentFromFile(document, path);
    if (!entry) return;
    // The row comes before the undo item because the item records its index. It is appended, so
    // the returned number is that index: with two rows already listed it is 2.
    const int row = m_tree->AddOfdAttachmentItem(entry, true, -1);
    UpdateButtons(m_tree->GetCurrentItem());
    // Without an undo manager the attachment is still added and the document marked modified;
    // there is just no undo item.
    if (IUndoMgr* undo = App()->GetUndoMgr())
        undo->Push(m_document, new CFA_PanelUndo(App(), m_document, entry, row, CFA_PanelUndo::kAdded));
    m_document->SetModified(true);
}

void CQD_OFD_FAA_PanelWidget::RemoveSelectedAttachment() {
    uint32_t id = 0;
    XK::CDocument* document = SdkDocument();
    if (!m_tree || !document || !CanEdit() || !CQD_FA_TreeWidget::GetItemId(m_tree->GetCurrentItem(), &id)) return;
    XK::CAttachments* list = document->GetAttachments();
    const int index = VisibleIndexOf(list, id);
    // If the entry is gone from the model or hidden, the row stays, no undo item is pushed and the
    // document is not marked modified.
    if (index >= 0) {
        XK::CAttachment* entry = list->GetAttachment(index);
        const int row = m_tree->FindAndRemoveAttachmentRow(id);
        // The item copies what it needs before the entry goes.
        IUndoMgr* undo = App()->GetUndoMgr();
        if (undo) undo->Push(m_document, new CFA_PanelUndo(App(), m_document, entry, row, CFA_PanelUndo::kDeleted));
        // This must follow the undo item, whose constructor is handed entry, and it needs the list
        // index, not the row.
        list->RemoveAttachment(index);
        m_document->SetModified(true);
    }
    UpdateButtons(m_tree->GetCurrentItem());
}

void CQD_OFD_FAA_PanelWidget::ExportSelectedAttachment() {
    XK::CAttachment* entry = GetSelectedAttachment();
    CQD_OFD_FileAttachmentMgr* manager = Manager();
    if (!entry || !manager || !CanExport()) return;
    // The proposal is a plain file name beside the document, whatever the
    // entry's Name holds.
    const QString name = CQD_OFD_FileAttachmentMgr::SanitizeFileName(Text(entry->GetName()));
    const QString source = m_document->GetSourceFileName();
    // For a document /docs/a.ofd and an attachment b.txt the proposal is /docs/b.txt. A document
    // without a source file name proposes b.txt alone.
    const QString proposed = source.isEmpty() ? name : QFileInfo(source).absolutePath() + QLatin1Char('/') + name;
    const QString format = CQD_OFD_FileAttachmentMgr::SanitizeSuffix(Text(entry->GetFormat()));
    const QString target =
        ShowSaveFileDialog(App(), this, tr("导出"), proposed, format.isEmpty() ? QStringList() : QStringList{format});
    if (target.isEmpty()) return;
    QString error;
    if (!manager->ExportAttachment(entry, target, &error))
        WriteLog(QStringLiteral("attachment not exported to %1: %2").arg(target, error), QStringLiteral("Attachment"));
}
