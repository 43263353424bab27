// The "Coverup" tool of the OFD windows: a rubber band dragged on a page
// adds a cover-up rectangle to that page's view (in page millimetres), which
// the page then draws over its content (see CQD_CoverupOverlayMgr); a right
// click inside a rectangle removes it. A band one pixel wide or high adds
// nothing. Escape gives the window back to the hand tool.
//
// Owned by the OFD provider. GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>

#include "docview/IQD_ToolHandler.h"

class CQD_PageView;

class CQD_OFD_CoverupToolHandler final : public IQD_ToolHandler {
public:
    QString GetName() override { return QStringLiteral("Coverup"); }
    void Deactivate() override { Stop(); }
    void ForgetDocument(IQD_Base_Document* /*document*/) override { Stop(); }
    bool HasCapture() override { return m_view != nullptr; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

private:
    // The band from the press to the point, kept on the press page.
    QRect Band(const QPoint& point) const;
    void Stop() { m_view = nullptr; }

    CQD_PageView* m_view = nullptr;  // the press page while dragging
    QPoint m_start;
    QPoint m_end;
};
