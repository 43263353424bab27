/*
 * Asks for a certificate file and password and tests them against the envelope on each OK.
 * CheckEnvelopeAnswer reopens the document every time and gives one of three results: passed
 * stores the pair and accepts, refused keeps the dialog open for another try, and not this
 * envelope closes it, as no answer could help.
 */
#include "seal/protect/CEnvelopeCertDlg.h"

#include "app/helpers/TextHelpers.h"
#include "ofd/package/CEnvParser.h"
#include "seal/protect/EnvelopeCheck.h"
#include "seal/protect/PromptDialogSupport.h"
#include "ui_CEnvelopeCertDlg.h"

// The two public constructors meet here, and an empty path selects the stream form. That choice
// decides the styling and scaling below and which source CheckEnvelopeAnswer opens, so the path
// form needs a non-empty path.
CEnvelopeCertDlg::CEnvelopeCertDlg(IQD_App* app, XK::IFileStream* stream, const QString& path,
                                   QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CEnvelopeCertDlg>()), m_app(app),
      m_stream(XK::CStreamRef::Share(stream)), m_path(path) {
    m_ui->setupUi(this);
    const bool byPath = !m_path.isEmpty();
    QList<QWidget*> styled;
    if (byPath) styled = {m_ui->lineEdit_CertPwd, m_ui->lineEdit_Cert};
    // By path the dialog is not scaled, by stream it is.
    PreparePromptDialog(app, this, {m_ui->lineEdit_CertPwd}, m_ui->lineEdit_Cert, styled, !byPath);
}

CEnvelopeCertDlg::CEnvelopeCertDlg(IQD_App* app, XK::IFileStream* stream, QWidget* parent)
    : CEnvelopeCertDlg(app, stream, QString(), parent) {}

CEnvelopeCertDlg::CEnvelopeCertDlg(IQD_App* app, const QString& path, QWidget* parent)
    : CEnvelopeCertDlg(app, nullptr, path, parent) {}

CEnvelopeCertDlg::~CEnvelopeCertDlg() {
    WipeEdit(m_ui->lineEdit_CertPwd);
    WipeText(m_certificatePassword);
}

QString CEnvelopeCertDlg::CertificateFilter() { return QStringLiteral("所有文件 (*.pfx *.p12)"); }

void CEnvelopeCertDlg::GetCertificate(QString& certificateFile, QString& certificatePassword) const {
    if (result() != QDialog::Accepted || m_certificateFile.isEmpty()) return;
    certificateFile = m_certificateFile;
    certificatePassword = m_certificatePassword;
}

void CEnvelopeCertDlg::on_toolButton_Selectcert_clicked() {
    BrowseCertificateFile(m_app, this, m_ui->lineEdit_Cert, tr("选择证书文件"), CertificateFilter());
}

void CEnvelopeCertDlg::on_toolButton_Ok_clicked() {
    const QString file = m_ui->lineEdit_Cert->text();
    QString password = m_ui->lineEdit_CertPwd->text();
    if (!CertificateFieldsFilled(file, password)) return;
    QByteArray ansi = QStringToAnsi(password);
    // The lambda borrows file and ansi by reference and runs inside this call, so ansi must not be
    // wiped until the call returns.
    const EnvelopeCheck result = CheckEnvelopeAnswer(
        m_stream.Get(), m_path, XK::kEnvelopeOpenCertificate,
        [&](XK::CEnvParser& parser) { return parser.CheckCertificate(file.toStdWString(), ansi.constData()); });
    WipeBytes(ansi);
    // Done ahead of the branches because both failures leave the function below.
    if (result != EnvelopeCheck::kPassed) WipeText(password);
    if (result == EnvelopeCheck::kNotThisEnvelope) {
        ShowPromptMessage(EnvelopeOpenFailedText());
        QDialog::reject();
        return;
    }
    if (result == EnvelopeCheck::kRefused) {
        ShowPromptMessage(QStringLiteral("证书密码错误或者证书错误，请确认。"));
        return;
    }
    // Stored as a pair just before accept(), so leaving by Esc finds both members still empty.
    m_certificateFile = file;
    WipeText(m_certificatePassword);
    m_certificatePassword = std::move(password);
    accept();
}

void CEnvelopeCertDlg::on_toolButton_Cancel_clicked() {
    m_certificateFile.clear();
    WipeText(m_certificatePassword);
    QDialog::reject();
}
