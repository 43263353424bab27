/*
 * Shows verification verdicts in three dialogs that share one icon routine and paint the icon
 * straight onto their own surface from stored flags. The single-signature and OPG dialogs fix
 * verdict and text in the constructor, and their buttons only choose between accept and reject.
 * The list dialog changes as it runs: selecting a row sets m_sign and m_record, and
 * ShowCurrentSign then derives picture, tables, text and icon flags from these two. Its map is
 * copied but holds bare pointers to signatures and records.
 */
#include "seal/CSeal_VerifyResultDlg.h"

#include <QImage>
#include <QListWidgetItem>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include "app/IQD_App.h"
#include "app/WidgetStyles.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CFileStream.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Verify.h"
#include "seal/SealDetailTables.h"
#include "seal/SealPicture.h"
#include "ui_COPG_VerifyResultDlg.h"
#include "ui_CSeal_VerifyResultAllDlg.h"
#include "ui_CSeal_VerifyResultDlg.h"

// Lets a signature pointer be stored in a QVariant, which is how a list item remembers its
// signature.
Q_DECLARE_METATYPE(XK::CSign*)

namespace {

// The comparison ignores case, so "Seal" and "seal" both count; any other type is handled as a
// plain signature.
bool IsSeal(XK::CSign* sign) { return QString::fromStdWString(sign->GetType()).toLower() == QLatin1String("seal"); }

// Null when there is no application, no active document, or the active one is not an OFD document,
// since dynamic_cast gives null in the last two cases.
XK::CDocument* ActiveOfdModel(IQD_App* app) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(app ? app->GetActiveDocument() : nullptr);
    return document ? document->GetSdkDocument() : nullptr;
}

// The whole picture stream of the signature's seal; empty when the seal
// module gives none.
QByteArray SealPictureBytes(IQD_App* app, XK::CSign* sign) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(app);
    XK::CStreamRef stream;
    if (!module || !module->GetSealImage(stream, sign) || !stream) return {};
    std::string bytes;
    if (!XK::ReadWholeStream(stream.Get(), bytes)) return {};
    return QByteArray::fromStdString(bytes);
}

}  // namespace

// Failure is tested first, so warning has no effect on an invalid result: (false, true) still
// gives the failed icon.
const char* SealVerifyIconPath(bool valid, bool warning) {
    if (!valid) return kSealVerifyFailedIcon;
    return warning ? kSealVerifyWarningIcon : kSealVerifySuccessIcon;
}

// Must run inside the widget's paintEvent, because Qt lets a QPainter draw on a widget only there.
// The pixmap is scaled to the 60 by 60 target whatever its own size.
void PaintSealVerifyIcon(QWidget* widget, bool valid, bool warning) {
    QPainter painter(widget);
    const QPixmap icon(QString::fromLatin1(SealVerifyIconPath(valid, warning)));
    painter.drawPixmap(QRect(20, 20, 60, 60), icon);
}

// ---- one signature -----------------------------------------------------------

CSeal_VerifyResultDlg::CSeal_VerifyResultDlg(IQD_App* app, bool valid, bool isSeal, const QString& text, bool isPdf,
                                             QWidget* parent, bool warning)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CSeal_VerifyResultDlg>()),
      m_valid(valid),
      m_warning(valid && warning),
      m_app(app) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QString shown = text;
    if (shown.isEmpty())
        shown = valid ? tr("签章有效") + QStringLiteral("\n\n-") + tr("文档在签章后并未进行修改")
                      : tr("签章无效") + QStringLiteral("\n\n-") + tr("文档在签章后进行了修改");
    // Runs on the caller's text as well as on the fixed one. For a valid plain signature with
    // empty text, "签章有效" becomes "签名有效", and the second line changes in the same way.
    if (!isSeal || isPdf) shown.replace(QStringLiteral("签章"), QStringLiteral("签名"));
    m_ui->label_Describe->setText(shown);
    if (isPdf) m_ui->pushButton_SealProperty->hide();
    ScaleWidgetForDpi(app, this, false);
}

CSeal_VerifyResultDlg::~CSeal_VerifyResultDlg() = default;

void CSeal_VerifyResultDlg::paintEvent(QPaintEvent* event) {
    // The base class paints first so that the icon drawn afterwards lies on top.
    QDialog::paintEvent(event);
    PaintSealVerifyIcon(this, m_valid, m_warning);
}

void CSeal_VerifyResultDlg::on_pushButton_SealProperty_clicked() { accept(); }
void CSeal_VerifyResultDlg::on_pushButton_Close_clicked() { reject(); }

// ---- a document of an OPG package ---------------------------------------------

COPG_VerifyResultDlg::COPG_VerifyResultDlg(IQD_App* app, bool valid, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::COPG_VerifyResultDlg>()), m_app(app), m_valid(valid) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->label_Describe->setText(valid ? QStringLiteral("签名有效\n\n-文档在签名后未进行修改")
                                        : QStringLiteral("签名无效\n\n-文档在签名后进行了修改"));
    ScaleWidgetForDpi(app, this, false);
}

COPG_VerifyResultDlg::~COPG_VerifyResultDlg() = default;

void COPG_VerifyResultDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintSealVerifyIcon(this, m_valid);
}

void COPG_VerifyResultDlg::on_pushButton_CertProperty_clicked() { accept(); }
void COPG_VerifyResultDlg::on_pushButton_Close_clicked() { reject(); }

// ---- every signature ------------------------------------------------------------

CSeal_VerifyResultAllDlg::CSeal_VerifyResultAllDlg(IQD_App* app, bool allValid, const QString& text,
                                                   const RecordMap& records, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CSeal_VerifyResultAllDlg>()),
      m_valid(allValid),
      m_app(app),
      m_records(records) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->tabWidget->setStyleSheet(QString::fromUtf8(kSealTabStyleSheet));
    m_ui->label_verifyinfo->setText(text);
    InitSealDetailTables(m_ui->tableWidget_sign, m_ui->tableWidget_seal);
    // Selecting row 0 shows the first signature, whose line replaces the
    // overall text at once.
    {
        // setupUi has connected on_listWidget_currentRowChanged by its name, so filling the list
        // and choosing row 0 would already call it. With signals blocked, the first signature is
        // shown once, by the code below.
        const QSignalBlocker blocker(m_ui->listWidget);
        InitSignList();
        m_ui->listWidget->setCurrentRow(0);
    }
    // With an empty map nothing is selected, and the overall text and the allValid icon stay.
    if (!m_records.empty()) {
        m_sign = m_records.begin()->first;
        m_record = m_records.begin()->second;
        ShowCurrentSign();
    }
    m_ui->tabWidget->setCurrentIndex(2);
}

CSeal_VerifyResultAllDlg::~CSeal_VerifyResultAllDlg() = default;

// Adds one row for each non-null signature, in map order, with its kind, page and result icon. The
// page is looked up in the active document.
void CSeal_VerifyResultAllDlg::InitSignList() {
    XK::CDocument* document = ActiveOfdModel(m_app);
    bool first = true;
    for (const auto& [sign, record] : m_records) {
        if (!sign) continue;
        int page = FindSignaturePage(document, sign, nullptr);
        // Only the first listed signature gets this fallback; a later one without a page is listed
        // without a page number.
        if (page < 0 && first) page = FindSignatureInFilePage(document);
        first = false;
        QString text = sign->GetType() == L"Sign" ? tr("签名") : tr("签章");
        // Page indexes count from 0 and a negative one means not found, so index 0 reads "第1页".
        if (page >= 0) text += tr("(第%1页)").arg(page + 1);
        auto* item = new QListWidgetItem(text, m_ui->listWidget);
        // The row keeps the signature itself, so the selection slot need not rely on row numbers
        // matching map positions.
        item->setData(Qt::UserRole, QVariant::fromValue(sign));
        // A result of 0 with an untrusted signer gets the warning icon, any nonzero result the
        // failed one; without a record the row has no icon.
        if (record)
            item->setIcon(QIcon(QString::fromLatin1(SealVerifyIconPath(record->result == 0, !record->signerTrusted))));
    }
}

// Brings the dialog in line with m_sign and m_record, so both must be set before the call.
void CSeal_VerifyResultAllDlg::ShowCurrentSign() {
    if (!m_sign) return;
    // Stays null for a plain signature or an unreadable picture; setting it anyway clears the
    // picture of the row selected before.
    QPixmap picture;
    if (IsSeal(m_sign)) {
        const QImage image = ScaledSealPicture(SealPictureBytes(m_app, m_sign), kSealPictureSide);
        if (!image.isNull()) picture = QPixmap::fromImage(image);
    }
    m_ui->label_sealimg->setPixmap(picture);
    if (m_record) {
        FillSealDetailTables(m_ui->tableWidget_sign, m_ui->tableWidget_seal, *m_record);
        // From here the icon flags describe the selected signature and no longer the allValid
        // value given to the constructor. One valid signature in a failed document therefore shows
        // success or the warning.
        if (m_record->result == 0) {
            m_valid = true;
            m_warning = !m_record->signerTrusted;
            m_ui->label_verifyinfo->setText(m_record->signerTrusted ? tr("验证成功") : SignerUnknownText());
        } else {
            m_valid = false;
            m_warning = false;
            QString line = m_record->message;
            // The record's message speaks of a seal, so the word is exchanged for plain
            // signatures; an empty message falls back to the general failure text.
            if (!IsSeal(m_sign)) line.replace(QStringLiteral("签章"), QStringLiteral("数字签名"));
            m_ui->label_verifyinfo->setText(line.isEmpty() ? tr("验证失败") : line);
        }
    }
    // The icon is painted by paintEvent and not held by a child widget, so new flags show only
    // after a repaint is requested.
    update();
}

void CSeal_VerifyResultAllDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintSealVerifyIcon(this, m_valid, m_warning);
}

void CSeal_VerifyResultAllDlg::on_toolButton_2_clicked() { accept(); }

void CSeal_VerifyResultAllDlg::on_listWidget_currentRowChanged(int row) {
    QListWidgetItem* item = m_ui->listWidget->item(row);
    // Row -1, which Qt reports when nothing is selected, has no item, and the details shown stay
    // as they are.
    if (!item) return;
    const QVariant data = item->data(Qt::UserRole);
    auto* sign = data.isValid() ? data.value<XK::CSign*>() : nullptr;
    if (!sign) return;
    m_sign = sign;
    // Looked up with find, since operator[] would insert a null record for an unknown signature.
    const auto it = m_records.find(sign);
    m_record = it == m_records.end() ? nullptr : it->second;
    ShowCurrentSign();
}
