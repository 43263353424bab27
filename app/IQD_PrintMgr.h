// The print manager as the application, the main window and the command
// line see it; the print module implements it and installs it with
// IQD_App::SetPrintMgr. GUI thread only. A slot is never reordered.
#pragma once

#include <QString>

class IQD_PrintMgr {
public:
    virtual ~IQD_PrintMgr() = default;
    // The print dialog in settings-only mode for the active document.
    virtual void ShowPrintSettings() = 0;
    // Prints the file silently with the stored "quietprinter" settings; the
    // file need not be open. The manager refuses what an open refuses
    // (protected documents, no print permission, copies over the limit).
    // True when the printer accepted the job; QuietPrintError says why not.
    virtual bool PrintFileQuietly(const QString& path) = 0;
    // Prints the active document, with the dialog or silently.
    virtual void PrintCurrentDocumentWithOptions(bool lockGray, const QString& title, bool quiet,
                                                 bool gray) = 0;
    virtual bool IsPrintDialogOpen() = 0;
    virtual void Reserved() {}
    // Why the last silent job printed nothing (empty after one that printed).
    virtual QString QuietPrintError() { return QString(); }
};
