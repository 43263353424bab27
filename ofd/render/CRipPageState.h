// The drawing state of one page (or template page) during a render: the
// device rectangle that can still receive drawing, the work list of the
// page walk (template pages, layers, annotations, seals) and the object
// drawing that every graphic object goes through: the visibility test, the
// test against the rectangle, the clips (Boundary, then each Clip, whose
// Areas unite; successive Clips intersect), and the dispatch to the path
// and image drawing; page blocks and composite objects recurse.
//
// Results of the drawing operations: -1 nothing drawn, 0 done or skipped,
// 1 a composite unit was drawn by its Substitution or Thumbnail image. Every
// operation that saves the device state restores it before it returns,
// whatever it returns, and the walks go on after a result of 1.
//
// A state lives during one CRipEngine::Render; context, page and device are
// borrowed. Used on the render thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CAnnot;
class CAnnots;
class CCompositeObject;
class CCompositeUnit;
class CFX_DIBitmap;
class CGraphicObject;
class CKeptElement;
class CLayer;
class CPage;
class CPageBlockObject;
class CRipContentCache;
class CRipContext;
class CStamp;
class RenderDevice;
class RipOptions;

enum RipWorkKind : int { kWorkTemplate = 0, kWorkLayer = 1, kWorkAnnotations = 2, kWorkSeal = 3 };

class CRipPageState;

struct RipWorkEntry {
    int kind = kWorkLayer;
    std::unique_ptr<CRipPageState> sub;  // kWorkTemplate
    CLayer* layer = nullptr;             // kWorkLayer
    CAnnots* annots = nullptr;           // kWorkAnnotations (kWorkSeal: cursor indexes the page's stamps)
    int cursor = 0;
    int end = 0;
};

class CRipPageState {
public:
    // rect: the device rectangle drawing may reach (device pixels).
    CRipPageState(CRipContext* context, CPage* page, RenderDevice* device, const CFX_RectF& rect,
                  CRipContentCache* cache);
    // Ends the uses this state took on template pages.
    ~CRipPageState();
    CRipPageState(const CRipPageState&) = delete;
    CRipPageState& operator=(const CRipPageState&) = delete;

    CPage* GetPage() const { return m_page; }
    void SetPage(CPage* page) { m_page = page; }
    const CFX_RectF& GetRect() const { return m_rect; }
    RenderDevice* GetDevice() const { return m_device; }
    CRipContext* GetContext() const { return m_context; }
    const RipOptions* GetOptions() const;
    const std::vector<RipWorkEntry>& GetWorkList() const { return m_workList; }

    // The page's work list: its template pages (each a state of its own,
    // also holding a use of the template page) grouped with its layers by
    // ZOrder and Type, under the show/hide flags (which do not apply inside
    // a template page). A template page that is already on the drawing
    // path, or deeper than the guard allows, is left out.
    void BuildWorkList();
    // Draws the work list; the page is clipped to its visible box for the
    // walk. An empty work list touches nothing. 0.
    int DrawWorkList(bool showAnnotations, bool showSeals, bool gray);
    // The layer's objects from its cursor on; the last object's result (-1
    // for an empty layer).
    int DrawLayerObjects(RipWorkEntry& entry);
    // Annotations and seals (CRipPageState_annots.cpp). DrawAnnotations
    // draws the visible annotations of the entry's list from its cursor to
    // its end; DrawNextSeal the stamp its cursor names, between a device
    // save and restore (CSealRip). Highlight appearances are multiplied
    // into the page through a layer drawn by RenderAppearanceToBitmap: a
    // nested render that keeps colour mode 5 and turns any other mode into
    // 0 (false for a missing bitmap, appearance or page).
    int DrawAnnotations(RipWorkEntry& entry);
    int DrawNextSeal(RipWorkEntry& entry, bool gray);
    // The seals of the work list from its cursor on, for a vector device:
    // the page under them (without seals) is drawn into a picture at the
    // device's picture scale, the seals are blended into it as on a bitmap
    // device, and the pixels they changed are placed on the device as one
    // image, transparent elsewhere, so that the page's own drawing shows
    // wherever the seals leave it alone. The cursor is left on the last
    // seal entry. 0 when placed, -1 when nothing was to be drawn or a
    // picture cannot be made.
    int DrawSealsAsPicture(bool gray);
    int DrawAnnotation(CAnnot* annot, const CFX_Matrix& matrix);
    bool RenderAppearanceToBitmap(CFX_DIBitmap* bitmap, CPageBlockObject* appearance, const CFX_Matrix& matrix);
    int DrawSeal(CStamp* stamp, const CFX_Matrix& matrix, bool gray);

    int DrawObject(CGraphicObject* object, const CFX_Matrix& matrix, int alpha,
                   const CFX_GraphStateData* graphState);
    int DrawPageBlock(CPageBlockObject* block, const CFX_Matrix& matrix, int alpha,
                      const CFX_GraphStateData* graphState);
    int DrawLeafObject(CGraphicObject* object, const CFX_Matrix& matrix, int alpha,
                       const CFX_GraphStateData* graphState);
    bool ClipToRect(const CFX_RectF& rect, const CFX_Matrix* matrix);
    // Charges the device pixels a filled path or an image covers to the
    // page's budget; false once it is spent.
    bool ChargeCoverage(CGraphicObject* object, const CFX_Matrix& matrix, const CFX_RectF& bounds);
    // 0 clipped (or nothing to clip), 1 missing object or device, 2 the
    // clips leave nothing (the object is not drawn). The caller saved the
    // device state.
    int ApplyClips(CGraphicObject* object, const CFX_Matrix& matrix);
    int DrawComposite(CCompositeObject* object, const CFX_Matrix& matrix, int alpha,
                      const CFX_GraphStateData* graphState);
    int DrawCompositeUnit(CCompositeUnit* unit, const CFX_Matrix& matrix, int alpha,
                          const CFX_GraphStateData* graphState);
    // The context's overlays, in order, with the context matrix.
    void DrawOverlays();

    // The box a page is clipped to: its PhysicalBox (210 x 297 mm when not
    // usable) narrowed by its BleedBox and ApplicationBox.
    static CFX_RectF GetVisibleBox(CPage* page);

private:
    void BeginPage();
    // The work list's annotation entry and one seal entry per stamp of the
    // page (CRipPageState_annots.cpp).
    void AppendAnnotationEntries();

    CRipContext* m_context;
    CPage* m_page;
    RenderDevice* m_device;
    CFX_RectF m_rect;
    CFX_RectF m_savedRect;
    CRipContentCache* m_cache;
    std::vector<RipWorkEntry> m_workList;
    size_t m_cursor = 0;
    bool m_begun = false;
    // A template page this state holds a use of.
    CPage* m_usedPage = nullptr;
};

}  // namespace XK
