/*
 * Collects source files in a table, takes a destination folder and converts the rows on a worker
 * thread. The table is the dialog's store of the files: a path is split over two cells when it is
 * added and joined again when it is needed. Confirming copies the rows, starts the thread and
 * stays in a local event loop until it ends, while the thread's signals update the row states and
 * the progress window. m_converting keeps the slots from changing the rows or starting a second
 * batch during that time.
 */
#include "dialogs/CSelectFileDialog.h"

#include <atomic>
#include <vector>

#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/FileHelpers.h"
#include "app/ui/IQD_UIProgress.h"
#include "dialogs/CConvertFileThread.h"
#include "docview/IQD_OFD_Convertor.h"
#include "docview/IQD_OFD_Provider.h"
#include "ui_CSelectFileDialog.h"

namespace {

// The order matters: SetRowsEditable walks from the name to the state column, and the delete
// column holds a button, not an item.
enum Column { kNameColumn = 0, kFolderColumn = 1, kStateColumn = 2, kDeleteColumn = 3 };

QString DesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

// Returns null as soon as one link of the chain is missing; the caller passes the result to the
// thread unchecked.
IQD_OFD_Convertor* Convertor(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetConvertor() : nullptr;
}

}  // namespace

CSelectFileDialog::CSelectFileDialog(IQD_App* app, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSelectFileDialog>()), m_app(app) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The slots reach the file, folder, message and overwrite prompts through these four members,
    // so another function can stand in for each.
    m_chooseFiles = [this](const QString& caption, const QString& start, const QString& filter) {
        return ShowOpenFilesDialog(m_app, this, caption, start, filter);
    };
    m_chooseFolder = [this](const QString& caption, const QString& start) {
        return ShowFolderDialog(m_app, this, caption, start);
    };
    m_message = [](const QString& text) { ShowMessageBox(nullptr, text, kIconInformation); };
    m_confirmOverwrite = &ConfirmOverwrite;

    QTableWidget* table = m_ui->tableWidget_filelist;
    table->setColumnCount(4);
    // The fifth label has no column of its own.
    table->setHorizontalHeaderLabels({tr("文件名称 "), tr("文件路径"), tr("转换状态"), tr("操作"), QString()});
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(kNameColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kFolderColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kStateColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kDeleteColumn, QHeaderView::ResizeToContents);
    // At a scale of 1.5 the name column is 180 wide; the folder column stretches over the rest.
    table->setColumnWidth(kNameColumn, static_cast<int>(120 * GetDpiScale()));
    m_ui->lineEdit_DestPath->setEnabled(false);
    setFixedSize(size());
    if (IsHighDpi())
        ScaleWidgetForDpi(m_app, this);
    else
        setFixedSize(size());
    ApplyItemViewStyles({table, m_ui->lineEdit_DestPath});

    // The dialog connects its own signals to its own slots. When one is emitted from another
    // thread, the automatic connection queues the call to the dialog's thread, where widgets may
    // be touched.
    connect(this, &CSelectFileDialog::sigSetProgressValue, this, &CSelectFileDialog::onSetProgressValue);
    connect(this, &CSelectFileDialog::sigSetProgressDes, this, &CSelectFileDialog::onSetProgressDes);
    connect(this, &CSelectFileDialog::sigSetRowDes, this, &CSelectFileDialog::onSetRowDes);
}

CSelectFileDialog::~CSelectFileDialog() = default;

// Used twice: as the file dialog's filter and as the text in which a chosen file's suffix is
// looked up. The patterns are lower case to fit that lookup, which turns "A.PDF" into "pdf" first.
QString CSelectFileDialog::FileFilter() {
    return QStringLiteral(
        "所有文件 (*.jpeg *.jpg *.png *.bmp *.tiff *.tif *.gif *.txt *.pdf *.ceb);;图像文件(*.bmp *.jpg *.jpeg *.png "
        "*.tiff *.tif *.gif);;TXT文件(*.txt);;PDF文件(*.pdf);;CEB文件(*.ceb)");
}

void CSelectFileDialog::onSetProgressValue(int value) {
    // There is no progress window without a UI manager or outside a batch; the value is then
    // dropped.
    if (m_progress) m_progress->SetValue(value);
}

void CSelectFileDialog::onSetProgressDes(const QString& text) {
    if (m_progress) m_progress->SetText(text);
}

void CSelectFileDialog::onSetRowDes(int row, const QString& text) { SetRowState(row, text, QString()); }

// Puts a new item in the state cell; the table deletes the old one, and an earlier tip goes with
// it. New items are editable by default, so the flag is cleared each time. Row numbers outside the
// table are ignored.
void CSelectFileDialog::SetRowState(int row, const QString& text, const QString& why) {
    QTableWidget* table = m_ui->tableWidget_filelist;
    if (row < 0 || row >= table->rowCount()) return;
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (!why.isEmpty()) item->setToolTip(why);
    table->setItem(row, kStateColumn, item);
}

QString CSelectFileDialog::GetRowFilePath(int row) const {
    const QTableWidget* table = m_ui->tableWidget_filelist;
    if (row < 0 || row >= table->rowCount()) return QString();
    const QTableWidgetItem* folder = table->item(row, kFolderColumn);
    const QTableWidgetItem* name = table->item(row, kNameColumn);
    if (!folder || !name) return QString();
    // The folder cell keeps its trailing slash, so joining needs no separator: "C:/in/" and
    // "a.pdf" give "C:/in/a.pdf".
    return folder->text() + name->text();
}

// Compares exactly, including case, so the path must already have forward slashes, as the table's
// cells do. Returns -1 when no row matches.
int CSelectFileDialog::FindRow(const QString& path) const {
    for (int row = 0; row < RowCount(); ++row)
        if (GetRowFilePath(row) == path) return row;
    return -1;
}

int CSelectFileDialog::RowCount() const { return m_ui->tableWidget_filelist->rowCount(); }

QString CSelectFileDialog::RowState(int row) const {
    const QTableWidgetItem* item = m_ui->tableWidget_filelist->item(row, kStateColumn);
    return item ? item->text() : QString();
}

void CSelectFileDialog::AddRow(const QString& path) {
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For "C:/in/a.pdf" k is 5: the name is "a.pdf" and the folder "C:/in/". Without a slash k is
    // -1, so the name is the whole text and the folder is empty, and joining them still restores
    // the path.
    const qsizetype k = slashed.lastIndexOf(QLatin1Char('/'));
    QTableWidget* table = m_ui->tableWidget_filelist;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, kNameColumn, new QTableWidgetItem(slashed.mid(k + 1)));
    table->setItem(row, kFolderColumn, new QTableWidgetItem(slashed.left(k + 1)));
    table->setItem(row, kStateColumn, new QTableWidgetItem(tr("未转换")));
    auto* remove = new QPushButton(tr("删除"), table);
    connect(remove, &QPushButton::clicked, this, &CSelectFileDialog::onBtnDeleteClicked);
    // The table takes ownership of the button, which goes with its row. The button stores no row
    // number, since deleting an earlier row would make it stale.
    table->setCellWidget(row, kDeleteColumn, remove);
    m_ui->pushButton_ok->setEnabled(true);
}

void CSelectFileDialog::DeleteRow(int row) {
    // Rows must not move during a batch, because the thread reports its states by row number.
    if (m_converting) return;
    m_ui->tableWidget_filelist->removeRow(row);
}

// The name and folder cells make up the path that is converted, so a user's edit in them would
// change the source file.
void CSelectFileDialog::SetRowsEditable(bool editable) {
    QTableWidget* table = m_ui->tableWidget_filelist;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = kNameColumn; column <= kStateColumn; ++column)
            if (QTableWidgetItem* item = table->item(row, column))
                item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
}

void CSelectFileDialog::on_pushButton_selectfile_clicked() {
    if (m_converting) return;
    const QString filter = FileFilter();
    const QStringList chosen = m_chooseFiles(tr("选择要转换的文件"), DesktopFolder(), filter);
    for (const QString& path : chosen) {
        if (path.isEmpty()) continue;
        QString slashed = path;
        slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString suffix = QFileInfo(slashed).suffix().toLower();
        // FindRow also sees the rows added earlier in this loop, so a path that occurs twice in
        // one selection is added once.
        if (filter.contains(suffix) && FindRow(slashed) == -1) AddRow(slashed);
    }
    // AddRow creates its items with the default, editable flags; this locks them together with the
    // older rows.
    SetRowsEditable(false);
}

void CSelectFileDialog::onBtnDeleteClicked() {
    auto* button = qobject_cast<QPushButton*>(sender());
    QTableWidget* table = m_ui->tableWidget_filelist;
    if (!button || m_converting) return;
    // The row is found from the button's position at the time of the click. A cell widget is a
    // child of the table's viewport, so its geometry is in the coordinates indexAt expects.
    const QModelIndex index = table->indexAt(button->frameGeometry().topLeft());
    if (index.isValid()) table->removeRow(index.row());
    m_ui->pushButton_ok->setEnabled(table->rowCount() > 0);
}

void CSelectFileDialog::on_pushButton_ChoosePath_clicked() {
    if (m_converting) return;
    const QString folder = m_chooseFolder(tr("浏览文件夹"), DesktopFolder());
    // Cancelling keeps the earlier destination, whereas a folder that fails the write test below
    // clears it, and confirming is then refused until another is chosen.
    if (folder.isEmpty()) return;
    // The test file is made exclusively under a name of its own, so no file
    // of the folder is touched.
    if (IsDirWritable(folder)) {
        m_ui->lineEdit_DestPath->setText(folder);
    } else {
        m_message(tr("本文件夹没有写权限，请重新选择"));
        m_ui->lineEdit_DestPath->clear();
    }
}

void CSelectFileDialog::on_pushButton_ok_clicked() {
    if (m_converting) return;
    const QString destination = m_ui->lineEdit_DestPath->text();
    if (destination.isEmpty()) {
        m_message(tr("请选择转换后文件的保存路径"));
        return;
    }
    if (RowCount() == 0) {
        m_message(tr("请添加需要转换的文件"));
        return;
    }
    // The rows as they are now: the thread works on this copy.
    std::vector<BatchRow> rows;
    // Each copy keeps its row number so that the thread's reports find the right row. Rows of
    // every state are taken, so confirming again converts the finished ones again.
    for (int row = 0; row < RowCount(); ++row) rows.push_back(BatchRow{row, GetRowFilePath(row)});
    bool overwrite = true;
    // Asks at most once: the first output that already exists brings up the question, and the
    // answer holds for the whole batch. Sources that are not files are passed over here, and with
    // no clash overwrite stays true.
    for (const BatchRow& row : rows) {
        if (!QFileInfo(row.source).isFile()) continue;
        const QString output = BatchOutputPath(destination, row.source, true);
        if (QFileInfo::exists(output)) {
            overwrite = m_confirmOverwrite(output);
            break;
        }
    }

    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    if (m_progress && ui) ui->CloseProgress(m_progress);
    m_progress = ui ? ui->CreateProgress(tr("转换中..."), m_app->GetMainWindow(), true) : nullptr;
    if (m_progress) {
        m_progress->SetMinimumDuration(0);
        m_progress->SetRange(0, 100);
        m_progress->SetValue(0);
        m_progress->SetValue(1);
    }

    // Set before the event loop below, which keeps delivering clicks. The flag stops the slots,
    // and the disabled buttons show it to the user.
    m_converting = true;
    m_ui->pushButton_selectfile->setEnabled(false);
    m_ui->pushButton_ok->setEnabled(false);
    m_ui->pushButton_ChoosePath->setEnabled(false);
    QTableWidget* table = m_ui->tableWidget_filelist;
    for (int row = 0; row < table->rowCount(); ++row)
        if (QWidget* remove = table->cellWidget(row, kDeleteColumn)) remove->setEnabled(false);

    // The rows are moved into the thread, so the local vector must not be used after this. The
    // thread object is on the stack and has to be finished before the function returns.
    CConvertFileThread thread(Convertor(m_app), std::move(rows), overwrite, destination, m_progress);
    // Passing the dialog as context runs the lambda on the dialog's thread, where the table may be
    // changed.
    connect(&thread, &CConvertFileThread::sigSetRowDes, this,
            [this](int row, const QString& state, const QString& why) { SetRowState(row, state, why); });
    connect(&thread, &CConvertFileThread::sigSetProgressValue, this, &CSelectFileDialog::sigSetProgressValue);
    QEventLoop loop;
    // Connected before the start, and the end tested before the wait, so
    // that a short batch's end is never missed.
    connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start(QThread::InheritPriority);
    // If the thread ends between this test and the loop's start, the queued quit is still
    // delivered inside exec, so the wait ends.
    if (!thread.HasEnded()) loop.exec();
    // The finished signal comes shortly before the thread has really stopped, and destroying a
    // running QThread aborts the program.
    thread.wait();
    // What the thread posted last is applied before its window goes.
    QCoreApplication::sendPostedEvents(this);

    if (m_progress && ui) ui->CloseProgress(m_progress);
    // Cleared so that a later progress signal finds no window and is dropped.
    m_progress = nullptr;
    m_converting = false;
    m_ui->pushButton_selectfile->setEnabled(true);
    m_ui->pushButton_ChoosePath->setEnabled(true);
    m_ui->pushButton_ok->setEnabled(table->rowCount() > 0);
    for (int row = 0; row < table->rowCount(); ++row)
        if (QWidget* remove = table->cellWidget(row, kDeleteColumn)) remove->setEnabled(true);
}
