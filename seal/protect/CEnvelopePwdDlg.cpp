/*
 * Takes a password for an envelope and tries it on each OK, through a parser that
 * CheckEnvelopeAnswer makes for that one try. Only a pass reaches m_password; a refusal returns to
 * the open dialog, and a document that no longer opens as expected ends it.
 */
#include "seal/protect/CEnvelopePwdDlg.h"

#include "app/helpers/TextHelpers.h"
#include "ofd/package/CEnvParser.h"
#include "seal/protect/EnvelopeCheck.h"
#include "seal/protect/PromptDialogSupport.h"
#include "ui_CEnvelopePwdDlg.h"

CEnvelopePwdDlg::CEnvelopePwdDlg(IQD_App* app, XK::IFileStream* stream, const QString& path, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CEnvelopePwdDlg>()), m_app(app),
      m_stream(XK::CStreamRef::Share(stream)), m_path(path) {
    m_ui->setupUi(this);
    QList<QWidget*> styled;
    // Only the path form styles the edit; the scaling is the same for both.
    if (!m_path.isEmpty()) styled.append(m_ui->lineEdit_Pwd);
    PreparePromptDialog(app, this, {m_ui->lineEdit_Pwd}, nullptr, styled, true);
}

CEnvelopePwdDlg::CEnvelopePwdDlg(IQD_App* app, XK::IFileStream* stream, QWidget* parent)
    : CEnvelopePwdDlg(app, stream, QString(), parent) {}

// The path must not be empty: the shared constructor and the check would then take the null stream
// as the source.
CEnvelopePwdDlg::CEnvelopePwdDlg(IQD_App* app, const QString& path, QWidget* parent)
    : CEnvelopePwdDlg(app, nullptr, path, parent) {}

CEnvelopePwdDlg::~CEnvelopePwdDlg() {
    WipeEdit(m_ui->lineEdit_Pwd);
    WipeText(m_password);
}

void CEnvelopePwdDlg::on_toolButton_Ok_clicked() {
    QString text = m_ui->lineEdit_Pwd->text();
    if (text.isEmpty()) {
        ShowPromptMessage(QStringLiteral("请输入密码。"));
        return;
    }
    QByteArray ansi = QStringToAnsi(text);
    const EnvelopeCheck result =
        CheckEnvelopeAnswer(m_stream.Get(), m_path, XK::kEnvelopeOpenPassword, [&](XK::CEnvParser& parser) {
            return parser.CheckPassword(ansi.constData(), static_cast<size_t>(ansi.size()));
        });
    WipeBytes(ansi);
    if (result == EnvelopeCheck::kNotThisEnvelope) {
        WipeText(text);
        ShowPromptMessage(EnvelopeOpenFailedText());
        QDialog::reject();
        return;
    }
    if (result == EnvelopeCheck::kRefused) {
        // Empties the local string only; the edit keeps its content, so the user can correct a
        // typing slip.
        WipeText(text);
        ShowPromptMessage(QStringLiteral("密码错误，请确认。"));
        return;
    }
    WipeText(m_password);
    m_password = std::move(text);
    accept();
}

void CEnvelopePwdDlg::on_toolButton_Cancel_clicked() {
    WipeText(m_password);
    QDialog::reject();
}
