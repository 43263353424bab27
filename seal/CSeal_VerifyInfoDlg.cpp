/*
 * Builds the detail dialog from a finished verification result: the constructor picks the result
 * line, sets up both tables and fills them if there is a record. Double-clicks on the certificate
 * rows go through the two slots to OpenCertificate, which differs only in its signer flag. The
 * record is kept as a bare pointer and read again on each double-click, so it must outlive the
 * dialog.
 */
#include "seal/CSeal_VerifyInfoDlg.h"

#include "seal/CSeal_CertInfoDlg.h"
#include "seal/CSeal_Verify.h"
#include "seal/SealDetailTables.h"
#include "ui_CSeal_VerifyInfoDlg.h"

CSeal_VerifyInfoDlg::CSeal_VerifyInfoDlg(IQD_App* app, const SealVerifyInfo* record, bool valid, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSeal_VerifyInfoDlg>()), m_app(app), m_record(record), m_valid(valid) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->tabWidget->setStyleSheet(QString::fromUtf8(kSealTabStyleSheet));
    // A signer the user does not trust is never shown as plain success.
    if (!valid)
        m_ui->label_result->setText(tr("验证失败"));
    else if (record && !record->signerTrusted)
        m_ui->label_result->setText(SignerUnknownText());
    else
        m_ui->label_result->setText(tr("验证成功，文档在签章后并未进行修改"));
    // The tables are set up even without a record, so a null one leaves them unfilled.
    InitSealDetailTables(m_ui->tableWidget_sign, m_ui->tableWidget_seal);
    if (record) FillSealDetailTables(m_ui->tableWidget_sign, m_ui->tableWidget_seal, *record);
    connect(m_ui->tableWidget_sign, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row == kSignCertificateRow) OnSignCertBtnClick();
    });
    connect(m_ui->tableWidget_seal, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row == kSealCertificateRow) OnSealCertBtnClick();
    });
}

CSeal_VerifyInfoDlg::~CSeal_VerifyInfoDlg() = default;

void CSeal_VerifyInfoDlg::OpenCertificate(bool signer) {
    // The double-click handlers are connected even when the record is null, so the check has to be
    // here.
    if (!m_record) return;
    CSeal_CertInfoDlg dialog(m_app, *m_record, signer, nullptr);
    dialog.exec();
}

void CSeal_VerifyInfoDlg::OnSignCertBtnClick() { OpenCertificate(true); }
void CSeal_VerifyInfoDlg::OnSealCertBtnClick() { OpenCertificate(false); }
