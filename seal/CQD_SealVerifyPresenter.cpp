/*
 * Shows verification results to the user, in modal dialogs and in the signature panel. The dialogs
 * live on the stack, so the records they are given need to last only for the call. Panel updates
 * are dropped silently when no signature panel is found.
 */
#include "seal/CQD_SealVerifyPresenter.h"

#include "app/IQD_App.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CSeal_Verify.h"
#include "seal/CSeal_VerifyInfoDlg.h"
#include "seal/CSeal_VerifyResultDlg.h"

namespace {

// Null without an application, which leaves the dialogs without a parent.
QWidget* MainWindow(IQD_App* app) { return app ? app->GetMainWindow() : nullptr; }

}  // namespace

// Blocks until the dialog is closed; true means that it was accepted.
bool CQD_SealVerifyPresenter::ShowOneResult(bool verified, bool isSeal, bool isPdf, const QString& message,
                                            bool warning) {
    CSeal_VerifyResultDlg dialog(m_app, verified, isSeal, message, isPdf, MainWindow(m_app), warning);
    return dialog.exec() == QDialog::Accepted;
}

void CQD_SealVerifyPresenter::ShowInfo(const SealVerifyInfo& record, bool verified) {
    CSeal_VerifyInfoDlg dialog(m_app, &record, verified, MainWindow(m_app));
    dialog.exec();
}

void CQD_SealVerifyPresenter::ShowAllResults(bool allVerified, const QString& summary,
                                             const std::map<XK::CSign*, const SealVerifyInfo*>& records) {
    CSeal_VerifyResultAllDlg dialog(m_app, allVerified, summary, records, MainWindow(m_app));
    dialog.exec();
}

// The panel is looked up on every update, so no pointer to a closed panel is kept.
void CQD_SealVerifyPresenter::UpdateOfdItem(XK::CSign* sign, bool verified, int status) {
    if (CQD_SignPanelWidget* panel = FindSignaturePanel(m_app)) panel->UpdateOFDSignatureItem(sign, verified, status);
}

void CQD_SealVerifyPresenter::UpdatePdfItem(const XK::PdfObjectId& key, const QString& signer, bool verified) {
    if (CQD_SignPanelWidget* panel = FindSignaturePanel(m_app)) panel->UpdatePDFSignatureItem(key, signer, verified);
}
