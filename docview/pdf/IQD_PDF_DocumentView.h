// What a PDF document needs from the display view that shows it: its page
// views, and letting go of every page before the document under them is
// replaced or closed. Set by the window once it is made.
#pragma once

class IQD_PageView;

class IQD_PDF_DocumentView {
public:
    virtual ~IQD_PDF_DocumentView() = default;
    virtual IQD_PageView* GetCurrentPageView() = 0;
    // Made on first request.
    virtual IQD_PageView* GetPageViewAt(int pageIndex) = 0;
    // Drops every page the page views hold, with what was made over them
    // (display lists, text pages, finders, annotation lists).
    virtual void ReleasePdfPages() = 0;
    // Clears the text selection of every page view and repaints.
    virtual void ClearSelectionsAndRepaint() = 0;
    // Marks the render engine dirty (dropping its saved picture when told).
    virtual void MarkDirty(bool dropSaved) = 0;
};
