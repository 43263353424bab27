// The base of the change-font, delete and note marks, which keep a text
// outline and a symbol as the first two path objects of their appearance:
// the working path holds the points of every path object in page
// millimetres (made and loaded on first request; their geometry is fixed
// at creation, so undo and redo leave it), the first and second paths are
// made on request, and the pop-up note hangs at the outline's lower right
// point (OutlinePopupAnchor). A subclass fixes its Subtype: its
// constructor writes it and its GetSubtype answers it.
//
// CQD_ProofReadBaseAnnotHandler answers for those marks as the framework asks: the
// device rectangle of the working path, the stroke hit test over the first
// and second paths, the selection outline of the first path, moves by the
// manager, a double click toggling the pop-up, the arrow on hover; pointer
// interaction as the subclass's IsEnabled says. GUI thread only.
#pragma once

#include <memory>

#include "annot/CQD_BaseAnnot.h"
#include "docview/IQD_AnnotHandler.h"

class IQD_App;

namespace XK {
class CPathData;
}

class CQD_ProofReadBaseAnnot : public CQD_BaseAnnot {
public:
    CQD_ProofReadBaseAnnot(XK::CAnnot* annot, IQD_PageView* view);
    ~CQD_ProofReadBaseAnnot() override;

    bool HasPopup() override { return true; }
    QPoint GetPopupAnchor() override;

    // Owned by the mark; never null.
    virtual XK::CPathData* GetWorkingPath();
    // New paths owned by the caller: the points of appearance object 0
    // (respectively 1) in page millimetres; empty when that object is no
    // path object or missing.
    virtual XK::CPathData* GetFirstPathPoints();
    virtual XK::CPathData* GetSecondPathPoints();
    virtual void LoadWorkingPath();

private:
    std::unique_ptr<XK::CPathData> m_working;
};

class CQD_ProofReadBaseAnnotHandler : public IQD_AnnotHandler {
public:
    explicit CQD_ProofReadBaseAnnotHandler(IQD_App* app) : m_app(app) {}

    void ReleaseAnnot(IQD_Annot* annot) override { delete annot; }
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    int GetDragMode() override { return 1; }
    bool OnLButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }

protected:
    IQD_App* m_app;
};
