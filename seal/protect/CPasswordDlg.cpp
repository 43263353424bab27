/*
 * Collects a password and, when there is an encrypter, tries it there before accepting; a failed
 * try empties the edit and leaves the dialog open. Cancel and Esc arrive at reject(), the close
 * box at closeEvent(), and both run Cancelled() so that an abandoned prompt leaves no password for
 * the caller.
 */
#include "seal/protect/CPasswordDlg.h"

#include <QCloseEvent>

#include "app/IQD_App.h"
#include "app/helpers/TextHelpers.h"
#include "ofd/package/CEncrypter.h"
#include "seal/protect/PromptDialogSupport.h"
#include "ui_CPasswordDlg.h"

CPasswordDlg::CPasswordDlg(IQD_App* app, XK::CEncrypter* encrypter, bool ownerMode, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CPasswordDlg>()), m_app(app), m_encrypter(encrypter),
      m_ownerMode(ownerMode) {
    m_ui->setupUi(this);
    if (m_ownerMode) m_ui->label_2->setText(QStringLiteral("本文档是密码加密保护的文档，请输入所有者密码。"));
    PreparePromptDialog(app, this, {m_ui->lineEdit_Pwd}, nullptr, {m_ui->lineEdit_Pwd}, false);
}

CPasswordDlg::~CPasswordDlg() {
    WipeEdit(m_ui->lineEdit_Pwd);
    WipeText(m_password);
}

void CPasswordDlg::on_toolButton_Ok_clicked() {
    QString text = m_ui->lineEdit_Pwd->text();
    if (text.isEmpty()) {
        ShowPromptMessage(QStringLiteral("请输入密码。"));
        return;
    }
    // Without an encrypter this block is skipped and the text is accepted unchecked, in owner mode
    // too.
    if (m_encrypter) {
        QByteArray ansi = QStringToAnsi(text);
        bool opened = m_encrypter->OpenWithPassword(ansi.constData(), static_cast<size_t>(ansi.size()));
        WipeBytes(ansi);
        // The owner's password is the one that allows a decrypted copy.
        if (opened && m_ownerMode) opened = m_encrypter->CanExport();
        // Also taken in owner mode by a password that opens the document but leaves CanExport()
        // false; it is reported like a wrong one.
        if (!opened) {
            WipeText(text);
            WipeEdit(m_ui->lineEdit_Pwd);
            ShowPromptMessage(QStringLiteral("密码错误，请重新输入。"));
            return;
        }
    }
    WipeText(m_password);
    m_password = std::move(text);
    accept();
}

void CPasswordDlg::Cancelled() {
    WipeText(m_password);
    if (m_app) m_app->SetShowMessagesFlag(false);
}

void CPasswordDlg::on_toolButton_Cancel_clicked() { reject(); }

void CPasswordDlg::reject() {
    Cancelled();
    QDialog::reject();
}

void CPasswordDlg::closeEvent(QCloseEvent* event) {
    Cancelled();
    QDialog::closeEvent(event);
}
