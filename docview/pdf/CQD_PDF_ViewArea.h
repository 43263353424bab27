// The view area of a PDF window: the shared view area holding a PDF
// display view over the window's document. GUI thread only; owned by the
// window, it owns the display view.
#pragma once

#include "docview/CQD_ViewArea.h"

class CQD_PDF_DisplayView;
class CQD_PDF_Document;
class IQD_App;
class IQD_ChildFrame;

class CQD_PDF_ViewArea final : public CQD_ViewArea {
    Q_OBJECT
public:
    CQD_PDF_ViewArea(IQD_App* app, QWidget* parent);
    // Makes the display view over the document and lays it out.
    void SetUp(IQD_ChildFrame* frame, CQD_PDF_Document* document);
    CQD_PDF_DisplayView* GetDisplayView() const { return m_display; }

private:
    IQD_App* m_app;
    CQD_PDF_DisplayView* m_display = nullptr;
};
