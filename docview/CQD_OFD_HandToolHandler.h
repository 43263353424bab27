// The "Hand" tool of the OFD windows: a drag scrolls the view by the
// pointer's offset; a still click verifies the signature under it, runs
// the click actions of the annotation under it, or else clears the text
// selections; a right click on a signature shows its context menu. The
// cursor shows an open hand, a closed one while dragging, and a pointing
// hand over signatures and annotations with click actions.
//
// Owned by the OFD provider. GUI thread only.
#pragma once

#include <QPoint>

#include "docview/CQD_HandToolBase.h"

class CQD_PageView;
class IQD_App;

namespace XK {
class CAnnot;
class CSign;
}  // namespace XK

class CQD_OFD_HandToolHandler final : public CQD_HandToolBase {
public:
    explicit CQD_OFD_HandToolHandler(IQD_App* app) : m_app(app) {}

    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The signature whose stamp on the view's page holds the point: stamps
    // of the page first, then "SignatureInFile" stamp annotations (the
    // document's first signature); null without one.
    static XK::CSign* SignatureAt(CQD_PageView* view, const QPoint& point);
    // The annotation under the point when it has click actions.
    static XK::CAnnot* ClickAnnotAt(CQD_PageView* view, const QPoint& point);

protected:
    void DragScroll(IQD_PageView* view, const QPoint& newPoint, const QPoint& lastPoint) override;

private:
    IQD_App* m_app;
};
