/*
 * Reduces a clip to one box by intersecting path boxes first and then the union box of each text
 * run.
 */
#include "ofd/pdfext/CPDF_ClipPath.h"

#include <algorithm>

#include "ofd/pdfext/CPDF_TextObject.h"

namespace XK {

namespace {

// Disjoint boxes give an inverted result: spans 0 to 10 and 20 to 30 yield left 20, right 10.
CFX_FloatRect Intersect(const CFX_FloatRect& a, const CFX_FloatRect& b) {
    return {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
            std::min(a.top, b.top)};
}

CFX_FloatRect Union(const CFX_FloatRect& a, const CFX_FloatRect& b) {
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top)};
}

}  // namespace

CFX_FloatRect CPDF_ClipPath::GetClipBox() const {
    CFX_FloatRect box;
    if (!HasRef()) return box;
    bool started = false;
    for (const auto& [path, rule] : GetObject()->paths) {
        const CFX_FloatRect pathBox = path.GetBoundingBox();
        // The first box is taken as it is; intersecting it with the initial all-zero box would
        // wrongly shrink the clip.
        box = started ? Intersect(box, pathBox) : pathBox;
        started = true;
    }
    CFX_FloatRect run;
    bool inRun = false;
    auto closeRun = [&] {
        if (!inRun) return;
        box = started ? Intersect(box, run) : run;
        started = true;
        inRun = false;
    };
    for (const auto& text : GetObject()->texts) {
        if (!text) {
            closeRun();
            continue;
        }
        run = inRun ? Union(run, text->GetRect()) : text->GetRect();
        inRun = true;
    }
    // The last run may lack its closing null and must still count.
    closeRun();
    return box;
}

}  // namespace XK
