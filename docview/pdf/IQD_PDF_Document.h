// The PDF side of an open PDF document (beside IQD_Base_Document): its
// stream and MuPDF document, opening, and replacing the document under the
// window. GUI thread only.
#pragma once

#include <QString>

namespace XK {
class IFileStream;
class PdfDocument;
}  // namespace XK

class IQD_PageView;

class IQD_PDF_Document {
public:
    virtual ~IQD_PDF_Document() = default;
    virtual XK::IFileStream* GetFileStream() = 0;
    virtual XK::PdfDocument* GetPdfDocument() = 0;
    // Copies the bytes and opens them, asking for a password as needed.
    virtual bool OpenFromMemory(const char* data, qint64 size) = 0;
    virtual bool OpenDocument(const QString& path) = 0;
    virtual IQD_PageView* GetCurrentPageView() = 0;
    virtual IQD_PageView* GetPageViewAt(int pageIndex) = 0;
    // Lets the window's pages go, then the stream.
    virtual void CloseStream() = 0;
    // Parses again: from a copy of stream's bytes, or from the held bytes
    // when stream is null. The accepted password is used again.
    virtual bool Reload(XK::IFileStream* stream) = 0;
    // Parses the file at path in place of the current one, with the
    // accepted password.
    virtual bool Reopen(const QString& path, bool flag) = 0;
};
