/*
 * Computes where each slice of a seal goes when the seal is spread over a run of pages.
 * PageSealGroups splits the page indexes into runs, PlacePageSealGroups then writes one position
 * into each run, and PageSealStamp turns that position and a page's place in its run into a
 * boundary and a clip. Boxes, positions and seal sizes must share one unit, and nothing is kept
 * between calls.
 */
#include "seal/PageSealLayout.h"

#include <algorithm>

namespace {

constexpr int kGroupPages = 10;
constexpr float kGroupStep = 40.0f;

}  // namespace

std::vector<PageSealGroup> PageSealGroups(int pageCount) {
    std::vector<PageSealGroup> groups;
    if (pageCount <= 0) return groups;
    // Each further group adds nine new pages, as it shares one with the group before. 25 pages
    // give 15 / 9 + 1 = 2 full groups (0 to 9 and 9 to 18) and a rest of 6, so one more group
    // covers 15 to 24.
    const int count = pageCount <= kGroupPages ? 1 : (pageCount - kGroupPages) / (kGroupPages - 1) + 1;
    const int rest = pageCount <= kGroupPages ? 0 : (pageCount - kGroupPages) % (kGroupPages - 1);
    int first = 0;
    int last = std::min(pageCount - 1, kGroupPages - 1);
    for (int g = 0; g < count; ++g) {
        PageSealGroup group;
        for (int page = first; page <= last; ++page) group.pages.push_back(page);
        groups.push_back(std::move(group));
        first = last;
        last = first + kGroupPages - 1;
    }
    if (rest > 0) {
        PageSealGroup group;
        for (int page = pageCount - kGroupPages; page < pageCount; ++page) group.pages.push_back(page);
        groups.push_back(std::move(group));
    }
    return groups;
}

// Adding 4 before the last % 4 brings negative angles into range: -90 gives -1, then 3.
int PageSealQuarterTurns(int rotateDegrees) { return ((rotateDegrees / 90) % 4 + 4) % 4; }

void PlacePageSealGroups(std::vector<PageSealGroup>& groups, int quarterTurns, const XK::CFX_RectF& firstPageBox,
                         int sealHeight) {
    if (groups.empty()) return;
    const int q = PageSealQuarterTurns(quarterTurns * 90);
    const float edge = (q == 0 || q == 2) ? firstPageBox.height : firstPageBox.width;
    const float upper = edge * 3 * 0.25f;
    const float lower = edge * 0.25f;
    bool increasing = q == 0 || q == 1;
    float position = edge * 0.5f - static_cast<float>(sealHeight / 2);
    groups[0].position = position;
    // The direction turns after the step that reaches a limit, so a position can lie past it. With
    // an edge of 297 and a seal height of 40 the positions are 128.5, 168.5, 208.5, 248.5 (limit
    // 222.75), then 208.5 again.
    for (size_t g = 1; g < groups.size(); ++g) {
        if (increasing) {
            position += kGroupStep;
            if (upper <= position) increasing = false;
        } else {
            position -= kGroupStep;
            if (lower >= position) increasing = true;
        }
        groups[g].position = position;
    }
}

PageSealStampBox PageSealStamp(int quarterTurns, const XK::CFX_RectF& pageBox, float position, int index, int count,
                               int sealWidth, int sealHeight) {
    const float width = static_cast<float>(sealWidth);
    const float height = static_cast<float>(sealHeight);
    const float i = static_cast<float>(index);
    // At least 1, so that the slice size never divides by zero.
    const float k = static_cast<float>(std::max(count, 1));
    const float x = pageBox.left;
    const float y = pageBox.top;
    PageSealStampBox box;
    switch (PageSealQuarterTurns(quarterTurns * 90)) {
    case 1: {
        const float s = height / k;
        box.boundary = {position, y + (i + 1) * s - height, width, height};
        box.clip = {0, -box.boundary.y, width, s};
        break;
    }
    case 2: {
        const float s = width / k;
        box.boundary = {x + (i + 1) * s - width, position, width, height};
        box.clip = {-box.boundary.x, 0, s, height};
        break;
    }
    case 3: {
        const float s = height / k;
        box.boundary = {position, y - i * s, width, height};
        box.clip = {0, i * s, width, s};
        break;
    }
    default: {
        // On a page 210 wide starting at 0, a seal 40 wide over 10 pages has slices of 4. Slice 1
        // puts the boundary at 202 and clips 4 to 8, which shows at 206 to 210, the page's right
        // edge.
        const float s = width / k;
        box.boundary = {x + pageBox.width - (i + 1) * s, position, width, height};
        box.clip = {i * s, 0, s, height};
        break;
    }
    }
    return box;
}
