// Certificate signatures of OFD documents ("DigitalSign Tool"): the user
// signs the active document with a PKCS#12 file and its password (the
// signature "Sign" of the provider "Quenlark_digitalsign", SM3 check
// values, a detached PKCS#7 value over SM3 of Signature.xml), the signed
// package is put in place of the document's file, and such signatures are
// checked again: every referenced part, Document.xml and every page
// covered, the value over Signature.xml, and the signer's chain to a
// trusted root.
//
// Made by its callers for one call (the digital-signature command, the
// verifier's check of certificate signatures, the signature panel). GUI
// thread only.
#pragma once

#include <string>

#include <QString>

#include "docview/IQD_ToolHandler.h"
#include "ofd/package/IFileStream.h"

class CQD_Seal_Instance;
class IQD_App;

namespace XK {
class CDocument;
class CSign;
}  // namespace XK

// Statuses of VerifyDigitalSign.
enum DigitalSignStatus {
    kDigitalSignValid = 0,
    kDigitalSignModified = 1,
    kDigitalSignChanged = 2,
    kDigitalSignNoValue = 3,
    kDigitalSignSignerUnknown = 4,
};

inline constexpr char kDigitalSignProvider[] = "Quenlark_digitalsign";

class CDigitalSign_OFD_ToolHandler : public IQD_ToolHandler {
public:
    CDigitalSign_OFD_ToolHandler(IQD_App* app, CQD_Seal_Instance* module) : m_app(app), m_module(module) {}

    QString GetName() override { return QStringLiteral("DigitalSign Tool"); }
    // The document's views are drawn again.
    void Deactivate() override;

    // The whole command on the active OFD document: the file must not be
    // locked by another program, the user picks the certificate, the
    // document is signed and its file replaced. True when signed.
    bool AddDigitalSign();
    // Adds one certificate signature and writes the signed package to
    // output (a file), or, for an empty output and a given stream, into a
    // new memory stream that the document is read again from. 0 on success,
    // -1 when the certificate cannot be read, else the signing result; a
    // failure leaves no new signature.
    int WriteDigitalSign(const QString& output, const QString& certPath, const std::string& password,
                         bool listInReferences, XK::CStreamRef* stream);
    // Checks one certificate signature of the active document: true when
    // valid, with status 0 (4: valid, but the signer does not chain to a
    // trusted root); else 1 for a document changed since it was opened, 2
    // for a changed or uncovered part or a value that does not verify, 3
    // without signed value. With show, the result dialog, and the details
    // on request.
    bool VerifyDigitalSign(XK::CSign* sign, int& status, bool show);

    // The check alone: 0 valid; 2 when the References miss Document.xml or
    // a page, or a part is missing or changed (the value is not looked at);
    // -1 when Signature.xml cannot be read; else the PKCS#7 verifier's code.
    static int CheckDigitalSign(XK::CDocument* document, XK::CSign* sign);
    // Whether the PKCS#7 value's signer is one of the user's trusted
    // certificates or issued by one (the module's certificate holder).
    bool IsSignerTrusted(XK::CSign* sign) const;

private:
    IQD_App* m_app;
    CQD_Seal_Instance* m_module;
};
