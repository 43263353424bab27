/*
 * Shows the fields of one certificate in two tables, a short and a detailed one, with the full
 * text of a clicked row in an edit field below them. A constructor either takes a finished record
 * or parses the signer's or the seal's certificate into m_record, and then calls Init. Filling and
 * clicking use the same row arrays, so a row number means the same field in both.
 */
#include "seal/CSeal_CertInfoDlg.h"

#include <QTableWidget>

#include "seal/CSeal_Verify.h"
#include "seal/SealDetailTables.h"
#include "ui_CSeal_CertInfoDlg.h"

namespace {

// Ties a label to a member of the record; the order of the entries is the order of the table rows.
struct Row {
    const char* label;
    QString CertFieldRecord::*value;
};

const Row kBaseRows[] = {
    {"颁发者", &CertFieldRecord::issuer},
    {"使用者", &CertFieldRecord::subject},
    {"有效时间从", &CertFieldRecord::validFrom},
    {"到", &CertFieldRecord::validTo},
    {"指纹", &CertFieldRecord::fingerprint},
};
const Row kDetailedRows[] = {
    {"版本", &CertFieldRecord::version},
    {"序列号", &CertFieldRecord::serialNumber},
    {"签名算法", &CertFieldRecord::signatureAlgorithm},
    {"颁发者", &CertFieldRecord::issuer},
    {"使用者", &CertFieldRecord::subject},
    {"有效期起始时间", &CertFieldRecord::validFrom},
    {"有效期失效时间", &CertFieldRecord::validTo},
    {"基本约束", &CertFieldRecord::basicConstraints},
    {"密钥用法", &CertFieldRecord::keyUsage},
    {"授权秘钥标识符", &CertFieldRecord::authorityKeyId},
    {"使用者密钥标识符", &CertFieldRecord::subjectKeyId},
    {"CRL分发点", &CertFieldRecord::crlDistributionPoints},
    {"指纹", &CertFieldRecord::fingerprint},
    {"公钥", &CertFieldRecord::publicKey},
};
constexpr int kBaseRowCount = 5;
// More rows than the 14 entries above: rows 14 to 19 stay empty, and a click on one clears the
// text.
constexpr int kDetailedRowCount = 20;

// The row count is set first, because the table takes items only for rows it has. The table owns
// the items.
void FillTable(QTableWidget* table, int rows, const Row* labels, size_t count, const CertFieldRecord& record) {
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setRowCount(rows);
    for (size_t i = 0; i < count; ++i) {
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(QObject::tr(labels[i].label)));
        table->setItem(row, 1, new QTableWidgetItem(record.*labels[i].value));
    }
}

}  // namespace

CSeal_CertInfoDlg::CSeal_CertInfoDlg(IQD_App* app, const CertFieldRecord& record, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSeal_CertInfoDlg>()), m_app(app), m_record(record) {
    Init();
}

CSeal_CertInfoDlg::CSeal_CertInfoDlg(IQD_App* app, const SealVerifyInfo& record, bool signer, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSeal_CertInfoDlg>()), m_app(app) {
    const std::vector<uint8_t>& der = signer ? record.signerCertificate : record.sealCertificate;
    CSeal_ParserCert parser;
    // If the data cannot be attached, the record stays empty and the tables show labels without
    // values.
    if (parser.Attach(der.data(), static_cast<int>(der.size()))) parser.ParseAll(&m_record);
    Init();
}

CSeal_CertInfoDlg::~CSeal_CertInfoDlg() = default;

// Needs m_record filled beforehand; setupUi comes first because it creates the widgets used below.
void CSeal_CertInfoDlg::Init() {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->tabWidget->setStyleSheet(QString::fromUtf8(kSealTabStyleSheet));
    FillTable(m_ui->baseinfo, kBaseRowCount, kBaseRows, std::size(kBaseRows), m_record);
    connect(m_ui->baseinfo, &QTableWidget::cellClicked, this, &CSeal_CertInfoDlg::OnBaseCellClicked);
    FillTable(m_ui->detailedinfo, kDetailedRowCount, kDetailedRows, std::size(kDetailedRows), m_record);
    connect(m_ui->detailedinfo, &QTableWidget::cellClicked, this, &CSeal_CertInfoDlg::OnDetailedCellClicked);
}

// Qt connects this slot by its name, so it has to match the button's object name.
void CSeal_CertInfoDlg::on_pushButton_clicked() { accept(); }

void CSeal_CertInfoDlg::OnBaseCellClicked(int row, int /*column*/) {
    // The index is checked against the array, not the table, which can be longer.
    const bool known = row >= 0 && row < static_cast<int>(std::size(kBaseRows));
    m_ui->textEdit->setPlainText(known ? m_record.*kBaseRows[row].value : QString());
}

void CSeal_CertInfoDlg::OnDetailedCellClicked(int row, int /*column*/) {
    const bool known = row >= 0 && row < static_cast<int>(std::size(kDetailedRows));
    m_ui->textEdit->setPlainText(known ? m_record.*kDetailedRows[row].value : QString());
}
