/*
 * Copies the content of one page into a box on a page of another document. AddContent collects the
 * source's objects and annotations, writes each as an XML element through the target's import
 * context, ends the import, and then builds new objects from the elements and places them. The
 * order matters: references are mapped while the elements are written, and can be tested against
 * the target only after the import has ended. Source-size mode moves the content and clips it to
 * the box; scale mode fits the whole page into it.
 */
#include "pageobj/addcontent/ContentCopy.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/pdfext/CFX_PointF.h"

namespace {

XK::CFX_RectF BoxOf(const XK::OfdBox& box) { return XK::CFX_RectF{box.x, box.y, box.width, box.height}; }

// Rectangles that lie apart give a negative size: 0 to 10 and 15 to 20 give the width -5. Callers
// must test or clamp it.
XK::CFX_RectF Intersect(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const float left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const float right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    return XK::CFX_RectF{left, top, right - left, bottom - top};
}

// Relies on the kinds from text to composite being consecutive; the casts to CGraphicUnit in this
// code depend on this test.
bool IsUnit(int kind) { return kind >= XK::kObjectText && kind <= XK::kObjectComposite; }

// Walks a layer or page block; page blocks entered at most kMaxNesting deep.
template <typename Container>
void CollectFrom(Container* container, XK::CPage* page, bool fromTemplate, uint32_t layerDrawParam,
                 const XK::CFX_RectF* region, int depth, std::vector<CollectedObject>& out) {
    // The page and the layer's DrawParam are handed down unchanged, so an object deep in a block
    // still carries those of its layer.
    if (!container || depth > ContentCopy::kMaxNesting) return;
    for (int i = 0; i < container->GetObjectCount(); ++i) {
        // The list may grow to one more than kMaxObjects, which lets AddContent tell too many from
        // exactly the limit.
        if (out.size() > ContentCopy::kMaxObjects) return;
        XK::CGraphicObject* object = container->GetObject(i);
        if (!object) continue;
        const int kind = object->GetObjectKind();
        if (IsUnit(kind)) {
            auto* unit = static_cast<XK::CGraphicUnit*>(object);
            if (!region || ContentCopy::Meets(BoxOf(unit->GetBoundary()), *region))
                out.push_back({object, page, fromTemplate, layerDrawParam});
        } else if (kind == XK::kObjectPageBlock) {
            // The block itself is not collected: its units join the flat list in their order.
            // Their Boundaries are compared with the region as they stand, with no offset for the
            // block.
            CollectFrom(static_cast<XK::CPageBlockObject*>(object), page, fromTemplate, layerDrawParam, region,
                        depth + 1, out);
        }
    }
}

void CollectPage(XK::CPage* page, bool fromTemplate, const XK::CFX_RectF* region, std::vector<CollectedObject>& out) {
    if (!page) return;
    page->LoadContent();
    for (int l = 0; l < page->GetLayerCount() && out.size() <= ContentCopy::kMaxObjects; ++l) {
        XK::CLayer* layer = page->GetLayer(l);
        if (layer) CollectFrom(layer, page, fromTemplate, layer->GetDrawParam(), region, 0, out);
    }
}

// The attributes of copied content that name a resource, and the one that
// names an attachment.
bool IsResourceReference(const std::string& name) {
    return name == "ResourceID" || name == "Font" || name == "ImageMask" || name == "ColorSpace" ||
           name == "Substitution" || name == "Thumbnail" || name == "DrawParam";
}

// Takes out of the element and every element under it the references that
// name nothing in the target (page resources, document resources,
// attachments): they named nothing in the source either, and a reference
// to nothing must not stand for a resource that may come later.
bool ResourceResolves(uint32_t id, XK::CPage* page, XK::CDocument* document) {
    if (id == 0) return false;
    XK::CResources* own = page ? page->GetPageRes() : nullptr;
    XK::CResources* shared = document ? document->GetResources() : nullptr;
    const std::string text = std::to_string(id);
    // The page's own resources are asked first, then the document's; a hit in either is enough.
    return (own && own->FindResource(text)) || (shared && shared->FindResource(text));
}

// Walks the tree with a stack of its own and not by recursion, so deep content does not use up the
// call stack. The names of attributes decide what is tested: "AttachID" against the attachments,
// the others against the resources.
void DropDanglingReferences(XK::XmlNodePtr root, XK::CPage* page, XK::CDocument* document) {
    XK::CAttachments* attachments = document ? document->GetAttachments() : nullptr;
    auto resolves = [&](const std::string& name, const std::wstring& value) {
        const uint32_t id = XK::ReadDecimalId(value);
        if (name == "AttachID") return id != 0 && attachments && attachments->FindByID(id);
        return ResourceResolves(id, page, document);
    };
    std::vector<XK::XmlNodePtr> pending{root};
    std::vector<std::string> drop;
    while (!pending.empty()) {
        XK::XmlNodePtr node = pending.back();
        pending.pop_back();
        // The names are gathered first and removed after the loop, because removing an attribute
        // during the walk would disturb it.
        drop.clear();
        std::string name;
        std::wstring value;
        for (XK::XmlAttrPtr a = XK::XmlGetFirstAttribute(node); XK::XmlNextAttribute(a, name, value);)
            if ((IsResourceReference(name) || name == "AttachID") && !resolves(name, value)) drop.push_back(name);
        for (const std::string& attribute : drop) XK::XmlRemoveAttribute(node, attribute);
        XK::XmlChildIteratorPtr children(XK::XmlNewChildIterator(node));
        while (XK::XmlNodePtr child = XK::XmlChildIteratorNext(children.get()))
            if (XK::XmlGetNodeType(child) == XK::kXmlElementNode) pending.push_back(child);
    }
}

// The box as one more clip of the object, after the clips it had (an
// object is drawn where all its clips meet, and many producers draw bars
// and rules as clipped shapes): a filled rectangle over q, given in the
// space of the object's Boundary at origin; where the object's clips are
// transformed by its CTM the rectangle is taken back through the CTM's
// inverse.
void ClipToBox(XK::CGraphicUnit* unit, const XK::CFX_RectF& q, float originX, float originY) {
    XK::CClips* clips = unit->GetClips();
    if (!clips) {
        clips = unit->CreateClips();
        if (!clips) return;
        // New clips are declared to lie in the Boundary's space, so the corners below need no
        // inverse.
        clips->SetTransFlag(false);
    }
    // A negative size from Intersect becomes 0, so an object outside the box gets an empty
    // rectangle and not a mirrored one.
    const float width = std::max(q.width, 0.0f), height = std::max(q.height, 0.0f);
    // The corners count from the object's Boundary: with the box at 50 and the object at 45 the
    // left edge is 5.
    XK::CFX_PointF corners[4] = {{q.left - originX, q.top - originY},
                                 {q.left - originX, q.top - originY + height},
                                 {q.left - originX + width, q.top - originY + height},
                                 {q.left - originX + width, q.top - originY}};
    if (clips->GetTransFlag()) {
        const XK::OfdMatrix m = unit->GetCTM();
        const float det = m.a * m.d - m.b * m.c;
        // A CTM that flattens everything has no inverse, and the object then gets no further clip.
        // The negated test catches NaN as well.
        if (!(std::fabs(det) > 1e-12f)) return;
        for (XK::CFX_PointF& p : corners) {
            // Undoes the shift, then the 2 by 2 part. With a = d = 2, b = c = 0 and e = 10, x = 30
            // becomes 20 and then 2 * 20 / 4 = 10.
            const float x = p.x - m.e, y = p.y - m.f;
            p = XK::CFX_PointF{(m.d * x - m.c * y) / det, (m.a * y - m.b * x) / det};
        }
    }
    // After a rotating CTM the four corners no longer form an upright rectangle, so the path's
    // Boundary is the smallest upright one around them.
    float left = corners[0].x, top = corners[0].y, right = left, bottom = top;
    for (const XK::CFX_PointF& p : corners) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    XK::CClip* clip = clips->InsertClip(-1);
    XK::CClipArea* area = clip ? clip->InsertArea(-1) : nullptr;
    XK::CPathObject* path = area ? area->NewPath() : nullptr;
    if (!path) return;
    path->SetBoundary(XK::OfdBox{left, top, right - left, bottom - top});
    XK::CPathData* data = XK::CPathData::Create();
    // Path points count from the path's own Boundary, hence the subtraction.
    data->MoveTo(corners[0].x - left, corners[0].y - top);
    for (int i = 1; i < 4; ++i) data->LineTo(corners[i].x - left, corners[i].y - top);
    data->ClosePath();
    path->SetPathData(data);
    path->SetFill(true);
    path->SetStroke(false);
}

// Scaled by s, an object's clips that lie in its Boundary's space (not
// transformed by its CTM) follow its Boundary: each area's CTM is followed
// by the scaling. On the element, before the object reads it.
void ScaleBoundaryClips(XK::XmlNodePtr object, float s) {
    XK::XmlChildIteratorPtr children(XK::XmlNewChildIterator(object));
    while (XK::XmlNodePtr child = XK::XmlChildIteratorNext(children.get())) {
        if (XK::XmlGetNodeType(child) != XK::kXmlElementNode || XK::XmlGetNodeName(child) != "Clips") continue;
        std::wstring flag;
        // Only an explicit "false" is handled. Other clips are taken to follow the object's CTM,
        // which PlaceObject and PlaceAnnot scale themselves; scaling them here too would count the
        // factor twice.
        if (!XK::XmlGetAttribute(child, "TransFlag", flag) || flag != L"false") continue;
        XK::XmlChildIteratorPtr clips(XK::XmlNewChildIterator(child));
        while (XK::XmlNodePtr clip = XK::XmlChildIteratorNext(clips.get())) {
            if (XK::XmlGetNodeType(clip) != XK::kXmlElementNode) continue;
            XK::XmlChildIteratorPtr areas(XK::XmlNewChildIterator(clip));
            while (XK::XmlNodePtr area = XK::XmlChildIteratorNext(areas.get())) {
                if (XK::XmlGetNodeType(area) != XK::kXmlElementNode || XK::XmlGetNodeName(area) != "Area") continue;
                // An Area without a CTM starts from the identity, so at s = 0.5 it ends up with
                // 0.5 0 0 0.5 0 0.
                XK::OfdMatrix m{1, 0, 0, 1, 0, 0};
                std::wstring text;
                if (XK::XmlGetAttribute(area, "CTM", text)) XK::ParseMatrix(text, m);
                XK::XmlSetAttribute(area, "CTM", XK::MatrixToWString(XK::OfdMatrix{m.a * s, m.b * s, m.c * s,
                                                                                    m.d * s, m.e * s, m.f * s},
                                                                       6));
            }
        }
    }
}

// The scaling comes after m, so the shift is scaled too: e = 10 at s = 0.5 becomes 5.
XK::OfdMatrix Scaled(const XK::OfdMatrix& m, float s) {
    return XK::OfdMatrix{m.a * s, m.b * s, m.c * s, m.d * s, m.e * s, m.f * s};
}

// The object must already be in the target's layer. In scale mode the Boundary is mapped onto the
// target page and the CTM takes the factor alone, as it works inside the Boundary; the position
// must not be added there again.
void PlaceObject(XK::CGraphicUnit* unit, const ContentPlacement& place) {
    const XK::OfdBox b = unit->GetBoundary();
    if (place.mode == kCopyScaleToBox) {
        unit->SetCTM(Scaled(unit->GetCTM(), place.scale));
        unit->SetBoundary(XK::OfdBox{place.MapX(b.x), place.MapY(b.y), place.scale * b.width, place.scale * b.height});
        return;
    }
    // A move changes the Boundary only, because the CTM and the clips are relative to it.
    const XK::OfdBox moved{b.x + place.box.left, b.y + place.box.top, b.width, b.height};
    unit->SetBoundary(moved);
    // The new clip is the part of the moved object inside the box, so what hangs over an edge is
    // not drawn.
    ClipToBox(unit, Intersect(BoxOf(moved), place.box), moved.x, moved.y);
}

void PlaceAnnot(XK::CAnnot* annot, const ContentPlacement& place, const XK::CFX_RectF& region) {
    // With a Boundary of its own the annotation is a frame, and its appearance's objects are
    // placed relative to it; without one they stand in page coordinates. Each case below follows
    // from this.
    const bool framed = annot->HasAttribute(XK::kAnnotAttrBoundary);
    float x = 0, y = 0, w = 0, h = 0;
    annot->GetBoundary(x, y, w, h);
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    if (place.mode == kCopyScaleToBox) {
        if (framed) annot->SetBoundary(place.MapX(x), place.MapY(y), place.scale * w, place.scale * h);
        for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
            XK::CGraphicObject* object = appearance->GetObject(i);
            if (!object || !IsUnit(object->GetObjectKind())) continue;
            auto* unit = static_cast<XK::CGraphicUnit*>(object);
            const XK::OfdBox o = unit->GetBoundary();
            unit->SetCTM(Scaled(unit->GetCTM(), place.scale));
            // Inside a frame, which was already mapped, an object's offset is only scaled; without
            // a frame it is mapped onto the page by itself.
            if (framed)
                unit->SetBoundary(XK::OfdBox{place.scale * o.x, place.scale * o.y, place.scale * o.width,
                                             place.scale * o.height});
            else
                unit->SetBoundary(
                    XK::OfdBox{place.MapX(o.x), place.MapY(o.y), place.scale * o.width, place.scale * o.height});
        }
        return;
    }
    const XK::CFX_RectF before{x, y, w, h};
    XK::CFX_RectF moved{0, 0, 0, 0};
    // The frame moves once and its objects keep their places inside it; without a frame moved
    // stays at zero and the objects are moved one by one below.
    if (framed) {
        moved = XK::CFX_RectF{x + place.box.left, y + place.box.top, w, h};
        annot->SetBoundary(moved.left, moved.top, moved.width, moved.height);
    }
    // The loop head has no increment: after a removal the next object takes the same index, so i
    // advances only past objects that stay.
    for (int i = 0; appearance && i < appearance->GetObjectCount();) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || !IsUnit(object->GetObjectKind())) {
            ++i;
            continue;
        }
        auto* unit = static_cast<XK::CGraphicUnit*>(object);
        XK::OfdBox o = unit->GetBoundary();
        // The test uses the place on the source page, before the move, because region is in the
        // source's coordinates.
        const XK::CFX_RectF onSource =
            framed ? XK::CFX_RectF{before.left + o.x, before.top + o.y, o.width, o.height} : BoxOf(o);
        if (!ContentCopy::Meets(onSource, region)) {
            appearance->RemoveObject(i);
            continue;
        }
        if (!framed) {
            o.x += place.box.left;
            o.y += place.box.top;
            unit->SetBoundary(o);
        }
        // One formula serves both cases, as moved is zero without a frame. With the frame moved to
        // 70 and an object at 5 inside it, the object stands at 75 on the target page.
        const XK::CFX_RectF target{moved.left + o.x, moved.top + o.y, o.width, o.height};
        ClipToBox(unit, Intersect(target, place.box), target.left, target.top);
        ++i;
    }
}

}  // namespace

ContentPlacement ContentPlacement::For(int mode, const XK::CFX_RectF& box, const XK::CFX_RectF& visible) {
    ContentPlacement place;
    // Any mode other than kCopyScaleToBox counts as source size.
    place.mode = mode == kCopyScaleToBox ? kCopyScaleToBox : kCopySourceSize;
    place.box = box;
    if (place.mode == kCopyScaleToBox && visible.width > 0 && visible.height > 0) {
        // The smaller ratio keeps the page's shape and fits both ways. A box of 100 by 100 and a
        // page of 200 by 400 give 0.25; the page is then 50 wide, and originX lies 25 right of the
        // box's left edge, which centres it.
        place.scale = std::min(box.width / visible.width, box.height / visible.height);
        const float scaledWidth = place.scale * visible.width;
        place.originX = box.width > scaledWidth ? box.left + (box.width - scaledWidth) / 2 : box.left;
    } else {
        // A page with an empty visible box also comes here in scale mode, which avoids the
        // division by zero and leaves the scale at its initial value.
        place.originX = box.left;
    }
    return place;
}

// Reads the text as x and y pairs parted by blanks, maps each pair and writes a blank after each
// number. A number without a partner is dropped, and so is the empty part after a trailing blank:
// "10 20 " gives one pair.
std::wstring MapVerticesText(const std::wstring& text, const ContentPlacement& place) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        const size_t blank = text.find(L' ', start);
        parts.push_back(text.substr(start, blank == std::wstring::npos ? std::wstring::npos : blank - start));
        if (blank == std::wstring::npos) break;
        start = blank + 1;
    }
    std::wstring out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const float x = static_cast<float>(XK::ReadFloat(parts[i]));
        const float y = static_cast<float>(XK::ReadFloat(parts[i + 1]));
        out += XK::FloatToWString(6, place.MapX(x));
        out += L' ';
        out += XK::FloatToWString(6, place.MapY(y));
        out += L' ';
    }
    return out;
}

// Only the size of the box counts, not where it was dragged: a box of 80 by 60 takes the 80 by 60
// at the top left of the source's visible area.
XK::CFX_RectF ContentCopy::SourceRegion(XK::CPage* source, const XK::CFX_RectF& box) {
    XK::CFX_RectF visible;
    if (source) source->GetVisibleBox(visible);
    return XK::CFX_RectF{visible.left, visible.top, box.width, box.height};
}

// The comparison is strict: rectangles that only share an edge do not meet, and one of zero width
// or height meets nothing.
bool ContentCopy::Meets(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const XK::CFX_RectF i = Intersect(a, b);
    return i.width > 0 && i.height > 0;
}

// Lists the objects of the templates first and then the page's own, and AddContent adds them to
// the new layer in this order. A null region takes everything. The pointers belong to the source,
// which must stay open while the list is used.
std::vector<CollectedObject> ContentCopy::CollectPageObjects(XK::CDocument* source, int pageIndex,
                                                             const XK::CFX_RectF* region) {
    std::vector<CollectedObject> out;
    XK::CPage* page = source ? source->GetPage(pageIndex) : nullptr;
    if (!page) return out;
    page->LoadContent();
    for (unsigned t = 0; t < page->GetTemplateCount(); ++t) {
        XK::CPage* templatePage = page->GetTemplatePage(t);
        if (!templatePage) continue;
        if (region) {
            // The region keeps its size but starts at the template's own visible corner, which may
            // differ from the page's.
            XK::CFX_RectF own = SourceRegion(templatePage, *region);
            CollectPage(templatePage, true, &own, out);
        } else {
            CollectPage(templatePage, true, nullptr, out);
        }
    }
    CollectPage(page, false, region, out);
    return out;
}

// Without a Boundary attribute the first unit of the appearance stands for the whole annotation;
// if there is none, the values GetBoundary left are returned.
XK::CFX_RectF ContentCopy::AnnotBox(XK::CAnnot* annot) {
    float x = 0, y = 0, w = 0, h = 0;
    annot->GetBoundary(x, y, w, h);
    if (annot->HasAttribute(XK::kAnnotAttrBoundary)) return XK::CFX_RectF{x, y, w, h};
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    for (int i = 0; appearance && i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (object && IsUnit(object->GetObjectKind()))
            return BoxOf(static_cast<XK::CGraphicUnit*>(object)->GetBoundary());
    }
    return XK::CFX_RectF{x, y, w, h};
}

std::vector<XK::CAnnot*> ContentCopy::CollectPageAnnots(XK::CDocument* source, int pageIndex,
                                                        const XK::CFX_RectF* region) {
    std::vector<XK::CAnnot*> out;
    XK::CAnnotations* index = source ? source->GetAnnotations() : nullptr;
    XK::CAnnots* list = index ? index->GetPageAnnots(pageIndex) : nullptr;
    const int count = list ? list->GetAnnotCount() : 0;
    // As with the objects, one more than the limit may be collected, so that the sum in AddContent
    // shows the excess.
    for (int i = 0; i < count && out.size() <= kMaxObjects; ++i) {
        XK::CAnnot* annot = list->GetAnnot(i);
        if (annot && (!region || Meets(AnnotBox(annot), *region))) out.push_back(annot);
    }
    return out;
}

// Each refusal returns before a layer or an annotation is added to the target page. The pointers
// in the result refer to what was added to the target, not to the source.
ContentCopyResult ContentCopy::AddContent(XK::CDocument* target, int targetPage, XK::CDocument* source,
                                          int sourcePage, const XK::CFX_RectF& box, int mode) {
    ContentCopyResult result;
    XK::CPage* from = source ? source->GetPage(sourcePage) : nullptr;
    XK::CPage* into = target ? target->GetPage(targetPage) : nullptr;
    if (!from || !into || source == target) {
        result.refusal = "no source or target page";
        return result;
    }
    from->LoadContent();
    into->LoadContent();
    XK::CFX_RectF visible;
    from->GetVisibleBox(visible);
    const XK::CFX_RectF region = SourceRegion(from, box);
    // A null region in scale mode means the whole page; otherwise only what meets the region is
    // collected.
    const bool all = mode == kCopyScaleToBox;
    const std::vector<CollectedObject> objects = CollectPageObjects(source, sourcePage, all ? nullptr : &region);
    const std::vector<XK::CAnnot*> annots = CollectPageAnnots(source, sourcePage, all ? nullptr : &region);
    // Nothing to copy is no refusal, so the text stays empty. Returning here also avoids opening
    // an import that would have to be ended.
    if (objects.empty() && annots.empty()) return result;
    if (objects.size() + annots.size() > kMaxObjects) {
        result.refusal = "more than " + std::to_string(kMaxObjects) + " objects";
        return result;
    }

    // Every object and annotation written through the import's map: new
    // IDs, references mapped and recorded for the copy of what they name.
    XK::CSaveContext* context = target->BeginImportPages(source);
    XK::CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!map) {
        result.refusal = "an import is open";
        return result;
    }
    // The kind is an object kind in one list and an annotation type in the other. The nodes belong
    // to this function, which frees them through freeAll both when it cancels and at the end.
    struct Written {
        int kind;
        XK::XmlNodePtr node;
    };
    std::vector<Written> objectNodes, annotNodes;
    auto freeAll = [&] {
        for (Written& written : objectNodes) XK::XmlFreeNode(written.node);
        for (Written& written : annotNodes) XK::XmlFreeNode(written.node);
        objectNodes.clear();
        annotNodes.clear();
    };
    // Adds up the source IDs the map has noted over its kinds, as the measure of what would be
    // copied. A negative count is taken as 0, since the cast would turn it into a huge number.
    auto recorded = [map] {
        size_t count = 0;
        for (int kind = 0; kind < XK::CIDMap::kKindCount; ++kind)
            count += static_cast<size_t>(std::max(0, map->GetSourceIDCount(kind)));
        return count;
    };
    // The new layer's DrawParam: the one every object's layer had, so
    // that what their own parameters leave open still comes from it. When
    // the layers differ the new layer has none (it would reach objects
    // whose layer had none) and each object without a DrawParam of its own
    // carries its layer's.
    uint32_t layerDrawParam = objects.empty() ? 0 : objects.front().layerDrawParam;
    // Layers with 5 and 5 keep 5; layers with 5 and 7, or with 5 and 0, give 0.
    for (const CollectedObject& collected : objects)
        if (collected.layerDrawParam != layerDrawParam) {
            layerDrawParam = 0;
            break;
        }
    // Every page the references were read against, for the copy of their
    // own resources: the source page, then its templates.
    std::vector<XK::CPage*> sourcePages{from};
    auto ownResourcesOf = [&](XK::CPage* page) -> XK::CPage* {
        if (!page || !page->HasPageResources()) return nullptr;
        // Many objects share a page, so it is added only when it is not in the list yet; the
        // source page is there from the start.
        if (std::find(sourcePages.begin(), sourcePages.end(), page) == sourcePages.end()) sourcePages.push_back(page);
        return page;
    };
    // Negative until the first object with a layer DrawParam has it mapped. This has to happen
    // while the import is open.
    int64_t mappedLayerDrawParam = -1;
    bool overBudget = false;
    for (const CollectedObject& collected : objects) {
        // Set anew for each object, because the list mixes objects of templates and of the page,
        // and each one's references belong to its own page's resources.
        map->SetSourcePage(ownResourcesOf(collected.page));
        XK::XmlNodePtr node = collected.object->WriteNode(context, {});
        if (node) objectNodes.push_back({collected.object->GetObjectKind(), node});
        if (collected.layerDrawParam != 0) {
            // The new layer's, mapped once (as the target names it).
            const bool ownLayer = layerDrawParam != 0;
            if (ownLayer && mappedLayerDrawParam < 0) {
                mappedLayerDrawParam = map->MapDrawParamID(collected.layerDrawParam);
            } else if (!ownLayer && node && !XK::XmlHasAttribute(node, "DrawParam")) {
                const int64_t mapped = map->MapDrawParamID(collected.layerDrawParam);
                if (mapped > 0) XK::XmlSetAttribute(node, "DrawParam", std::to_wstring(mapped));
            }
        }
        // Counted after each object, so that a page with very many resources stops early and not
        // after everything was written.
        if ((overBudget = recorded() > kMaxResources)) break;
    }
    // The last object may have come from another page, so the source page is set again for its
    // annotations.
    map->SetSourcePage(from->HasPageResources() ? from : nullptr);
    for (XK::CAnnot* annot : annots) {
        if (overBudget) break;
        if (XK::XmlNodePtr node = annot->WriteNode(context, {})) annotNodes.push_back({annot->GetType(), node});
        overBudget = recorded() > kMaxResources;
    }
    map->SetSourcePage(nullptr);
    // The import has to be cancelled here; otherwise it would stay open on the target.
    if (overBudget) {
        freeAll();
        target->CancelImport(context);
        result.refusal = "more than " + std::to_string(kMaxResources) + " resources";
        return result;
    }
    // The attachments the map recorded, to give their copies plain names.
    std::vector<uint32_t> attachments;
    // Read before EndImportPageContent, because the map comes from the context that is given up
    // there.
    for (int i = 0; i < map->GetSourceIDCount(XK::CIDMap::kAttachment); ++i) {
        const int64_t old = map->GetSourceID(XK::CIDMap::kAttachment, i);
        const int64_t mapped = old < 0 ? -1 : map->FindAttachmentID(static_cast<uint32_t>(old));
        if (mapped > 0) attachments.push_back(static_cast<uint32_t>(mapped));
    }
    target->EndImportPageContent(context, sourcePages, targetPage);
    if (XK::CAttachments* list = target->GetAttachments()) {
        for (const uint32_t id : attachments) {
            XK::CAttachment* attachment = list->FindByID(id);
            if (!attachment) continue;
            const std::wstring name = attachment->GetName();
            // Cuts at the last slash of either kind, so "files/clip.mp4" becomes "clip.mp4"; a
            // name without one stays as it is.
            const size_t slash = name.find_last_of(L"/\\");
            if (slash != std::wstring::npos) attachment->SetName(name.substr(slash + 1));
        }
    }

    const ContentPlacement place = ContentPlacement::For(mode, box, visible);
    // The layer is made only when there are objects, so a copy of annotations alone adds no empty
    // layer.
    if (!objectNodes.empty()) {
        XK::CContent* content = into->GetContent();
        if (!content) content = into->CreateContent();
        result.layer = content ? content->AddLayer(-1) : nullptr;
        // Tested against the target, so that the layer does not name a DrawParam that the import
        // did not bring.
        if (result.layer && mappedLayerDrawParam > 0 &&
            ResourceResolves(static_cast<uint32_t>(mappedLayerDrawParam), into, target))
            result.layer->SetDrawParam(static_cast<uint32_t>(mappedLayerDrawParam));
        for (Written& written : objectNodes) {
            if (!result.layer) break;
            // Needs the ended import: before it the copied resources would not be found, and good
            // references would be dropped.
            DropDanglingReferences(written.node, into, target);
            // Both changes are made on the element, because the object is built from it in the
            // next step.
            if (place.mode == kCopyScaleToBox) ScaleBoundaryClips(written.node, place.scale);
            XK::CGraphicObject* added = result.layer->AddObjectFromElement(written.kind, written.node, -1);
            // Only units can be placed; what could not be built is skipped, and the other objects
            // still go in.
            if (!added || !IsUnit(added->GetObjectKind())) continue;
            PlaceObject(static_cast<XK::CGraphicUnit*>(added), place);
            result.objects.push_back(added);
        }
    }
    if (!annotNodes.empty()) {
        XK::CAnnotations* index = target->GetAnnotations();
        if (!index) index = target->CreateAnnotations();
        XK::CAnnots* list = index ? index->GetPageAnnots(targetPage) : nullptr;
        // The target page may have had no annotations until now.
        if (!list && index) list = index->AddPageAnnots(targetPage);
        for (Written& written : annotNodes) {
            if (!list) break;
            std::wstring subtype;
            XK::XmlGetAttribute(written.node, "Subtype", subtype);
            std::wstring vertices;
            // The vertices of these two subtypes are mapped in the element, because PlaceAnnot
            // changes only the Boundary and the appearance.
            if ((subtype == L"Cloudy" || subtype == L"CallOut") &&
                XK::XmlGetAttribute(written.node, "Vertices", vertices))
                XK::XmlSetAttribute(written.node, "Vertices", MapVerticesText(vertices, place));
            DropDanglingReferences(written.node, into, target);
            if (place.mode == kCopyScaleToBox) {
                if (XK::XmlNodePtr appearance = XK::XmlFirstChildElement(written.node, "Appearance"))
                    for (XK::XmlNodePtr o = XK::XmlFirstChildElement(appearance); o; o = XK::XmlNextSiblingElement(o))
                        ScaleBoundaryClips(o, place.scale);
            }
            XK::CAnnot* annot = list->InsertAnnot(written.kind, -1);
            if (!annot) continue;
            if (!annot->ParseNode(written.node, false)) {
                // The annotation was inserted with -1, at the end, so the one that failed to parse
                // is the last.
                list->RemoveAnnot(list->GetAnnotCount() - 1);
                continue;
            }
            // Placed only after parsing, since the Boundary and the appearance come from the
            // element.
            PlaceAnnot(annot, place, region);
            result.annots.push_back(annot);
        }
    }
    // Also reached when no layer or list could be made and the loops broke off, so the nodes are
    // freed in that case too.
    freeAll();
    return result;
}
