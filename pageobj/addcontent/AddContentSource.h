// The documents the add-content dialog opens, without widgets: an OFD
// package (a file whose suffix is "ofd" in any case, opened as a window's
// open would, a package that needs a password refused) or a PDF (MuPDF's
// document, locked ones refused), each kept until the source goes, so that
// the document handed to the copy lives as long as the dialog; and the
// conversion of one PDF page into OFD: the page converted (type 0) into
// "temp.ofd" of a new private folder under the user's temporary location,
// read into memory whole (at most the library's part cap), the folder
// removed on every path, the package opened from memory. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

struct OpenedPackage;

namespace XK {
class CDocument;
class CParser;
class PdfDocument;
}  // namespace XK

class AddContentSource {
public:
    // Converts page pageIndex of the PDF at source into the OFD package
    // target; the landed converter by default, replaced by tests.
    using Converter = std::function<bool(const QString& source, const QString& target, int pageIndex)>;

    explicit AddContentSource(Converter converter = {});
    ~AddContentSource();
    AddContentSource(const AddContentSource&) = delete;
    AddContentSource& operator=(const AddContentSource&) = delete;

    static bool IsOfdPath(const QString& path);

    // Opens the file as the current one; false (the current one gone, the
    // documents opened before kept) when it does not open or has no page.
    bool Load(const QString& path);
    bool IsLoaded() const { return m_pageCount > 0; }
    bool IsOfd() const { return m_isOfd; }
    int PageCount() const { return m_pageCount; }
    const QString& Path() const { return m_path; }
    // The current OFD document, or PDF document; null for the other kind.
    XK::CDocument* OfdDocument() const { return m_ofd; }
    XK::PdfDocument* PdfDocument() const { return m_pdf; }

    // The current PDF's page converted: the converted package's first
    // document (one page, kept with the others), or null when the
    // conversion or the opening fails.
    XK::CDocument* ConvertPdfPage(int pageIndex);
    // The folder the last conversion used (gone by the time it returns).
    const QString& LastConversionFolder() const { return m_lastFolder; }

private:
    Converter m_converter;
    QString m_path;
    bool m_isOfd = false;
    int m_pageCount = 0;
    XK::CDocument* m_ofd = nullptr;
    XK::PdfDocument* m_pdf = nullptr;
    QString m_lastFolder;
    std::vector<std::unique_ptr<OpenedPackage>> m_packages;
    std::vector<std::unique_ptr<XK::CParser>> m_converted;
    std::vector<std::unique_ptr<XK::PdfDocument>> m_pdfs;
};
