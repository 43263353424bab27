/*
 * Lets the user pick an attachment source and checks it before the dialog closes. The constructor
 * builds the widgets, wires the slots by object name, then FillAttachments loads the table and
 * selects a starting source. Radio clicks go through UpdateControls, while a row click or a
 * browsed file decides whether the cover check box is available. The OK slot validates the choice
 * and stores it in the members that the getters return, so those getters count only after
 * acceptance. GetSelectedAttachmentFile is a later step that uses the stored id.
 */
#include "annot/attachments/CQD_OFD_FAA_DlgAddGotoA.h"

#include <cmath>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTableWidget>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_FileAttachmentMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CDocument.h"

namespace {

// The lookup context is fixed to the dialog's class name, so translations of these strings have to
// be filed under exactly that name.
QString Tr(const char* text) { return QCoreApplication::translate("CQD_OFD_FAA_DlgAddGotoA", text); }

// The comparison is exact and case-sensitive, so callers pass a lower-cased suffix: "PDF" would
// fail, and so does an empty one.
bool IsCoverFormat(const QString& suffix) {
    return suffix == QLatin1String("ofd") || suffix == QLatin1String("pdf");
}

// Null when there is no application, no active document, or the active document is not an
// IQD_OFD_Document; dynamic_cast passes a null pointer through.
XK::CDocument* ActiveSdkDocument(IQD_App* app) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(app ? app->GetActiveDocument() : nullptr);
    return document ? document->GetSdkDocument() : nullptr;
}

}  // namespace

CQD_OFD_FAA_DlgAddGotoA::CQD_OFD_FAA_DlgAddGotoA(IQD_App* app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QStringLiteral("CQD_OFD_FAA_DlgAddGotoA"));
    setWindowTitle(Tr("添加附件动作"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(459, 340);
    setMinimumSize(459, 318);
    // Minimum and maximum share the width 459, so before the DPI scaling below only the height can
    // change, from 318 to 340.
    setMaximumSize(459, 340);

    // The object names are part of the signal wiring: connectSlotsByName pairs
    // on_pushButton_ok_clicked with the child named pushButton_ok. Renaming a child without its
    // slot still compiles but leaves the slot unconnected.
    m_attach = new QRadioButton(Tr("从已有附件列表文件中选择(&T)"), this);
    m_attach->setObjectName(QStringLiteral("radioButton_attach"));
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("tableWidget_attachs"));
    m_local = new QRadioButton(Tr("从本地硬盘中选择(&L)"), this);
    m_local->setObjectName(QStringLiteral("radioButton_local"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("lineEdit_localPath"));
    m_path->setMinimumHeight(24);
    m_browse = new QPushButton(Tr("浏览(&B)"), this);
    m_browse->setObjectName(QStringLiteral("pushButton_localPath"));
    m_coverBox = new QCheckBox(Tr("封面附件"), this);
    m_coverBox->setObjectName(QStringLiteral("checkBox_ContentFA"));
    m_coverNote = new QLabel(Tr("(仅支持OFD和PDF)"), this);
    m_coverNote->setObjectName(QStringLiteral("label"));
    m_ok = new QPushButton(Tr("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("pushButton_ok"));
    m_cancel = new QPushButton(Tr("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_attach, 0, 0, 1, 3);
    // The spacer in column 0 indents the table under its radio button, which spans all three
    // columns; the path row below does the same.
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(m_table, 1, 1, 1, 2);
    grid->addWidget(m_local, 2, 0, 1, 3);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 3, 0);
    grid->addWidget(m_path, 3, 1);
    grid->addWidget(m_browse, 3, 2);
    auto* coverRow = new QHBoxLayout;
    coverRow->addWidget(m_coverBox);
    coverRow->addWidget(m_coverNote);
    coverRow->addStretch(1);
    grid->addLayout(coverRow, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);

    m_table->setHorizontalHeaderLabels({Tr("名称 "), Tr("大小"), Tr("修改时间")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 140);
    m_table->setColumnWidth(1, 70);
    m_table->setColumnWidth(2, 150);
    ScaleWidgetForDpi(m_app, this);
    ApplyItemViewStyles({m_table, m_path});

    // Has to follow the naming of the widgets, since it searches the children that exist at the
    // time of the call.
    QMetaObject::connectSlotsByName(this);
    FillAttachments();
    // Off until a row is clicked or a file is browsed, because no format is known yet.
    m_coverBox->setEnabled(false);
}

CQD_OFD_FAA_DlgAddGotoA::~CQD_OFD_FAA_DlgAddGotoA() = default;

// Without an active OFD document it returns before checking a radio button, so neither source is
// selected.
void CQD_OFD_FAA_DlgAddGotoA::FillAttachments() {
    XK::CDocument* document = ActiveSdkDocument(m_app);
    if (!document) return;
    for (XK::CAttachment* entry : IQD_OFD_FileAttachmentMgr::VisibleAttachments(document)) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        QString name = QString::fromStdWString(entry->GetName());
        // The suffix in this text matters beyond display: the cover check parses it again. Name
        // "report" with format "pdf" is shown as "report.pdf" and qualifies as a cover format.
        if (!entry->GetFormat().empty()) name += QLatin1Char('.') + QString::fromStdWString(entry->GetFormat());
        auto* nameItem = new QTableWidgetItem(name);
        // The id travels with the column 0 item, where the OK slot reads it whichever cell of the
        // row was clicked.
        nameItem->setData(Qt::UserRole, QVariant::fromValue(uint(entry->GetID())));
        m_table->setItem(row, 0, nameItem);
        // Size is kept in kilobytes.
        const double bytes = std::max(0.0, static_cast<double>(entry->GetSize()) * 1024.0);
        // Rounded to whole bytes, so 1.5 kilobytes become 1536; a negative size counts as 0.
        m_table->setItem(row, 1, new QTableWidgetItem(FormatFileSize(static_cast<qint64>(std::llround(bytes)))));
        m_table->setItem(row, 2, new QTableWidgetItem(QString::fromStdWString(entry->GetModDate())));
    }
    (m_table->rowCount() > 0 ? m_attach : m_local)->setChecked(true);
    // Called directly because setChecked does not emit clicked, the signal the radio button slots
    // listen to.
    UpdateControls();
}

// Works on the text alone, without touching the disk, and takes what follows the last dot:
// "a.tar.GZ" gives "gz".
QString CQD_OFD_FAA_DlgAddGotoA::CurrentRowSuffix() const {
    const int row = m_table->currentRow();
    QTableWidgetItem* item = row >= 0 ? m_table->item(row, 0) : nullptr;
    return item ? QFileInfo(item->text()).suffix().toLower() : QString();
}

// Switches the inputs to the checked source. It can only turn the cover check box off; turning it
// on is left to the row click and browse slots.
void CQD_OFD_FAA_DlgAddGotoA::UpdateControls() {
    if (m_attach->isChecked()) {
        m_table->setEnabled(true);
        m_path->setEnabled(false);
        m_browse->setEnabled(false);
        if (m_table->currentRow() >= 0 && !IsCoverFormat(CurrentRowSuffix())) m_coverBox->setEnabled(false);
    } else if (m_local->isChecked()) {
        m_table->setEnabled(false);
        m_path->setEnabled(true);
        m_browse->setEnabled(true);
    }
}

void CQD_OFD_FAA_DlgAddGotoA::Inform(const QString& text) { ShowMessageBox(nullptr, text, kIconInformation); }

void CQD_OFD_FAA_DlgAddGotoA::on_radioButton_attach_clicked() { UpdateControls(); }

void CQD_OFD_FAA_DlgAddGotoA::on_radioButton_local_clicked() { UpdateControls(); }

// The click may land on the size or date cell, so the name is fetched from column 0 of the same
// row.
void CQD_OFD_FAA_DlgAddGotoA::on_tableWidget_attachs_itemClicked(QTableWidgetItem* item) {
    if (!item) return;
    QTableWidgetItem* name = m_table->item(item->row(), 0);
    m_coverBox->setEnabled(name && IsCoverFormat(QFileInfo(name->text()).suffix().toLower()));
}

void CQD_OFD_FAA_DlgAddGotoA::on_pushButton_localPath_clicked() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = ShowOpenFileDialog(m_app, this, Tr("打开"), folder, Tr("所有文件 (*)"));
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.isFile()) {
        Inform(Tr("文件不存在，请检查。"));
        return;
    }
    const QString suffix = info.suffix().toLower();
    if (IQD_OFD_FileAttachmentMgr::IsBlockedFormat(suffix)) {
        Inform(Tr("不能添加\"%1\"格式的文件为附件。").arg(suffix));
        return;
    }
    // Reached only by an existing file of an allowed format; a cancelled or refused choice leaves
    // the earlier path and the check box as they were.
    m_coverBox->setEnabled(IsCoverFormat(suffix));
    m_path->setText(QDir::toNativeSeparators(path));
}

// A refused choice shows a message and returns, which keeps the dialog open for another try.
void CQD_OFD_FAA_DlgAddGotoA::on_pushButton_ok_clicked() {
    if (m_attach->isChecked()) {
        QTableWidgetItem* item = m_table->currentRow() >= 0 ? m_table->item(m_table->currentRow(), 0) : nullptr;
        if (!item) {
            Inform(Tr("请选择一个文件。"));
            return;
        }
        m_source = kDocumentAttachment;
        m_attachmentId = item->data(Qt::UserRole).toUInt();
    } else if (m_local->isChecked()) {
        const QString path = m_path->text().trimmed();
        if (path.isEmpty()) {
            Inform(Tr("请选择一个文件。"));
            return;
        }
        // Checked again here because the path can be typed by hand, and a browsed file may be gone
        // by now.
        const QFileInfo info(path);
        if (!info.isFile()) {
            Inform(Tr("选择的文件不存在。"));
            return;
        }
        // A typed path meets the same rule as a chosen one.
        const QString suffix = info.suffix().toLower();
        if (IQD_OFD_FileAttachmentMgr::IsBlockedFormat(suffix)) {
            Inform(Tr("不能添加\"%1\"格式的文件为附件。").arg(suffix));
            return;
        }
        m_source = kLocalFile;
        m_localPath = path;
    } else {
        // No source is checked, as when FillAttachments found no document; the dialog just stays
        // open.
        return;
    }
    // A disabled check box keeps its check mark, so both states are needed. Ticking it for a PDF
    // row and then clicking a text file greys the box out with the mark still set, and m_cover
    // becomes false.
    m_cover = m_coverBox->isEnabled() && m_coverBox->isChecked();
    // Moving through the table by keyboard changes the current row without itemClicked, so the box
    // may still be enabled from another row. The source and id are already stored at this point,
    // but the dialog is not accepted.
    if (m_cover && m_source == kDocumentAttachment && !IsCoverFormat(CurrentRowSuffix())) {
        Inform(Tr("选择的附件文件不支持创建封面附件"));
        return;
    }
    accept();
}

void CQD_OFD_FAA_DlgAddGotoA::on_pushButton_cancel_clicked() { reject(); }

// The document is looked up at the time of the call, so the one the id came from must still be
// active. A missing provider or manager gives an empty string.
QString CQD_OFD_FAA_DlgAddGotoA::GetSelectedAttachmentFile() const {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_OFD_FileAttachmentMgr* manager = provider ? provider->GetAttachmentModule() : nullptr;
    return manager ? manager->ExtractAttachmentById(ActiveSdkDocument(m_app), m_attachmentId) : QString();
}
