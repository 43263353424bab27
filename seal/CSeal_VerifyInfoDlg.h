// The details of one verified OFD signature: its result line and the two
// detail tables (provider and signature, seal). A double-click on the row
// "签章证书详情" or "印章证书详情" opens the signer's or the seal's
// certificate. GUI thread only.
#pragma once

#include <memory>

#include <QDialog>

class IQD_App;
struct SealVerifyInfo;

namespace Ui {
class CSeal_VerifyInfoDlg;
}

class CSeal_VerifyInfoDlg : public QDialog {
    Q_OBJECT
public:
    // The record stays the caller's and may be null (labels only).
    CSeal_VerifyInfoDlg(IQD_App* app, const SealVerifyInfo* record, bool valid, QWidget* parent = nullptr);
    ~CSeal_VerifyInfoDlg() override;

public slots:
    // The certificate details of the record's signer or seal, modal; they
    // return when it closes. Nothing without a record.
    void OnSignCertBtnClick();
    void OnSealCertBtnClick();

private:
    void OpenCertificate(bool signer);

    std::unique_ptr<Ui::CSeal_VerifyInfoDlg> m_ui;
    IQD_App* m_app;
    const SealVerifyInfo* m_record;
    bool m_valid;
};
