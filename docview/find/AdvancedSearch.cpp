/*
 * Runs one search job over either the current document or a folder tree. RunAdvancedSearch picks
 * the searcher by kind, or walks the folder for each file type; the searchers open their source
 * through OpenSource, collect matches page by page into a record, and the sink receives it on the
 * calling thread. The stop flag is polled between pages and between folder entries, so the page in
 * hand is finished first and the matches found so far are still returned.
 */
#include "docview/find/AdvancedSearch.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "docview/pdf/CQD_PDF_TextFind.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/CTextSearch.h"

namespace {

QString WithoutBreaks(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

AdvFindRecord NewRecord(const QString& path, int pages) {
    auto record = std::make_shared<AdvFindDataItem>();
    record->path = path;
    record->pageCount = pages;
    return record;
}

// The match points back to its record without owning it, so it must not be used after the record
// is gone. matchCount is raised here with each push and so equals matches.size().
void AddMatch(AdvFindDataItem& record, int page, const QString& context, std::vector<XK::CFX_RectF> rects) {
    auto match = std::make_unique<AdvFindMatchItem>();
    match->owner = &record;
    match->pageIndex = page;
    match->context = WithoutBreaks(context);
    match->rects = std::move(rects);
    match->path = record.path;
    record.matches.push_back(std::move(match));
    ++record.matchCount;
}

// A stream over the bytes or the file; null when neither opens.
XK::CStreamRef OpenSource(const QString& path, const QByteArray& bytes) {
    // Bytes in memory win over the file; path then only labels the record.
    if (!bytes.isEmpty()) return XK::CreateMemoryStreamCopy(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Only regular files are read: a FIFO or device would block or never end.
    const QFileInfo info(path);
    // isFile() also answers true for a link to a file, so links need the second test.
    if (!info.isFile() || info.isSymLink()) return {};
    return XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), 1));
}

}  // namespace

// Null means either that the document could not be opened or that nothing matched; callers cannot
// tell which. After a stop, pageCount is still that of the whole document.
AdvFindRecord SearchOfdPackage(const QString& path, const QByteArray& bytes, const std::wstring& text,
                               uint32_t flags, const std::atomic<bool>& stop) {
    XK::CStreamRef source = OpenSource(path, bytes);
    if (!source) return nullptr;
    // Detach gives the stream away, so source must not be used below this line.
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(source.Detach()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    if (!document) return nullptr;
    AdvFindRecord record = NewRecord(path, document->GetPageCount());
    for (int i = 0; i < record->pageCount && !stop.load(); ++i) {
        XK::CPage* page = document->GetPage(i);
        if (!page) continue;
        // The content must be loaded before the text test. Each page loaded here reaches
        // ReleaseContentIfUnused below, after search has gone out of scope; a continue added in
        // between would skip the release.
        page->LoadContent();
        // A page whose text cannot hold the text is passed without laying
        // its characters out.
        if (XK::PageTextMayHold(page, text)) {
            std::unique_ptr<XK::CTextSearch> search = XK::CreateTextSearch(XK::CreateDataManager(page));
            if (search && search->SetPattern(flags, text) == 0) {
                while (search->FindNext() >= 0) {
                    std::vector<XK::CFX_RectF> rects;
                    search->GetMatchRects(rects);
                    AddMatch(*record, i, QString::fromStdWString(search->GetContext()), std::move(rects));
                }
            }
        }
        page->ReleaseContentIfUnused();
    }
    return record->matchCount > 0 ? record : nullptr;
}

AdvFindRecord SearchPdfFile(const QString& path, const QByteArray& bytes, const std::wstring& text, uint32_t flags,
                            const std::atomic<bool>& stop, const std::string& password) {
    XK::CStreamRef source = OpenSource(path, bytes);
    if (!source) return nullptr;
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(source.Get());
    // The password is tried only on a locked document. The check below then catches a missing or
    // wrong one; folder searches pass none, so PDFs that stay locked are skipped there.
    if (document && document->IsLocked() && !password.empty()) document->UnlockWithBytes(password);
    if (!document || document->IsLocked()) return nullptr;
    // Only 1 to 3 pass through; a value such as 5 becomes 0.
    const uint32_t options = flags >= 1 && flags <= 3 ? flags : 0;
    const QString pattern = QString::fromStdWString(text);
    AdvFindRecord record = NewRecord(path, document->GetPageCount());
    for (int i = 0; i < record->pageCount && !stop.load(); ++i) {
        std::unique_ptr<XK::PdfPage> page = document->LoadPage(i);
        const XK::PdfTextPage* textPage = page ? page->GetTextPage() : nullptr;
        if (!textPage) continue;
        CQD_PDF_TextFind find(textPage);
        // FindFirst only tells whether to go on; the first match is read after FindNext has
        // succeeded.
        if (!find.FindFirst(pattern, options, -1)) continue;
        while (find.FindNext()) {
            // Ten characters of the page from five before the match.
            const int first = std::max(0, find.GetCurSelIndex() - 5);
            const std::vector<XK::PdfTextChar>& chars = textPage->GetChars();
            // A match at index 20 takes characters 15 to 24. One at index 3 starts at 0 and takes
            // 0 to 9, and near the page's end the text is shorter.
            QString context;
            for (int c = first; c < static_cast<int>(chars.size()) && c < first + 10; ++c)
                context += QString::fromUcs4(&chars[c].code, 1);
            AddMatch(*record, i, context, find.GetMatchRects());
        }
    }
    return record->matchCount > 0 ? record : nullptr;
}

// Goes depth first, with files and folders mixed in name order regardless of case. The suffix is
// given without its dot.
void WalkFolder(const QString& folder, const QString& suffix, const std::atomic<bool>& stop,
                const std::function<void(const QString&)>& file) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return;
    // QDir::Hidden is not in the filter, so hidden files and folders are left out.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // This leaves only the current level; each outer level sees the flag at its own next
        // entry.
        if (stop.load()) return;
        // Links are never followed: no loops, no escape from the tree.
        if (entry.isSymLink()) continue;
        const QString path = QDir::toNativeSeparators(entry.absoluteFilePath());
        if (entry.isDir())
            WalkFolder(path, suffix, stop, file);
        else if (entry.isFile() && entry.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            file(path);
    }
}

// With scope 1 the sink must accept a null record, which stands for no match or a document that
// did not open. Folder searches call it with non-null records only, once per matching file.
void RunAdvancedSearch(const AdvSearchJob& job, const std::atomic<bool>& stop, const AdvFindSink& sink) {
    if (job.text.empty()) return;
    if (job.scope == 1) {
        AdvFindRecord record;
        if (job.kind == 2) record = SearchOfdPackage(job.path, job.bytes, job.text, job.ofdFlags, stop);
        else if (job.kind == 3) record = SearchPdfFile(job.path, job.bytes, job.text, job.pdfFlags, stop, job.pdfPassword);
        else return;
        // The dialog shows the count 0 for a current document without any.
        if (!stop.load() || record) sink(record);
        return;
    }
    // The tree is walked twice, so all OFD records reach the sink before the first PDF one. The
    // empty bytes make OpenSource read from the path.
    WalkFolder(job.folder, QStringLiteral("ofd"), stop, [&](const QString& path) {
        if (AdvFindRecord record = SearchOfdPackage(path, {}, job.text, job.ofdFlags, stop)) sink(record);
    });
    WalkFolder(job.folder, QStringLiteral("pdf"), stop, [&](const QString& path) {
        if (AdvFindRecord record = SearchPdfFile(path, {}, job.text, job.pdfFlags, stop)) sink(record);
    });
}
