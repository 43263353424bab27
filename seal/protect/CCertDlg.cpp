/*
 * Runs the file-and-password form: OK reads both fields, has the encrypter try them, and only then
 * stores them in the members that the caller reads after exec(). A failed try leaves the dialog
 * open for another, so the members are filled just before accept(). The ways out without an answer
 * go through Cancelled(), which empties them again.
 */
#include "seal/protect/CCertDlg.h"

#include <QCloseEvent>

#include "app/IQD_App.h"
#include "app/helpers/TextHelpers.h"
#include "ofd/package/CEncrypter.h"
#include "seal/protect/PromptDialogSupport.h"
#include "ui_CCertDlg.h"

CCertDlg::CCertDlg(IQD_App* app, XK::CEncrypter* encrypter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CCertDlg>()), m_app(app), m_encrypter(encrypter) {
    m_ui->setupUi(this);
    PreparePromptDialog(app, this, {m_ui->lineEdit_CertPwd}, m_ui->lineEdit_Cert,
                        {m_ui->lineEdit_CertPwd, m_ui->lineEdit_Cert}, false);
}

CCertDlg::~CCertDlg() {
    WipeEdit(m_ui->lineEdit_CertPwd);
    WipeText(m_certificatePassword);
}

// ".p12" beside ".pfx": Linux tools write PKCS#12 files under that name.
QString CCertDlg::CertificateFilter() { return QStringLiteral("所有文件 (*.pfx *.p12 *.crt)"); }

void CCertDlg::on_toolButton_Selectcert_clicked() {
    BrowseCertificateFile(m_app, this, m_ui->lineEdit_Cert, tr("选择证书文件"), CertificateFilter());
}

void CCertDlg::on_toolButton_Ok_clicked() {
    const QString file = m_ui->lineEdit_Cert->text();
    QString password = m_ui->lineEdit_CertPwd->text();
    if (!CertificateFieldsFilled(file, password)) return;
    // The provider takes the path as UTF-8 and the password as GB18030.
    const QByteArray path = file.toUtf8();
    QByteArray ansi = QStringToAnsi(password);
    const bool opened = m_encrypter && m_encrypter->OpenWithCertificate(path.constData(), ansi.constData(),
                                                                        static_cast<size_t>(ansi.size()));
    // Wiped before the result is looked at, so that both outcomes pass through it.
    WipeBytes(ansi);
    if (!opened) {
        WipeText(password);
        ShowPromptMessage(QStringLiteral("证书密码错误或者证书错误，请确认。"));
        return;
    }
    m_certificateFile = file;
    // The old text is wiped before the move, which would otherwise let it go without overwriting.
    WipeText(m_certificatePassword);
    m_certificatePassword = std::move(password);
    accept();
}

void CCertDlg::Cancelled() {
    m_certificateFile.clear();
    WipeText(m_certificatePassword);
    if (m_app) m_app->SetShowMessagesFlag(false);
}

void CCertDlg::on_toolButton_Cancel_clicked() { reject(); }

void CCertDlg::reject() {
    Cancelled();
    QDialog::reject();
}

// QDialog::closeEvent calls reject() while the dialog is visible, so Cancelled() can run twice for
// one close; it has to stay repeatable.
void CCertDlg::closeEvent(QCloseEvent* event) {
    Cancelled();
    QDialog::closeEvent(event);
}
