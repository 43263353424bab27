/*
 * Opens the files picked as sources of page content and turns single PDF pages into OFD documents.
 * Load makes a file current, and ConvertPdfPage works on that file, so it needs a successful Load
 * of a PDF first. The raw pointers m_ofd and m_pdf borrow from the vectors, which only grow until
 * the destructor, so a pointer handed out earlier survives a later Load.
 */
#include "pageobj/addcontent/AddContentSource.h"

#include <cstdlib>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/helpers/FileHelpers.h"
#include "app/helpers/OpenedPackage.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

bool ConvertWithLibrary(const QString& source, const QString& target, int pageIndex) {
    XK::ConvertOptions options;
    options.Type = 0;
    // Both ends of the range are pageIndex, so one page alone is converted.
    options.SetPageRange(pageIndex, pageIndex);
    return XK::ConvertFile(source.toStdWString(), target.toStdWString(), &options);
}

}  // namespace

// An empty converter, the header's default argument, is replaced by the library's.
AddContentSource::AddContentSource(Converter converter)
    : m_converter(converter ? std::move(converter) : Converter(&ConvertWithLibrary)) {}

// The parsers go before the packages they were opened beside.
AddContentSource::~AddContentSource() {
    // Left to themselves the members would go in reverse order of declaration, with m_pdfs first
    // and m_packages last.
    m_converted.clear();
    m_packages.clear();
    m_pdfs.clear();
}

bool AddContentSource::IsOfdPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0;
}

bool AddContentSource::Load(const QString& path) {
    m_path = path;
    m_isOfd = IsOfdPath(path);
    // Cleared before anything is opened, so that each early return below leaves IsLoaded() false.
    m_pageCount = 0;
    m_ofd = nullptr;
    m_pdf = nullptr;
    if (m_isOfd) {
        auto opened = std::make_unique<OpenedPackage>();
        if (OpenPackageFile(path, nullptr, *opened) != PackageOpenResult::kOpened || !opened->document ||
            opened->document->GetPageCount() <= 0)
            return false;
        // Moving the unique_ptr below does not move the package itself, so this pointer stays
        // valid.
        m_ofd = opened->document;
        m_pageCount = m_ofd->GetPageCount();
        m_packages.push_back(std::move(opened));
        return true;
    }
    XK::IFileStream* stream = XK::OpenFileStream(path.toStdWString(), 1);
    if (!stream) return false;
    std::unique_ptr<XK::PdfDocument> pdf = XK::PdfDocument::Open(stream);
    stream->Release();
    if (!pdf || pdf->IsLocked() || pdf->GetPageCount() <= 0) return false;
    // Set only after all checks; a refused PDF is closed by the local unique_ptr on return.
    m_pdf = pdf.get();
    m_pageCount = pdf->GetPageCount();
    m_pdfs.push_back(std::move(pdf));
    return true;
}

XK::CDocument* AddContentSource::ConvertPdfPage(int pageIndex) {
    if (m_isOfd || !m_pdf || pageIndex < 0 || pageIndex >= m_pageCount) return nullptr;
    const QString folder = CreateTempDir();
    m_lastFolder = folder;
    if (folder.isEmpty()) return nullptr;
    const QString target = QDir(folder).filePath(QStringLiteral("temp.ofd"));
    uint8_t* buffer = nullptr;
    size_t size = 0;
    // A failed conversion, an empty or too large file, a failed allocation and a short read all
    // leave buffer null, so the folder is removed first and one test follows.
    if (m_converter(m_path, target, pageIndex)) {
        QFile file(target);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0 && XK::PartFitsInMemory(file.size())) {
            size = static_cast<size_t>(file.size());
            buffer = static_cast<uint8_t*>(std::malloc(size));
            if (buffer && file.read(reinterpret_cast<char*>(buffer), static_cast<qint64>(size)) !=
                              static_cast<qint64>(size)) {
                std::free(buffer);
                buffer = nullptr;
            }
        }
    }
    RemoveDirRecursive(folder);
    if (!buffer) return nullptr;
    XK::IFileStream* stream = XK::CreateMemoryStream(buffer, size, true);
    if (!stream) {
        // Without a stream nobody else has taken the buffer, so it is freed here.
        std::free(buffer);
        return nullptr;
    }
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(stream));
    XK::CDocument* document = parser && parser->GetDocumentCount() > 0 ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    // On this return the local parser closes the package; only a document with pages is kept in
    // m_converted.
    if (!document || document->GetPageCount() <= 0) return nullptr;
    m_converted.push_back(std::move(parser));
    return document;
}
