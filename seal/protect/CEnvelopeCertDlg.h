// The certificate prompt of an envelope, given as a stream or as a path: a
// PKCS#12 file and its password, checked on a parser of the dialog's own
// (CheckCertificate) before it accepts. A document that no longer opens as
// a certificate envelope is reported and the dialog rejects. Only Cancel
// empties the answer; none of the ways out touches the open-failure
// message (the callers do). GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "ofd/package/IFileStream.h"

class IQD_App;

namespace Ui {
class CEnvelopeCertDlg;
}

class CEnvelopeCertDlg : public QDialog {
    Q_OBJECT

public:
    // The dialog keeps its own reference to the stream.
    CEnvelopeCertDlg(IQD_App* app, XK::IFileStream* stream, QWidget* parent = nullptr);
    CEnvelopeCertDlg(IQD_App* app, const QString& path, QWidget* parent = nullptr);
    ~CEnvelopeCertDlg() override;

    // The accepted certificate file and password into the out parameters;
    // nothing changes unless the dialog accepted.
    void GetCertificate(QString& certificateFile, QString& certificatePassword) const;

    static QString CertificateFilter();

private slots:
    void on_toolButton_Ok_clicked();
    void on_toolButton_Cancel_clicked();
    void on_toolButton_Selectcert_clicked();

private:
    CEnvelopeCertDlg(IQD_App* app, XK::IFileStream* stream, const QString& path, QWidget* parent);

    std::unique_ptr<Ui::CEnvelopeCertDlg> m_ui;
    IQD_App* m_app;
    XK::CStreamRef m_stream;
    QString m_path;
    QString m_certificateFile;
    QString m_certificatePassword;
};
