// What the proof-reading marks made from text share (delete, note, change
// font, insert, replace, increase and reduce space, move forward and back,
// transfer): the tool frame, the one way a mark is built, the handler of
// the marks that keep their drawing in one working path, and the hit tests
// and selection frames they choose from.
//
// Tools (CQD_TextMarkToolHandler): each is a CQD_ProofRead_ToolHandler
// with its tool name and style word (the Subtype of its marks, the key
// prefix of its style in the settings group "Annot"); activation clears
// the active document's highlights and annotation selection and loads the
// style. A mark is built by BuildTextMark alone: a Path annotation of the
// subtype on the page view's page, the style's Creator and Remark when set,
// its Boundary, and its parts as stroked path objects in the style; then
// MarkMade (one undo item unless the mark keeps none, the document
// modified, the view updated). A created mark is not selected.
//
// Handlers (CQD_TextMarkAnnotHandler): a mark takes the pointer only while
// its own tool or "Hand" is current, is never moved or resized, may always
// be deleted, is hit on its stroke or anywhere in its box, shows its
// selection as its outline, its box or the boxes of its parts, toggles its
// pop-up on a double click and shows the arrow on hover.
//
// GUI thread only; tools and handlers are owned by the provider and the
// handler manager.
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include "annot/AnnotToolStyle.h"
#include "annot/proofread/CQD_ProofReadBaseAnnot.h"
#include "annot/proofread/CQD_ProofRead_ToolHandler.h"
#include "annot/proofread/CQD_ProofReadMarkAnnot.h"
#include "docview/IQD_AnnotHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;
class IQD_App;
class IQD_PageView;
class QPainter;

namespace XK {
class CPathData;
}

// One part of a mark: its path in page millimetres (taken) and the box its
// path object is placed in (its origin and size, page millimetres).
struct TextMarkPart {
    XK::CPathData* path;
    XK::CFX_RectF box;
};

// Builds a mark on the view's page: the annotation of the subtype, the
// style's Creator and Remark when not empty (the Remark only with
// applyRemark), the Boundary and the parts in order. Null, with every path
// freed, when the page takes no annotation. Records nothing: MarkMade
// follows.
IQD_Annot* BuildTextMark(IQD_PageView* view, const QString& subtype, const AnnotToolStyle& style,
                         const XK::CFX_RectF& boundary, std::vector<TextMarkPart> parts, bool applyRemark = true);

// The boxes of the appearance's path objects in page millimetres (their
// Boundary moved by the annotation's when that has a size): the frames of
// a mark of several parts. Empty without an appearance.
void MarkPartRects(IQD_Annot* annot, QVector<XK::CFX_RectF>& out);

// Whether the provider's current tool is the named one or "Hand".
bool ProofReadToolIsCurrent(IQD_App* app, const QString& toolName);

// The hit test and frames of the marks that are boxes: the device
// rectangle of the working path's point box (MarkDeviceRect).
bool BoxHitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point);
// Only for a selected mark: its box, or its working path as lines, in the
// selection colour; the painter is saved and restored.
void DrawBoxSelection(IQD_PageView* view, IQD_Annot* annot, QPainter* painter);
void DrawPathSelection(IQD_PageView* view, IQD_Annot* annot, QPainter* painter);

class CQD_TextMarkToolHandler : public CQD_ProofRead_ToolHandler {
public:
    CQD_TextMarkToolHandler(IQD_App* app, const QString& toolName, const QString& styleWord);

    QString GetName() override { return m_toolName; }
    void Activate() override;
    void ReloadStyle() override;

    const QString& StyleWord() const { return m_styleWord; }
    const AnnotToolStyle& Style() const { return m_style; }

protected:
    // The end of every release: the document's view updated when a mark was
    // made (or always), its highlights cleared, then the base's release.
    bool EndRelease(IQD_PageView* view, const QPoint& point, bool updateView);

    QString m_toolName;
    QString m_styleWord;
    AnnotToolStyle m_style;
};

// The wrapper of the marks drawn in one working path: the Subtype fixed
// by the class (written at construction) or kept as read, and the pop-up
// anchored at the working path's upper right point or its box's lower right
// corner.
class CQD_TextMarkAnnot : public CQD_ProofReadMarkAnnot {
public:
    enum class Anchor { kCorner, kBox };

    // An empty subtype keeps the one read from the annotation.
    CQD_TextMarkAnnot(XK::CAnnot* annot, IQD_PageView* view, const QString& subtype, Anchor anchor);

    QPoint GetPopupAnchor() override;

private:
    Anchor m_anchor;
};

class CQD_TextMarkAnnotHandler : public IQD_AnnotHandler {
public:
    enum class Hit { kStroke, kBox };
    enum class Frame { kPath, kBox, kParts };

    CQD_TextMarkAnnotHandler(IQD_App* app, const QString& subtype, const QString& toolName, Hit hit, Frame frame);

    QString GetSubtype() override { return m_subtype; }
    QString GetHandlerName() override { return m_subtype + QStringLiteral("AnnotHandler"); }
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    void ReleaseAnnot(IQD_Annot* annot) override { delete annot; }
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    // 0: under the mark's tool or "Hand"; 2 (delete): always; else never.
    bool IsEnabled(int kind) override;
    int GetDragMode() override { return 1; }
    bool OnLButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }

protected:
    IQD_App* m_app;
    QString m_subtype;
    QString m_toolName;
    Hit m_hit;
    Frame m_frame;
};

// The tools of the marks that outline the selected lines and add a second
// part beside the outline's upper right corner (change font, delete, note):
// on release every page of the selection gets one mark, all of them one
// undo step. The outline's part box R1 and the second part's R2 are their
// point boxes grown by 5 mm; the Boundary is their union.
class CQD_OutlineMarkToolHandler : public CQD_TextMarkToolHandler {
public:
    using CQD_TextMarkToolHandler::CQD_TextMarkToolHandler;

    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The mark of one page's lines; null when the page takes none. The undo
    // item is the caller's.
    IQD_Annot* CreateOutlineMark(IQD_PageView* view, const QVector<XK::CFX_RectF>& lines);
    // Every page of the selection, in one undo step.
    void CreateOutlineMarks();

protected:
    // The second part, from the outline (page millimetres); owned by the
    // caller.
    virtual XK::CPathData* BuildSecondPart(const XK::CPathData* outline) = 0;
};

// The wrapper of those marks: the Subtype fixed by the class.
class CQD_OutlineMarkAnnot : public CQD_ProofReadBaseAnnot {
public:
    CQD_OutlineMarkAnnot(XK::CAnnot* annot, IQD_PageView* view, const QString& subtype);
};

// Their handler: under the mark's tool or "Hand", deleted always, never
// moved.
class CQD_OutlineMarkAnnotHandler : public CQD_ProofReadBaseAnnotHandler {
public:
    CQD_OutlineMarkAnnotHandler(IQD_App* app, const QString& subtype, const QString& toolName)
        : CQD_ProofReadBaseAnnotHandler(app), m_subtype(subtype), m_toolName(toolName) {}

    QString GetSubtype() override { return m_subtype; }
    QString GetHandlerName() override { return m_subtype + QStringLiteral("AnnotHandler"); }
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    bool IsEnabled(int kind) override;

protected:
    QString m_subtype;
    QString m_toolName;
};
