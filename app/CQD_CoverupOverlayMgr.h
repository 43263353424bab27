// The cover-up overlay hook of the application object: just before an OFD
// page is rendered (for the view, purpose 0, or for printing, purpose 1)
// the caller hands the page's render context here, and the cover-up
// rectangles of that page of the active document (its page view's) are
// added as filled rectangles, when "bCoverupPrint_Show" (view) or
// "bCoverupPrint_Print" (printing) is on. A PDF or no active document adds
// nothing. Keeps no state between calls. It reads the active window's page
// views, which belong to the GUI thread: a print job calls it there, for
// the contexts it then prints. A print job on its own thread draws from a
// snapshot of the printed document taken here on the GUI thread instead.
#pragma once

#include <cstdint>
#include <vector>

#include "app/CoverupSnapshot.h"

class IQD_App;
class IQD_Base_Document;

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
    // The rectangles of those pages of document, for a job of that purpose
    // (see IQD_App::TakeCoverupSnapshot). GUI thread.
    virtual CoverupSnapshot TakeSnapshot(IQD_Base_Document* document, const std::vector<int>& pageIndices,
                                         int purpose);

protected:
    IQD_App* App() const { return m_app; }

private:
    IQD_App* m_app;
};
