// The copy engine of the tool "AddContent", without widget or window: the
// objects and annotations of a page of one OFD document (the source, which
// the add-content dialog opened for this and which is changed in memory
// at most, never saved) go into the box of a page of another (the target),
// in a new layer above the page's own content.
//
// - Source size (mode 0): what meets a box-sized region at the source
//   page's visible origin, moved by the box's origin and clipped to the box
//   (one more clip after those an object had, which stay: producers draw
//   rules and frames as clipped shapes).
// - Scale to box (mode 1): everything, scaled by one factor so that the
//   page fits the box, centred horizontally, aligned to the top.
//
// Template objects come first, then the page's, page blocks flattened.
// The copy runs on the document model's page import (one save context and
// ID map): every copied unit gets a new ID of the target, every reference
// is mapped, each referenced resource is copied once (fonts, images, draw
// parameters with their colour spaces and Relative parents, colour spaces,
// composite units with what their content uses, the own resources of the
// page and of its template pages into the target page's own) and the
// attachments the content's actions name come along ("external" ones
// without their file, names reduced to their last path component). The
// source layers' DrawParams stay in force: the new layer takes the one all
// objects' layers had; where the layers differ, an object without a
// DrawParam of its own gets its layer's (one with its own keeps only that,
// and a clip area's DrawParam then comes after it). A reference that names
// nothing even in the source is left out, never written as -1. The run is
// bounded: at most kMaxObjects objects and annotations, kMaxResources
// resources and attachments, and page blocks nested at most kMaxNesting
// deep (as the renderer draws them).
//
// Not recorded for undo. Used on the GUI thread, one run at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CAnnot;
class CDocument;
class CGraphicObject;
class CLayer;
class CPage;
}  // namespace XK

enum ContentCopyMode : int { kCopySourceSize = 0, kCopyScaleToBox = 1 };

struct ContentCopyResult {
    // The new layer (null when nothing was copied) and what went into it
    // and into the page's annotation list, in order.
    XK::CLayer* layer = nullptr;
    std::vector<XK::CGraphicObject*> objects;
    std::vector<XK::CAnnot*> annots;
    // Why nothing was copied, for a run that was refused; empty otherwise.
    std::string refusal;

    bool Copied() const { return !objects.empty() || !annots.empty(); }
};

// One collected source object and the page (or template page) it lies on.
struct CollectedObject {
    XK::CGraphicObject* object = nullptr;
    XK::CPage* page = nullptr;
    // A template page's object (its references read against that template
    // page's own resources, then the document's).
    bool fromTemplate = false;
    // The DrawParam of the layer it lies in (0: none), which gives what the
    // object's own parameters leave open.
    uint32_t layerDrawParam = 0;
};

class ContentCopy {
public:
    static constexpr size_t kMaxObjects = 100000;
    static constexpr size_t kMaxResources = 10000;
    static constexpr int kMaxNesting = 32;

    // The region of mode 0: the source page's visible origin and the box's
    // size.
    static XK::CFX_RectF SourceRegion(XK::CPage* source, const XK::CFX_RectF& box);
    // Two rectangles meet when their intersection has a width and height
    // above 0.
    static bool Meets(const XK::CFX_RectF& a, const XK::CFX_RectF& b);

    // The text, path, image and composite objects of the page's template
    // pages (in template order) and then of its layers, page blocks entered;
    // all of them, or (region given) those whose Boundary meets it (a
    // template's region from its own visible origin). At most
    // kMaxObjects + 1 entries, so that a caller sees the cap was passed.
    static std::vector<CollectedObject> CollectPageObjects(XK::CDocument* source, int pageIndex,
                                                           const XK::CFX_RectF* region);
    // The page's annotations, all of them or those whose box meets the
    // region: its Boundary, else the Boundary of its appearance's first
    // object, else its own stored Boundary.
    static std::vector<XK::CAnnot*> CollectPageAnnots(XK::CDocument* source, int pageIndex,
                                                      const XK::CFX_RectF* region);
    // The annotation's box as CollectPageAnnots reads it.
    static XK::CFX_RectF AnnotBox(XK::CAnnot* annot);

    // The whole run: collect, copy, place. A source page with nothing in
    // the region copies nothing and changes nothing.
    ContentCopyResult AddContent(XK::CDocument* target, int targetPage, XK::CDocument* source, int sourcePage,
                                 const XK::CFX_RectF& box, int mode);
};

// Placement of one copied object or annotation, by the mode's rules.
struct ContentPlacement {
    int mode = kCopySourceSize;
    XK::CFX_RectF box;
    // Mode 1: the factor and the horizontal origin of the scaled page.
    float scale = 1;
    float originX = 0;

    static ContentPlacement For(int mode, const XK::CFX_RectF& box, const XK::CFX_RectF& sourceVisible);
    float MapX(float x) const { return mode == kCopyScaleToBox ? scale * x + originX : x + box.left; }
    float MapY(float y) const { return mode == kCopyScaleToBox ? scale * y + box.top : y + box.top; }
};

// Vertices text ("x y x y ..."), every complete pair mapped: a blank
// splits (empty parts included, a non-number reads as 0) and a trailing
// single value is dropped; each pair written as "%f %f " (six decimals,
// without the locale).
std::wstring MapVerticesText(const std::wstring& text, const ContentPlacement& place);
