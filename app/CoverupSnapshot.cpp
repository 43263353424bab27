/*
 * Copies one page's rectangles into a render context and counts those it accepts; a null context
 * or unlisted page gives 0.
 */
#include "app/CoverupSnapshot.h"

#include "ofd/render/CRipContext.h"

int CoverupSnapshot::AddTo(int pageIndex, XK::CRipContext* context) const {
    if (!context) return 0;
    const auto found = pages.find(pageIndex);
    if (found == pages.end()) return 0;
    const XK::CFX_Matrix identity;
    int added = 0;
    for (const XK::CFX_RectF& rect : found->second)
        if (context->AddRectOverlay(rect, identity)) ++added;
    return added;
}
