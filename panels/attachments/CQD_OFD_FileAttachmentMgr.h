// The attachment manager of OFD documents: lists, opens and exports the
// attachments of a document.
//
// Attachments are document input, so nothing they name is trusted: a stored
// attachment is copied into a new private folder (mode 0700, unpredictable
// name) under a file name cleaned of every path part, and only OFD and PDF
// copies open in the reader by themselves. Any other file goes to the
// system's program only after the user agrees, and executable types never
// do. An external attachment is a file beside the document: its location
// must stay inside the document's folder. The copies of a document are
// deleted when it closes, and all of them with the manager.
//
// Owned by the attachments module. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>

#include "docview/IQD_OFD_FileAttachmentMgr.h"

class IQD_App;
class QFile;

namespace XK {
class CAttachment;
class CSafeFile;
class CDocument;
class IFileStream;
}  // namespace XK

class CQD_OFD_FileAttachmentMgr : public IQD_OFD_FileAttachmentMgr {
public:
    // What the manager does outside itself; tests replace them.
    struct Services {
        // Hands a file to the system's program for its type (no shell, no
        // command line).
        std::function<bool(const QString& path)> openWithSystem;
        // Opens an OFD or PDF file as a document of the reader.
        std::function<bool(const QString& path)> openInReader;
        std::function<bool(const QString& question)> ask;  // true for yes
        std::function<void(const QString& text)> message;  // a warning box
    };

    // Whether the desktop names a program for the type of the file at path
    // (xdg-mime's default for its MIME type). The desktop's opener starts
    // apart from the reader and says nothing back, so this is asked first;
    // true when the desktop cannot be asked.
    static bool DesktopHasProgramFor(const QString& path);

    explicit CQD_OFD_FileAttachmentMgr(IQD_App* app);
    virtual ~CQD_OFD_FileAttachmentMgr();
    CQD_OFD_FileAttachmentMgr(const CQD_OFD_FileAttachmentMgr&) = delete;
    CQD_OFD_FileAttachmentMgr& operator=(const CQD_OFD_FileAttachmentMgr&) = delete;

    // Replaces the services given (empty members keep the current ones).
    void SetServices(const Services& services);

    bool OpenAttachmentById(uint32_t attachmentId, bool confirmed = false) override;

    // Opens one attachment of document. OFD and PDF files open in the
    // reader; other files go to the system's program after a question
    // (none when confirmed). documentPath is the document's file, the base
    // of an external attachment. False when nothing was opened; a missing
    // or refused file tells the user itself and answers true.
    bool OpenAttachment(XK::CDocument* document, XK::CAttachment* entry, bool confirmed = false,
                        const QString& documentPath = QString());
    QString ExtractAttachmentById(XK::CDocument* document, uint32_t attachmentId) override;

    // Adds the local file at path to document as a new visible attachment
    // at the end of its list, read from the file in blocks when the
    // document is saved (never loaded whole here). Name is the file's
    // complete base name, Format its last suffix, Size its length in
    // kilobytes. A missing or unreadable file and a type that is never
    // handed over are refused, and the user is told why. The new entry, or
    // null; no undo item, and the document's window is not told here.
    XK::CAttachment* AddAttachmentFromFile(XK::CDocument* document, const QString& path) override;
    uint32_t AddAttachmentFromFile(const QString& path) override;
    bool ShowAttachmentInPanel(XK::CAttachment* entry) override;
    // A CFA_PanelUndo of an added entry without a panel row.
    IUndoDataItem* CreateAddedUndo(IQD_Base_Document* document, XK::CAttachment* entry) override;
    // Writes the attachment's content to target: beside it first, then
    // renamed over it, so a failure leaves what was there. False with the
    // reason in *error.
    bool ExportAttachment(XK::CAttachment* entry, const QString& target, QString* error = nullptr);

    // The reader closed the document opened from path.
    void ForgetOpenedDocument(const QString& path);
    // The document of that key closed: its copies and their folders go.
    void ReleaseDocumentCopies(const std::string& documentKey);

    // "ofd" or "pdf" from the first bytes of the content, else empty.
    static QString SniffFormat(XK::IFileStream* stream);
    // The text of a file time as attachments keep it.
    static std::wstring FileTimeText(const QDateTime& time);
    // The last path component of name, without NUL, control characters,
    // separators or leading dots, at most 200 bytes of UTF-8; empty and ".."
    // become "attachment".
    static QString SanitizeFileName(const QString& name);
    // A format as a file suffix: without control characters, separators
    // and ':', at most 32 bytes of UTF-8, without surrounding spaces and
    // trailing dots. IsBlockedFormat checks this suffix (and its part after
    // the last dot), the one that goes on disk.
    static QString SanitizeSuffix(const QString& format);
    // The suffix a name ends in, as SanitizeSuffix cleans it, trailing dots
    // and spaces of the name left out; empty when it has none.
    static QString SuffixOfName(const QString& name);

    // Writes stream into a new private folder as name.format; the path, or
    // empty when nothing complete was written. The folder belongs to the
    // document of documentKey.
    QString ExtractToTempFile(XK::IFileStream* stream, const QString& name, const QString& format,
                              const std::string& documentKey);
    // The same for content that write puts into the new file (the checked
    // writer's, committed afterwards); empty when write or the commit fails,
    // and then no file is left.
    QString ExtractWith(const std::function<bool(XK::CSafeFile& file)>& write, const QString& name, const QString& format,
                        const std::string& documentKey);
    // A file that is neither OFD nor PDF goes to the system's program,
    // after the question (shownName in it) unless confirmed; a type that is
    // never handed over is refused with a message. False when the program
    // did not take it.
    bool HandOver(const QString& path, const QString& format, bool confirmed, const QString& shownName);
    // Opens an OFD or PDF file in the reader; false when it does not open.
    bool OpenInReader(const QString& path);
    // The warning box of the services.
    void ShowMessage(const QString& text);
    // Every folder made so far, in order (for tests).
    std::vector<QString> TempFolders() const;

private:
    XK::CDocument* ActiveDocument(QString* path) const;
    QString ResolveExternal(const QString& fileLoc, const QString& documentPath) const;

    IQD_App* m_app;
    Services m_services;
    // (document key, attachment ID) → the path the reader opened.
    std::map<std::pair<std::string, uint32_t>, QString> m_opened;
    // The private folders made for each document, in the order made.
    std::map<std::string, std::vector<QString>> m_folders;
};
