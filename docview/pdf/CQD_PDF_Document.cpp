/*
 * Stacks three layers: a stream over a file or over m_bytes, the parsed document reading that
 * stream, and the page objects the view loads from the document. Opening goes through OpenStream,
 * which may prompt for a password; Reload and Reopen go through Reparse, which uses the kept one.
 * Teardown runs from pages to document to stream. An empty m_source marks a document as untitled,
 * and the saving code branches on it to choose between m_bytes and the source.
 */
#include "docview/pdf/CQD_PDF_Document.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_EncryptMgr.h"
#include "app/SafeFileWriter.h"
#include "app/helpers/FileHelpers.h"
#include "docview/pdf/IQD_PDF_DocumentView.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/SafeSave.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

// SaveAs copies at most 1,048,576 bytes per round, so its buffer stays this small whatever the
// file size.
constexpr size_t kCopyChunk = size_t{1} << 20;

QString LockedTargetText() {
    return QObject::tr("无法保存为此文档。它可能是只读的，或者正在其他应用程序使用。请重命名文档或者在其他文件夹下保存。");
}

// The path with links and "..", resolved; the absolute path when the file
// does not exist yet.
QString CanonicalOrAbsolute(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// A read-only stream over the bytes, which must outlive it; constData keeps
// a shared buffer from being copied away under the stream.
XK::CStreamRef MemoryStreamOver(const QByteArray& bytes) {
    auto* data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.constData()));
    return XK::CStreamRef::Adopt(XK::CreateMemoryStream(data, static_cast<size_t>(bytes.size()), false));
}

}  // namespace

CQD_PDF_Document::CQD_PDF_Document(IQD_App* app) : m_app(app) {}

CQD_PDF_Document::~CQD_PDF_Document() {
    // The view's pages hold objects loaded from m_document, which reads through m_stream, so they
    // go in that order. m_view is a plain pointer: it must be set to null through SetDocumentView
    // before the view dies.
    if (m_view) {
        m_view->ReleasePdfPages();
    }
    m_document.reset();
    m_stream.Reset();
    XK::WipeString(m_password);
}

void CQD_PDF_Document::ShowMessage(const QString& text) {
    if (m_messages) {
        m_messages(text);
        return;
    }
    ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, text, kIconInformation);
}

bool CQD_PDF_Document::OpenStream(XK::CStreamRef stream) {
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
    if (!document) {
        return false;
    }
    // Unlock's result is not looked at; the loop asks IsLocked again, so a wrong password brings
    // the prompt back until one is accepted or the prompt is refused.
    while (document->IsLocked()) {
        IQD_EncryptMgr* prompts = m_app ? m_app->GetEncryptService() : nullptr;
        // Without the prompt service the open fails as any other does, and
        // the main window says so.
        if (!prompts) {
            return false;
        }
        // m_app needs no test here, since prompts is non-null only when m_app is.
        if (!prompts->PromptPassword()) {
            m_app->SetShowMessagesFlag(false);
            return false;
        }
        QString typed;
        prompts->GetPassword(typed);
        std::string utf8 = typed.toStdString();
        typed.fill(QChar(0));
        document->Unlock(utf8);
        XK::WipeString(utf8);
    }
    if (document->GetPageCount() <= 0) {
        return false;
    }
    // Members change only from here on, so a failed call leaves the earlier document, stream and
    // password in place. m_document is assigned before m_stream because that assignment destroys
    // the previous document, which must still have its own stream then.
    XK::WipeString(m_password);
    m_password = document->GetPasswordBytes();
    m_document = std::move(document);
    m_stream = std::move(stream);
    return true;
}

bool CQD_PDF_Document::OpenDocument(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), XK::kFileReadOnly));
    if (!stream) {
        return false;
    }
    if (!OpenStream(std::move(stream))) {
        return false;
    }
    m_source = path;
    m_bytes.clear();
    return true;
}

bool CQD_PDF_Document::OpenFromMemory(const char* data, qint64 size) {
    if (!data || size <= 0) {
        return false;
    }
    // The constructor copies the caller's bytes, so data may be freed after the call. Assigning to
    // m_bytes below keeps the same buffer address; changing m_bytes in place while the stream is
    // open would alter or move what it reads.
    QByteArray bytes(data, size);
    // The stream reads the document's own copy, which outlives it.
    XK::CStreamRef stream = MemoryStreamOver(bytes);
    if (!stream) {
        return false;
    }
    m_bytes = bytes;  // shares the buffer the stream reads
    if (!OpenStream(std::move(stream))) {
        m_bytes.clear();
        return false;
    }
    m_source.clear();
    return true;
}

// The old document goes before m_stream is replaced, since it reads from the old stream. On
// failure m_document stays null although m_stream already holds the new stream, and GetPageCount
// answers 0.
bool CQD_PDF_Document::Reparse(XK::CStreamRef stream) {
    if (m_view) {
        m_view->ReleasePdfPages();
    }
    m_document.reset();
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
    m_stream = std::move(stream);
    if (!document) {
        return false;
    }
    if (document->IsLocked() && !document->UnlockWithBytes(m_password)) {
        return false;
    }
    m_document = std::move(document);
    return true;
}

// Null means parsing m_bytes again. A given stream is read in full before anything is released,
// because it may be the one GetFileStream handed out; a failed read leaves the open document as it
// was. m_source is not touched, so a document from a file remains one although it now reads from
// memory.
bool CQD_PDF_Document::Reload(XK::IFileStream* stream) {
    if (stream) {
        std::string bytes;
        if (!XK::ReadWholeStream(stream, bytes)) {
            return false;
        }
        // A copy held like the bytes of a document opened from memory.
        QByteArray copy(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (m_view) {
            m_view->ReleasePdfPages();
        }
        m_document.reset();
        m_stream.Reset();
        m_bytes = copy;
    } else if (m_bytes.isEmpty()) {
        return false;
    }
    XK::CStreamRef memory = MemoryStreamOver(m_bytes);
    return memory && Reparse(std::move(memory));
}

// Lets go of the current stream before opening path, which may be the very file that was open. A
// failure therefore leaves no document. m_source is not updated to path.
bool CQD_PDF_Document::Reopen(const QString& path, bool /*flag*/) {
    if (m_view) {
        m_view->ReleasePdfPages();
    }
    m_document.reset();
    m_stream.Reset();
    XK::CStreamRef file = XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), XK::kFileReadOnly));
    return file && Reparse(std::move(file));
}

// Leaves m_source, m_bytes and m_password alone, so Reopen, or Reload(nullptr) for a document from
// memory, can bring the document back without a prompt.
void CQD_PDF_Document::CloseStream() {
    if (m_view) {
        m_view->ReleasePdfPages();
    }
    m_document.reset();
    m_stream.Reset();
}

int CQD_PDF_Document::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

// One granted bit is enough: with the word 0x4, bits 0xC passes. With no document the word counts
// as all ones, yet bits of 0 still fails.
bool CQD_PDF_Document::HasPermission(uint32_t bits) {
    const uint32_t word = m_document ? m_document->GetPermissionWord() : 0xFFFFFFFFu;
    return (bits & word) != 0;
}

void CQD_PDF_Document::RefreshPages() {
    if (m_view) {
        m_view->ClearSelectionsAndRepaint();
    }
}

void CQD_PDF_Document::UpdateView(bool refresh) {
    if (m_view) {
        m_view->MarkDirty(refresh);
    }
}

IQD_PageView* CQD_PDF_Document::GetCurrentPageView() { return m_view ? m_view->GetCurrentPageView() : nullptr; }

IQD_PageView* CQD_PDF_Document::GetPageViewAt(int pageIndex) {
    return m_view ? m_view->GetPageViewAt(pageIndex) : nullptr;
}

// ---- saving -------------------------------------------------------------------------------

bool CQD_PDF_Document::ReadOpenedBytes(QByteArray& out) {
    // An untitled document can be read even after CloseStream; one from a file needs its stream
    // open.
    if (IsUntitled()) {
        out = m_bytes;
        return !m_bytes.isEmpty();
    }
    std::string bytes;
    if (!m_stream || !XK::ReadWholeStream(m_stream.Get(), bytes)) {
        return false;
    }
    out = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

bool CQD_PDF_Document::SaveToBuffer(QByteArray& buffer) {
    QByteArray bytes;
    if (!ReadOpenedBytes(bytes)) {
        return false;
    }
    buffer.append(bytes);
    return true;
}

bool CQD_PDF_Document::Save(QString& chosenPath) {
    if (m_app && m_app->IsEmbedded()) {
        return true;
    }
    // Never modified: a document from a file has nothing to save.
    if (!IsUntitled()) {
        return false;
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = ShowSaveFileDialog(m_app, nullptr, QString(), desktop, {QStringLiteral("pdf")});
    if (path.isEmpty()) {
        return false;
    }
    if (IsFileLocked(path)) {
        ShowMessage(LockedTargetText());
        return false;
    }
    const bool written = WriteToFile(path);
    // Set even when the write failed, so only the return value tells whether the file was written.
    chosenPath = path;
    return written;
}

bool CQD_PDF_Document::SaveAs(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    if (IsUntitled()) {
        return WriteToFile(path);
    }
    // Unlike in Save, no message is shown here; the caller just gets false.
    if (IsFileLocked(path)) {
        return false;
    }
    // Copying the source onto itself would truncate what it reads.
    if (CanonicalOrAbsolute(path) == CanonicalOrAbsolute(m_source)) {
        return true;
    }
    if (!m_stream) {
        return false;
    }
    CSafeFileWriter writer;
    if (!writer.Open(path, TargetRule::kReplace)) {
        return false;
    }
    const XK::FileSize size = m_stream->GetSize();
    QByteArray chunk;
    // A source of 2,500,000 bytes goes over in rounds of 1,048,576, 1,048,576 and 402,848. A short
    // read counts as a failure, so a source cut off during the copy is not committed as a
    // truncated file.
    for (XK::FileSize offset = 0; offset < size;) {
        const size_t want = static_cast<size_t>(std::min<XK::FileSize>(size - offset, kCopyChunk));
        chunk.resize(static_cast<qsizetype>(want));
        size_t got = 0;
        if (!m_stream->ReadBlock(chunk.data(), offset, want, &got) || got != want || !writer.Write(chunk)) {
            writer.Cancel();
            return false;
        }
        offset += static_cast<XK::FileSize>(got);
    }
    return writer.Commit();
}

// For a document from a file this serialises m_document, where SaveAs copies the source, so the
// result need not match the source byte for byte.
bool CQD_PDF_Document::WriteToFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    if (IsUntitled()) {
        return !m_bytes.isEmpty() && WriteFileSafely(path, m_bytes, TargetRule::kReplace);
    }
    if (!m_document) {
        return false;
    }
    std::string bytes;
    if (!m_document->WriteToBuffer(bytes)) {
        return false;
    }
    return WriteFileSafely(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                           TargetRule::kReplace);
}

bool CQD_PDF_Document::ConvertToOfd(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    XK::ConvertOptions options;
    options.Type = XK::kConvertPdfToOfd;
    // The converter gets the source path, not m_stream, so this branch also works after
    // CloseStream.
    if (!IsUntitled()) {
        return XK::ConvertFile(m_source.toStdWString(), path.toStdWString(), &options);
    }
    // Bytes opened from memory: converted from a stream over them into a
    // file beside the target, which takes its place only when the whole
    // package was written.
    if (m_bytes.isEmpty()) {
        return false;
    }
    XK::CSafeFile file;
    if (!file.Open(QFile::encodeName(path).toStdString())) {
        return false;
    }
    bool converted = false;
    {
        // The block drops both stream references before Cancel or Commit runs, so none taken here
        // is still held on the output when it is discarded or put in place.
        XK::CStreamRef input = MemoryStreamOver(m_bytes);
        XK::CStreamRef output = file.Stream();
        converted = input && output && XK::ConvertStreams(input.Get(), output.Get(), &options, false);
    }
    if (!converted) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}
