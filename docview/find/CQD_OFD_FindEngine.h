// The find engine of OFD documents: find next over the page views' text
// data (XK::CTextSearch), and the advanced search over the current
// document or the OFD files of a folder tree. GUI thread, except Search
// and SearchFile, which the find worker runs.
#pragma once

#include "docview/find/CQD_FindEngine.h"

class CQD_OFD_FindEngine : public CQD_FindEngine {
    Q_OBJECT

public:
    explicit CQD_OFD_FindEngine(IQD_App* app, QObject* parent = nullptr) : CQD_FindEngine(app, parent) {}

protected:
    IQD_PageView* PageViewAt(IQD_Base_Document* document, int index) override;
    bool StepPage(IQD_PageView* view, FindState& state, int direction, PageMatch& match) override;
    bool StandsOnMatch(const FindState& state) const override { return state.matchIndex != -1; }
    void ResetPage(FindState& state) override;
    void LeavePage(IQD_PageView* view) override;
};
