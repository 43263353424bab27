// What the OFD render proxy needs from the display view that owns it: the
// view's document (for the page-area records of its background scan) and
// the view's page-visibility slot.
#pragma once

class IQD_OFD_Document;

class IQD_OFD_RenderHost {
public:
    virtual ~IQD_OFD_RenderHost() = default;
    // The view's document; null when it has none.
    virtual IQD_OFD_Document* GetOFDDocument() = 0;
    virtual void OnPageVisibilityChanged(int pageIndex, bool visible) = 0;
};
