/*
 * Builds a fixed-size window with a two-column fault table, a repair box with its path row, and a
 * confirm button. The constructor fills the table once from the fault map, and nothing refreshes
 * it afterwards. Control then runs in one direction: the box enables the browse button, browsing
 * puts a path into the line edit, and confirming copies both into the members that the getters
 * return. The save dialog and the message box are called through two function members, so a
 * replacement set after construction takes effect at the next click.
 */
#include "dialogs/CQD_NameSpaceCheckDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/WidgetStyles.h"
#include "app/helpers/TextHelpers.h"
#include "docview/IQD_Base_Document.h"

namespace {

// Free function with a fixed translation context, so its texts are looked up under the dialog's
// class name.
QString Tr(const char* text) { return QCoreApplication::translate("CQD_NameSpaceCheckDlg", text); }

// The error column: 160 wide at least, and never so wide that the part
// names (the column that stretches) are left less than that.
constexpr int kErrorColumnWidth = 160;
// Must not be below the minimum, because std::clamp needs ordered bounds. Of the window's 475
// pixels, 260 here leaves at most 215 for the part names, before margins and frame.
constexpr int kErrorColumnMaxWidth = 260;

}  // namespace

QString NamespaceRepairProposal(const QString& sourceFile, const QString& desktopFolder) {
    if (sourceFile.isEmpty()) return desktopFolder + QStringLiteral("/未命名.ofd");
    const QFileInfo source(sourceFile);
    // For "/d/a.b.ofd" the result is "/d/a.b-修复.ofd", as only the last suffix is dropped. The
    // two-argument form of arg fills both places in one pass, so a "%1" or "%2" inside a folder or
    // file name stays as it is.
    return QStringLiteral("%1/%2-修复.ofd").arg(source.absolutePath(), source.completeBaseName());
}

QString NamespacePartName(const std::string& entryName) {
    const QByteArray bytes = QByteArray::fromStdString(entryName);
    const QString utf8 = QString::fromUtf8(bytes);
    // The round trip is the validity test. Bytes that are not UTF-8 decode to U+FFFD, which
    // encodes back as EF BF BD and so differs from the input; those names take the fallback below.
    if (utf8.toUtf8() == bytes) return utf8;
    return AnsiToQString(bytes);
}

CQD_NameSpaceCheckDlg::CQD_NameSpaceCheckDlg(IQD_App* app, const std::map<std::string, QString>& faults,
                                             QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_saveFile([app](QWidget* owner, const QString& title, const QString& proposed, const QStringList& suffixes) {
          return ShowSaveFileDialog(app, owner, title, proposed, suffixes);
      }),
      m_message([app](const QString& text) {
          // Without an application the box simply has no parent window.
          ShowMessageBox(app ? app->GetMainWindow() : nullptr, text, kIconInformation);
      }) {
    setObjectName(QStringLiteral("CQD_NameSpaceCheckDlg"));
    setWindowTitle(Tr("命名空间检测"));
    setFixedSize(475, 350);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({Tr("错误类型"), Tr("对应文件")});
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setDefaultSectionSize(160);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    m_table->verticalHeader()->setVisible(false);
    layout->addWidget(m_table, 1);

    // The map is ordered by the part names' bytes.
    m_table->setRowCount(static_cast<int>(faults.size()));
    // The rows are created before the loop because setItem needs an existing row. Sorting stays
    // off, so the row number keeps matching the position in the map.
    int row = 0;
    for (const auto& [part, text] : faults) {
        const QString name = NamespacePartName(part);
        auto* kind = new QTableWidgetItem(text);
        // The tip carries the whole error text, which the column may cut once it reaches its
        // maximum width.
        kind->setToolTip(text);
        auto* file = new QTableWidgetItem(name);
        file->setToolTip(name);
        m_table->setItem(row, 0, kind);
        m_table->setItem(row, 1, file);
        ++row;
    }
    // One line a row: a long part name loses its middle, never its file
    // name (the whole name is the cell's tip).
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);

    auto* repair = new QWidget(this);
    repair->setObjectName(QStringLiteral("widget_2"));
    auto* repairLayout = new QVBoxLayout(repair);
    repairLayout->setContentsMargins(0, 0, 0, 0);
    m_repairBox = new QCheckBox(Tr("一键修复"), repair);
    m_repairBox->setObjectName(QStringLiteral("checkBox_Repair"));
    repairLayout->addWidget(m_repairBox);
    auto* pathRow = new QWidget(repair);
    pathRow->setObjectName(QStringLiteral("widget_3"));
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Tr("另存路径:"), pathRow);
    label->setObjectName(QStringLiteral("label"));
    m_path = new QLineEdit(pathRow);
    m_path->setObjectName(QStringLiteral("lineEdit_SavePath"));
    m_browse = new QToolButton(pathRow);
    m_browse->setObjectName(QStringLiteral("toolButton_Browse"));
    m_browse->setText(Tr("浏览"));
    m_browse->setMinimumSize(60, 23);
    pathLayout->addWidget(label);
    pathLayout->addWidget(m_path, 1);
    pathLayout->addWidget(m_browse);
    repairLayout->addWidget(pathRow);
    layout->addWidget(repair);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget"));
    bottom->setFixedHeight(30);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch(1);
    m_ok = new QPushButton(Tr("确定"), bottom);
    m_ok->setObjectName(QStringLiteral("pushButton"));
    bottomLayout->addWidget(m_ok);
    layout->addWidget(bottom);

    // The path is set only through "浏览".
    m_path->setEnabled(false);
    // Matches the repair box, which starts unticked. Without faults the box is disabled too, so
    // confirming can then only mean "no repair".
    m_browse->setEnabled(false);
    if (faults.empty()) m_repairBox->setEnabled(false);
    ApplyItemViewStyles({m_table});
    // The error texts are short and read whole: their column is as wide as
    // the longest (160 at least), leaving the part names room of their own.
    m_table->resizeColumnToContents(0);
    // The width is measured after the rows are filled, as it comes from the cell contents: 120
    // becomes 160, 200 stays, 400 becomes 260. The last column stretches over what is left.
    m_table->setColumnWidth(0, std::clamp(m_table->columnWidth(0), kErrorColumnWidth, kErrorColumnMaxWidth));

    // The signal is clicked, not toggled, so ticking the box from code does not enable the browse
    // button. The slots carry auto-connect names but are connected by hand here; adding
    // connectSlotsByName would run each of them twice per click.
    connect(m_repairBox, &QCheckBox::clicked, this, &CQD_NameSpaceCheckDlg::on_checkBox_Repair_clicked);
    connect(m_browse, &QToolButton::clicked, this, &CQD_NameSpaceCheckDlg::on_toolButton_Browse_clicked);
    connect(m_ok, &QPushButton::clicked, this, &CQD_NameSpaceCheckDlg::on_pushButton_clicked);
}

CQD_NameSpaceCheckDlg::~CQD_NameSpaceCheckDlg() = default;

// Unticking leaves a path already chosen in the field, so ticking again makes it usable without
// browsing a second time.
void CQD_NameSpaceCheckDlg::on_checkBox_Repair_clicked() { m_browse->setEnabled(m_repairBox->isChecked()); }

// The active document is looked up at the click, not when the dialog was made. With no application
// or no document the source is empty and the proposal falls back to the desktop.
void CQD_NameSpaceCheckDlg::on_toolButton_Browse_clicked() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    const QString source = document ? document->GetSourceFileName() : QString();
    const QString proposal =
        NamespaceRepairProposal(source, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // A cancelled dialog empties the field.
    m_path->setText(m_saveFile(this, Tr("选择另存路径"), proposal, {QStringLiteral("ofd")}));
}

// The getters count only after acceptance: m_repair is already true when an empty path keeps the
// dialog open.
void CQD_NameSpaceCheckDlg::on_pushButton_clicked() {
    m_repair = m_repairBox->isChecked();
    if (!m_repair) {
        // A path picked before the box was unticked is dropped here, so without a repair
        // GetSavePath returns an empty string.
        m_savePath.clear();
        accept();
        return;
    }
    const QString path = m_path->text();
    if (path.isEmpty()) {
        m_message(Tr("请选择保存路径"));
        return;
    }
    m_savePath = path;
    accept();
}
