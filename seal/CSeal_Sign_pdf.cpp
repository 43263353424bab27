// Applying a seal to a PDF document: a GM signature field written by the PDF
// signature writer over the document's bytes, its byte ranges' SM3 digest
// signed by the provider, the value written into the field's room.
#include <cstring>

#include <QCoreApplication>
#include <QImage>
#include <QFile>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/SafeSave.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/seal/PdfSignature.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CSeal_Sign.h"
#include "seal/OesProvider.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");
// The length passed with this name is 13, the nine letters, the dot and the three letters of the
// extension, so the terminating NUL stays out of what is signed. Change both constants together.
constexpr char kDocumentProperty[] = "Signature.xml";
constexpr int kDocumentPropertyLength = 13;

void Inform(const QString& text) { ShowMessageBox(nullptr, text, kIconInformation); }

}  // namespace

// Returns null for a null picture or when the bitmap cannot be created, so callers must test the
// result. The caller owns the bitmap.
std::unique_ptr<XK::CFX_DIBitmap> SealBitmapOf(const QImage& picture) {
    if (picture.isNull()) return nullptr;
    // The conversion fixes the layout at four bytes a pixel, which the row size below relies on
    // whatever format the picture came in.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<XK::CFX_DIBitmap> bitmap =
        XK::CFX_DIBitmap::Create(image.width(), image.height(), XK::DibFormat::kBgra);
    if (!bitmap) return nullptr;
    // Premultiplied ARGB32 is B, G, R, A in memory, the bitmap's own order.
    const size_t row = static_cast<size_t>(image.width()) * 4;
    // Copying goes row by row because the two images may pad their rows differently. For a picture
    // 100 pixels wide, 400 bytes are copied per row and any padding is left alone.
    for (int y = 0; y < image.height(); ++y) std::memcpy(bitmap->GetScanline(y), image.constScanLine(y), row);
    return bitmap;
}

// The sealed document is built in memory and handed out only after the signature value is in its
// place, so a refusal by the provider leaves neither output touched. Returns 0, one of the
// kAddSeal codes, or the provider's own non-zero code unchanged.
int CSeal_Sign::AddSeal_PDF(const XK::CFX_DIBitmap* picture, XK::CStreamRef sealFile,
                            std::shared_ptr<const SealInfo> seal, int pageIndex, const XK::CFX_RectF& stampRect,
                            const QString& outputPath, XK::CStreamRef* outputSlot, int rotation) {
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal_PDF Begin"), kSealLog);
    sealFile.Reset();  // the PDF field carries only the picture
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(m_app ? m_app->GetActiveDocument() : nullptr);
    XK::IFileStream* source = pdf ? pdf->GetFileStream() : nullptr;
    // The null source covers a missing application, no active document, a document that is not a
    // PDF and a PDF without a stream.
    if (!source || !seal) return kAddSealRefused;
    // Resolved before the field is built, so a provider without this function ends the call before
    // any output exists.
    auto sign = m_libraries ? m_libraries->Resolve<OES_Sign_Fn>(m_provider, "OES_Sign") : nullptr;
    if (!sign) return kAddSealNoSign;
    const QByteArray method = GetSignMethod();
    GetDigestMethod();  // the digest is SM3 whatever the provider names

    uint8_t digest[32] = {};
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"tempSign.pdf");
    int64_t contentsOffset = 0;
    int64_t contentsLength = kPdfContentsRoom;
    // This call yields what the later steps need: the digest to sign and the offset of the room
    // for the value. The room must be reserved before signing, since the byte ranges that are
    // digested depend on where it lies.
    const XK::PdfSignStatus added = XK::AddPDFSignature(
        source, pageIndex, L"GM.PKILite", L"GM.eSeal", picture, stampRect.left, stampRect.top, stampRect.width,
        stampRect.height, output.Get(), digest, contentsOffset, contentsLength, rotation);
    if (added != XK::PdfSignStatus::kOk) {
        WriteLog(QStringLiteral("CSeal_Sign::AddSeal_PDF AddPDFSignature failed %1").arg(static_cast<int>(added)),
                 kSealLog);
        return kAddSealFailed;
    }
    // Taken once, outside the lambda, so that both provider calls below sign the same time.
    const QByteArray time = GetSignDateTime();
    const QByteArray id = seal->sealId;
    // The pointers are borrowed from the arrays, so id, method and time must stay alive until the
    // provider calls are over.
    auto data = [](const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); };
    auto length = [](const QByteArray& bytes) { return static_cast<int>(bytes.size()); };
    OesCallStage stage = OesCallStage::kNone;
    std::vector<uint8_t> value;
    // The lambda runs first without a buffer to learn the size and then with one to get the value.
    // The stage records which of the two calls refused.
    const int result = CallOesOutput(
        [&](unsigned char* buffer, int* size) {
            const int r = sign(data(id), length(id), reinterpret_cast<const unsigned char*>(kDocumentProperty),
                               kDocumentPropertyLength, digest, 32, data(method), length(method), data(time),
                               length(time), buffer, size);
            if (!buffer) WriteLog(QStringLiteral("CSignProvider::GetSignValue OES_Sign res=%1").arg(r), kSealLog);
            return r;
        },
        value, &stage);
    if (result != 0) {
        const QString text = m_libraries->GetErrorMessage(m_provider, result);
        // On the first call a refusal without a text is shown only when it is a cancellation; any
        // other code without a text goes to the log alone.
        if (stage == OesCallStage::kFirst) {
            WriteLog(QStringLiteral("errcode=%1, errmsg=%2").arg(result).arg(text), kSealLog);
            if (!text.isEmpty())
                Inform(text);
            else if (result == kOesCancelled)
                Inform(QCoreApplication::translate("CSeal_Sign", "用户进行了取消或其它操作"));
        } else {
            // The second call's refusal is shown even without a text.
            Inform(text);
        }
        return result;
    }
    // A value that does not fit the room is refused: written over the file
    // it would break the document.
    if (value.empty() || static_cast<int64_t>(value.size()) > contentsLength ||
        XK::WriteSignatureContents(output.Get(), value.data(), value.size(), contentsOffset, contentsLength) !=
            XK::PdfSignStatus::kOk)
        return kAddSealFailed;
    // A path takes precedence: when one is given, outputSlot is not set. Without a path the slot
    // receives the in-memory stream.
    if (!outputPath.isEmpty()) {
        XK::CStreamRef file = XK::OpenSiblingTempStream(outputPath.toStdWString());
        std::string bytes;
        if (!file || !XK::ReadWholeStream(output.Get(), bytes) ||
            !file->WriteBlock(bytes.data(), 0, bytes.size()) || !file->Flush()) {
            file.Reset();
            QFile::remove(outputPath);
            return kAddSealFailed;
        }
    } else if (outputSlot) {
        *outputSlot = output;
    }
    WriteLog(QStringLiteral("CSeal_Sign::AddSeal_PDF End"), kSealLog);
    return 0;
}
