/*
 * Lists the files embedded in a PDF and opens one of them by way of a private copy on disk.
 * Opening first looks for an earlier copy under the pair of document key and Filespec object, has
 * the OFD manager extract one when there is none, and then passes the path to the reader or to the
 * system. The same key serves the extraction, the table of copies and the release, so a caller has
 * to use one key for a document throughout.
 */
#include "panels/attachments/CQD_PDF_FileAttachmentMgr.h"

#include <QFile>
#include <QFileInfo>

#include "docview/IQD_Base_Document.h"
#include "ofd/package/SafeSave.h"
#include "ofd/pdfext/PdfDocument.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"

CQD_PDF_FileAttachmentMgr::CQD_PDF_FileAttachmentMgr(CQD_OFD_FileAttachmentMgr* files) : m_files(files) {}

CQD_PDF_FileAttachmentMgr::~CQD_PDF_FileAttachmentMgr() = default;

QMap<QString, uint32_t> CQD_PDF_FileAttachmentMgr::CollectEmbeddedFiles(XK::PdfDocument* document) {
    QMap<QString, uint32_t> files;
    if (!document) return files;
    // QMap::insert replaces an equal key, so of two files with the same name the one listed later
    // stays.
    for (const XK::PdfEmbeddedFile& file : document->ListEmbeddedFiles())
        files.insert(QString::fromStdString(file.name), file.specObject);
    return files;
}

QString CQD_PDF_FileAttachmentMgr::GetFileSpecName(XK::PdfDocument* document, uint32_t specObject) {
    return document ? QString::fromStdString(document->GetFileSpecName(specObject)) : QString();
}

std::string CQD_PDF_FileAttachmentMgr::DocumentKey(IQD_Base_Document* document) {
    // A document without a file is known by its object while it is open.
    const QString source = document ? document->GetSourceFileName() : QString();
    // A file /a/b.pdf gives "pdf:/a/b.pdf"; an unsaved document at address 4096 gives "pdf:4096".
    return source.isEmpty() ? "pdf:" + std::to_string(reinterpret_cast<uintptr_t>(document))
                            : "pdf:" + source.toStdString();
}

QString CQD_PDF_FileAttachmentMgr::ExtractPdfAttachment(XK::PdfDocument* document, uint32_t specObject,
                                                        const QString& name, const QString& suffix,
                                                        const std::string& documentKey) {
    if (!document || !m_files || specObject == 0) return QString();
    // Runs inside ExtractWith, which supplies the file; a failed Write goes back to the PDF reader
    // as the callback's result.
    auto write = [document, specObject](XK::CSafeFile& file) {
        return document->OpenEmbeddedFile(specObject,
                                          [&file](const char* data, size_t size) { return file.Write(data, size); });
    };
    return m_files->ExtractWith(write, name, suffix, documentKey);
}

bool CQD_PDF_FileAttachmentMgr::OpenPdfAttachment(XK::PdfDocument* document, uint32_t specObject,
                                                  const std::string& documentKey) {
    if (!document || !m_files || specObject == 0) return false;
    const auto key = std::make_pair(documentKey, specObject);
    QString path;
    // The copy may have been deleted from disk since, so an entry counts only while its file
    // exists; otherwise a new extraction overwrites it.
    if (auto found = m_copies.find(key); found != m_copies.end() && QFileInfo(found->second).isFile())
        path = found->second;
    if (path.isEmpty()) {
        const QString name = GetFileSpecName(document, specObject);
        path = ExtractPdfAttachment(document, specObject, name, QFileInfo(name).suffix(), documentKey);
        if (path.isEmpty()) {
            // No embedded data, or data that does not decode.
            m_files->ShowMessage(CQD_OFD_FileAttachmentMgr::ExtractErrorText());
            return true;
        }
        m_copies[key] = path;
    }
    // Read from the path and not from the Filespec, so that a reused copy and a new one take the
    // same way.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ofd") || suffix == QLatin1String("pdf")) {
        if (m_files->OpenInReader(path)) return true;
        m_files->ShowMessage(CQD_OFD_FileAttachmentMgr::ExtractErrorText());
        return false;
    }
    return m_files->HandOver(path, suffix, false, QFileInfo(path).fileName());
}

void CQD_PDF_FileAttachmentMgr::ReleaseDocumentCopies(const std::string& documentKey) {
    // erase returns the following entry, so the walk can go on after a removal.
    for (auto it = m_copies.begin(); it != m_copies.end();)
        it = it->first.first == documentKey ? m_copies.erase(it) : std::next(it);
    if (m_files) m_files->ReleaseDocumentCopies(documentKey);
}
