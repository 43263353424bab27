// The text selection tool "TextSel" of the OFD and the PDF windows (one
// instance each). A left press on a character selects in reading flow up
// to the pointer, across pages; a press beside the text drags a rubber
// band and selects every character box it cuts, whole. A double click
// takes the character under the pointer alone, Ctrl+C copies, the right
// button opens the context menu "Text". The four markup tools derive from
// it.
//
// The selection itself lives in the page views (SetTextSelection). For each
// document the tool keeps the page views holding selected text, in the
// order they gained it (the order of the copied text), and the page views
// it gave any rectangle, by page index: clearing and marking up visit those
// only, never every page of the document, since page views are made on
// first request. The lists of a document are dropped when it closes
// (RemoveDocument), so that no list outlives its page views.
//
// Page space is the page view's: OFD millimetres (y down), PDF user space
// (y up, rectangles as left, bottom, width, height). The gesture's rules
// are TextSelectEngine's; the tool applies its selections to the page
// views. GUI thread only; owned by the provider the tool is registered
// with.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "annot/textsel/TextSelectEngine.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;

namespace XK {
class CTextSelection;
}

class CQD_TS_ToolHandler : public IQD_ToolHandler {
public:
    explicit CQD_TS_ToolHandler(IQD_App* app);
    ~CQD_TS_ToolHandler() override;

    QString GetName() override;
    void Activate() override;
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView* view, int delta, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The selected texts of the active document's listed page views, in
    // list order, without separators.
    QString CollectSelectedText();
    // Whether a page view of the active document holds selection
    // rectangles.
    bool HasSelection();
    // Clears the selection of every page view of the active document the
    // tool gave rectangles, and empties its lists.
    void ClearAllSelections();
    // Selects all text of the page view of the last right press.
    void SelectAllOnPage();
    // Drops the document's lists.
    void RemoveDocument(IQD_Base_Document* document);

    // The page views of the document holding selection rectangles, in page
    // order.
    std::vector<IQD_PageView*> SelectedPageViews(IQD_Base_Document* document);
    // The listed page views of the document, in the order they gained text.
    std::vector<IQD_PageView*> ListedPageViews(IQD_Base_Document* document);
    // Whether the tool keeps lists for the document.
    bool KnowsDocument(IQD_Base_Document* document) const { return m_documents.count(document) != 0; }

    // The selection of one page in reading flow between two page points
    // (appended in flow order), and by a page rectangle. An OFD page's
    // selection over its text data is made in *reuse when given and empty,
    // and taken from there when not (so that a drag sorts the page's lines
    // once, not on every move).
    static std::vector<XK::CFX_RectF> FlowRects(IQD_PageView* view, const QPointF& from, const QPointF& to,
                                                std::unique_ptr<XK::CTextSelection>* reuse = nullptr);
    static std::vector<XK::CFX_RectF> AreaRects(IQD_PageView* view, const XK::CFX_RectF& pageRect);

protected:
    // The rectangles become the page view's selection (non-empty), or its
    // selection is cleared (empty); the lists follow.
    void SelectOnPage(IQD_PageView* view, const std::vector<XK::CFX_RectF>& rects);
    void ClearPage(IQD_PageView* view);
    void RepaintView(IQD_PageView* view);
    bool IsButtonDown() const { return m_engine.IsPressed(); }
    void EndPress() { m_engine.Release(); }

    IQD_App* m_app;

private:
    struct DocumentLists {
        std::vector<IQD_PageView*> listed;
        std::map<int, IQD_PageView*> marked;
    };
    DocumentLists& Lists(IQD_Base_Document* document);
    void UpdateLists(IQD_PageView* view);
    void AreaSelect(IQD_PageView* view, const XK::CFX_RectF& area);
    void FlowSelect(IQD_PageView* pressView, IQD_PageView* currentView,
                    const std::vector<TextSelectEngine::Span>& spans);
    void FlowOnPage(IQD_PageView* view, const QPointF& from, const QPointF& to);

    TextSelectEngine m_engine;
    IQD_PageView* m_pressView = nullptr;
    std::map<IQD_Base_Document*, DocumentLists> m_documents;
    // The text selections of the pages the current drag went over.
    std::map<IQD_PageView*, std::unique_ptr<XK::CTextSelection>> m_dragSelections;
};
