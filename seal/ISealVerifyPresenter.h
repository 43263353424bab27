// How the verification service shows its results and tells the signature
// panel about them. The seal module holds one; the default shows texts in
// the application's message box, asks for no details and updates no panel
// entry. GUI thread only.
#pragma once

#include <map>

#include <QString>

#include "ofd/pdfext/PdfSignatures.h"

class IQD_App;
struct SealVerifyInfo;

namespace XK {
class CSign;
}

class ISealVerifyPresenter {
public:
    virtual ~ISealVerifyPresenter() = default;
    // The result of one signature (or the first step of all): true when the
    // user asks for the details. warning: valid, but who signed is not
    // established (shown with the warning picture, never the success one).
    virtual bool ShowOneResult(bool verified, bool isSeal, bool isPdf, const QString& message, bool warning) = 0;
    // The details of one record.
    virtual void ShowInfo(const SealVerifyInfo& record, bool verified) = 0;
    // The result of every signature of a document.
    virtual void ShowAllResults(bool allVerified, const QString& summary,
                                const std::map<XK::CSign*, const SealVerifyInfo*>& records) = 0;
    // The signature panel's entries.
    virtual void UpdateOfdItem(XK::CSign* sign, bool verified, int status) = 0;
    virtual void UpdatePdfItem(const XK::PdfObjectId& key, const QString& signer, bool verified) = 0;
};

// The default presenter over the application's message box.
class CDefaultSealVerifyPresenter : public ISealVerifyPresenter {
public:
    explicit CDefaultSealVerifyPresenter(IQD_App* app) : m_app(app) {}
    bool ShowOneResult(bool verified, bool isSeal, bool isPdf, const QString& message, bool warning) override;
    void ShowInfo(const SealVerifyInfo&, bool) override {}
    void ShowAllResults(bool, const QString&, const std::map<XK::CSign*, const SealVerifyInfo*>&) override {}
    void UpdateOfdItem(XK::CSign*, bool, int) override {}
    void UpdatePdfItem(const XK::PdfObjectId&, const QString&, bool) override {}

private:
    IQD_App* m_app;
};
