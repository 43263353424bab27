// The attachment annotations: the cover box ("CoverBox", a Path annotation
// whose appearance is a frame, object 0, and a picture of the first page of
// an OFD or PDF attachment, object 1) and the attachment icon ("FAAction",
// a Stamp annotation whose appearance is one filled outline). The object
// that opens the attachment (the picture, the icon) carries a GotoA action
// to it, which the hand tool runs on a click.
//
// Their handlers take pointer input only while the attachment tool is
// current (with the hand tool a click goes to the action); both draw the
// selection frame and its eight handles, move by the box and resize by the
// handles within the page. A cover box keeps its picture centred in its
// frame with a margin of line width + 3 mm and ignores a resize to 2 mm or
// less; an icon stretches to any new box. GUI thread only; the handler
// manager owns the handlers, the handlers release their objects.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "annot/CQD_BaseAnnot.h"
#include "docview/IQD_AnnotHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;

inline constexpr char kCoverBoxSubtype[] = "CoverBox";
inline constexpr char kFAActionSubtype[] = "FAAction";
inline constexpr char kFileAttachmentToolName[] = "FileAttachmentToolHandler";

class CQD_CoverBoxAnnot : public CQD_BaseAnnot {
public:
    CQD_CoverBoxAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_BaseAnnot(annot, view) {}
    // The frame of the Boundary: the box inside its 3 mm margin.
    XK::CFX_RectF GetFrameBox();
    // The frame path (object 0) drawn again around the Boundary's box.
    void UpdateAppearance() override;
    // Every picture of the appearance scaled from the old box to the new
    // one and centred with the margin of line width + 3.
    void RescaleCoverImages(const XK::CFX_RectF& oldBox, const XK::CFX_RectF& newBox, float lineWidth);
};

class CQD_FAActionAnnot : public CQD_BaseAnnot {
public:
    CQD_FAActionAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_BaseAnnot(annot, view) {}
    XK::CFX_RectF GetIconBox() { return GetXKAnnot() ? GetBoundary() : XK::CFX_RectF{}; }
    // Every path of the appearance scaled from the old box to the new one.
    void RescaleIconPaths(const XK::CFX_RectF& oldBox, const XK::CFX_RectF& newBox);
};

// What both handlers share: the box, its frame and handles, hit test,
// moves and the resize drag.
class CQD_FABoxHandler : public IQD_AnnotHandler {
public:
    explicit CQD_FABoxHandler(IQD_App* app) : m_app(app) {}

    // The annotation's box in page millimetres.
    virtual XK::CFX_RectF GetBox(IQD_Annot* annot) = 0;

    void ReleaseAnnot(IQD_Annot* annot) override { delete annot; }
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    // 0 only while the attachment tool is current; moves and deletes always.
    bool IsEnabled(int kind) override;
    int GetDragMode() override { return m_handle ? 2 : 1; }
    void OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) override;
    void OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;

    // The handle code (1-8) of the box's device rectangle under the point;
    // the highest where handles overlap; 0 for none.
    int GetResizeHandleAt(IQD_PageView* view, IQD_Annot* annot, const QPoint& point);

protected:
    // The box's device rectangle on the view.
    QRect BoxRect(IQD_PageView* view, IQD_Annot* annot);
    // The current drag rectangle in page millimetres; ends the drag.
    bool TakeDragBox(IQD_PageView* view, XK::CFX_RectF& box);
    // The document updates its views; the display view repaints.
    void AfterChange(IQD_PageView* view);

    IQD_App* m_app;
    int m_handle = 0;
    QRect m_press = QRect(QPoint(0, 0), QPoint(-1, -1));
    QRect m_drag = QRect(QPoint(0, 0), QPoint(-1, -1));
    IQD_PageView* m_view = nullptr;
};

class CQD_CoverBoxAnnotHandler : public CQD_FABoxHandler {
public:
    using CQD_FABoxHandler::CQD_FABoxHandler;
    QString GetSubtype() override { return QString::fromLatin1(kCoverBoxSubtype); }
    QString GetHandlerName() override { return QStringLiteral("CoverBoxAnnotHandler"); }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    // The frame's outline moved by the Boundary's origin (the Boundary
    // without a frame).
    XK::CFX_RectF GetBox(IQD_Annot* annot) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
};

class CQD_FAAnnotHandler : public CQD_FABoxHandler {
public:
    using CQD_FABoxHandler::CQD_FABoxHandler;
    QString GetSubtype() override { return QString::fromLatin1(kFAActionSubtype); }
    QString GetHandlerName() override { return QStringLiteral("FAActionAnnotHandler"); }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override;
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    XK::CFX_RectF GetBox(IQD_Annot* annot) override;
    void OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
};

// A new annotation of the type and subtype on the view's page, made as
// the annotation kinds make theirs (Creator the user name, LastModDate
// now, not read-only), from the element when given; null when the page
// takes none.
XK::CAnnot* CreateAttachmentAnnot(IQD_App* app, IQD_PageView* view, int type, const QString& subtype,
                                  const std::string& element = {});

// The device point moved into the view's page rectangle (right and bottom
// edges inclusive).
QPoint ClampToPage(IQD_PageView* view, const QPoint& point);
