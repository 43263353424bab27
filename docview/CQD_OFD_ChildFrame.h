// The document window of an open OFD document: it owns the document and a
// view area with the display view, answers the main window's and the
// modules' window calls for OFD (zoom, layout, rotation, tools, pages, full
// screen, render flags, actions), tells the OFD document-event handlers
// about activation and closing, and saves the reading position when it
// closes.
//
// GUI thread only. The window deletes itself when closed; it deletes its
// view area before the document.
#pragma once

#include "docview/CQD_ViewChildFrame.h"

class CQD_OFD_DisplayView;
class CQD_OFD_Document;
class CQD_OFD_ViewArea;
class IQD_App;
class IQD_OFD_Provider;

class CQD_OFD_ChildFrame final : public CQD_ViewChildFrame {
    Q_OBJECT
public:
    // Takes the document over.
    CQD_OFD_ChildFrame(IQD_App* app, CQD_OFD_Document* document, QWidget* parent);
    ~CQD_OFD_ChildFrame() override;

    CQD_OFD_DisplayView* GetOFDDisplayView() const;
    CQD_OFD_Document* GetOFDDocument() const { return m_document; }

    int GetDocType() override { return 2; }
    void Activate() override;
    void Deactivate() override;
    bool HasSidePanels() override { return true; }
    void RefreshView() override;
    IQD_Base_Document* GetDocument() override;
    bool IsDocumentModified() override;
    QString GetSourceFileName() override;
    QString GetCurrentToolName() override;
    void SetCurrentTool(const QString& name) override;
    int GetPageCount() override;
    void GoToDestination(int pageIndex) override;
    int GetRenderProxyValue(int pageIndex) override;
    void SetRenderProxyValue(int pageIndex, int flags) override;
    bool GetRenderProxyFlags() override;
    void SetRenderProxyFlags(bool showAnnotations) override;
    void GoToAction(XK::CAction* action) override;
    bool SupportsViewCommands() override { return true; }

    CQD_DisplayViewBase* DisplayViewBase() const override;

protected:
    void OnZoomSet() override;

private:
    IQD_OFD_Provider* Provider();

    IQD_App* m_app;
    CQD_OFD_Document* m_document;
    CQD_OFD_ViewArea* m_area = nullptr;
};
