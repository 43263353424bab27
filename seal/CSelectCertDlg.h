// The dialog "选择证书": the PKCS#12 file and its password for a
// certificate signature. OK checks that the password opens the file; the
// two texts are kept only after that, for the one signing, and the caller
// wipes its copies after use. The password is never logged. GUI thread
// only.
#pragma once

#include <memory>
#include <string>

#include <QDialog>
#include <QString>

class IQD_App;

namespace Ui {
class CSelectCertDlg;
}

class CSelectCertDlg : public QDialog {
    Q_OBJECT
public:
    CSelectCertDlg(IQD_App* app, QWidget* parent = nullptr);
    // Wipes the kept password.
    ~CSelectCertDlg() override;

    QString GetCertPath() const { return m_certPath; }
    // The password as UTF-8 bytes; the caller wipes the copy.
    std::string GetPassword() const { return m_password; }

private slots:
    void on_toolButton_SelectCert_clicked();
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked();

private:
    void Clear();

    std::unique_ptr<Ui::CSelectCertDlg> m_ui;
    IQD_App* m_app;
    QString m_certPath;
    std::string m_password;
};
