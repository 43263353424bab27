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

#include "docview/IQD_ToolHandler.h"

class CQD_PageView;
class IQD_App;

namespace XK {
class CAnnot;
class CSign;
}  // namespace XK

class CQD_OFD_HandToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_OFD_HandToolHandler(IQD_App* app) : m_app(app) {}

    QString GetName() override { return QStringLiteral("Hand"); }
    void ForgetDocument(IQD_Base_Document* /*document*/) override { m_dragging = false; }
    bool HasCapture() override { return m_dragging; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The signature whose stamp on the view's page holds the point: stamps
    // of the page first, then "SignatureInFile" stamp annotations (the
    // document's first signature); null without one.
    static XK::CSign* SignatureAt(CQD_PageView* view, const QPoint& point);
    // The annotation under the point when it has click actions.
    static XK::CAnnot* ClickAnnotAt(CQD_PageView* view, const QPoint& point);

private:
    void SetCursor(IQD_PageView* view, Qt::CursorShape shape);

    IQD_App* m_app;
    QPoint m_press;
    QPoint m_last;
    bool m_dragging = false;
};
