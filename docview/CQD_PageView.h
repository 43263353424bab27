// The page view of one page of an OFD document window: device pixels of the
// display view meet the page's millimetres here, the page's content and
// text data are loaded while the page shows and let go as it scrolls away,
// and the page keeps what tools lay over it (text selection, highlights,
// ink, cover-up rectangles). It also keeps the bridge between the page's
// model annotations and page objects and the objects the annotation and
// page-object handlers make for them, and runs the page's open actions.
//
// Made by the display view (IQD_OFD_DisplayView) with a page index the
// first time anyone needs the page, and owned by it. The OFD page belongs
// to the document model; the annotation objects are released through the
// annotation handler manager, the page-object wrappers deleted. The text
// data is shared: a find or a selection holding a reference keeps it after
// the view has dropped its own. GUI thread only: the text records and the
// text data are built here and nowhere else at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPainterPath>

#include "docview/CQD_PageViewBase.h"
#include "docview/IQD_OFD_PageView.h"

class CQD_OFD_Document;
class IQD_AnnotHandlerMgr;
class IQD_OFD_DisplayView;
class IQD_OFD_Provider;
class IQD_PageObjectHandlerMgr;
class QPaintDevice;

namespace XK {
class CLayer;
}

// One character of the page: its rectangle (the character's box within its
// text object's Boundary, page millimetres), the character (one UTF-32
// unit) and the ID of its text object.
struct PageTextRecord {
    XK::CFX_RectF rect;
    std::wstring text;
    uint32_t objectID = 0;
};

class CQD_PageView final : public CQD_PageViewBase<IQD_OFD_PageView> {
public:
    CQD_PageView(IQD_OFD_DisplayView* view, int pageIndex);
    ~CQD_PageView() override;
    CQD_PageView(const CQD_PageView&) = delete;
    CQD_PageView& operator=(const CQD_PageView&) = delete;

    // IQD_PageView
    IQD_Base_Document* GetDocument() override;
    void ReleasePageData() override;
    XK::CFX_Matrix GetDisplayMatrix() override;
    QWidget* GetDisplayView() override;
    int GetPageIndex() const override { return m_pageIndex; }
    void GetObjectRects(std::vector<XK::CFX_RectF>& out) override;
    QString GetSelectedText() override { return m_selectedText; }
    void GetTextSelectionRects(std::vector<XK::CFX_RectF>& out) override;
    void SetTextSelection(const std::vector<XK::CFX_RectF>& rects) override;
    void ClearTextSelection() override;
    void EnableInputMethod() override;
    void DisableInputMethod() override;
    void ClearInk() override;
    void AddInkPoint(const QPoint& point, int flag, int kind) override;
    void AddInkRect(const QRect& rect) override;
    void DrawInk(QPainter* painter) override;
    void ScrollToPoint(float x, float y) override;
    void AddHighlightRects(float x, float y, float width, float height) override;
    void RemoveHighlightRect(float x, float y, float width, float height) override;
    void ClearHighlightRects() override { m_highlights.clear(); }
    std::vector<XK::CFX_RectF> GetHighlightRects() override { return m_highlights; }

    // IQD_OFD_PageView
    XK::CPage* GetSdkPage() override;
    void GetSelectedObjectIds(std::vector<uint32_t>& out) override;
    std::shared_ptr<XK::CDataManager> GetTextData() override;
    void AddVisibleAnnot(XK::CAnnot* annot) override;
    XK::CAnnot* CreateSdkAnnot(XK::XmlNodeTag* node, int type, const std::wstring& subtype) override;
    IQD_Annot* CreateAnnotObject(const QString& subtype) override;
    void DeleteAnnot(XK::CAnnot* annot, bool notify) override;
    XK::CAnnot* GetAnnotAtPoint(const QPoint& point) override;
    IQD_Annot* FindAnnotObject(XK::CAnnot* annot) override;
    void LoadAnnots(std::vector<XK::CAnnot*>& out) override;
    IQD_PageObject* CreatePageObject(int objectType) override;
    IQD_PageObject* CreatePageObject(XK::CGraphicObject* object) override;
    IQD_PageObject* AddPageObject(XK::XmlNodeTag* node, int layerIndex, int objectType, int index = -1) override;
    void DeletePageObject(IQD_PageObject* object) override;
    void RemovePageObject(IQD_PageObject* object) override;
    IQD_PageObject* GetPageObjectAtPoint(const QPoint& point) override;
    IQD_PageObject* FindPageObject(XK::CGraphicObject* object) override;
    void GetPageObjects(std::vector<IQD_PageObject*>& out) override;
    int GetPageObjectLayerIndex(IQD_PageObject* object) override;
    void ReloadPage() override;
    void ReloadAnnots() override;
    void GoToOfdDest(const XK::CDest& dest) override;

    // ---- used by the display view ----
    // From the engine after each rebuild of the viewport bitmap: a page
    // that shows gets its content, text records and annotations; one that
    // went out of view lets them go unless it or a neighbour still needs
    // them.
    void OnVisibilityChanged(bool visible);
    void DrawTextSelection(QPainter* painter);
    void BuildTextRecords();
    // After pages were inserted, deleted or moved: drops everything the
    // view took from the page at its index (the cover-up rectangles stay).
    void ReleaseAll();
    // The hand tool's drag: the display view scrolls by the two points'
    // difference.
    void DragScroll(const QPoint& newPoint, const QPoint& lastPoint);
    void LoadAnnotsOnce();
    // The first annotation object under the point, in list order.
    IQD_Annot* HitTestAnnot(const QPoint& point);
    void DrawAnnots(QPainter* painter, QPaintDevice* device);
    void DrawPageObjects(QPainter* painter, QPaintDevice* device);
    // Performs the page's "PO" actions through the action manager, once per
    // page view; false when there are none or they ran already.
    bool RunPageActions();

    // While set, this view never lets the page's content go.
    void SetKeepPageLoaded(bool keep) { m_keepPageLoaded = keep; }
    bool IsKeepPageLoaded() const { return m_keepPageLoaded; }
    bool IsInputMethodEnabled() const { return m_inputMethod; }
    bool AreAnnotsLoaded() const { return m_annotsLoaded; }
    const std::vector<PageTextRecord>& GetTextRecords() const { return m_records; }
    // The annotation objects, and the plain model annotations, in list order.
    const std::vector<IQD_Annot*>& GetAnnotObjects() const { return m_annotObjects; }
    const std::vector<XK::CAnnot*>& GetPlainAnnots() const { return m_plainAnnots; }
    // Whether someone asked for the page objects since the page was loaded.
    bool ArePageObjectsRequested() const { return m_pageObjectsRequested; }

    // Cover-up rectangles (page millimetres) in the order added; they
    // belong to the window, not to the page data, and survive ReleaseAll.
    void AddCoverupRect(const XK::CFX_RectF& rect) { m_coverups.push_back(rect); }
    std::vector<XK::CFX_RectF> GetCoverupRects() const override { return m_coverups; }
    // Nothing for an index out of range.
    void RemoveCoverupRect(int index);
    void ClearCoverupRects() { m_coverups.clear(); }

private:
    IQD_RenderEngine* PageEngine() override;
    CQD_OFD_Document* Document() const;
    IQD_OFD_Provider* Provider() const;
    IQD_AnnotHandlerMgr* AnnotMgr() const;
    IQD_PageObjectHandlerMgr* PageObjectMgr() const;
    int QuarterTurns();
    // Sorts an annotation and its object into the two lists.
    void SortAnnot(XK::CAnnot* annot, IQD_Annot* object);
    void FillAnnotLists();
    // Takes every annotation object out of the document's selection and
    // releases it; the list is emptied.
    void DropAnnotObjects();
    // Takes every page-object wrapper out of the document's selection and
    // deletes it; both lists are emptied.
    void DropPageObjects();
    void DropTextRecords();
    // Appends the indices of the records lying wholly inside rect. The hint
    // keeps where the last search ended, so that rectangles given in
    // reading order find their records without a search.
    struct RecordHint {
        size_t row = static_cast<size_t>(-1);
        size_t position = 0;
    };
    void RecordsInside(const XK::CFX_RectF& rect, std::vector<uint32_t>& out, RecordHint& hint) const;
    XK::CLayer* FindLayerOf(XK::CGraphicObject* object);
    // Wraps every text, path and image object of the page that has no
    // wrapper yet and puts the lists in drawing order.
    void WrapPageObjects();
    void Repaint();

    int m_pageIndex;
    bool m_pageActionsDone = false;
    IQD_OFD_DisplayView* m_view;
    bool m_annotsLoaded = false;
    std::vector<IQD_Annot*> m_annotObjects;
    std::vector<XK::CAnnot*> m_plainAnnots;
    std::vector<PageTextRecord> m_records;
    // The records' boxes by top, then left (RecordsInside).
    struct RecordBox {
        float top, left, right, bottom;
        uint32_t index;
    };
    std::vector<RecordBox> m_recordOrder;
    // The runs of m_recordOrder that share a top.
    struct RecordRow {
        float top;
        float lowestBottom;
        uint32_t begin, end;
    };
    std::vector<RecordRow> m_recordRows;
    // Whether the records were built since the page was last released (a
    // page without characters has none but is built).
    bool m_recordsBuilt = false;
    bool m_pageObjectsRequested = false;
    // Whether every object of the page got its wrapper (the first hit test
    // asks), and whether wrappers were added out of drawing order since.
    bool m_pageObjectsWrapped = false;
    bool m_pageObjectOrderStale = false;
    std::vector<IQD_PageObject*> m_pageObjects;
    std::vector<XK::CLayer*> m_pageObjectLayers;
    std::vector<XK::CFX_RectF> m_selectionRects;
    QString m_selectedText;
    std::shared_ptr<XK::CDataManager> m_textData;
    XK::CPage* m_page = nullptr;
    XK::CFX_RectF m_visibleBox;
    QPainterPath m_inkFill;
    QPainterPath m_inkOutline;
    std::vector<QPointF> m_fillCurve;
    std::vector<QPointF> m_outlineCurve;
    std::vector<XK::CFX_RectF> m_highlights;
    std::vector<XK::CFX_RectF> m_coverups;
    bool m_keepPageLoaded = false;
    bool m_inputMethod = false;
};
