// The prompt service for protected documents (installed by the module
// "Doc_Encrypt" with IQD_App::SetEncryptService): the dialogs that ask for
// the password or certificate of an Encryptions.xml package, an envelope
// or a PDF file. A prompt given something to check against does not close
// on a wrong answer, so an accepted answer is a verified one. The service
// keeps only the last answers; remembering them per document is the open
// path's business. GUI thread only.
#pragma once

#include <QString>

namespace XK {
class CEncrypter;
class IFileStream;
}  // namespace XK

class IQD_EncryptMgr {
public:
    // The certificate prompt of a package's encrypter; on true the
    // encrypter is unlocked and GetCertificate has the answer.
    virtual bool PromptCertificate(XK::CEncrypter* encrypter) = 0;
    // A password without anything to check it against (PDF files).
    virtual bool PromptPassword() = 0;
    // The password prompt of a package's encrypter; on true the encrypter
    // is unlocked and GetPassword has the answer.
    virtual bool PromptPassword(XK::CEncrypter* encrypter) = 0;
    virtual bool PromptOwnerPassword(XK::CEncrypter* encrypter, QString& password) = 0;
    virtual void GetCertificate(QString& certificateFile, QString& certificatePassword) = 0;
    virtual void GetPassword(QString& password) = 0;
    // The envelope prompts, for a document given as bytes or as a path: the
    // verified password (empty when cancelled), or the verified certificate
    // file and password (left as they were when cancelled).
    virtual QString PromptEnvelopePassword(XK::IFileStream* stream) = 0;
    virtual QString PromptEnvelopePassword(const QString& path) = 0;
    virtual void PromptEnvelopeCertificate(XK::IFileStream* stream, QString& certificateFile,
                                           QString& certificatePassword) = 0;
    virtual void PromptEnvelopeCertificate(const QString& path, QString& certificateFile,
                                           QString& certificatePassword) = 0;
    virtual ~IQD_EncryptMgr() = default;
};
