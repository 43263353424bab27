// The link tool ("Link"): a rectangle dragged on a page (rubber band in the
// "Link" style's preview pen, miter join; the cross cursor) opens "创建链接"
// once it is longer than 10 pixels; after OK the link is made: its
// rectangle path 3 mm inside the Boundary, the style's colours, and one
// CLICK action of the kind chosen (URI, Goto, Sound or Movie, GotoA). A
// media or attachment file is read before anything is made, so a file
// that cannot be opened creates nothing. The new link is selected and
// current, and one undo step removes it with the attachment it brought.
// GUI thread only; owned by the OFD provider.
#pragma once

#include <QPoint>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/special/link/LinkEngine.h"

class IQD_Annot;
class LinkSelectPosDlg;

namespace XK {
class CFX_RectF;
}

class CQD_LinkToolHandler : public CQD_GraphicToolBase {
public:
    explicit CQD_LinkToolHandler(IQD_App* app);

    void Activate() override;
    void Deactivate() override;
    bool HasCapture() override { return m_engine.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // Makes the link of the dialog's choice over the page box of the view;
    // the new annotation, or null when nothing was made.
    IQD_Annot* CreateLink(IQD_PageView* view, const XK::CFX_RectF& box, const LinkSelectPosDlg& dialog);

protected:
    void ResetGesture() override { m_engine.Cancel(); }

private:
    LinkEngine m_engine;
};
