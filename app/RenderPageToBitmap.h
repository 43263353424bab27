// Drawing one OFD page into a bitmap for the exports: the page fitted into
// a target rectangle, centred, its rotation honoured.
//
// RenderPageToBitmap works out where the page goes (the display matrix from
// page millimetres to bitmap pixels, and the pixel rectangle the page
// covers), fills that area with the background and hands the drawing of the
// content to a page drawer. The drawer is a seam: the exports and their
// tests pass their own, and DefaultPageDrawer() is the render engine's.
//
// Called on the thread that uses the document; the drawer runs on it too.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/FX_RECT.h"

namespace XK {
class CDocument;
class CPage;
}  // namespace XK

// What a page drawer is asked to draw. The bitmap is kBgra; the page area
// is already filled with the background.
struct PageDrawJob {
    XK::CDocument* document = nullptr;
    XK::CPage* page = nullptr;
    int pageIndex = 0;
    // Page millimetres (of the box below) to bitmap pixels.
    XK::CFX_Matrix matrix;
    // The box that was fitted, in page millimetres.
    XK::CFX_RectF pageBox;
    // The pixels the page covers, inside the target rectangle; nothing is
    // to be drawn outside.
    XK::FX_RECT clip;
    uint32_t background = 0xFFFFFFFF;
    bool showAnnotations = true;
    bool showSeals = true;
    bool showTemplates = true;
    // Where the drawer says why the page was not drawn whole although it was
    // drawn (a work budget that ran out, content that could not be read);
    // null when the caller does not ask.
    std::string* problem = nullptr;
};

// Draws the page's content (layers, templates, annotations, seals as the
// job says); false when the page cannot be drawn.
using PageDrawer = bool (*)(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job);

// The drawer of the render engine (XK::RenderPageToBitmap of
// ofd/render/RenderPage.h).
PageDrawer DefaultPageDrawer();

// The only render option the exports use.
struct PageRenderOptions {
    uint32_t background = 0xFFFFFFFF;  // straight ARGB
    // The whole target rectangle (within the bitmap) is filled with the
    // background, not only the page area: a caller drawing a page into a
    // bitmap of its own then fills it once.
    bool fillTarget = false;
};

// Draws page pageIndex of the document into the target rectangle of the
// bitmap (kBgra): scaled uniformly to fit and centred, turned by the page's
// rotation, the page area first filled with the background, the content
// clipped to the rectangle. wholePageBox: the physical box is fitted;
// otherwise the visible box (physical box within the crop box). The three
// show flags hide annotations, signature seals and template pages, each on
// its own. A null drawer means DefaultPageDrawer(). False for a null
// document, a page index out of range, a non-kBgra bitmap, an empty target
// or page box, and when the drawer fails. displayMatrix, when given,
// receives the matrix from page millimetres to bitmap pixels once it is
// known (also when the drawer then fails). problem as in PageDrawJob.
bool RenderPageToBitmap(XK::CFX_DIBitmap& bitmap, XK::CDocument* document, int pageIndex,
                        const XK::FX_RECT& target, const PageRenderOptions& options,
                        bool wholePageBox, bool showAnnotations, bool showSeals, bool showTemplates,
                        PageDrawer drawer = nullptr, XK::CFX_Matrix* displayMatrix = nullptr,
                        std::string* problem = nullptr);
