// The callout tool ("CalloutBox", makes the subtype "CallOut"; layout in
// CalloutGeometry.h). A press on a page sets the anchor, the point the
// arrow touches; the release, or a second click, sets where the text goes.
// In between, once the pointer is 5 mm or more to the side of the anchor,
// the page view's feedback path previews frame, leader and arrow head (the
// arrow cursor; the cross otherwise); any key or a right press cancels.
// A release closer than 5 mm (across the page; the height does not count)
// keeps the placement open, so a plain click starts a two-click placement.
// The new callout (one undo step) opens at once in the in-place editor;
// while it is edited only its text objects are hidden, so arrow, leader and
// frame stay around the editor, and after the edit the text objects are
// lined up in the frame for the page's quarter turn. A double click inside
// the current callout's frame opens it again. Editing itself (ribbon, font
// listeners, composed input, undo, document events) is the shared text
// tool's (CQD_TextEditToolBase). GUI thread only; owned by the OFD provider.
#pragma once

#include <QPoint>

#include "annot/special/textbox/CQD_TextEditToolBase.h"
#include "annot/special/textbox/CalloutEngine.h"

class CQD_CallOutToolHandler : public CQD_TextEditToolBase {
public:
    explicit CQD_CallOutToolHandler(IQD_App* app);

    void Activate() override;
    void Deactivate() override;
    bool HasCapture() override { return m_engine.IsPlacing() || IsEditing(); }
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return m_engine.IsPlacing(); }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The callout's text frame.
    XK::CFX_RectF EditPageBox(IQD_Annot* annot) override;

    // A new callout from the device anchor to the device end point on the
    // placement's page view, in the tool's style, with one empty text
    // object; null when none could be made.
    IQD_Annot* CreateCallout(const QPoint& anchor, const QPoint& end);
    // Every text object of the callout hidden or shown; the view updated.
    static void SetTextObjectsVisible(IQD_Annot* annot, bool hide);

    bool IsPlacing() const { return m_engine.IsPlacing(); }
    QPoint Anchor() const { return m_engine.Anchor(); }
    // Set by a double click during a placement, cleared by a creation and
    // by every new placement.
    bool IsFinishMarked() const { return m_engine.IsFinishMarked(); }

protected:
    void ResetGesture() override;
    void HideWhileEditing(IQD_Annot* annot, bool hide) override;
    void AfterWriteBack(IQD_Annot* annot) override;

private:
    // The feedback emptied, the placement over, the view repainted.
    void CancelPlacement();

    CalloutEngine m_engine;
};
