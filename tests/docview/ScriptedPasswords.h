// Password prompts answered from a script, counting what is asked: the
// prompt service of the PDF tests.
#pragma once

#include <QString>
#include <QStringList>

#include "app/IQD_EncryptMgr.h"

namespace apptest {

class ScriptedPasswords : public IQD_EncryptMgr {
public:
    bool PromptCertificate(XK::CEncrypter*) override { return false; }
    bool PromptPassword() override {
        ++prompts;
        if (answers.isEmpty()) return false;
        kept = answers.takeFirst();
        return true;
    }
    bool PromptPassword(XK::CEncrypter*) override { return false; }
    bool PromptOwnerPassword(XK::CEncrypter*, QString&) override { return false; }
    void GetCertificate(QString&, QString&) override {}
    void GetPassword(QString& password) override { password = kept; }
    QString PromptEnvelopePassword(XK::IFileStream*) override { return {}; }
    QString PromptEnvelopePassword(const QString&) override { return {}; }
    void PromptEnvelopeCertificate(XK::IFileStream*, QString&, QString&) override {}
    void PromptEnvelopeCertificate(const QString&, QString&, QString&) override {}

    QStringList answers;  // one per prompt; none left cancels
    QString kept;
    int prompts = 0;
};

}  // namespace apptest
