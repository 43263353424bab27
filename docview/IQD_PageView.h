// A page view: the view side of one page of a document window (its
// geometry at the current zoom, its text, annotations and page objects).
// Documents hand them out (IQD_Base_Document::GetPageView); the display
// view of the window owns them. The OFD and PDF page views implement it.
#pragma once

class IQD_PageView {
public:
    virtual ~IQD_PageView() = default;
    // The page's index in its document.
    virtual int GetPageIndex() const = 0;
};
