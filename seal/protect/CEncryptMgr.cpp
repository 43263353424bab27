/*
 * Turns each request into one modal dialog run and leaves checking the answer to the dialog. A
 * package prompt fills members that the matching getter then empties, so the getter works once per
 * accepted prompt: a second call hands over empty strings. Owner and envelope answers go straight
 * back to the caller.
 */
#include "seal/protect/CEncryptMgr.h"

#include "app/IQD_App.h"
#include "seal/protect/CCertDlg.h"
#include "seal/protect/CEnvelopeCertDlg.h"
#include "seal/protect/CEnvelopePwdDlg.h"
#include "seal/protect/CPasswordDlg.h"
#include "seal/protect/PromptDialogSupport.h"

namespace {

// Hands a kept secret over: the caller's text takes it, ours is emptied.
void HandOver(QString& kept, QString& out) {
    // Wiped first, since the assignment would drop the caller's previous text without overwriting
    // it.
    WipeText(out);
    out = kept;
    // Shared with out now; emptying ours leaves out whole.
    kept.clear();
}

}  // namespace

CEncryptMgr::CEncryptMgr(IQD_App* app) : m_app(app) {}

CEncryptMgr::~CEncryptMgr() {
    ForgetCertificate();
    WipeText(m_password);
}

QWidget* CEncryptMgr::Parent() const { return m_app ? m_app->GetMainWindow() : nullptr; }

void CEncryptMgr::ForgetCertificate() {
    m_certificateFile.clear();
    WipeText(m_certificatePassword);
}

// The old pair goes before the dialog runs, so a cancelled prompt leaves both members empty and
// not the answer for an earlier document.
bool CEncryptMgr::PromptCertificate(XK::CEncrypter* encrypter) {
    ForgetCertificate();
    CCertDlg dialog(m_app, encrypter, Parent());
    if (dialog.exec() != QDialog::Accepted) return false;
    m_certificateFile = dialog.GetCertificateFile();
    m_certificatePassword = dialog.GetCertificatePassword();
    return true;
}

bool CEncryptMgr::RunPasswordPrompt(XK::CEncrypter* encrypter) {
    WipeText(m_password);
    CPasswordDlg dialog(m_app, encrypter, false, Parent());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The copy shares its buffer with the dialog's string. The dialog's destructor then finds the
    // text shared and only lets go of it, so m_password stays whole.
    m_password = dialog.GetPassword();
    return true;
}

bool CEncryptMgr::PromptPassword() { return RunPasswordPrompt(nullptr); }

bool CEncryptMgr::PromptPassword(XK::CEncrypter* encrypter) { return RunPasswordPrompt(encrypter); }

bool CEncryptMgr::PromptOwnerPassword(XK::CEncrypter* encrypter, QString& password) {
    CPasswordDlg dialog(m_app, encrypter, true, Parent());
    if (dialog.exec() != QDialog::Accepted) return false;
    password = dialog.GetPassword();
    return true;
}

void CEncryptMgr::GetCertificate(QString& certificateFile, QString& certificatePassword) {
    certificateFile = m_certificateFile;
    m_certificateFile.clear();
    HandOver(m_certificatePassword, certificatePassword);
}

void CEncryptMgr::GetPassword(QString& password) { HandOver(m_password, password); }

// An empty result means no answer, as the dialog does not accept an empty password.
QString CEncryptMgr::PromptEnvelopePassword(XK::IFileStream* stream) {
    CEnvelopePwdDlg dialog(m_app, stream, Parent());
    return dialog.exec() == QDialog::Accepted ? dialog.GetPassword() : QString();
}

QString CEncryptMgr::PromptEnvelopePassword(const QString& path) {
    CEnvelopePwdDlg dialog(m_app, path, Parent());
    return dialog.exec() == QDialog::Accepted ? dialog.GetPassword() : QString();
}

// Both outputs stay as passed in unless the dialog accepts, so a caller that has to notice a
// cancel passes empty strings.
void CEncryptMgr::PromptEnvelopeCertificate(XK::IFileStream* stream, QString& certificateFile,
                                            QString& certificatePassword) {
    CEnvelopeCertDlg dialog(m_app, stream, Parent());
    if (dialog.exec() == QDialog::Accepted) dialog.GetCertificate(certificateFile, certificatePassword);
}

void CEncryptMgr::PromptEnvelopeCertificate(const QString& path, QString& certificateFile,
                                            QString& certificatePassword) {
    CEnvelopeCertDlg dialog(m_app, path, Parent());
    if (dialog.exec() == QDialog::Accepted) dialog.GetCertificate(certificateFile, certificatePassword);
}
