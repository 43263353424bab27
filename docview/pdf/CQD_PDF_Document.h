// An open PDF document of the application: the file (or a private copy of
// bytes given in memory) read through an XK::IFileStream, the MuPDF
// document over it, the password prompts of opening, permissions, and the
// save rules of a document that is never modified: Save only writes an
// untitled document, Save As copies the bytes it was opened from.
//
// Passwords come from the application's prompt service
// (IQD_App::GetEncryptService); the accepted bytes stay in memory only, for
// Reload and Reopen, and are wiped on close. Every file is written beside
// its target and renamed into place, so a failed save leaves the target as
// it was. GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "docview/IQD_Base_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/package/IFileStream.h"

class IQD_PDF_DocumentView;

class CQD_PDF_Document final : public IQD_Base_Document, public IQD_PDF_Document {
public:
    // Shows a message to the user (an information box by default).
    using MessageSink = std::function<void(const QString& text)>;

    explicit CQD_PDF_Document(IQD_App* app);
    ~CQD_PDF_Document() override;
    CQD_PDF_Document(const CQD_PDF_Document&) = delete;
    CQD_PDF_Document& operator=(const CQD_PDF_Document&) = delete;

    void SetMessageSink(MessageSink sink) { m_messages = std::move(sink); }
    // The window's display view, once it is made (null when it closes).
    void SetDocumentView(IQD_PDF_DocumentView* view) { m_view = view; }

    // IQD_Base_Document
    IQD_App* GetApp() override { return m_app; }
    QString GetFilePath() override { return m_filePath; }
    void SetFilePath(const QString& path) override { m_filePath = path; }
    bool IsOfdDocument() override { return false; }
    int GetDocType() override { return 3; }
    QString GetSourceFileName() override { return m_source; }
    bool Save(QString& chosenPath) override;
    bool SaveAs(const QString& path) override;
    // Appends the bytes the document was opened from; false when they
    // cannot be read.
    bool SaveToBuffer(QByteArray& buffer) override;
    void SetModified(bool /*modified*/) override {}
    bool IsModified() override { return false; }
    void ClearModified() override {}
    bool IsUntitled() override { return m_source.isEmpty(); }
    int GetPageCount() override;
    void RefreshPages() override;
    void RestrictPermissions(uint32_t /*permissions*/) override {}
    uint32_t GetPermissions() override { return 0; }
    // The bits against the permission word P; an unencrypted file grants
    // every bit.
    bool HasPermission(uint32_t bits) override;
    int GetPrintCopies() override { return -1; }
    bool IsContentChanged() override { return false; }
    void SetContentChanged(bool /*changed*/) override {}
    void UpdateView(bool refresh) override;
    IQD_PageView* GetCurrentPageView() override;
    IQD_PageView* GetPageView(int pageIndex) override { return GetPageViewAt(pageIndex); }

    // IQD_PDF_Document
    XK::IFileStream* GetFileStream() override { return m_stream.Get(); }
    XK::PdfDocument* GetPdfDocument() override { return m_document.get(); }
    bool OpenFromMemory(const char* data, qint64 size) override;
    bool OpenDocument(const QString& path) override;
    IQD_PageView* GetPageViewAt(int pageIndex) override;
    void CloseStream() override;
    bool Reload(XK::IFileStream* stream) override;
    bool Reopen(const QString& path, bool flag) override;

    // Writes the document to path: the opened bytes of an untitled one, a
    // full write of the document otherwise. False, the target as it was,
    // when anything fails.
    bool WriteToFile(const QString& path);
    // Converts the document to an OFD package at path (objects, type 0):
    // from the source file, or from the bytes an untitled document was
    // opened from. False, the target as it was, when the conversion fails.
    bool ConvertToOfd(const QString& path);

private:
    // Opens the stream, asking for passwords while the document is locked.
    bool OpenStream(XK::CStreamRef stream);
    // Parses the stream again with the kept password; no prompt.
    bool Reparse(XK::CStreamRef stream);
    bool ReadOpenedBytes(QByteArray& out);
    void ShowMessage(const QString& text);

    IQD_App* m_app;
    MessageSink m_messages;
    QString m_filePath;
    QString m_source;
    QByteArray m_bytes;  // the private copy of a document opened from memory
    XK::CStreamRef m_stream;
    std::unique_ptr<XK::PdfDocument> m_document;
    std::string m_password;  // accepted bytes, wiped on close
    IQD_PDF_DocumentView* m_view = nullptr;
};
