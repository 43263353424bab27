/*
 * Signs the active OFD document with a certificate file and checks such signatures again.
 * AddDigitalSign handles the user's side and leaves the work to WriteDigitalSign, which adds a
 * signature to the document's model, has a maker build the signed package in memory with the proxy
 * for digests, then stores the signed value. VerifyDigitalSign turns the code of CheckDigitalSign
 * and the answer of IsSignerTrusted into one status. Signing and checking hash through the same
 * functions, so a change there affects both. The model is shared state: a signing that fails takes
 * its new entry out again.
 */
#include "seal/CDigitalSign_OFD_ToolHandler.h"

#include <algorithm>
#include <memory>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "app/IQD_ProviderMgr.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadSignMaker.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/seal/Oes.h"
#include "seal/CDigitalSign_SignProxy.h"
#include "seal/CSeal_Verify.h"
#include "seal/CSeal_VerifyInfoDlg.h"
#include "seal/CSeal_VerifyResultDlg.h"
#include "seal/CSelectCertDlg.h"
#include "seal/ReplaceDocumentFile.h"
#include "seal/TrustedCertStore.h"
#include "seal/CQD_Seal_Instance.h"

namespace {

const QString kGeneralLog = QStringLiteral("OFD_General");
const QString kSealLog = QStringLiteral("OFD_Seal");

QString Tr(const char* text) { return QObject::tr(text); }

QWidget* MainWindow(IQD_App* app) { return app ? app->GetMainWindow() : nullptr; }

// Null without an application or active document, and also when the active document is of another
// type, so callers need only one test.
IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return dynamic_cast<IQD_OFD_Document*>(app ? app->GetActiveDocument() : nullptr);
}

// A package path without its leading "/".
std::wstring Relative(std::wstring path) {
    while (!path.empty() && path.front() == L'/') path.erase(path.begin());
    // All leading slashes are gone by now, so "/Doc_0/Document.xml" and "Doc_0/Document.xml"
    // compare equal when coverage is tested.
    return path;
}

// Takes the certificate out of the PKCS#7 value itself. Without a signed value the result is
// empty, which IsSignerTrusted treats as not trusted.
std::vector<uint8_t> SignerCertificate(XK::CSign* sign) {
    std::vector<uint8_t> value, certificate;
    sign->GetSignedValue(value);
    if (!value.empty()) XK::GetPkcs7SignerCert(value.data(), static_cast<int>(value.size()), certificate);
    return certificate;
}

// What the detail dialog shows of a certificate signature.
SealVerifyInfo RecordOf(XK::CSign* sign, int result) {
    SealVerifyInfo record;
    record.company = QString::fromStdWString(sign->GetCompany());
    record.providerName = QString::fromStdWString(sign->GetProviderName());
    record.version = QString::fromStdWString(sign->GetVersion());
    record.checkMethod = QString::fromStdWString(sign->GetCheckMethod());
    record.signatureMethod = QString::fromStdWString(sign->GetSignatureMethod());
    record.signatureDateTime = QString::fromStdWString(sign->GetSignatureDateTime());
    record.signerCertificate = SignerCertificate(sign);
    record.result = result;
    return record;
}

// The signed copy into the sibling temporary file made for it.
bool WriteFile(const QString& path, const std::string& bytes) {
    XK::CStreamRef file = XK::OpenSiblingTempStream(path.toStdWString());
    // The flush counts too: a copy that was written but not flushed is reported as failed, and the
    // caller then drops it.
    return file && file->WriteBlock(bytes.data(), 0, bytes.size()) && file->Flush();
}

// The last signature of the list goes again (its stored parts marked
// deleted when asked).
void RemoveLastSignature(XK::CDocument* model, bool deleteFiles) {
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    // AddSign(-1) is undone here by position, so this must run before another signature is added
    // to the list.
    if (signs && signs->GetSignCount() > 0) signs->DeleteSign(signs->GetSignCount() - 1, deleteFiles);
}

}  // namespace

void CDigitalSign_OFD_ToolHandler::Deactivate() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    document->UpdateView(true);
    if (IQD_PageView* view = document->GetCurrentPageView())
        if (QWidget* display = view->GetDisplayView()) display->update();
}

bool CDigitalSign_OFD_ToolHandler::AddDigitalSign() {
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return false;
    const QString path = document->GetSourceFileName();
    // An embedded reader may hold a document without a file. There is then nothing to lock or
    // replace, and the signed package stays in memory.
    const bool inMemory = m_app->IsEmbedded() && path.isEmpty();
    // Tested before the certificate dialog, so the user does not enter a password for a file that
    // cannot be replaced.
    if (!inMemory && IsFileLocked(path)) {
        ShowMessageBox(MainWindow(m_app), Tr("无法进行数字签名。请确认文档是否是只读或者其他应用程序正在使用。"),
                       kIconInformation);
        return false;
    }
    CSelectCertDlg dialog(m_app, MainWindow(m_app));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString certPath = dialog.GetCertPath();
    // A copy that is not const, because it is wiped below as soon as the signing returns, whether
    // it succeeded or not.
    std::string password = dialog.GetPassword();

    int result = 0;
    QString temp;
    if (inMemory) {
        XK::CStreamRef stream;
        result = WriteDigitalSign(QString(), certPath, password, false, &stream);
    } else {
        // The signed copy is written beside the document's file and put in
        // place only when whole: the document's file is never lost.
        temp = QString::fromStdWString(XK::OpenSiblingTempFile(path.toStdWString()));
        // An empty name means that no temporary file could be made; it must not reach
        // WriteDigitalSign, where an empty output selects the memory stream.
        result = temp.isEmpty() ? -1 : WriteDigitalSign(temp, certPath, password, false, nullptr);
    }
    XK::WipeString(password);
    if (result != 0) {
        // A failed signing can leave the temporary file beside the document, so it is removed
        // here.
        if (!temp.isEmpty()) QFile::remove(temp);
        ShowMessageBox(MainWindow(m_app), Tr("添加数字签名失败"), kIconInformation);
        return false;
    }
    // The memory case skips this step, since WriteDigitalSign has already moved the parser to the
    // signed copy.
    if (!inMemory && !ReplaceDocumentFile(document, temp)) {
        ShowMessageBox(MainWindow(m_app), Tr("由于文件权限或其他原因，导致数字签名失败！"), kIconInformation);
        // The signing itself succeeded, so the model lists a signature that the document's file
        // does not have. It is taken out together with its stored parts.
        RemoveLastSignature(document->GetSdkDocument(), true);
        return false;
    }
    WriteLog(QStringLiteral("CDigitalSign_OFD_ToolHandler::AddDigitalSign end"), kGeneralLog);
    ShowMessageBox(MainWindow(m_app), Tr("数字签名添加成功！"), kIconInformation);
    return true;
}

// Everything that can fail without touching the model comes first: the document, the certificate
// file, the password and the signing method. After AddSign, a failure has to go through
// RemoveLastSignature. The signed value comes last because it covers Signature.xml, which the
// maker must have produced by then.
int CDigitalSign_OFD_ToolHandler::WriteDigitalSign(const QString& output, const QString& certPath,
                                                   const std::string& password, bool listInReferences,
                                                   XK::CStreamRef* stream) {
    WriteLog(QStringLiteral("CDigitalSign_OFD_ToolHandler::AddDigitalSign begin"), kSealLog);
    IQD_OFD_Document* document = ActiveOfd(m_app);
    XK::CParser* parser = document ? document->GetParser() : nullptr;
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!parser || !model || (output.isEmpty() && !stream)) return -1;
    QFile certificate(certPath);
    if (!certificate.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pfx = certificate.readAll();
    std::string method;
    // An empty password is refused outright. A file and password that yield no signing method end
    // the call here, with no signature added yet.
    if (password.empty() ||
        XK::GetPfxSignMethod(reinterpret_cast<const uint8_t*>(pfx.constData()), static_cast<int>(pfx.size()),
                             password.c_str(), static_cast<int>(password.size()), method) != 0)
        return -1;
    int timeSize = 0;
    std::string time;
    // The first call, with a null buffer, asks for the size and the second fills the text. A
    // failure does not stop the signing; the time is then left empty.
    if (XK::GetSignTimeText(nullptr, &timeSize) == 0 && timeSize > 0) {
        time.resize(static_cast<size_t>(timeSize));
        if (XK::GetSignTimeText(time.data(), &timeSize) != 0) time.clear();
        // Cuts the buffer to the length reported by the second call. After a clear the smaller
        // size is 0, so the text stays empty.
        time.resize(std::min(time.size(), static_cast<size_t>(timeSize)));
    }

    // A document signed for the first time has no signature list yet, so one is created.
    XK::CSigns* signs = model->GetSignatures() ? model->GetSignatures() : model->CreateSignatures();
    XK::CSign* sign = signs ? signs->AddSign(-1) : nullptr;
    if (!sign) return -1;
    sign->SetType(L"Sign", true);
    sign->SetProviderName(XK::Utf8ToWide(kDigitalSignProvider));
    sign->SetCompany(L"Quenlark");
    sign->SetVersion(L"1");
    sign->SetSignatureDateTime(XK::Utf8ToWide(time));
    sign->SetSignatureMethod(XK::Utf8ToWide(method));
    sign->SetCheckMethod(L"1.2.156.10197.1.401");
    signs->SetIncludeListInReferences(listInReferences);

    std::unique_ptr<XK::CReadSignMaker> maker(XK::CreateReadSignMaker(parser));
    CDigitalSign_SignProxy proxy(m_app, QString());
    // The package is built in memory and goes to the output only after the maker has closed, so a
    // failed signing writes nothing there.
    XK::CStreamRef signed_ = XK::CreateNamedMemoryStreamShared(L"tempSign.ofd");
    int result = maker ? maker->Start(signed_.Get(), sign, &proxy) : -1;
    if (result == 0) result = maker->Continue();
    WriteLog(QStringLiteral("CDigitalSign_OFD_ToolHandler::AddDigitalSign 1"), kSealLog);
    if (result == 0) {
        // GetSignValue reads Signature.xml back through the signature and sets result itself. The
        // value is stored only if that went well; -3 says it could not be stored.
        const std::vector<uint8_t> value = proxy.GetSignValue(sign, certPath, password, result);
        if (result == 0 && !sign->SetSignedValue(value.data(), value.size())) result = -3;
    }
    // Close runs after a failure as well, but its code counts only when no earlier step failed, so
    // the first error is the one returned.
    const int closed = maker ? maker->Close() : 0;
    if (result == 0) result = closed;
    maker.reset();
    std::string bytes;
    if (result == 0 && !output.isEmpty() && (!XK::ReadWholeStream(signed_.Get(), bytes) || !WriteFile(output, bytes)))
        result = -3;
    if (result != 0) {
        // Here the stored parts are not marked deleted, unlike in AddDigitalSign after a failed
        // replacement.
        RemoveLastSignature(model, false);
        WriteLog(QStringLiteral("CDigitalSign_OFD_ToolHandler::AddDigitalSign 2"), kSealLog);
        return result;
    }
    WriteLog(QStringLiteral("CDigitalSign_OFD_ToolHandler::AddDigitalSign 2"), kSealLog);
    // The stream is not null here, because an empty output without a stream was refused at the
    // start.
    if (output.isEmpty()) {
        // The document lets go of its file; its package is read from the
        // signed copy from now on.
        document->CloseStream();
        parser->Reopen(signed_.Get());
        *stream = signed_;
    }
    WriteLog(QStringLiteral("CDigitalSign_OFD_ToolHandler::AddDigitalSign end"), kSealLog);
    return 0;
}

// Runs in three stages and stops at the first that fails: coverage of the document's parts, the
// check value of each referenced part, then the PKCS#7 value over Signature.xml.
int CDigitalSign_OFD_ToolHandler::CheckDigitalSign(XK::CDocument* document, XK::CSign* sign) {
    if (!sign) return 2;
    // The References must cover Document.xml and every page: a signature
    // over fewer parts protects nothing of what it leaves out.
    std::set<std::wstring> covered;
    for (int i = 0; i < sign->GetReferenceCount(); ++i)
        if (XK::CSignRef* ref = sign->GetReference(i)) covered.insert(Relative(ref->GetFileRef()));
    // Without a document the coverage of pages is not tested, and only the demand for at least one
    // reference remains.
    if (document) {
        if (!covered.count(Relative(document->GetDocRootPath()))) return 2;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            const XK::CPage* page = document->GetPage(i);
            if (!page || !covered.count(Relative(page->GetPartPath()))) return 2;
        }
    }
    // With no references the loop below would have nothing to compare and would pass.
    if (covered.empty()) return 2;
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        XK::CSignRef* ref = sign->GetReference(i);
        XK::CStreamRef part = ref ? ref->OpenFile() : XK::CStreamRef();
        const std::wstring value = Sm3CheckValue(part.Get());
        // An empty value means the part could not be read and counts as changed, even if the
        // stored check value is empty too. This test also comes first because a null reference
        // gives an empty value, so ref is not used then.
        if (value.empty() || value != ref->GetCheckValue()) return 2;
    }
    XK::CStreamRef file = sign->ReadSignatureFile();
    const std::vector<uint8_t> digest = Sm3OfStream(file.Get());
    if (digest.empty()) return -1;
    std::vector<uint8_t> value;
    sign->GetSignedValue(value);
    // The verifier gets the digest, not the file, just as GetSignValue hands the digest to the
    // signer. Both must stay that way to agree.
    return XK::VerifyPkcs7Signature(digest.data(), static_cast<int>(digest.size()), value.data(),
                                    static_cast<int>(value.size()), 1);
}

// Needs the module, a certificate in the value and a zero from the store check; if one of them
// fails, the signer is not trusted.
bool CDigitalSign_OFD_ToolHandler::IsSignerTrusted(XK::CSign* sign) const {
    const std::vector<uint8_t> certificate = sign ? SignerCertificate(sign) : std::vector<uint8_t>();
    return m_module && !certificate.empty() &&
           CheckCertificateInStore(m_module->GetCertificateHolder(), certificate.data(),
                                   static_cast<int>(certificate.size())) == 0;
}

bool CDigitalSign_OFD_ToolHandler::VerifyDigitalSign(XK::CSign* sign, int& status, bool show) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    // Comes before every other check. The message is shown and the event posted even when show is
    // false, and the signature itself is not examined.
    if (document && document->IsModified()) {
        IQD_ProviderMgr* providers = m_app->GetProviderMgr();
        if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr)
            provider->PostSealEvent(QStringLiteral("0"), QStringLiteral("verify"), QStringLiteral("sealId"), QString());
        ShowMessageBox(MainWindow(m_app), Tr("警告：文档在数字签名后进行过修改。"), kIconInformation);
        status = kDigitalSignModified;
        return false;
    }
    std::vector<uint8_t> value;
    if (sign) sign->GetSignedValue(value);
    // A null signature ends here as well, with the same status as one without a value.
    if (value.empty()) {
        status = kDigitalSignNoValue;
        return false;
    }
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    const int result = CheckDigitalSign(ofd ? ofd->GetSdkDocument() : nullptr, sign);
    const bool valid = result == 0;
    // Trust is asked only of a valid signature. Every nonzero check code becomes status 2, so -1
    // and 2 look alike to the caller. An unknown signer gives status 4 while the method still
    // returns true, so a caller that cares about trust must read status.
    status = !valid ? kDigitalSignChanged : IsSignerTrusted(sign) ? kDigitalSignValid : kDigitalSignSignerUnknown;
    if (show) {
        CSeal_VerifyResultDlg dialog(m_app, valid, false, QString(), false, MainWindow(m_app));
        if (dialog.exec() == QDialog::Accepted) {
            // The record keeps the raw check code instead of the status. The details dialog gets
            // its address, and the record outlives the dialog because exec returns first.
            const SealVerifyInfo record = RecordOf(sign, result);
            CSeal_VerifyInfoDlg details(m_app, &record, valid, MainWindow(m_app));
            details.exec();
        }
    }
    return valid;
}
