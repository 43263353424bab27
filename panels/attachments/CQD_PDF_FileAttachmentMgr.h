// The attachments of PDF documents: the files embedded through the
// catalogue's EmbeddedFiles name tree, listed in name order and opened
// read-only (PDF attachments are never added, removed or exported here).
//
// An embedded file is copied, decoded and in blocks, into a new private
// folder under a cleaned name, by the OFD attachment manager's rules: OFD
// and PDF files (by their suffix, in any letter case) open in the reader,
// others go to the system's program after a question and executable types
// never do. A copy that still exists is opened again rather than copied
// anew. The copies of a document go with it, and all of them when the
// OFD manager goes.
//
// Owned by the attachments module; it uses the module's OFD manager, which
// outlives it. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <QMap>
#include <QString>

class CQD_OFD_FileAttachmentMgr;
class IQD_Base_Document;

namespace XK {
class PdfDocument;
}

class CQD_PDF_FileAttachmentMgr {
public:
    explicit CQD_PDF_FileAttachmentMgr(CQD_OFD_FileAttachmentMgr* files);
    virtual ~CQD_PDF_FileAttachmentMgr();
    CQD_PDF_FileAttachmentMgr(const CQD_PDF_FileAttachmentMgr&) = delete;
    CQD_PDF_FileAttachmentMgr& operator=(const CQD_PDF_FileAttachmentMgr&) = delete;

    // Name → object number of the Filespec dictionary (0 for a direct
    // value, which is listed but cannot be opened), in QString order.
    static QMap<QString, uint32_t> CollectEmbeddedFiles(XK::PdfDocument* document);
    static QString GetFileSpecName(XK::PdfDocument* document, uint32_t specObject);
    // The key under which the copies of a document's files are kept.
    static std::string DocumentKey(IQD_Base_Document* document);

    // The embedded file of that Filespec as a private copy; empty when
    // it has no data or the data does not decode whole.
    QString ExtractPdfAttachment(XK::PdfDocument* document, uint32_t specObject, const QString& name,
                                 const QString& suffix, const std::string& documentKey);
    // Opens the embedded file. A file that cannot be copied is reported to
    // the user and answers true; false when nothing was opened.
    bool OpenPdfAttachment(XK::PdfDocument* document, uint32_t specObject, const std::string& documentKey);
    // The document of that key closed: its copies go.
    void ReleaseDocumentCopies(const std::string& documentKey);

private:
    CQD_OFD_FileAttachmentMgr* m_files;
    // (document key, Filespec object) → the copy opened last.
    std::map<std::pair<std::string, uint32_t>, QString> m_copies;
};
