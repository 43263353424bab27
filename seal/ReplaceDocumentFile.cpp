/*
 * Checks a signed copy against the open document and then swaps it in for the document's file. The
 * type of the document decides both the check and the way its file is closed and opened again. The
 * order is fixed: check while the old file is still open, close, commit, reopen, and clear the
 * modified mark only after a successful commit. Failures after the check are logged, and the
 * result tells only whether the file was replaced.
 */
#include "seal/ReplaceDocumentFile.h"

#include <unistd.h>

#include <memory>

#include <QFile>
#include <string>

#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SafeSave.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");

// The signatures of the package's first document as (count, ID of the last).
bool ReadSignatureList(XK::CDocument* document, int& count, uint32_t& lastId) {
    // A document without signatures counts as read, with count 0 and ID 0; only a null document
    // makes this return false.
    XK::CSigns* signs = document ? document->GetSignatures() : nullptr;
    count = signs ? signs->GetSignCount() : 0;
    XK::CSign* last = count > 0 ? signs->GetSign(count - 1) : nullptr;
    lastId = last ? last->GetID() : 0;
    return document != nullptr;
}

bool IsAcceptableOfdCopy(IQD_OFD_Document* document, const std::wstring& path) {
    int expectedCount = 0;
    uint32_t expectedId = 0;
    if (!ReadSignatureList(document->GetSdkDocument(), expectedCount, expectedId)) return false;
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(path, nullptr));
    if (!parser) return false;
    int count = 0;
    uint32_t lastId = 0;
    if (!ReadSignatureList(parser->GetDocument(XK::DocRef{0, -1}), count, lastId)) return false;
    // Comparing the count and the last ID catches a copy that lacks the newest signature: with
    // three signatures in memory, a copy that lists two is refused. Earlier signatures are not
    // compared one by one.
    return count == expectedCount && lastId == expectedId;
}

bool IsAcceptablePdfCopy(const std::wstring& path) {
    // Declared before pdf, so the stream is destroyed after the PDF document that was opened on
    // it.
    XK::CStreamRef file = XK::CStreamRef::Adopt(XK::OpenFileStream(path, XK::kFileReadOnly));
    if (!file || file->GetSize() == 0) return false;
    std::unique_ptr<XK::PdfDocument> pdf = XK::PdfDocument::Open(file.Get());
    // A locked PDF is accepted without looking at its page count; an unlocked one needs at least
    // one page.
    return pdf && (pdf->IsLocked() || pdf->GetPageCount() > 0);
}

}  // namespace

bool IsAcceptableSignedCopy(IQD_Base_Document* document, const QString& path) {
    if (!document || path.isEmpty()) return false;
    if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) return IsAcceptableOfdCopy(ofd, path.toStdWString());
    if (dynamic_cast<IQD_PDF_Document*>(document)) return IsAcceptablePdfCopy(path.toStdWString());
    return false;
}

bool ReplaceDocumentFile(IQD_Base_Document* document, const QString& temp) {
    if (temp.isEmpty()) return false;
    const std::wstring tempPath = temp.toStdWString();
    // A null document leaves the target empty and both casts null, so it takes the refusal branch
    // below, which also removes the temporary file.
    const QString target = document ? document->GetSourceFileName() : QString();
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    if (target.isEmpty() || (!ofd && !pdf) || !IsAcceptableSignedCopy(document, temp)) {
        WriteLog(QStringLiteral("ReplaceDocumentFile: the signed copy is refused"), kSealLog);
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    // Exactly one of ofd and pdf is set from here on, as the check above refused everything else.
    if (ofd)
        ofd->CloseStream();
    else
        pdf->CloseStream();
    const bool committed = XK::CommitSiblingTempFile(tempPath, target.toStdWString());
    if (!committed) WriteLog(QStringLiteral("ReplaceDocumentFile: the signed copy could not be put in place"), kSealLog);
    // The file is opened again either way: the new one, or the unchanged one
    // the document was read from.
    bool reopened = false;
    if (ofd)
        reopened = ofd->OpenStream(target, committed ? 0 : 1);
    else
        reopened = pdf->Reopen(target, false);
    // A failed reopen does not change the result: after a commit the new file is in place, so the
    // caller still gets true.
    if (!reopened) WriteLog(QStringLiteral("ReplaceDocumentFile: the document's file did not open again"), kSealLog);
    if (committed) document->ClearModified();
    return committed;
}
