// The base of the proof-reading tools that mark text (change font,
// transfer, move, space, replace, insert, delete, note): while the left
// button is held the user drags over the page text, across pages and
// backwards too, the selected lines are highlighted, and the selection map
// holds each page view's line rectangles (page millimetres, one per line,
// in line order) for the subclass to turn into a mark on release. The
// drag's rules are ProofReadSelectEngine's: pages between the ends are
// selected whole once, the end pages on every move, and a page view that
// leaves the range loses its entry and its highlight. Each page's text
// selection (XK::CTextSelection) is made once per drag and reused.
//
// Subclasses override GetName with their tool name, read the selection map
// in their OnLButtonUp and then call this one, which ends the drag. The
// map's page views belong to their display view: the map is emptied on the
// press, the release, a double click and when the document's view goes
// (ForgetDocument). GUI thread only; owned by the OFD provider.
#pragma once

#include <map>
#include <memory>

#include <QPoint>
#include <QPointF>
#include <QVector>

#include "annot/proofread/ProofReadSelectEngine.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;

namespace XK {
class CTextSelection;
}

class CQD_ProofRead_ToolHandler : public IQD_ToolHandler {
public:
    using SelectionMap = std::map<IQD_PageView*, QVector<XK::CFX_RectF>>;

    explicit CQD_ProofRead_ToolHandler(IQD_App* app);
    ~CQD_ProofRead_ToolHandler() override;

    QString GetName() override { return QStringLiteral("TextSel"); }
    // Clears the active document's annotation selection and text
    // highlights; the I-beam on its current page view.
    void Activate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_engine.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return m_engine.IsDragging(); }

    bool HasSelection() const { return !m_selection.empty(); }
    const SelectionMap& Selection() const { return m_selection; }
    // The drag follows the pointer over the press's page only.
    void SetSinglePage(bool single) { m_engine.SetSinglePage(single); }
    IQD_PageView* StartPageView() const { return m_startView; }

    // The selection of a drag from the press on start to current: the
    // entries and highlights of the pages it changes, those of the pages
    // that left it dropped.
    void UpdateSelection(IQD_PageView* start, IQD_PageView* current, const QPoint& pressPoint,
                         const QPoint& currentPoint);
    // The text between two page points of the view in line mode: its line
    // rectangles become the view's entry and highlight; a view where they
    // select nothing loses both.
    void SelectTextOnPage(IQD_PageView* view, float x1, float y1, float x2, float y2);

protected:
    IQD_App* m_app;

private:
    void ApplyStep(IQD_PageView* start, IQD_PageView* current, const ProofReadSelectEngine::Step& step);
    void DropPage(IQD_PageView* view);
    void EndDrag();

    ProofReadSelectEngine m_engine;
    IQD_PageView* m_startView = nullptr;
    SelectionMap m_selection;
    // The text selections of the pages the current drag went over.
    std::map<IQD_PageView*, std::unique_ptr<XK::CTextSelection>> m_textSelections;
};
