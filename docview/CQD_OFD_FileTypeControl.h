// The file-type controller of OFD files: the "*.ofd" filter item, which
// files it claims (one-document packages; a package of several documents
// is opened document by document elsewhere), opening files, devices and
// bytes into OFD documents and their windows, and saving the active
// document as OFD.
//
// An opened document gets its OFD window (CQD_OFD_ChildFrame) in the main
// window, the "Hand" tool, the opened event, its panels, its viewer
// preferences (or the reader's) and its open actions. A window factory,
// when set, is used instead: it takes over the document and answers the
// window (null when it cannot make one, and the document is deleted).
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>

#include "docview/FileFilterItem.h"
#include "docview/IQD_FileTypeControl.h"

class CQD_OFD_ChildFrame;
class CQD_OFD_Document;
class IQD_App;
class IQD_ChildFrame;

class CQD_OFD_FileTypeControl final : public IQD_FileTypeControl {
public:
    using WindowFactory = std::function<IQD_ChildFrame*(CQD_OFD_Document* document, const QString& title)>;

    CQD_OFD_FileTypeControl(IQD_App* app, WindowFactory windows);
    ~CQD_OFD_FileTypeControl() override;

    void SetWindowFactory(WindowFactory windows) { m_windows = std::move(windows); }

    int GetFilterCount() override { return 1; }
    FileFilterItem* GetFilterInfo(int index) override;
    bool GetFilterForFile(const QString& path, bool& isPackage) override;
    bool OpenFromMemory(const char* data, qint64 size, const QString& title) override;
    bool OpenDocument(const QString& path, QIODevice* device = nullptr) override;
    // Opens document index of the package at path in a window of its own.
    bool OpenPackageDocument(const QString& path, int index);
    // Opens version (0-based) of the first document of the package at path
    // in a window of its own, without the rights to edit or annotate.
    bool OpenPackageVersion(const QString& path, int version);
    // "ofd" for OFD documents; "txt" (the text of its pages) and "jpg",
    // "png", "bmp" (its pages as pictures) when the document may be
    // exported.
    bool CanSaveAs(const QString& suffix, IQD_Base_Document* document) override;
    // Saves the active document by the path's suffix: as OFD, or exported
    // from the open document (unsaved changes included): the text into the
    // path; the pages at 300 dpi as "<name>_page<N>.<suffix>" beside it,
    // never replacing a file (a taken name goes to its copy name).
    bool SaveAs(const QString& path) override;
    bool IsOwnSuffix(const QString& /*suffix*/) override { return true; }

    // What GetFilterForFile found for path when it was the last file asked
    // about: the document count (-1 for a cancelled prompt, -2 for a
    // package that does not open) and, for a package of several documents,
    // the package it opened; false for another path. Taken once.
    bool TakeCountedPackage(const QString& path, int& count, std::unique_ptr<CQD_OFD_Document>& package);

private:
    // Hands an opened document to its window; false, the document
    // deleted, without a window.
    bool ShowInWindow(std::unique_ptr<CQD_OFD_Document> document, const QString& title);
    // The OFD window over the document, which it takes over.
    bool BuildWindow(CQD_OFD_Document* document, const QString& title);
    void ApplyViewPreferences(CQD_OFD_ChildFrame* frame, CQD_OFD_Document* document);

    // The probe of GetFilterForFile when the same unchanged file is asked
    // to open; null otherwise. The kept probe goes either way.
    std::unique_ptr<CQD_OFD_Document> TakeProbe(const QString& path);

    IQD_App* m_app;
    WindowFactory m_windows;
    FileFilterItem m_item;
    // The package GetFilterForFile opened to count its documents, kept for
    // the OpenDocument of the same file that follows it: a package of many
    // pages is read once, not twice, before its first page shows.
    struct Probe {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        std::unique_ptr<CQD_OFD_Document> document;
        int count = -2;
    };
    Probe m_probe;
};
