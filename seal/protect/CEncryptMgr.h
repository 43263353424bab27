// The prompt service for protected documents (IQD_EncryptMgr): each prompt
// runs its dialog modally on the stack, parented to the main window (none
// before there is one), and copies the answer out before the dialog goes.
//
// The service keeps the last accepted package password and certificate
// pair only until the open path takes them: GetPassword and GetCertificate
// hand them over and wipe the service's copy, and the next prompt of that
// kind and the destructor wipe them too. The owner-password and envelope
// prompts keep nothing. GUI thread only.
#pragma once

#include <QString>

#include "app/IQD_EncryptMgr.h"

class IQD_App;
class QWidget;

class CEncryptMgr : public IQD_EncryptMgr {
public:
    explicit CEncryptMgr(IQD_App* app);
    ~CEncryptMgr() override;
    CEncryptMgr(const CEncryptMgr&) = delete;
    CEncryptMgr& operator=(const CEncryptMgr&) = delete;

    bool PromptCertificate(XK::CEncrypter* encrypter) override;
    bool PromptPassword() override;
    bool PromptPassword(XK::CEncrypter* encrypter) override;
    bool PromptOwnerPassword(XK::CEncrypter* encrypter, QString& password) override;
    void GetCertificate(QString& certificateFile, QString& certificatePassword) override;
    void GetPassword(QString& password) override;
    QString PromptEnvelopePassword(XK::IFileStream* stream) override;
    QString PromptEnvelopePassword(const QString& path) override;
    void PromptEnvelopeCertificate(XK::IFileStream* stream, QString& certificateFile,
                                   QString& certificatePassword) override;
    void PromptEnvelopeCertificate(const QString& path, QString& certificateFile,
                                   QString& certificatePassword) override;

private:
    QWidget* Parent() const;
    bool RunPasswordPrompt(XK::CEncrypter* encrypter);
    void ForgetCertificate();

    IQD_App* m_app;
    QString m_certificateFile;
    QString m_certificatePassword;
    QString m_password;
};
