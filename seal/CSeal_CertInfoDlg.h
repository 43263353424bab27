// One X.509 certificate as a short table (" 基本信息") and a full one
// ("  详细信息"); a click on a row shows its whole value in the text box
// below. GUI thread only.
#pragma once

#include <memory>

#include <QDialog>

#include "seal/CSeal_ParserCert.h"

class IQD_App;
struct SealVerifyInfo;

namespace Ui {
class CSeal_CertInfoDlg;
}

class CSeal_CertInfoDlg : public QDialog {
    Q_OBJECT
public:
    // The texts of a record made elsewhere.
    CSeal_CertInfoDlg(IQD_App* app, const CertFieldRecord& record, QWidget* parent = nullptr);
    // The signer's certificate of the verification record when signer is
    // set, the seal's otherwise; bytes that do not parse give empty values.
    CSeal_CertInfoDlg(IQD_App* app, const SealVerifyInfo& record, bool signer, QWidget* parent = nullptr);
    ~CSeal_CertInfoDlg() override;

    const CertFieldRecord& GetRecord() const { return m_record; }

private slots:
    void on_pushButton_clicked();
    void OnBaseCellClicked(int row, int column);
    void OnDetailedCellClicked(int row, int column);

private:
    void Init();

    std::unique_ptr<Ui::CSeal_CertInfoDlg> m_ui;
    IQD_App* m_app;
    CertFieldRecord m_record;
};
