// The find engine of PDF documents: find next over the PDF page views'
// text finders, and its own options words and stop flag for the advanced
// search of PDF files. The state keeps no finder between calls: the page
// view frees its finder with its text page, so the state keeps the page
// view's text-page generation, and a changed generation begins the page
// again. GUI thread only.
#pragma once

#include "docview/find/CQD_FindEngine.h"

class CQD_PDF_FindEngine : public CQD_FindEngine {
    Q_OBJECT

public:
    explicit CQD_PDF_FindEngine(IQD_App* app, QObject* parent = nullptr) : CQD_FindEngine(app, parent) {}

protected:
    IQD_PageView* PageViewAt(IQD_Base_Document* document, int index) override;
    bool StepPage(IQD_PageView* view, FindState& state, int direction, PageMatch& match) override;
    bool StandsOnMatch(const FindState& state) const override { return state.active; }
    void ResetPage(FindState& state) override { state.active = false; }
    void LeavePage(IQD_PageView* view) override;
};
