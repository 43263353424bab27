// The cover-up overlay hook of the application object: just before an OFD
// page is rendered (for the view, purpose 0, or for printing, purpose 1)
// the caller hands the page's render context here, so that the cover-up
// rectangles of the active document's page can be drawn over the page.
//
// The document windows that hold the rectangles are not built yet, so
// AddCoverupOverlays adds nothing for now. Keeps no state between calls;
// the print thread calls it too.
#pragma once

#include <cstdint>

class IQD_App;

namespace XK {
class CRipContext;
}

class CQD_CoverupOverlayMgr {
public:
    explicit CQD_CoverupOverlayMgr(IQD_App* app) : m_app(app) {}
    virtual ~CQD_CoverupOverlayMgr() = default;
    CQD_CoverupOverlayMgr(const CQD_CoverupOverlayMgr&) = delete;
    CQD_CoverupOverlayMgr& operator=(const CQD_CoverupOverlayMgr&) = delete;

    // The result is not used by any caller.
    virtual uint8_t AddCoverupOverlays(int pageIndex, XK::CRipContext* context, int purpose);

protected:
    IQD_App* App() const { return m_app; }

private:
    IQD_App* m_app;
};
