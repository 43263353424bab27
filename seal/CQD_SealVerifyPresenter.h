// The seal module's presenter of verification results: the result,
// detail and all-signatures dialogs, parented to the main window, and the
// entries of the signature panel of the active document window. GUI thread
// only.
#pragma once

#include "seal/ISealVerifyPresenter.h"

class IQD_App;

class CQD_SealVerifyPresenter : public ISealVerifyPresenter {
public:
    explicit CQD_SealVerifyPresenter(IQD_App* app) : m_app(app) {}
    bool ShowOneResult(bool verified, bool isSeal, bool isPdf, const QString& message, bool warning) override;
    void ShowInfo(const SealVerifyInfo& record, bool verified) override;
    void ShowAllResults(bool allVerified, const QString& summary,
                        const std::map<XK::CSign*, const SealVerifyInfo*>& records) override;
    void UpdateOfdItem(XK::CSign* sign, bool verified, int status) override;
    void UpdatePdfItem(const XK::PdfObjectId& key, const QString& signer, bool verified) override;

private:
    IQD_App* m_app;
};
