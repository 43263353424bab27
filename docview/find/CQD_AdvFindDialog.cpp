/*
 * Turns the form's fields into an AdvSearchJob, runs it on one worker at a time and builds the
 * result tree from the records the worker sends back. A start waits for the previous worker to end
 * and raises m_serial, so a late record can be told from a current one by its number. Page, tree
 * and button text together show whether the dialog asks, searches or lists results. Document
 * events add or remove the scope box's first entry, so index 0 means the current document only
 * while two entries exist.
 */
#include "docview/find/CQD_AdvFindDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/WidgetStyles.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_PageView.h"
#include "docview/find/CQD_FindEngine.h"
#include "docview/find/CQD_FindThread.h"
#include "docview/find/CQD_OFD_FindEngine.h"
#include "docview/find/CQD_Find_Instance.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

constexpr int kRecordRole = Qt::UserRole;
constexpr int kMatchRole = Qt::UserRole + 1;

// The pictures of the folder entries, documents and matches: drawn here,
// since the program has no files of them.
QIcon DrawnIcon(int kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == 0) {  // folder
        painter.setPen(QColor(190, 140, 40));
        painter.setBrush(QColor(250, 205, 90));
        painter.drawRect(1, 4, 14, 10);
        painter.drawRect(1, 2, 6, 3);
    } else if (kind == 1) {  // document
        painter.setPen(QColor(90, 110, 140));
        painter.setBrush(Qt::white);
        painter.drawRect(3, 1, 10, 14);
        painter.drawLine(5, 5, 11, 5);
        painter.drawLine(5, 8, 11, 8);
        painter.drawLine(5, 11, 9, 11);
    } else {  // match
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(70, 130, 200));
        painter.drawEllipse(5, 5, 6, 6);
    }
    return QIcon(pixmap);
}

// The argument is the item data of m_folderBox, not its row, because rows move down when a browsed
// folder is inserted at the top. The browse entry (3) and inserted folders (4) give an empty
// string.
QString StandardFolder(int data) {
    switch (data) {
        case 0:
            return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        case 1:
            return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        case 2:
            return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        default:
            return QString();
    }
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setText(text);
    label->setGeometry(rect);
    return label;
}

CQD_FindEngine* EngineOf(IQD_App* app) {
    CQD_Find_Instance* module = CQD_Find_Instance::Find(app);
    return module ? module->GetEngine() : nullptr;
}

// The engines whose stop flags and texts the dialog sets.
std::vector<CQD_FindEngine*> Engines(IQD_App* app) {
    std::vector<CQD_FindEngine*> engines;
    if (CQD_Find_Instance* module = CQD_Find_Instance::Find(app)) engines = module->GetEngines();
    return engines;
}

}  // namespace

void FillCurrentDocumentJob(IQD_Base_Document* document, AdvSearchJob& job) {
    job.scope = 1;
    if (!document) {
        job.kind = 0;
        return;
    }
    job.kind = document->GetDocType();
    job.path = document->GetSourceFileName();
    // The worker never reads an open document. A protected package's file
    // would give it nothing: it gets the plain copy (none when the
    // protection refuses one, and then the file gives nothing either).
    auto* ofd = job.kind == 2 ? dynamic_cast<CQD_OFD_Document*>(document) : nullptr;
    // The protected case is asked first, because such a document needs a copy even when unchanged.
    // An unchanged, unprotected document with a path leaves job.bytes empty, and the worker reads
    // the file.
    if (ofd && ofd->IsProtected())
        ofd->SaveCopyToBuffer(job.bytes);
    else if (document->IsModified() || job.path.isEmpty())
        document->SaveToBuffer(job.bytes);
    // A PDF that needed a password: the worker gets the bytes that
    // unlocked it, never asks.
    if (auto* pdf = job.kind == 3 ? dynamic_cast<IQD_PDF_Document*>(document) : nullptr)
        if (XK::PdfDocument* model = pdf->GetPdfDocument(); model && model->IsEncrypted())
            job.pdfPassword = model->GetPasswordBytes();
}

CQD_AdvFindDialog::CQD_AdvFindDialog(IQD_App* app, QWidget* parent) : QDialog(parent, Qt::SubWindow), m_app(app) {
    qRegisterMetaType<AdvFindRecord>("AdvFindRecord");
    BuildForm();
    m_folderBox->setEnabled(false);
    m_stack->setCurrentIndex(0);
    m_tree->hide();
    // The spacer takes up the height of the hidden tree. m_spacerInLayout records who owns it: the
    // layout while it is true, the dialog while it is false.
    m_spacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_layout->addItem(m_spacer);
    m_spacerInLayout = true;

    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    // Without an active document, or with an untitled one or one of type 4, only the folder entry
    // stays. Index 0 then means the folder search, hence m_scope 1; OnShown applies the same rule
    // later.
    if (!active || active->GetDocType() == 4 || active->IsUntitled()) {
        m_scopeBox->removeItem(0);
        m_scope = 1;
    }
    const QIcon none;
    m_folderBox->addItem(none, tr("桌面"), 0);
    m_folderBox->addItem(none, tr("用户"), 1);
    m_folderBox->addItem(none, tr("文档"), 2);
    m_folderBox->addItem(none, tr("<浏览...>"), 3);
    // The items were added before the signal is connected, so OnFolderChanged has not run; the
    // folder of row 0 is set by hand to match the box.
    m_folder = StandardFolder(0);
    connect(m_folderBox, &QComboBox::currentIndexChanged, this, &CQD_AdvFindDialog::OnFolderChanged);

    m_filterMenu = new QMenu(m_filter);
    CQD_FindEngine* engine = EngineOf(m_app);
    const uint32_t flags = engine ? engine->GetAdvFindFlags() : 1;
    QAction* whole = m_filterMenu->addAction(tr("整词匹配(&W)"));
    whole->setCheckable(true);
    whole->setData(101);
    whole->setChecked((flags & kFindWholeWord) != 0);
    whole->setObjectName(QStringLiteral("action_wholeword"));
    QAction* matchCase = m_filterMenu->addAction(tr("区分大小写(&C)"));
    matchCase->setCheckable(true);
    matchCase->setData(102);
    matchCase->setChecked((flags & kFindMatchCase) != 0);
    matchCase->setObjectName(QStringLiteral("action_matchcase"));
    m_filter->setMenu(m_filterMenu);
    connect(m_filterMenu, &QMenu::triggered, this, &CQD_AdvFindDialog::on_AdvFindFilterMenuActionTriggered);
    ApplyItemViewStyles({m_folderBox, m_text, m_scopeBox, m_tree});
}

// The order matters: the worker reads an engine's stop flag and signals this dialog, and Qt aborts
// the program when a QThread object is destroyed while its thread runs. It is therefore waited for
// before any member goes.
CQD_AdvFindDialog::~CQD_AdvFindDialog() {
    StopSearch();
    FreeResults();
    // Out of the layout while the tree shows, the spacer is the dialog's.
    if (!m_spacerInLayout) delete m_spacer;
}

// Builds page 0 (the form), page 1 (the summary of a search) and the tree below them. The object
// names are part of the wiring: on_pushButton_find_clicked is connected only to a child named
// pushButton_find, and renaming either one drops the connection without a build error.
void CQD_AdvFindDialog::BuildForm() {
    setObjectName(QStringLiteral("CQD_AdvFindDialog"));
    resize(227, 532);
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout_2"));
    const QMargins margins = m_layout->contentsMargins();
    m_layout->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setFixedHeight(210);
    m_layout->addWidget(m_stack);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    page->setMinimumHeight(210);
    Label(page, "label", tr("查找位置："), QRect(10, 10, 81, 16));
    m_scopeBox = new QComboBox(page);
    m_scopeBox->setObjectName(QStringLiteral("comboBox_findtype"));
    m_scopeBox->setGeometry(10, 30, 191, 22);
    m_scopeBox->addItem(tr("当前文档中"));
    m_scopeBox->addItem(tr("所有文档于"));
    m_folderBox = new QComboBox(page);
    m_folderBox->setObjectName(QStringLiteral("comboBox_findpath"));
    m_folderBox->setGeometry(10, 60, 191, 22);
    Label(page, "label_2", tr("查找内容："), QRect(10, 90, 91, 16));
    m_text = new QLineEdit(page);
    m_text->setObjectName(QStringLiteral("lineEdit_findcontent"));
    m_text->setGeometry(10, 110, 191, 24);
    m_text->setMaxLength(256);
    m_text->setPlaceholderText(tr("请输入查找内容"));
    m_filter = new QPushButton(page);
    m_filter->setObjectName(QStringLiteral("pushButton_findfilter"));
    m_filter->setGeometry(10, 145, 91, 24);
    m_filter->setText(tr("查找参数"));
    m_find = new QPushButton(page);
    m_find->setObjectName(QStringLiteral("pushButton_find"));
    m_find->setGeometry(120, 175, 81, 24);
    m_find->setText(tr("查找"));
    m_stack->addWidget(page);

    auto* summary = new QWidget();
    summary->setObjectName(QStringLiteral("page_2"));
    summary->setMinimumHeight(195);
    Label(summary, "label_3", tr("查找位置："), QRect(10, 10, 111, 21));
    m_scopeLabel = Label(summary, "label_findtype", QString(), QRect(10, 32, 201, 22));
    m_scopeLabel->setWordWrap(false);
    Label(summary, "label_5", tr("查找内容："), QRect(10, 60, 121, 21));
    m_textLabel = Label(summary, "label_findcontent", QString(), QRect(10, 82, 191, 22));
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setWordWrap(true);
    Label(summary, "label_6", tr("查找结果数量："), QRect(10, 110, 121, 21));
    m_countLabel = Label(summary, "label_findresultcount", QString(), QRect(10, 132, 191, 20));
    m_countLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_countLabel->setWordWrap(true);
    m_findAgain = new QPushButton(summary);
    m_findAgain->setObjectName(QStringLiteral("pushButton_findagain"));
    m_findAgain->setGeometry(110, 175, 90, 24);
    m_findAgain->setText(tr("重新查找"));
    m_stack->addWidget(summary);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeWidget_result"));
    m_tree->headerItem()->setText(0, QStringLiteral("1"));
    m_tree->setHeaderHidden(true);
    m_layout->addWidget(m_tree);
    // Runs last, since it connects only the children that exist at this moment.
    QMetaObject::connectSlotsByName(this);
}

// A worker that has ended stays in m_worker until the next StopSearch, so the pointer alone does
// not mean that a search runs.
bool CQD_AdvFindDialog::IsSearching() const { return m_worker && !m_worker->isFinished(); }

// Blocks the GUI thread until the worker has ended. The flags may be cleared only after wait():
// cleared sooner, the worker could miss the stop and run to its end; left set, they would stop the
// next search at once.
void CQD_AdvFindDialog::StopSearch() {
    if (!m_worker) return;
    const std::vector<CQD_FindEngine*> engines = Engines(m_app);
    for (CQD_FindEngine* engine : engines) engine->SetStopFlag(true);
    m_worker->wait();
    for (CQD_FindEngine* engine : engines) engine->SetStopFlag(false);
    m_worker.reset();
}

void CQD_AdvFindDialog::OnSearchFinished() { m_findAgain->setText(tr("重新查找")); }

// isVisibleTo asks whether the tree would show if the dialog did, so the toggle also works while
// the dock is closed; isVisible would report false then.
void CQD_AdvFindDialog::ToggleResultTree() {
    if (m_tree->isVisibleTo(this)) {
        m_tree->hide();
        if (!m_spacerInLayout) m_layout->addItem(m_spacer);
        m_spacerInLayout = true;
    } else {
        m_tree->show();
        if (m_spacerInLayout) m_layout->removeItem(m_spacer);
        m_spacerInLayout = false;
    }
}

void CQD_AdvFindDialog::FreeResults() {
    // The items hold the records by shared pointer; clearing them frees
    // what no one else holds.
    if (m_tree) m_tree->clear();
}

void CQD_AdvFindDialog::on_comboBox_findtype_currentIndexChanged(int index) {
    if (!m_scopeBox) return;
    // With one entry left, row 0 is the folder search and index 0 must become scope 1. With both
    // entries the index is the scope itself: 0 the current document, 1 the folder.
    m_scope = m_scopeBox->count() == 1 ? 1 : index;
    if (m_folderBox) m_folderBox->setEnabled(m_scope == 1);
}

void CQD_AdvFindDialog::OnFolderChanged(int index) {
    if (index < 0) return;
    // Example: rows 0 to 3, row 3 being the browse entry. The chosen folder goes in at row 0 with
    // data 4, which pushes the browse entry, still current, to row 4 and runs this slot again; the
    // guard keeps that nested call from opening a second dialog. Then row 0 is selected and its
    // text becomes m_folder. After a cancel nothing is inserted and the selection falls back to
    // the existing row 0.
    if (m_folderBox->itemText(index) == tr("<浏览...>") && !m_browseGuard) {
        const QString chosen = ShowFolderDialog(m_app, this, tr("浏览文件夹"), StandardFolder(0));
        if (!chosen.isEmpty()) {
            m_browseGuard = true;
            m_folderBox->insertItem(0, DrawnIcon(0), QDir::toNativeSeparators(chosen), 4);
            m_browseGuard = false;
        }
        m_browseGuard = true;
        m_folderBox->setCurrentIndex(0);
        m_browseGuard = false;
        index = 0;
    }
    const int data = m_folderBox->itemData(index).toInt();
    if (data == 4) m_folder = m_folderBox->itemText(index);
    else if (data != 3) m_folder = StandardFolder(data);
}

void CQD_AdvFindDialog::on_lineEdit_findcontent_textChanged(const QString& text) { m_findText = text; }

void CQD_AdvFindDialog::on_lineEdit_findcontent_returnPressed() {
    m_text->clearFocus();
    on_pushButton_find_clicked();
}

void CQD_AdvFindDialog::on_AdvFindFilterMenuActionTriggered(QAction* action) {
    CQD_FindEngine* engine = EngineOf(m_app);
    if (!engine || !action) return;
    const int id = action->data().toInt();
    if (id == 101) engine->SetAdvFindFlags(engine->GetAdvFindFlags() ^ kFindWholeWord);
    if (id == 102) engine->SetAdvFindFlags(engine->GetAdvFindFlags() ^ kFindMatchCase);
}

void CQD_AdvFindDialog::on_pushButton_find_clicked() {
    if (m_findText.isEmpty()) {
        ShowMessageBox(nullptr, tr("请输入查找内容"), kIconInformation);
        return;
    }
    StopSearch();
    // The folder search adds each record's count to the number in this label; a number left over
    // would be counted in.
    m_countLabel->clear();
    const std::vector<CQD_FindEngine*> engines = Engines(m_app);
    for (CQD_FindEngine* engine : engines) engine->SetSearchText(m_findText);
    m_stack->setCurrentIndex(1);
    if (m_scopeBox->count() == 1) m_scope = 1;

    AdvSearchJob job;
    job.text = m_findText.toStdWString();
    if (CQD_Find_Instance* module = CQD_Find_Instance::Find(m_app)) {
        job.ofdFlags = module->GetOFDEngine()->GetAdvFindFlags();
        // Relies on the PDF engine being the last one in the module's list.
        job.pdfFlags = module->GetEngines().back()->GetAdvFindFlags();
    }
    // The two scopes count the opposite way round: m_scope 1 is a folder search, while job.scope
    // and the engines use 0 for it; m_scope 0, the current document, becomes 1 there.
    if (m_scope == 1) {
        for (CQD_FindEngine* engine : engines) engine->SetScope(0);
        m_scopeLabel->setText(m_folder);
        m_scopeLabel->setToolTip(m_folder);
        job.scope = 0;
        job.folder = m_folder;
    } else {
        for (CQD_FindEngine* engine : engines) engine->SetScope(1);
        m_scopeLabel->setText(tr("当前文档中"));
        m_scopeLabel->setToolTip(QString());
        IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
        m_searchedDocument = document;
        m_searchedPath = document ? document->GetSourceFileName() : QString();
        // From here on a set flag means that the document changed after this search began, which
        // is what ShowMatch asks before it uses the recorded page numbers and rectangles.
        if (document && document->GetDocType() == 2) document->SetContentChanged(false);
        FillCurrentDocumentJob(document, job);
    }
    const QFontMetrics metrics(m_textLabel->font());
    m_textLabel->setText(metrics.elidedText(m_findText, Qt::ElideRight, m_textLabel->width() - 10));
    m_textLabel->setToolTip(m_findText);
    m_findAgain->setText(tr("停止查找"));
    FreeResults();
    if (!m_tree->isVisibleTo(this)) ToggleResultTree();

    CQD_FindEngine* stopper = engines.empty() ? nullptr : engines.front();
    if (!stopper) return;
    // The number travels with the worker's records. If search 4 starts while records of search 3
    // still wait in the event queue, on_UpdateResultTree sees 3 against 4 and drops them.
    ++m_serial;
    // The worker is given the first engine's flag; StopSearch sets the flags of all engines and so
    // reaches it.
    m_worker = std::make_unique<CQD_FindThread>(std::move(job), m_serial, &stopper->StopFlag());
    connect(m_worker.get(), &CQD_FindThread::sigRecord, this, &CQD_AdvFindDialog::on_UpdateResultTree,
            Qt::QueuedConnection);
    CQD_FindThread* worker = m_worker.get();
    // The handler may run after StopSearch has deleted this worker, so the pointer is only
    // compared with m_worker and never followed.
    connect(worker, &QThread::finished, this, [this, worker] {
        if (m_worker.get() == worker) OnSearchFinished();
    });
    m_worker->start(QThread::InheritPriority);
}

// False has two causes, no running search or a stopped one without results; in both, the callers
// go on to bring the form back.
bool CQD_AdvFindDialog::StopKeepingResults() {
    m_countLabel->clear();
    if (!IsSearching()) return false;
    StopSearch();
    if (m_tree->topLevelItemCount() == 0) return false;
    m_findAgain->setText(tr("重新查找"));
    return true;
}

// One button, two meanings. Pressed while the search runs and 3 documents are listed, it stops the
// search and keeps the rows; pressed again, it clears them and returns to the form.
void CQD_AdvFindDialog::on_pushButton_findagain_clicked() {
    if (StopKeepingResults()) return;
    StopSearch();
    m_stack->setCurrentIndex(0);
    FreeResults();
    if (m_tree->isVisibleTo(this)) ToggleResultTree();
}

void CQD_AdvFindDialog::on_UpdateResultTree(AdvFindRecord record, int serial) {
    // Queued before a stop, the records of an earlier search are dropped.
    if (serial != m_serial) return;
    if (!record) {
        m_countLabel->setText(QStringLiteral("0"));
        return;
    }
    auto* item = new QTreeWidgetItem(m_tree);
    item->setText(0, QFileInfo(record->path).fileName());
    item->setIcon(0, DrawnIcon(1));
    item->setData(0, kRecordRole, QVariant::fromValue(record));
    item->setData(0, kMatchRole, -1);
    // An empty label reads as 0, so folder records of 5 and 3 matches show 5 and then 8. The
    // current document sends one record, whose count is the whole answer.
    if (m_scope == 1) {
        m_countLabel->setText(QString::number(m_countLabel->text().toInt() + record->matchCount));
        item->setToolTip(0, record->path + tr("\n搜索数量:%1").arg(record->matchCount));
    } else {
        item->setToolTip(0, record->path);
        m_countLabel->setText(QString::number(record->matchCount));
    }
    for (size_t i = 0; i < record->matches.size(); ++i) {
        const AdvFindMatchItem& match = *record->matches[i];
        auto* child = new QTreeWidgetItem(item);
        child->setText(0, match.context);
        child->setToolTip(0, QStringLiteral("页码:   %1").arg(match.pageIndex + 1));
        child->setIcon(0, DrawnIcon(2));
        child->setData(0, kRecordRole, QVariant::fromValue(record));
        child->setData(0, kMatchRole, static_cast<int>(i));
    }
    item->setExpanded(m_scope == 0);
}

void CQD_AdvFindDialog::on_treeWidget_result_itemClicked(QTreeWidgetItem* item, int /*column*/) {
    if (!item || !m_app) return;
    // The copy keeps the record alive through this call: ShowMatch may start a new search, which
    // clears the tree and with it the rows' references.
    const AdvFindRecord record = item->data(0, kRecordRole).value<AdvFindRecord>();
    const int matchIndex = item->data(0, kMatchRole).toInt();
    if (!record) return;
    if (matchIndex < 0) m_countLabel->setText(QString::number(record->matchCount));
    IQD_MainFrame* mainFrame = m_app->GetMainFrame();
    if (!mainFrame || !mainFrame->OpenDocument(record->path)) return;
    if (matchIndex >= 0) ShowMatch(record, matchIndex);
}

void CQD_AdvFindDialog::ShowMatch(const AdvFindRecord& record, int matchIndex) {
    IQD_Base_Document* document = m_app->GetActiveDocument();
    if (!document || matchIndex >= static_cast<int>(record->matches.size())) return;
    const AdvFindMatchItem& match = *record->matches[static_cast<size_t>(matchIndex)];
    // A match is known only by page index and rectangles. When a record made from 10 pages meets a
    // document of 12, the indices can no longer be relied on, and the document is treated as
    // changed.
    if (document->GetPageCount() != record->pageCount) document->SetContentChanged(true);
    if (document->IsContentChanged()) {
        const int answer = ShowMessageBox(m_app->GetMainWindow(), tr("该文档已经被修改，搜索结果可能无效，是否重新搜索？"),
                                          kIconInformation, {tr("是"), tr("否")}, {kMessageBoxYes, kMessageBoxCancel});
        // The new search goes through the two button slots, so it takes the form's text and scope
        // as they stand now. On the other answer the match is shown as recorded.
        if (answer == kMessageBoxYes) {
            document->RefreshPages();
            document->SetContentChanged(false);
            on_pushButton_findagain_clicked();
            on_pushButton_find_clicked();
            return;
        }
    }
    document->RefreshPages();
    IQD_PageView* view = document->GetPageView(match.pageIndex);
    if (!view) return;
    std::vector<XK::CFX_RectF> rects;
    for (const XK::CFX_RectF& rect : match.rects)
        if (rect.width > 0 || rect.height > 0) rects.push_back(rect);
    view->SetTextSelection(rects);
    if (!rects.empty()) {
        XK::CFX_RectF visible;
        view->GetVisibleArea(visible);
        // Example: for a PDF match with top 700 and height 12 the view scrolls to y 712, for the
        // other kinds to 700.
        const XK::CFX_RectF& first = rects.front();
        // PDF user space has y upwards: its top-left corner is at the top.
        if (!RectContains(visible, first))
            view->ScrollToPoint(first.left, document->GetDocType() == 3 ? first.top + first.height : first.top);
    }
    if (QWidget* widget = view->GetDisplayView()) widget->update();
}

// ---- document events ------------------------------------------------------------------

void CQD_AdvFindDialog::SelectFirstScope() {
    // setCurrentIndex sends no signal when the index is already 0. After an entry was added or
    // removed the same index can mean another scope, so the slot is then called by hand.
    if (m_scopeBox->currentIndex() == 0) on_comboBox_findtype_currentIndexChanged(0);
    else m_scopeBox->setCurrentIndex(0);
}

void CQD_AdvFindDialog::OnShown(IQD_Base_Document* document, bool byDocument) {
    if (!document) return;
    if (document->IsUntitled() || document->GetDocType() == 4) {
        if (m_scopeBox->count() == 2) m_scopeBox->removeItem(0);
        SelectFirstScope();
        if (m_tree->isVisible()) {
            on_pushButton_findagain_clicked();
        }
        return;
    }
    if (m_scopeBox->count() == 1) m_scopeBox->insertItem(0, tr("当前文档中"));
    SelectFirstScope();
    // An opened document is a new object, so only its path can match the one searched, for example
    // after it was closed and opened again. On activation the object itself is compared.
    const bool searched = byDocument ? document == m_searchedDocument
                                     : document->GetSourceFileName() == m_searchedPath;
    if (m_tree->isVisible() && m_scope == 0 && searched) {
        m_scopeLabel->setText(tr("当前文档中"));
        m_scopeLabel->setToolTip(QString());
    }
}

void CQD_AdvFindDialog::OnDocumentOpened(IQD_Base_Document* document) { OnShown(document, false); }

void CQD_AdvFindDialog::OnDocumentActivated(IQD_Base_Document* document) { OnShown(document, true); }

void CQD_AdvFindDialog::OnDocumentDeactivated(IQD_Base_Document* document) {
    if (m_tree->isVisible() && m_scope == 0 && document && document == m_searchedDocument) {
        m_scopeLabel->setText(tr("当前打开文档（未激活）中"));
        m_scopeLabel->setToolTip(QString());
    }
}

void CQD_AdvFindDialog::OnDocumentClosed(IQD_Base_Document* document) {
    if (!document) return;
    const QString path = document->GetSourceFileName();
    if (m_scope == 0 && path == m_searchedPath) StopSearch();
    // The last document window going: no current document remains. (The
    // closing window may already be out of the main frame's list.)
    IQD_MainFrame* mainFrame = m_app ? m_app->GetMainFrame() : nullptr;
    int others = 0;
    for (int i = 0; mainFrame && i < mainFrame->GetChildFrameCount(); ++i) {
        IQD_ChildFrame* frame = mainFrame->GetChildFrame(i);
        if (frame && frame->GetDocument() != document) ++others;
    }
    if (mainFrame && others == 0 && m_scopeBox->count() == 2) m_scopeBox->removeItem(0);
    SelectFirstScope();
    // With its document gone, the results are labelled by path. m_searchedPath stays set, so
    // opening the file again restores the old label through OnShown.
    if (m_tree->isVisible() && !m_searchedPath.isEmpty() && m_searchedPath == path) {
        m_scopeLabel->setText(m_searchedPath);
        m_scopeLabel->setToolTip(m_searchedPath);
    }
    // A later document could be created at the same address and pass for the searched one.
    if (document == m_searchedDocument) m_searchedDocument = nullptr;
}

// Leaves only the folder entry. A running search with results is stopped and its rows stay; in the
// other cases a visible tree is emptied and the form comes back.
void CQD_AdvFindDialog::Reset() {
    if (m_scopeBox->count() == 2) m_scopeBox->removeItem(0);
    SelectFirstScope();
    if (!m_tree->isVisible()) return;
    if (StopKeepingResults()) return;
    m_stack->setCurrentIndex(0);
    FreeResults();
    ToggleResultTree();
}
