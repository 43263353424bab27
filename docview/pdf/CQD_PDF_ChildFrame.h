// The document window of an open PDF file: it owns the document and a view
// area with the display view, answers the main window's and the modules'
// window calls for PDF (zoom, layout, rotation, tools, pages, full screen),
// applies the view preferences after opening, tells the PDF document-event
// handlers about activation and closing, and saves the reading position
// when it closes. PDF windows have no render flags and run no actions.
//
// GUI thread only. The window deletes itself when closed; it deletes its
// view area (which stops the sizing thread) before the document.
#pragma once

#include "docview/CQD_ViewChildFrame.h"

class CQD_PDF_DisplayView;
class CQD_PDF_Document;
class CQD_PDF_ViewArea;
class IQD_App;
class IQD_PDF_Provider;

class CQD_PDF_ChildFrame final : public CQD_ViewChildFrame {
    Q_OBJECT
public:
    // Takes the document over.
    CQD_PDF_ChildFrame(IQD_App* app, CQD_PDF_Document* document, QWidget* parent);
    ~CQD_PDF_ChildFrame() override;

    CQD_PDF_DisplayView* GetPDFDisplayView() const;
    CQD_PDF_Document* GetPDFDocument() const { return m_document; }
    // "NavPanel" (2 thumbnails, 5 attachments, 6 bookmarks), "HideStatusBar",
    // "HideToolBar" and "FullScreen" of the reader's preferences.
    void ApplyViewPreferences();

    CQD_DisplayViewBase* DisplayViewBase() const override;
    int GetDocType() override { return 3; }
    void Activate() override;
    void Deactivate() override;
    bool HasSidePanels() override { return true; }
    IQD_Base_Document* GetDocument() override;
    bool IsDocumentModified() override { return false; }
    QString GetSourceFileName() override;
    QString GetCurrentToolName() override;
    void SetCurrentTool(const QString& name) override;
    int GetPageCount() override;
    void GoToDestination(int pageIndex) override;
    bool SupportsViewCommands() override { return true; }

private:
    IQD_PDF_Provider* Provider();

    IQD_App* m_app;
    CQD_PDF_Document* m_document;
    CQD_PDF_ViewArea* m_area = nullptr;
};
