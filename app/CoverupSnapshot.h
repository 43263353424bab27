// The cover-up rectangles of one document's pages as a print job draws
// them: taken on the GUI thread, for the document being printed, before
// the job starts (IQD_App::TakeCoverupSnapshot), so that the job's thread
// reads only this copy and never the windows' page views or the settings.
// A value; any thread once made.
#pragma once

#include <map>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CRipContext;
}

struct CoverupSnapshot {
    // Page index to its rectangles (page millimetres) in drawing order;
    // pages without any, and rectangles of no width or height, left out.
    std::map<int, std::vector<XK::CFX_RectF>> pages;

    bool IsEmpty() const { return pages.empty(); }
    // Adds the page's rectangles to the context as filled overlays under
    // the identity matrix; the number added.
    int AddTo(int pageIndex, XK::CRipContext* context) const;
};
