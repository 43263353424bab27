#include "annot/graphic/CQD_EraserToolHandler.h"

#include <vector>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "annot/CBA_Undo.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

// The records left after the square took its points: a removed record
// turns the next one into a move-to; then single points (a move-to followed
// by a move-to, or at the end) go.
std::vector<XK::CPathPoint> Tidy(const std::vector<XK::CPathPoint>& points) {
    std::vector<XK::CPathPoint> out;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool next = i + 1 < points.size();
        if (points[i].type == XK::kPathMoveTo && (!next || points[i + 1].type == XK::kPathMoveTo)) continue;
        out.push_back(points[i]);
    }
    return out;
}

}  // namespace

CQD_EraserToolHandler::CQD_EraserToolHandler(IQD_App* app)
    : m_app(app), m_cursor(QPixmap(QStringLiteral(":/res/graphical/Eraser.png"))) {}

void CQD_EraserToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (document != m_document) return;
    // The drag's records go with their document.
    m_before.clear();
    m_button = false;
    m_document = nullptr;
}

bool CQD_EraserToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    m_position = point;
    RepaintView(view);
    if (!view || !CanDrawOn(view)) return true;
    m_button = true;
    m_document = view->GetDocument();
    m_before.clear();
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->BeginGroup(m_document);
    if (EraseAtPoint(view, point)) RepaintView(view);
    return true;
}

bool CQD_EraserToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(m_cursor);
    m_position = point;
    RepaintView(view);
    if (!m_button || !view || view->GetDocument() != m_document) return true;
    if (EraseAtPoint(view, point)) RepaintView(view);
    return true;
}

bool CQD_EraserToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    m_position = point;
    if (m_button) FinishDrag();
    m_button = false;
    RepaintView(view);
    return true;
}

bool CQD_EraserToolHandler::OnRButtonDown(IQD_PageView*, const QPoint& point) {
    m_position = point;
    return false;
}

bool CQD_EraserToolHandler::OnRButtonUp(IQD_PageView*, const QPoint& point) {
    m_position = point;
    return false;
}

void CQD_EraserToolHandler::FinishDrag() {
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    auto* document = dynamic_cast<CQD_OFD_Document*>(m_document);
    if (undo && document) {
        for (const auto& [annot, before] : m_before) {
            IQD_Annot* object = nullptr;
            for (int i = 0; i < document->GetPageCount() && !object; ++i)
                if (auto* page = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(i)))
                    object = page->FindAnnotObject(annot);
            if (object) undo->Push(document, new CBA_Undo(m_app, object, before, AnnotXml(annot), CBA_Undo::kChanged));
        }
        undo->EndGroup(document);
    }
    m_before.clear();
    m_document = nullptr;
}

bool CQD_EraserToolHandler::EraseAtPoint(IQD_PageView* view, const QPoint& point) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return false;
    std::vector<XK::CAnnot*> annots;
    page->LoadAnnots(annots);
    const QRect square = EraserSquare(point);
    bool erased = false;
    for (auto it = annots.rbegin(); it != annots.rend(); ++it) {
        XK::CAnnot* annot = *it;
        if (annot->GetType() != XK::kAnnotPath || !annot->GetAppearance()) continue;
        const std::wstring subtype = annot->GetSubtype();
        if (subtype == L"Pencil" || subtype == L"Ink") erased = ErasePathAnnot(view, square, annot) || erased;
    }
    if (erased)
        if (CQD_OFD_Document* document = OfdDocumentOf(view)) {
            document->SetModified(true);
            document->UpdateView(true);
        }
    return erased;
}

bool CQD_EraserToolHandler::ErasePathAnnot(IQD_PageView* view, const QRect& square, XK::CAnnot* annot) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    float bx, by, bw, bh;
    annot->GetBoundary(bx, by, bw, bh);
    bool removed = false;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectPath) continue;
        auto* path = static_cast<XK::CPathObject*>(object);
        XK::CPathData* data = path->GetPathData();
        if (!data) continue;
        const XK::OfdBox own = path->GetBoundary();
        std::vector<XK::CPathPoint> kept;
        bool split = false, here = false;
        for (const XK::CPathPoint& p : data->GetPoints()) {
            const QPointF d = view->PagePointToDevice(bx + own.x + p.x, by + own.y + p.y);
            if (square.contains(QPoint(static_cast<int>(d.x()), static_cast<int>(d.y())))) {
                split = here = true;
                continue;
            }
            XK::CPathPoint q = p;
            if (split) q.type = XK::kPathMoveTo;
            split = false;
            kept.push_back(q);
        }
        if (!here && !removed) continue;
        if (here && !removed && !m_before.count(annot)) m_before[annot] = AnnotXml(annot);
        removed = removed || here;
        kept = Tidy(kept);
        if (kept.size() < 2) {
            // The deletion is its own undo item: older items keep the
            // annotation's ID, never its object.
            IQD_Annot* wrapper = page->FindAnnotObject(annot);
            IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
            auto* document = OfdDocumentOf(view);
            if (const auto before = m_before.find(annot); before != m_before.end()) {
                // Split earlier in this drag: its first state comes back
                // after the deletion is undone.
                if (undo && wrapper)
                    undo->Push(document, new CBA_Undo(m_app, wrapper, before->second, AnnotXml(annot), CBA_Undo::kChanged));
                m_before.erase(before);
            }
            if (undo && wrapper) undo->Push(document, new CBA_Undo(m_app, wrapper, CBA_Undo::kDeleted));
            page->DeleteAnnot(annot, true);
            IQD_OFD_Provider* provider = OfdProviderOf(m_app);
            if (IQD_AnnotHandlerMgr* manager = provider ? provider->GetAnnotModule() : nullptr; manager && wrapper)
                manager->ReleaseAnnot(wrapper, true);
            return true;
        }
        data->Clear();
        data->AppendPoints(kept);
        path->UpdateFXPathData();
        if (IQD_Annot* wrapper = page->FindAnnotObject(annot)) wrapper->ReloadGeometry();
    }
    return removed;
}

bool CQD_EraserToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!painter || !view) return false;
    painter->save();
    QPen pen(QColor(0, 255, 0), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(EraserSquare(m_position));
    painter->restore();
    return true;
}
