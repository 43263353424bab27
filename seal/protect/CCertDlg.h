// The certificate prompt of an Encryptions.xml package: a PKCS#12 file
// chosen with the browse button and its password, checked through the
// package's encrypter (OpenWithCertificate) before the dialog accepts.
// Cancel, Esc and the close box empty the answer and turn the
// application's open-failure message off. The texts are wiped with the
// dialog. GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

class IQD_App;
class QCloseEvent;

namespace XK {
class CEncrypter;
}

namespace Ui {
class CCertDlg;
}

class CCertDlg : public QDialog {
    Q_OBJECT

public:
    // encrypter stays the caller's; it is never null in the application.
    CCertDlg(IQD_App* app, XK::CEncrypter* encrypter, QWidget* parent = nullptr);
    ~CCertDlg() override;

    // The accepted certificate file and password; empty unless accepted.
    const QString& GetCertificateFile() const { return m_certificateFile; }
    const QString& GetCertificatePassword() const { return m_certificatePassword; }

    // The browse dialog's filter.
    static QString CertificateFilter();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked();
    void on_toolButton_Selectcert_clicked();

private:
    void Cancelled();

    std::unique_ptr<Ui::CCertDlg> m_ui;
    IQD_App* m_app;
    XK::CEncrypter* m_encrypter;
    QString m_certificateFile;
    QString m_certificatePassword;
};
