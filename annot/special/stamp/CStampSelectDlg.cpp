#include "annot/special/stamp/CStampSelectDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardPaths>

#include "app/WidgetStyles.h"
#include "ui_CPreSignStampSelectDlg.h"
#include "ui_CStampSelectDlg.h"

namespace {

constexpr qint64 kMaxImportBytes = qint64{10} * 1024 * 1024;

void SetUpList(QListWidget* list, const QSize& iconSize) {
    list->setResizeMode(QListView::Adjust);
    list->setDragEnabled(false);
    list->setMovement(QListView::Static);
    list->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    list->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(iconSize);
    list->setSpacing(5);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ApplyItemViewStyles({list});
}

QListWidgetItem* AddItem(QListWidget* list, const QString& path, const QSize& hint) {
    auto* item = new QListWidgetItem(QIcon(path), QString(), list);
    item->setData(Qt::UserRole, path);
    item->setSizeHint(hint);
    return item;
}

// The folder part of a path, native separators, with a trailing separator.
QString FolderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).path()) + QDir::separator();
}

QString ListedPath(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(folder) + QDir::separator() + name;
}

// OK of both dialogs: exactly one selected item gives the path and accepts
// the dialog; several or none are refused with their message.
void AcceptOneSelected(QDialog* dialog, QListWidget* list, const StampUiSeams& seams, QString& path,
                       const QString& several, const QString& none) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.size() == 1) {
        path = selected.first()->data(Qt::UserRole).toString();
        dialog->accept();
    } else {
        seams.message(dialog, selected.isEmpty() ? none : several);
    }
}

}  // namespace

QStringList StampFolderFiles(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return {};
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

QSize PreSignItemSize(const QSize& picture) {
    if (!picture.isValid() || picture.isEmpty()) return QSize(150, 150);
    if (picture.width() > 150) return QSize(150, static_cast<int>(qint64(picture.height()) * 150 / picture.width()));
    return picture;
}

// ---- the stamp library ---------------------------------------------------------------------------

CStampSelectDlg::CStampSelectDlg(IQD_App* app, QWidget* parent, StampUiSeams seams, StampFolders folders)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CStampSelectDlg>()),
      m_app(app),
      m_seams(std::move(seams)),
      m_folders(std::move(folders)) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    SetUpList(m_ui->listWidget, QSize(135, 40));
    LoadStampList();
    m_ui->checkBox_Sign->hide();
}

CStampSelectDlg::~CStampSelectDlg() = default;

QListWidget* CStampSelectDlg::List() const { return m_ui->listWidget; }

void CStampSelectDlg::LoadStampList() {
    for (const QString& folder : {m_folders.builtIn, m_folders.library})
        for (const QString& name : StampFolderFiles(folder))
            AddItem(m_ui->listWidget, ListedPath(folder, name), QSize(135, 42));
}

void CStampSelectDlg::on_listWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem*) {
    if (current) m_path = current->data(Qt::UserRole).toString();
}

void CStampSelectDlg::on_toolButton_Ok_clicked() {
    m_applySignature = m_ui->checkBox_Sign->isChecked();
    AcceptOneSelected(this, m_ui->listWidget, m_seams, m_path, tr("只能选择一个图章添加到文档中"),
                      tr("请选择一个图章进行操作"));
}

void CStampSelectDlg::on_toolButton_Import_clicked() {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    const QString file = m_seams.openFile(
        this, tr("选择要导入的图章"), start,
        tr("所有文件 (*jpeg *jpg *.png *.bmp);;JPEG文件(*.jpg *.jpeg);;PNG文件(*.png);;BMP文件(*.bmp)"));
    if (file.isEmpty()) return;
    // 64-bit: a file above 4 GiB must not wrap into an accepted size.
    const qint64 size = QFileInfo(file).size();
    if (size <= 0) {
        m_seams.message(this, tr("您选择的图片无法打开, 请重新选择"));
        return;
    }
    if (size > kMaxImportBytes) {
        m_seams.message(this, tr("您选择的图章文件最大不能超过10M，请重新选择"));
        return;
    }
    QImageReader reader(file);
    const QSize pixels = reader.size();
    if (!pixels.isValid() || qint64(pixels.width()) * pixels.height() > (qint64{1} << 28) || reader.read().isNull()) {
        m_seams.message(this, tr("您选择的图片无法打开, 请重新选择"));
        return;
    }
    QDir().mkpath(m_folders.library);
    const QFileInfo info(file);
    const QString name = QStringLiteral("%1_%2.%3")
                             .arg(info.completeBaseName(), m_seams.now().toString(QStringLiteral("yyyyMMddhhmmss")),
                                  info.suffix());
    const QString target = m_folders.library + QLatin1Char('/') + name;
    QFile::copy(file, target);
    AddItem(m_ui->listWidget, target, QSize(135, 42));
}

void CStampSelectDlg::on_toolButton_Delete_clicked() {
    const QList<QListWidgetItem*> selected = m_ui->listWidget->selectedItems();
    if (selected.isEmpty()) {
        m_seams.message(this, tr("请选择要删除的图章。"));
        return;
    }
    const QString builtIn = QDir::toNativeSeparators(m_folders.builtIn) + QDir::separator();
    for (QListWidgetItem* item : selected) {
        if (FolderOf(item->data(Qt::UserRole).toString()) == builtIn) {
            m_seams.message(this, tr("自带图章不能删除。"));
            return;
        }
    }
    if (!m_seams.ask(tr("确定要删除选中的图章吗？"))) return;
    int failed = 0;
    for (QListWidgetItem* item : selected) {
        if (QFile::remove(QDir::fromNativeSeparators(item->data(Qt::UserRole).toString())))
            delete item;
        else
            ++failed;
    }
    if (failed == selected.size())
        m_seams.message(this, tr("所选图章正在使用，无法删除。"));
    else if (failed > 0)
        m_seams.message(this, tr("所选部分图章正在使用，无法删除。"));
}

// ---- the pre-sign stamps -------------------------------------------------------------------------

CPreSignStampSelectDlg::CPreSignStampSelectDlg(IQD_App* app, QWidget* parent, StampUiSeams seams,
                                               StampFolders folders)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CPreSignStampSelectDlg>()),
      m_app(app),
      m_seams(std::move(seams)),
      m_folders(std::move(folders)) {
    m_ui->setupUi(this);
    setFixedSize(width() + 10, height());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    SetUpList(m_ui->listWidget, QSize(150, 150));
    for (const QString& name : StampFolderFiles(m_folders.preSign)) {
        const QString path = ListedPath(m_folders.preSign, name);
        AddItem(m_ui->listWidget, path, PreSignItemSize(QImageReader(path).size()));
    }
}

CPreSignStampSelectDlg::~CPreSignStampSelectDlg() = default;

QListWidget* CPreSignStampSelectDlg::List() const { return m_ui->listWidget; }

void CPreSignStampSelectDlg::on_listWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem*) {
    if (current) m_path = current->data(Qt::UserRole).toString();
}

void CPreSignStampSelectDlg::on_toolButton_Ok_clicked() {
    AcceptOneSelected(this, m_ui->listWidget, m_seams, m_path, tr("只能选择一个预盖章添加到文档中"),
                      tr("请选择一个预盖章"));
}
