/*
 * Takes an attachment from the active or given OFD document to a place where it can be read, and
 * takes local files in as new attachments. OpenAttachment settles the file and its format first:
 * an external location goes through ResolveExternal, a stored stream through ExtractToTempFile.
 * After that, "ofd" and "pdf" go to OpenInReader and other formats to HandOver. Extracted copies
 * are recorded in m_folders under the key of their document, and ReleaseDocumentCopies or the
 * destructor deletes them; m_opened remembers what the reader opened until ForgetOpenedDocument
 * drops it. Effects outside the manager, such as questions, warnings and starting programs, run
 * through m_services, which the constructor fills and SetServices can replace.
 */
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"

#include <algorithm>
#include <array>
#include <memory>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QUrl>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/SafeFileWriter.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/DateTimeText.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_FileTypeControl.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/SafeSave.h"
#include "panels/CQD_PanelProxyBase.h"
#include "panels/attachments/CFA_PanelUndo.h"
#include "panels/attachments/CQD_FAA_Panel.h"

namespace {

constexpr size_t kCopyBlock = 1 << 20;  // copies are written in 1-MiB blocks
// Counted in bytes of UTF-8, as Linux file systems count a name, not in characters: a Chinese
// character usually takes 3, so 66 of them (198 bytes) still fit.
constexpr int kMaxNameBytes = 200;

const QString& ExtractError() { return CQD_OFD_FileAttachmentMgr::ExtractErrorText(); }

QString RefusedTypeText(const QString& format) { return QObject::tr("不能打开\"%1\"格式的附件。").arg(format); }

// The copy was written whole and no program of the desktop took it.
QString NoProgramText(const QString& format, const QString& path) {
    // An empty format gets a phrase of its own, as a bare dot would tell the user nothing; "txt"
    // is shown as ".txt".
    const QString kind = format.isEmpty() ? QObject::tr("无扩展名") : QStringLiteral(".") + format;
    return QObject::tr("没有可以打开此类文件（%1）的程序。附件的副本保存在：%2").arg(kind, QDir::toNativeSeparators(path));
}

void LogAttachment(const QString& text) { WriteLog(text, QStringLiteral("Attachment")); }

// Cuts text to at most limit bytes of UTF-8 without splitting a character.
QString CapUtf8(QString text, int limit) {
    // The length is measured again after each cut, because one QChar may be 1 to 3 bytes of UTF-8.
    // A character outside the basic plane is two QChars and goes as a pair, or half of it would
    // stay behind as an invalid character.
    while (text.toUtf8().size() > limit) {
        text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return text;
}

// Copies the whole stream into file in blocks; false on any short read or
// write.
bool CopyStream(XK::IFileStream* stream, XK::CSafeFile& file) {
    const XK::FileSize size = stream->GetSize();
    std::unique_ptr<char[]> buffer(new char[kCopyBlock]);
    // A stream of 2.5 MiB is copied as blocks of 1, 1 and 0.5 MiB; an empty stream skips the loop
    // and counts as copied.
    for (XK::FileSize offset = 0; offset < size;) {
        const size_t want = static_cast<size_t>(std::min<XK::FileSize>(kCopyBlock, size - offset));
        size_t read = 0;
        // Zero bytes count as failure even when the call succeeds, since offset would then stand
        // still and the loop would not end. A read of fewer bytes than wanted goes on from where
        // it stopped.
        if (!stream->ReadBlock(buffer.get(), offset, want, &read) || read == 0) return false;
        if (!file.Write(buffer.get(), read)) return false;
        offset += read;
    }
    return true;
}

}  // namespace

// False only when xdg-mime ran, exited with 0 and printed nothing, which is how it reports a type
// without a default program. Doubtful outcomes (no tool, no start, a timeout, a crash, an error
// code) answer true, so that the opener still gets its try.
bool CQD_OFD_FileAttachmentMgr::DesktopHasProgramFor(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    // The type is one argument; no shell sees it.
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
    // This waits on the calling thread, for up to 5 seconds. A tool that fails to start also ends
    // up here, because waitForFinished then returns false.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        // Gives the killed process time to end before query is destroyed at the return; QProcess
        // complains when it is destroyed while still running.
        query.waitForFinished(1000);
        return true;
    }
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}

// The default services keep a copy of the app pointer, so app must live as long as they can be
// called. Without an app the boxes have no parent window and openInReader fails.
CQD_OFD_FileAttachmentMgr::CQD_OFD_FileAttachmentMgr(IQD_App* app) : m_app(app) {
    m_services.openWithSystem = [](const QString& path) {
        // The desktop's opener picks the program for the type; nothing here
        // builds a command line. It runs apart and reports nothing, so a
        // type without a program is found out first.
        if (!DesktopHasProgramFor(path)) return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    m_services.openInReader = [app](const QString& path) {
        // Through the main window, which brings a window of the file
        // forward rather than open it twice.
        if (IQD_MainFrame* main = app ? app->GetMainFrame() : nullptr) return main->OpenDocument(path);
        // Reached only without a main window: the control that knows the file's type then opens it
        // directly.
        IQD_FileTypeControl* control = app ? app->FindFileTypeControl(path) : nullptr;
        return control && control->OpenDocument(path, nullptr);
    };
    m_services.ask = [app](const QString& question) {
        return AskYesNo(app ? app->GetMainWindow() : nullptr, question);
    };
    m_services.message = [app](const QString& text) {
        ShowMessageBox(app ? app->GetMainWindow() : nullptr, text, kIconWarning);
    };
}

// Copies still there at the end go with their folders, including those of documents for which
// ReleaseDocumentCopies was not called.
CQD_OFD_FileAttachmentMgr::~CQD_OFD_FileAttachmentMgr() {
    for (const auto& [key, folders] : m_folders)
        for (const QString& folder : folders) RemoveDirRecursive(folder);
}

// Members are replaced one by one, so a test can swap ask alone and keep the other defaults. A
// service cannot be removed this way, because an empty function is skipped.
void CQD_OFD_FileAttachmentMgr::SetServices(const Services& services) {
    if (services.openWithSystem) m_services.openWithSystem = services.openWithSystem;
    if (services.openInReader) m_services.openInReader = services.openInReader;
    if (services.ask) m_services.ask = services.ask;
    if (services.message) m_services.message = services.message;
}

// Keeps the order of the document's list and leaves out null and hidden entries. A null document,
// or one without an attachment list, gives an empty vector. The pointers do not own the entries.
std::vector<XK::CAttachment*> IQD_OFD_FileAttachmentMgr::VisibleAttachments(XK::CDocument* document) {
    std::vector<XK::CAttachment*> visible;
    XK::CAttachments* list = document ? document->GetAttachments() : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        XK::CAttachment* entry = list->GetAttachment(i);
        if (entry && entry->IsVisible()) visible.push_back(entry);
    }
    return visible;
}

QString CQD_OFD_FileAttachmentMgr::SniffFormat(XK::IFileStream* stream) {
    unsigned char head[4] = {};
    // Content of 4 bytes or fewer is not sniffed: a file that is nothing but the signature has no
    // format.
    if (!stream || stream->GetSize() <= 4 || !XK::ReadExact(stream, head, 0, sizeof head)) return QString();
    // An OFD file is a ZIP package, so this is the ZIP signature: other ZIP archives that begin
    // with it also come out as "ofd".
    if (head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4) return QStringLiteral("ofd");
    if (head[0] == '%' && head[1] == 'P' && head[2] == 'D' && head[3] == 'F') return QStringLiteral("pdf");
    return QString();
}

const QString& IQD_OFD_FileAttachmentMgr::ExtractErrorText() {
    // Translated once, at the first call, and kept: a later change of language does not alter it.
    // Being static, it can be returned by reference.
    static const QString text = QObject::tr("打开附件文件发生错误，检查附件文件是否存在或损坏。");
    return text;
}

std::wstring CQD_OFD_FileAttachmentMgr::FileTimeText(const QDateTime& time) {
    return DateTimeText(time).toStdWString();
}

// The steps depend on their order. The path part goes first, then the characters not allowed, and
// only then the leading dots, because dropping a character can bring dots to the front: "a/:..x"
// becomes ":..x", "..x" and at last "x". The test for an empty result comes last, so that ".."
// ends as "attachment".
QString CQD_OFD_FileAttachmentMgr::SanitizeFileName(const QString& name) {
    QString last = name;
    // Both separators count, whatever the platform, since a document may have been written on
    // another one. Without either, lastIndexOf gives -1 twice and the name stays whole.
    const qsizetype cut = std::max(last.lastIndexOf(QLatin1Char('/')), last.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) last = last.mid(cut + 1);
    QString clean;
    clean.reserve(last.size());
    for (QChar c : last) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char(':')) continue;
        clean.append(c);
    }
    qsizetype dots = 0;
    while (dots < clean.size() && clean.at(dots) == QLatin1Char('.')) ++dots;
    clean = clean.mid(dots);
    clean = CapUtf8(clean, kMaxNameBytes);
    return clean.isEmpty() ? QStringLiteral("attachment") : clean;
}

QString CQD_OFD_FileAttachmentMgr::SanitizeSuffix(const QString& format) {
    // The format is a suffix only: whatever would make it a path goes, and
    // so do control characters, surrounding spaces and trailing dots, which
    // the file name on disk could not keep as the check saw them.
    QString suffix;
    for (QChar c : format)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char('/') && c != QLatin1Char('\\') &&
            c != QLatin1Char(':'))
            suffix.append(c);
    // Cut to length before trimming, since the cut can leave a space or dot at the end.
    suffix = CapUtf8(suffix, 32).trimmed();
    while (suffix.endsWith(QLatin1Char('.'))) suffix = suffix.chopped(1).trimmed();
    // For "exe. ." the loop takes the last dot, then the space, then the next dot, and leaves
    // "exe". A format of dots alone becomes empty, which callers treat as no format.
    return suffix;
}

// "archive.tar.gz" gives "gz". A name such as ".profile" gives nothing, because SanitizeFileName
// has already taken its leading dot; dot > 0 also turns down a dot that comes first only after
// trimming, as in " .x".
QString CQD_OFD_FileAttachmentMgr::SuffixOfName(const QString& name) {
    QString clean = SanitizeFileName(name).trimmed();
    while (clean.endsWith(QLatin1Char('.'))) clean = clean.chopped(1).trimmed();
    const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? SanitizeSuffix(clean.mid(dot + 1)) : QString();
}

// Compares without regard to case. An empty format is not blocked, so callers try to find a format
// before they ask.
bool IQD_OFD_FileAttachmentMgr::IsBlockedFormat(const QString& format) {
    static const QSet<QString> blocked = {
        // the types refused when a file is added
        QStringLiteral("acm"), QStringLiteral("cer"), QStringLiteral("crt"), QStringLiteral("inf"),
        QStringLiteral("ins"), QStringLiteral("dll"), QStringLiteral("exe"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("lnk"), QStringLiteral("ocx"), QStringLiteral("reg"),
        QStringLiteral("url"), QStringLiteral("vb"), QStringLiteral("vbs"),
        // further programs and scripts of Windows and Linux desktops
        QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("com"), QStringLiteral("scr"),
        QStringLiteral("msi"), QStringLiteral("ps1"), QStringLiteral("hta"), QStringLiteral("jar"),
        QStringLiteral("wsf"), QStringLiteral("vbe"), QStringLiteral("cpl"), QStringLiteral("pif"),
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("py"), QStringLiteral("pl"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("deb"), QStringLiteral("rpm"),
    };
    // The suffix as it goes on disk, and of it what the desktop reads: the
    // part after its last dot.
    const QString suffix = CQD_OFD_FileAttachmentMgr::SanitizeSuffix(format).toLower();
    // For "txt.exe" the whole suffix is not in the set but "exe" is, so it is blocked. Without a
    // dot lastIndexOf gives -1 and mid(0) is the whole suffix again.
    const QString last = suffix.mid(suffix.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    return blocked.contains(suffix) || blocked.contains(last);
}

QString CQD_OFD_FileAttachmentMgr::ExtractToTempFile(XK::IFileStream* stream, const QString& name,
                                                     const QString& format, const std::string& documentKey) {
    if (!stream) return QString();
    // The lambda holds the bare stream pointer; ExtractWith runs it before returning, so the
    // caller needs to keep the stream only for the length of this call.
    return ExtractWith([stream](XK::CSafeFile& file) { return CopyStream(stream, file); }, name, format, documentKey);
}

// Settles the file name, makes a new folder, then lets write fill the file. Each call makes its
// own folder, so two attachments of the same name do not meet, and the name needs no number added.
QString CQD_OFD_FileAttachmentMgr::ExtractWith(const std::function<bool(XK::CSafeFile& file)>& write, const QString& name,
                                               const QString& format, const std::string& documentKey) {
    const QString suffix = SanitizeSuffix(format);
    QString base = SanitizeFileName(name).trimmed();
    while (base.endsWith(QLatin1Char('.'))) base = base.chopped(1).trimmed();
    // Takes off a suffix the name already has, so that "report.pdf" with format "pdf" becomes
    // "report.pdf" and not "report.pdf.pdf". The comparison heeds case: "A.PDF" with "pdf" becomes
    // "A.PDF.pdf".
    if (!suffix.isEmpty() && base.endsWith(QLatin1Char('.') + suffix)) base.chop(suffix.size() + 1);
    // The base can be used up by now: " .pdf" with format "pdf" is trimmed to ".pdf" and then
    // loses all of it. With a suffix, the base gets what remains of the 200 bytes, 196 for "pdf",
    // so the cut never reaches the suffix.
    if (base.isEmpty()) base = QStringLiteral("attachment");
    // No suffix: no trailing dot either.
    const QString fileName = suffix.isEmpty() ? CapUtf8(base, kMaxNameBytes)
                                              : CapUtf8(base, kMaxNameBytes - 1 - suffix.toUtf8().size()) +
                                                    QLatin1Char('.') + suffix;

    const QString folder = CreateTempDir();
    if (folder.isEmpty()) {
        LogAttachment(QStringLiteral("no temporary folder"));
        return QString();
    }
    // Recorded before anything is written, so that the folder is removed with its document even
    // when a later step fails.
    m_folders[documentKey].push_back(folder);
    const QString path = QDir(folder).filePath(fileName);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // Both spellings of the folder are accepted, because the temporary directory may itself be
    // reached through a link and the canonical path then differs from the one returned.
    if (QFileInfo(path).absolutePath() != canonicalFolder && QFileInfo(path).absolutePath() != QDir(folder).path()) {
        LogAttachment(QStringLiteral("copy name leaves its folder"));
        return QString();
    }
    // Through the checked writer: a copy that could not be written whole
    // (a full disk) is never handed over, and leaves nothing behind.
    XK::CSafeFile file;
    if (!file.Open(QFile::encodeName(path).toStdString(), XK::SafeTargetRule::kKeepExisting,
                   XK::SafeFileSync::kUnsynced, 0600)) {
        LogAttachment(QStringLiteral("copy not created: %1").arg(path));
        return QString();
    }
    // Commit runs only after write has succeeded; when either fails, the file is cancelled and no
    // path is returned.
    if (!write(file) || !file.Commit()) {
        file.Cancel();
        LogAttachment(QStringLiteral("copy not written: %1").arg(path));
        return QString();
    }
    return path;
}

std::vector<QString> CQD_OFD_FileAttachmentMgr::TempFolders() const {
    std::vector<QString> all;
    // The folders come sorted by document key, as the map keeps them, and within one key in the
    // order they were made.
    for (const auto& [key, folders] : m_folders) all.insert(all.end(), folders.begin(), folders.end());
    return all;
}

XK::CDocument* CQD_OFD_FileAttachmentMgr::ActiveDocument(QString* path) const {
    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(active);
    // Filled in for whatever document is active, even one that is not OFD, for which the result is
    // null.
    if (path && active) *path = active->GetSourceFileName();
    return ofd ? ofd->GetSdkDocument() : nullptr;
}

// With the document at /home/u/a.ofd, the location "files\x.txt" gives /home/u/files/x.txt. An
// empty result means refused; a path that is returned need not exist, so the caller has to check
// for the file.
QString CQD_OFD_FileAttachmentMgr::ResolveExternal(const QString& fileLoc, const QString& documentPath) const {
    // Only a relative location beside the document: no absolute path, no
    // drive, no URL or network path, no step out of the folder.
    if (fileLoc.isEmpty() || documentPath.isEmpty()) return QString();
    if (fileLoc.startsWith(QLatin1Char('/')) || fileLoc.startsWith(QLatin1Char('\\')) ||
        fileLoc.contains(QLatin1Char(':')) || fileLoc.contains(QChar(0)))
        return QString();
    const QStringList parts = QString(fileLoc).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Whole parts are compared, so "a..b.txt" passes while "x/../y" is refused, even though it
    // would stay inside the folder.
    if (parts.contains(QStringLiteral(".."))) return QString();
    const QString folder = QFileInfo(documentPath).absolutePath();
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // A link inside the folder must not lead out of it either.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty when the file does not exist, and the caller then reports it
    // missing. The added slash keeps a sibling such as /home/u2 from matching the folder /home/u.
    if (!canonical.isEmpty() && !canonical.startsWith(canonicalFolder + QLatin1Char('/'))) return QString();
    return path;
}

bool CQD_OFD_FileAttachmentMgr::OpenAttachmentById(uint32_t attachmentId, bool confirmed) {
    if (m_app && m_app->IsEmbedded()) return false;
    QString documentPath;
    XK::CDocument* document = ActiveDocument(&documentPath);
    XK::CAttachments* list = document ? document->GetAttachments() : nullptr;
    XK::CAttachment* entry = list ? list->FindByID(attachmentId) : nullptr;
    return entry && OpenAttachment(document, entry, confirmed, documentPath);
}

bool CQD_OFD_FileAttachmentMgr::OpenAttachment(XK::CDocument* document, XK::CAttachment* entry, bool confirmed,
                                               const QString& documentPath) {
    if (!entry) return false;
    const std::string key = document ? document->GetDocumentKey() : std::string();
    // IDs are looked up within one document, so the document's key is needed to tell equal IDs of
    // two documents apart.
    const auto opened = std::make_pair(key, entry->GetID());
    const QString name = QString::fromStdWString(entry->GetName());
    QString format = QString::fromStdWString(entry->GetFormat());
    QString path;
    const bool external = entry->GetUsage() == L"external";
    if (external) {
        path = ResolveExternal(QString::fromStdWString(entry->GetFileLoc()), documentPath);
        // The entry's own format is dropped for an external file. The suffix of the actual file
        // decides, as that is what the desktop goes by.
        format = SuffixOfName(QFileInfo(path).fileName());
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            LogAttachment(QStringLiteral("external attachment refused or missing: %1")
                              .arg(QString::fromStdWString(entry->GetFileLoc())));
            ShowMessage(ExtractError());
            return true;
        }
        auto found = m_opened.find(opened);
        // The reader already has this file open for this entry, so there is nothing to do. The
        // entry stays until ForgetOpenedDocument is called with the path.
        if (found != m_opened.end() && found->second == path) return true;
    } else {
        XK::CStreamRef stream = entry->OpenFileStreamShared();
        if (!stream) return false;
        // The suffix checked is the one that goes on disk: the format as it
        // is cleaned, else the sniffed one, else the name's own.
        format = SanitizeSuffix(format);
        if (format.isEmpty()) format = SniffFormat(stream.Get());
        if (format.isEmpty()) format = SuffixOfName(name);
        // Checked before the extraction, so a refused type never reaches the disk, not even as a
        // temporary copy.
        if (format != QLatin1String("ofd") && format != QLatin1String("pdf") && IsBlockedFormat(format)) {
            ShowMessage(RefusedTypeText(format));
            return true;
        }
        path = ExtractToTempFile(stream.Get(), name, format, key);
        if (path.isEmpty()) {
            ShowMessage(ExtractError());
            return true;
        }
    }

    if (format == QLatin1String("ofd") || format == QLatin1String("pdf")) {
        if (!OpenInReader(path)) return false;
        // Recorded only once the reader has taken the file; a failed opening must not make the
        // next try look as if it were already open.
        m_opened[opened] = path;
        return true;
    }
    return HandOver(path, format, confirmed, external ? path : QFileInfo(path).fileName());
}

bool CQD_OFD_FileAttachmentMgr::HandOver(const QString& path, const QString& format, bool confirmed,
                                         const QString& shownName) {
    // This stands before the question and ignores confirmed, so a user's agreement cannot let a
    // blocked type through. For an external file it is also the first check of the type.
    if (IsBlockedFormat(format)) {
        ShowMessage(RefusedTypeText(format));
        return true;
    }
    // Without an ask service the answer counts as no. A no also returns true, like a refusal: the
    // matter is settled and no further message is shown.
    if (!confirmed &&
        !(m_services.ask && m_services.ask(QObject::tr("是否使用系统程序打开附件：%1？").arg(shownName))))
        return true;
    if (!m_services.openWithSystem || !m_services.openWithSystem(path)) {
        // The copy is whole: what failed is the hand-over, so the user is
        // told that and where the copy is (it stays until its document
        // closes: the opener may still be starting a program that reads it).
        LogAttachment(QStringLiteral("the system's program did not take %1").arg(path));
        ShowMessage(NoProgramText(format, path));
        return true;
    }
    return true;
}

bool CQD_OFD_FileAttachmentMgr::OpenInReader(const QString& path) {
    if (m_services.openInReader && m_services.openInReader(path)) return true;
    LogAttachment(QStringLiteral("not opened in the reader: %1").arg(path));
    return false;
}

void CQD_OFD_FileAttachmentMgr::ShowMessage(const QString& text) {
    if (m_services.message) m_services.message(text);
}

QString CQD_OFD_FileAttachmentMgr::ExtractAttachmentById(XK::CDocument* document, uint32_t attachmentId) {
    if (m_app && m_app->IsEmbedded()) return QString();
    XK::CAttachments* list = document ? document->GetAttachments() : nullptr;
    XK::CAttachment* entry = list ? list->FindByID(attachmentId) : nullptr;
    // An external attachment has no content in the package to copy, so the result is empty, as it
    // is for an unknown ID.
    if (!entry || entry->GetUsage() == L"external") return QString();
    XK::CStreamRef stream = entry->OpenFileStreamShared();
    if (!stream) return QString();
    QString format = QString::fromStdWString(entry->GetFormat());
    if (format.isEmpty()) format = SniffFormat(stream.Get());
    return ExtractToTempFile(stream.Get(), QString::fromStdWString(entry->GetName()), format,
                             document->GetDocumentKey());
}

// The file is checked and its stream opened before the document is touched, so a refused file
// leaves the attachment list as it was, or still not created.
XK::CAttachment* CQD_OFD_FileAttachmentMgr::AddAttachmentFromFile(XK::CDocument* document, const QString& path) {
    if (!document) return nullptr;
    auto refuse = [this](const QString& text) -> XK::CAttachment* {
        ShowMessage(text);
        return nullptr;
    };
    const QString missing = QObject::tr("文件不存在，请检查。");
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return refuse(missing);
    // One check for every way a file is added: types that are never handed
    // to a program are not taken in either.
    const QString suffix = info.suffix();
    if (IsBlockedFormat(suffix)) return refuse(QObject::tr("不能添加\"%1\"格式的文件为附件。").arg(suffix.toLower()));
    // The file must read now, or the entry would be saved without content.
    {
        QFile probe(path);
        char first = 0;
        // Reading 0 bytes is fine, so an empty file can be attached; only -1, a read error,
        // refuses it.
        if (!probe.open(QIODevice::ReadOnly) || probe.read(&first, 1) < 0) {
            LogAttachment(QStringLiteral("file to add does not read: %1").arg(path));
            return refuse(missing);
        }
    }
    // The reference holds the stream until Detach hands it over to the entry.
    XK::CStreamRef stream =
        XK::CStreamRef::Adopt(XK::OpenFileStream(info.absoluteFilePath().toStdWString(), XK::kFileReadOnly));
    if (!stream) return refuse(missing);

    XK::CAttachments* list = document->GetAttachments();
    if (!list) list = document->CreateAttachments();
    XK::CAttachment* entry = list ? list->InsertAttachment(-1) : nullptr;
    if (!entry) {
        LogAttachment(QStringLiteral("the document gives no new attachment"));
        return nullptr;
    }
    // Only the last suffix is split off: "a.tar.gz" gets the name "a.tar" and the format "gz".
    const std::wstring name = info.completeBaseName().toStdWString();
    const std::wstring format = suffix.toStdWString();
    // The package file is named from the file's name, cleaned as copies are.
    entry->SetFileData(stream.Detach(), SanitizeFileName(info.completeBaseName()).toStdWString(),
                       SanitizeSuffix(suffix).toStdWString());
    entry->SetName(name);
    entry->SetFormat(format);
    // Not every file system records a birth time; the time of the last change stands in for it.
    const QDateTime born = info.birthTime();
    entry->SetCreationDate(FileTimeText(born.isValid() ? born : info.lastModified()));
    entry->SetModDate(FileTimeText(info.lastModified()));
    // Size is kept in kilobytes, as other producers write it.
    entry->SetSize(static_cast<float>(static_cast<double>(info.size()) / 1024.0));
    entry->SetVisible(true);
    return entry;
}

// Returns 0 when nothing was added. The row in the panel is optional: with no panel made, the
// attachment is still added and its ID returned.
uint32_t CQD_OFD_FileAttachmentMgr::AddAttachmentFromFile(const QString& path) {
    XK::CAttachment* entry = AddAttachmentFromFile(ActiveDocument(nullptr), path);
    if (!entry) return 0;
    ShowAttachmentInPanel(entry);
    return entry->GetID();
}

IUndoDataItem* CQD_OFD_FileAttachmentMgr::CreateAddedUndo(IQD_Base_Document* document, XK::CAttachment* entry) {
    if (!document || !entry) return nullptr;
    // Handed out as a bare pointer to a new object, so the caller has to take ownership. It also
    // keeps the entry and document it is given. The -1 stands for an entry without a row.
    return new CFA_PanelUndo(m_app, document, entry, -1, CFA_PanelUndo::kAdded);
}

bool CQD_OFD_FileAttachmentMgr::ShowAttachmentInPanel(XK::CAttachment* entry) {
    CQD_OFD_FAA_PanelWidget* panel = FindAttachmentPanel(m_app);
    if (!panel || !entry) return false;
    panel->AddAttachmentRow(entry);
    return true;
}

bool CQD_OFD_FileAttachmentMgr::ExportAttachment(XK::CAttachment* entry, const QString& target, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!entry || entry->GetUsage() == L"external") return fail(QStringLiteral("not a stored attachment"));
    // Opened before the writer, so an attachment that does not open leaves target untouched.
    XK::CStreamRef stream = entry->OpenFileStreamShared();
    if (!stream) return fail(QStringLiteral("the attachment's content cannot be read"));
    CSafeFileWriter writer;
    if (!writer.Open(target, TargetRule::kReplace)) return fail(writer.ErrorText());
    const XK::FileSize size = stream->GetSize();
    QByteArray block;
    for (XK::FileSize offset = 0; offset < size;) {
        const size_t want = static_cast<size_t>(std::min<XK::FileSize>(kCopyBlock, size - offset));
        block.resize(static_cast<qsizetype>(want));
        size_t read = 0;
        if (!stream->ReadBlock(block.data(), offset, want, &read) || read == 0) {
            writer.Cancel();
            return fail(QStringLiteral("the attachment's content cannot be read"));
        }
        // Shrinks the block to what was really read, or stale bytes from its end would be written
        // too. The next round sizes it anew.
        block.resize(static_cast<qsizetype>(read));
        if (!writer.Write(block)) return fail(writer.ErrorText());
        offset += read;
    }
    // Only the commit puts the new content in place of target, so its failure has to be reported
    // like a failed write.
    if (!writer.Commit()) return fail(writer.ErrorText());
    return true;
}

void CQD_OFD_FileAttachmentMgr::ForgetOpenedDocument(const QString& path) {
    for (auto it = m_opened.begin(); it != m_opened.end(); ++it) {
        if (it->second == path) {
            m_opened.erase(it);
            // Returning at once matters: the erased iterator must not be advanced by the loop. A
            // path that was not opened from an attachment changes nothing.
            return;
        }
    }
}

void CQD_OFD_FileAttachmentMgr::ReleaseDocumentCopies(const std::string& documentKey) {
    auto found = m_folders.find(documentKey);
    // Normal for a document whose attachments were never extracted, and for a second call with the
    // same key.
    if (found == m_folders.end()) return;
    for (const QString& folder : found->second) RemoveDirRecursive(folder);
    m_folders.erase(found);
}
