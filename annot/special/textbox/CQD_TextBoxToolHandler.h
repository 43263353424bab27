// The text box tool ("TextBox"): a rectangle dragged on a page (rubber band
// in the "TextBox" style's pen, miter join; the cross cursor) of at least
// 20 × 15 mm becomes a text box: its frame is the rectangle, its Boundary
// the frame grown by 3 mm, and one empty text object ("宋体", black, Size
// 5) carries the look of the text to come. The new box is selected and
// current (one undo step of kind 0) and opens at once in the in-place
// editor. With the tool current, a double click on the document's current
// text box (or callout) opens it for editing with the caret at the point.
//
// While editing, a press inside the edited box goes to the editor; a press
// elsewhere ends the edit first and may start a new rectangle. GUI thread
// only; owned by the OFD provider.
#pragma once

#include <QPoint>

#include "annot/special/textbox/CQD_TextEditToolBase.h"
#include "annot/special/textbox/TextBoxEngine.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_TextBoxToolHandler : public CQD_TextEditToolBase {
public:
    explicit CQD_TextBoxToolHandler(IQD_App* app);

    void Activate() override;
    void Deactivate() override;
    bool HasCapture() override { return m_engine.IsDragging() || IsEditing(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return m_engine.IsDragging(); }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // Makes the text box of a frame (page millimetres) on the view with the
    // tool's style, selected and current, with its undo step; null when the
    // page takes no annotation. The editor is not opened.
    IQD_Annot* CreateTextBox(IQD_PageView* view, const XK::CFX_RectF& frame);

protected:
    void ResetGesture() override { m_engine.Cancel(); }

private:
    TextBoxEngine m_engine;
};
