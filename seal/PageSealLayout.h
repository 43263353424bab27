// The geometry of cross-page seals: one seal spread over the right-hand
// edges of a run of pages (as they are displayed), one slice per page, so
// that the slices join into the whole seal when the pages lie fanned out.
// Long documents get several runs ("groups") of ten pages at different
// heights. Plain functions without a document, so that the layout can be
// checked against its tables; CSeal_Sign applies it to a document.
#pragma once

#include <vector>

#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/package/NumberText.h"

// One run of pages that carries one whole seal: the position along the page
// edge (millimetres, single precision) and the page indexes in ascending order.
struct PageSealGroup {
    float position = 0;
    std::vector<int> pages;
};

// The groups of a document of pageCount pages, positions 0: the first ten
// pages, then runs of ten each starting on the last page of the one before,
// and, when pages are left over, one more run of the last ten pages. Fewer
// than ten pages make one group of all of them; no pages, no groups.
std::vector<PageSealGroup> PageSealGroups(int pageCount);

// The page's Rotate as quarter turns 0..3 (other angles rounded down to a
// quarter turn).
int PageSealQuarterTurns(int rotateDegrees);

// Gives the groups their positions from the first page (its quarter turns and
// visible box) and the seal's height in millimetres: the first group at the
// middle of the edge less half the seal (an integer half), each next one 40 mm
// further, turning back once it reaches a quarter of the edge from either end.
void PlacePageSealGroups(std::vector<PageSealGroup>& groups, int quarterTurns, const XK::CFX_RectF& firstPageBox,
                         int sealHeight);

// Where slice index of a group of count pages goes on a page with these
// quarter turns and visible box: the stamp's Boundary in page millimetres and
// its Clip in the stamp's own space (origin at its top-left, size
// sealWidth x sealHeight).
struct PageSealStampBox {
    XK::OfdBox boundary;
    XK::OfdBox clip;
};
PageSealStampBox PageSealStamp(int quarterTurns, const XK::CFX_RectF& pageBox, float position, int index, int count,
                               int sealWidth, int sealHeight);
