// Applying a seal to an OFD document: the signature built through the OFD
// library's signature maker with the provider making the digests and the
// signed value, and the cross-page seal of the whole document.
#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/FileHelpers.h"
#include "app/helpers/TextHelpers.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadSignMaker.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/SafeSave.h"
#include "ofd/page/CPage.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_SignProxy.h"
#include "seal/ReplaceDocumentFile.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");

std::wstring ProviderText(const QByteArray& bytes) { return OesText(bytes).toStdWString(); }

}  // namespace

// Wraps BuildOfdSeal so that each of its early returns passes through one cleanup. A refusal
// before the output is opened removes outputPath too, so it must name a file the caller can lose;
// SealOfdDocument passes the temporary file it has just made.
int CSeal_Sign::AddSeal_OFD(XK::CStreamRef sealFile, std::shared_ptr<const SealInfo> seal, int pageIndex,
                            const XK::CFX_RectF& stampRect, const QString& outputPath, bool crossPage,
                            const QString& signType, bool listReferenced, XK::CStreamRef* outputSlot,
                            int annotProtection) {
    const int result = BuildOfdSeal(std::move(sealFile), std::move(seal), pageIndex, stampRect, outputPath, crossPage,
                                    signType, listReferenced, outputSlot, annotProtection);
    // A failure leaves no output behind.
    if (result != 0 && !outputPath.isEmpty()) QFile::remove(outputPath);
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal_end"), kSealLog);
    return result;
}

// Works in three stages: checks made before the document is touched, building the signature in the
// document's list, then writing the package and signing. Once AddSign has succeeded, a failing
// return must call removeSignature first, or the document keeps a signature that was never
// completed.
int CSeal_Sign::BuildOfdSeal(XK::CStreamRef sealFile, std::shared_ptr<const SealInfo> seal, int pageIndex,
                             const XK::CFX_RectF& stampRect, const QString& outputPath, bool crossPage,
                             const QString& signType, bool listReferenced, XK::CStreamRef* outputSlot,
                             int annotProtection) {
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal_OFD begin"), kSealLog);
    const QByteArray signTime = GetSignDateTime();
    const QByteArray signMethod = GetSignMethod();
    if (signTime.isEmpty() || signMethod.isEmpty()) return kAddSealRefused;
    const QByteArray digestMethod = GetDigestMethod();
    if (digestMethod.isEmpty()) return kAddSealRefused;
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal  GetSignDateTime  GetSignMethod GetDigestMethod success"), kSealLog);

    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(active);
    XK::CDocument* document = ofd ? ofd->GetSdkDocument() : nullptr;
    const bool inMemory = outputPath.isEmpty();
    if (!document || !seal || (inMemory && !outputSlot)) return kAddSealRefused;
    // Without crossPage, index -1 and a 0 x 0 rectangle mean a cross-page seal, while index -1 and
    // 40 x 40 mean a single stamp on the current page. One positive side is enough for the single
    // stamp.
    const bool pageSeal = crossPage || (pageIndex == -1 && stampRect.width <= 0 && stampRect.height <= 0);
    const bool isSeal = signType == QLatin1String("Seal");
    // The stamps' page before anything changes: a seal on a page that is
    // not there, or a cross-page seal of a document without pages, is
    // refused.
    XK::CPage* page = nullptr;
    if (pageSeal) {
        if (document->GetPageCount() <= 0 || seal->imageInfo.width <= 0 || seal->imageInfo.height <= 0)
            return kAddSealRefused;
    } else if (isSeal) {
        if (pageIndex < 0) {
            IQD_PageView* current = active->GetCurrentPageView();
            pageIndex = current ? current->GetPageIndex() : 0;
        }
        page = document->GetPage(pageIndex);
        if (!page) return kAddSealRefused;
    }

    XK::CSigns* signs = document->GetSignatures();
    // Remembered so that a failure also takes away a list created here, while a list the document
    // already had stays even when it is empty.
    const bool newList = !signs;
    if (newList) signs = document->CreateSignatures();
    XK::CSign* sign = signs ? signs->AddSign(-1) : nullptr;
    // Takes the new signature (and a list made for it) out again.
    auto removeSignature = [&](bool deleteFiles) {
        const int index = signs->IndexOf(sign);
        if (index >= 0) signs->DeleteSign(index, deleteFiles);
        if (newList && signs->GetSignCount() == 0) document->RemoveSignatures();
    };
    if (!sign) {
        if (newList && signs) document->RemoveSignatures();
        return kAddSealRefused;
    }
    if (annotProtection == 1 || annotProtection == 2) sign->AddParameter(L"Protect_Annot", L"None");

    WriteLog(QStringLiteral("CSeal_Sign::AddSeal  GetProviderInfo  begin"), kSealLog);
    const int info = GetProviderInfo(sign);
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal  GetProviderInfo  end"), kSealLog);
    if (info != 0) {
        removeSignature(true);
        return info;
    }
    signs->SetIncludeListInReferences(listReferenced);
    sign->SetType(signType.toStdWString(), false);
    // The signature records decoded text here, while the proxy below gets the provider's raw
    // bytes. ComputeDigest uses those bytes; CheckDigest encodes this text again.
    sign->SetCheckMethod(ProviderText(digestMethod));
    sign->SetSignatureDateTime(ProviderText(signTime));
    sign->SetSignatureMethod(ProviderText(signMethod));
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal 3 "), kSealLog);

    if (pageSeal) {
        sign->SetSealFile(sealFile);
        LayoutPageSeal(document, sign, *seal);
    } else if (isSeal) {
        sign->SetSealFile(sealFile);
        // page is not null here: this branch runs only for a seal that is not cross-page, and that
        // case was refused above when the page was missing. A null stamp is caught by the count
        // below.
        if (XK::CStamp* stamp = sign->AddStampAnnot(page->GetID(), -1))
            stamp->SetBoundary({stampRect.left, stampRect.top, stampRect.width, stampRect.height});
    }
    // LayoutPageSeal returns nothing, so the count is how a layout that placed no stamp is
    // noticed.
    if (isSeal && sign->GetStampAnnotCount() == 0) {
        removeSignature(false);
        return kAddSealRefused;
    }
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal 4 "), kSealLog);
    if (annotProtection == 1 && isSeal) document->SetMaxUnitID(document->GetMaxUnitID() + 100000);

    std::unique_ptr<XK::CReadSignMaker> maker(XK::CreateReadSignMaker(document->GetParser()));
    CSeal_SignProxy proxy(m_app, m_provider);
    proxy.SetSeal(seal);
    proxy.SetDigestMethod(digestMethod);
    proxy.SetSignMethod(signMethod);
    proxy.SetSignDateTime(signTime);
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal 5 "), kSealLog);

    XK::CStreamRef output = inMemory ? XK::CreateNamedMemoryStreamShared(L"tempSign.ofd")
                                     : XK::OpenSiblingTempStream(outputPath.toStdWString());
    // Stays -3 unless the signing step below is reached, so a failed Start, Continue or part
    // digest needs no code of its own.
    int result = kAddSealFailed;
    bool written = false;
    if (maker && output && maker->Start(output.Get(), sign, &proxy) == 0) {
        // After a failed part digest the provider is not asked to sign, even when Continue
        // returned 0.
        written = maker->Continue() == 0 && !sign->HasDigestFailure();
        WriteLog(QStringLiteral("CSeal_Sign::AddSeal 6 "), kSealLog);
        if (written) {
            std::vector<uint8_t> value;
            int signResult = 0;
            // Must stand between Continue and Close: GetSignValue reads the Signature.xml that
            // exists once Continue is done, and the value has to be set before Close finishes the
            // package.
            if (proxy.GetSignValue(sign, value, signResult) && !value.empty())
                sign->SetSignedValue(value.data(), value.size());
            // A cancelled call gives 16, code 0 without a value gives -3, and only code 0 with a
            // value counts as success.
            result = signResult != 0 ? signResult : (value.empty() ? kAddSealFailed : 0);
        }
        WriteLog(QStringLiteral("CSeal_Sign::AddSeal 6-1 "), kSealLog);
        // Closed whatever happened, so that the maker lets the package go.
        const int closed = maker->Close();
        WriteLog(QStringLiteral("CSeal_Sign::AddSeal 6-2 "), kSealLog);
        // An earlier code is kept: a cancel (16) followed by a failing Close is still reported as
        // 16.
        if (result == 0 && (!written || closed != 0)) result = kAddSealFailed;
    }
    // The maker was given plain pointers to proxy and output, which as later locals would be
    // destroyed before it. Resetting it here ends it while both still exist.
    maker.reset();
    if (result == 0 && !inMemory && (!output->Flush() || output->GetSize() == 0)) result = kAddSealFailed;
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal 7 "), kSealLog);
    if (result != 0) {
        // The signature never happened: out of the list, and no output left.
        output.Reset();
        removeSignature(false);
        return result;
    }
    if (inMemory) {
        // The package is read from the signed copy in memory from now on.
        ofd->CloseStream();
        // Reopen gets a plain pointer; the slot assigned next keeps a reference after this
        // method's own one ends.
        document->GetParser()->Reopen(output.Get());
        *outputSlot = output;
    }
    return 0;
}

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CSeal_Sign", text); }

void Inform(IQD_App* app, const char* text) {
    ShowMessageBox(app ? app->GetMainWindow() : nullptr, Tr(text), kIconInformation);
}

}  // namespace

// The two late failures need different undoing: AddSeal_OFD takes its signature out itself when it
// fails, whereas after a failed replacement the signature is complete and has to be deleted here.
bool CSeal_Sign::SealOfdDocument(int pageIndex, const XK::CFX_RectF& boundary, bool crossPage) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    const std::shared_ptr<SealInfo> seal = m_currentSeal;
    IQD_OFD_Provider* provider = m_app && m_app->GetProviderMgr() ? m_app->GetProviderMgr()->GetOFDProvider() : nullptr;
    if (!model || !seal) {
        m_signing = false;
        return false;
    }
    const QString path = document->GetSourceFileName();
    // False only when the program is embedded and the document has no path; it is then sealed in
    // memory. A document with a path is sealed through its file even when embedded, and one
    // without a path is otherwise refused.
    const bool ownFile = !(m_app->IsEmbedded() && path.isEmpty());
    if (ownFile && path.isEmpty()) {
        m_signing = false;
        return false;
    }
    // Checked before any provider call: a file another program holds, and a
    // folder where the signed copy cannot be written beside the file.
    QString temp;
    if (ownFile) {
        // The document's own stream is closed first so that it is not taken for another program's,
        // and reopened before the answer is looked at, so that a refusal leaves the document open
        // too.
        ofd->CloseStream();
        const bool locked = IsFileLocked(path);
        ofd->OpenStream(path, 1);
        if (locked) {
            m_signing = false;
            Inform(m_app, "无法进行电子签章。请确认文档是否是只读或者其他应用程序正在使用。");
            return false;
        }
        temp = QString::fromStdWString(XK::OpenSiblingTempFile(path.toStdWString()));
        if (temp.isEmpty()) {
            m_signing = false;
            Inform(m_app, "由于文件权限或其他原因，导致签章失败！");
            return false;
        }
    }
    // Both states are read before AddSeal_OFD runs, since it can create the list and change the
    // document.
    const bool wasModified = document->IsModified();
    const bool hadList = model->GetSignatures() != nullptr;
    const QString sealId = AnsiToQString(seal->sealId);
    // A copy of the seal data: the signature keeps its seal file until the
    // next save, longer than the seal record may hold the same bytes.
    XK::CStreamRef sealFile = XK::CreateMemoryStreamCopy(seal->sealData.data(), seal->sealData.size());
    XK::CStreamRef memory;
    const int result = AddSeal_OFD(sealFile, seal, pageIndex, boundary, temp, crossPage, QStringLiteral("Seal"), false,
                                   ownFile ? nullptr : &memory, 0);
    auto restore = [&] {
        // A document that already had unsaved changes keeps its modified flag; only a flag raised
        // by the failed attempt is cleared.
        if (!wasModified) document->ClearModified();
    };
    if (result != 0) {
        m_signing = false;
        if (provider) provider->PostSealEvent(QStringLiteral("0"), QStringLiteral("sign"), QStringLiteral("sealId"), sealId);
        if (!temp.isEmpty()) QFile::remove(temp);
        restore();
        return false;
    }
    // Reports that the signing worked; the replacement of the file comes after it and posts no
    // event here.
    if (provider) provider->PostSealEvent(QStringLiteral("1"), QStringLiteral("sign"), QStringLiteral("sealId"), sealId);
    bool placed = true;
    if (ownFile && !ReplaceDocumentFile(document, temp)) {
        placed = false;
        Inform(m_app, "由于文件权限或其他原因，导致签章失败！");
        // The document in memory goes back to its unchanged file.
        XK::CSigns* signs = model->GetSignatures();
        // Takes the last entry for the new signature, which relies on AddSign(-1) in BuildOfdSeal
        // adding at the end.
        if (signs && signs->GetSignCount() > 0) signs->DeleteSign(signs->GetSignCount() - 1, true);
        if (!hadList && signs && signs->GetSignCount() == 0) model->RemoveSignatures();
        restore();
    }
    m_signing = false;
    return placed;
}

void CSeal_Sign::AddPageSeal() {
    m_signing = true;
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    SealOfdDocument(-1, XK::CFX_RectF{}, true);
    m_signing = false;
    // The view is refreshed whether or not the sealing succeeded, as the result is not used; only
    // a missing document skips it.
    if (!document) return;
    document->UpdateView(true);
    if (IQD_PageView* view = document->GetCurrentPageView())
        if (QWidget* widget = view->GetDisplayView()) widget->update();
}
