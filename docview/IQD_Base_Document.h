// The application side of one open document, whatever its kind (OFD, PDF,
// OPG, multi-document). The document window that shows it owns it; the
// application, the modules and the undo service reach it through
// IQD_App::GetActiveDocument or the window.
//
// Document kinds (GetDocType): 2 OFD, 3 PDF, 4 OPG, 5 multi-document.
// Permission bits (HasPermission): 0x04 print, 0x08 edit, 0x10 export,
// 0x20 annotations, 0x100 signature, 0x200 watermark, 0x400 print screen.
//
// GUI thread only.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

class IQD_App;
class IQD_PageView;

class IQD_Base_Document {
public:
    virtual ~IQD_Base_Document() = default;
    virtual IQD_App* GetApp() = 0;
    // The path under which the main window knows the document.
    virtual QString GetFilePath() = 0;
    virtual void SetFilePath(const QString& path) = 0;
    virtual bool IsOfdDocument() = 0;
    virtual int GetDocType() = 0;
    // The file the document was opened from; empty for one from memory.
    virtual QString GetSourceFileName() = 0;
    // Saves where the document belongs, asking for a path when it has none
    // (handed back in chosenPath).
    virtual bool Save(QString& chosenPath) = 0;
    virtual bool SaveAs(const QString& path) = 0;
    // Appends the document's bytes to buffer.
    virtual bool SaveToBuffer(QByteArray& buffer) = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool IsModified() = 0;
    virtual void ClearModified() = 0;
    // A new document that has no file yet.
    virtual bool IsUntitled() = 0;
    virtual int GetPageCount() = 0;
    // Clears the text selection of every page view, then repaints.
    virtual void RefreshPages() = 0;
    virtual void RestrictPermissions(uint32_t permissions) = 0;
    virtual uint32_t GetPermissions() = 0;
    // True when any of bits is granted.
    virtual bool HasPermission(uint32_t bits) = 0;
    // The copies a document allows to print; -1 for no limit.
    virtual int GetPrintCopies() = 0;
    virtual bool IsContentChanged() = 0;
    virtual void SetContentChanged(bool changed) = 0;
    // Marks the document's view dirty and repaints it; refresh redraws the
    // pages as well.
    virtual void UpdateView(bool refresh) = 0;
    // The page view of the current page, and that of a page index (made by
    // the display view on first request); null without a window.
    virtual IQD_PageView* GetCurrentPageView() = 0;
    virtual IQD_PageView* GetPageView(int pageIndex) = 0;
};
