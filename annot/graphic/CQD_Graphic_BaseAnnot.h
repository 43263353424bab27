// The drawing annotations: OFD annotations of type Path whose drawing is
// the first path object of their Appearance block. CQD_Graphic_BaseAnnot
// adds the working path to CQD_BaseAnnot: the outline in page millimetres
// (annotation Boundary origin + object Boundary origin + point, after the
// object's CTM where a class applies it), made and loaded on first use,
// edited by the handlers while the user drags and written back by
// UpdateAppearance. Each class loads and writes it by its own rule:
//
//   CQD_Rectangle    its records, closes taking the point before them
//   CQD_Ellipse      the four corners of the object's box; written back as
//                    four Béziers fitted into the Boundary inset by 4
//   CQD_Line         two points (start, end); CQD_Arrow keeps its head
//   CQD_Polygon      move, lines and closes; CQD_PolygonLine likewise, open
//   CQD_Cloudy       the polygon of the Vertices text; the outline is drawn
//                    by the handler (ApplyOutlinePath)
//   CQD_Pencil       every stroke as a subpath
//   CQD_SoftPen      a picture: its box is the Boundary
//
// ReloadGeometry reloads the working path in every class that keeps one
// (undo and redo call it), so that no handler ever edits a stale outline.
// Objects are made and released by the handlers; they never own their
// model annotation. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>

#include "annot/CQD_BaseAnnot.h"
#include "ofd/page/CPathPoint.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {
class CPathData;
class CPathObject;
}  // namespace XK

class CQD_Graphic_BaseAnnot : public CQD_BaseAnnot {
public:
    CQD_Graphic_BaseAnnot(XK::CAnnot* annot, IQD_PageView* view);
    ~CQD_Graphic_BaseAnnot() override;

    bool HasPopup() override { return false; }
    QPoint GetPopupAnchor() override { return {0, 0}; }
    void ReloadGeometry() override;

    // The box of the drawing in page millimetres: the union of the
    // appearance's path and block boxes moved by the Boundary origin; the
    // Boundary when they give none.
    virtual void GetAppearanceBox(XK::CFX_RectF& out);
    // The effective stroke (else fill) colour of the first path that has
    // one, 0xAARRGGBB; opaque red without one.
    virtual uint32_t GetStrokeColorValue();
    // The effective line width of the first path object; 1.0 without one.
    virtual float GetFirstLineWidth();
    virtual void LoadWorkingPath();
    // Moves the annotation by a page distance (the working path stays).
    virtual void Translate(float dx, float dy);

    // The working path, made and loaded on first call.
    XK::CPathData* GetWorkingPath();
    bool HasWorkingPath() const { return m_working != nullptr; }
    void SetWorkingPathPoints(const std::vector<XK::CPathPoint>& points);
    // Scales the working path from box old to box next by frame handle,
    // the handle turned with the view and the page. False without a
    // working path.
    bool ScaleWorkingPath(int handle, const XK::CFX_RectF& old, const XK::CFX_RectF& next);
    // The Vertices text of the working path ("%f %f " per point).
    void StoreVerticesFromWorkingPath();
    // The cloud's outline (page millimetres) becomes the appearance path in
    // box, the working path its Vertices.
    void ApplyOutlinePath(const XK::CFX_RectF& box, const XK::CPathData* outline);
    // The CTM of the appearance's first object when it is a path object,
    // else the identity.
    XK::CFX_Matrix GetAppearancePathCTM();

protected:
    // The appearance's first object when it is a path object.
    XK::CPathObject* FirstPathObject();
    // The path object's Boundary origin plus the annotation Boundary's
    // origin (the latter only when the Boundary has an area).
    QPointF Origin(XK::CPathObject* object);
    // Writes the working path into the first path object relative to the
    // Boundary: moves, lines and closes (other kinds skipped), or every
    // record with its kind.
    void WriteWorkingPathRelative(const XK::CFX_RectF& boundary, bool allKinds);

private:
    std::unique_ptr<XK::CPathData> m_working;
};

class CQD_SoftPen : public CQD_Graphic_BaseAnnot {
public:
    CQD_SoftPen(XK::CAnnot* annot, IQD_PageView* view);
    void UpdateAppearance() override;
    void GetAppearanceBox(XK::CFX_RectF& out) override;
};

class CQD_Polygon : public CQD_Graphic_BaseAnnot {
public:
    CQD_Polygon(XK::CAnnot* annot, IQD_PageView* view, const wchar_t* subtype = L"Polygon");
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
};

class CQD_PolygonLine : public CQD_Polygon {
public:
    CQD_PolygonLine(XK::CAnnot* annot, IQD_PageView* view);
};

class CQD_Cloudy : public CQD_Graphic_BaseAnnot {
public:
    CQD_Cloudy(XK::CAnnot* annot, IQD_PageView* view);
    void UpdateAppearance() override;
    std::wstring GetVertices() override { return CQD_Graphic_BaseAnnot::GetVertices(); }
    void LoadWorkingPath() override;
    void Translate(float dx, float dy) override;
};

class CQD_Pencil : public CQD_Graphic_BaseAnnot {
public:
    CQD_Pencil(XK::CAnnot* annot, IQD_PageView* view);
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
};

class CQD_Rectangle : public CQD_Graphic_BaseAnnot {
public:
    CQD_Rectangle(XK::CAnnot* annot, IQD_PageView* view);
    // The middle of the right edge of the drawing, in device pixels.
    QPoint GetPopupAnchor() override;
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
};

class CQD_Ellipse : public CQD_Graphic_BaseAnnot {
public:
    CQD_Ellipse(XK::CAnnot* annot, IQD_PageView* view);
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
};

class CQD_Line : public CQD_Graphic_BaseAnnot {
public:
    CQD_Line(XK::CAnnot* annot, IQD_PageView* view, const wchar_t* subtype = L"Line");
    void UpdateAppearance() override;
    void LoadWorkingPath() override;
};

class CQD_Arrow : public CQD_Line {
public:
    CQD_Arrow(XK::CAnnot* annot, IQD_PageView* view);
};
