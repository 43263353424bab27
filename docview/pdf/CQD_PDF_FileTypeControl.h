// The file-type controller of PDF files: the "*.pdf" filter item, which
// files it claims (by suffix, in any letter case), opening files, devices
// and bytes into PDF documents and their windows, and saving the active
// PDF document as PDF (a copy) or OFD.
//
// An opened document gets its PDF window (CQD_PDF_ChildFrame) in the main
// window, the "Hand" tool, the opened event and the view preferences. A
// window factory, when set, is used instead: it takes over the document
// and answers the window (null when it cannot make one, and the document is
// deleted). GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "docview/FileFilterItem.h"
#include "docview/IQD_FileTypeControl.h"

class CQD_PDF_Document;
class IQD_App;
class IQD_ChildFrame;

class CQD_PDF_FileTypeControl final : public IQD_FileTypeControl {
public:
    using WindowFactory = std::function<IQD_ChildFrame*(CQD_PDF_Document* document, const QString& title)>;

    CQD_PDF_FileTypeControl(IQD_App* app, WindowFactory windows);
    ~CQD_PDF_FileTypeControl() override;

    void SetWindowFactory(WindowFactory windows) { m_windows = std::move(windows); }

    int GetFilterCount() override { return 1; }
    FileFilterItem* GetFilterInfo(int index) override;
    bool GetFilterForFile(const QString& path, bool& isPackage) override;
    // Titled title, or "无标题.pdf" when it is empty.
    bool OpenFromMemory(const char* data, qint64 size, const QString& title) override;
    // From the device when one is given (untitled), else from the file.
    bool OpenDocument(const QString& path, QIODevice* device = nullptr) override;
    bool CanSaveAs(const QString& suffix, IQD_Base_Document* document) override;
    bool SaveAs(const QString& path) override;
    bool IsOwnSuffix(const QString& /*suffix*/) override { return false; }

private:
    // The PDF window over the document, which it takes over; false, the
    // document deleted, when the main window refuses it.
    bool BuildWindow(CQD_PDF_Document* document, const QString& title);
    bool ShowInWindow(std::unique_ptr<CQD_PDF_Document> document, const QString& title);

    IQD_App* m_app;
    WindowFactory m_windows;
    FileFilterItem m_item;
};
