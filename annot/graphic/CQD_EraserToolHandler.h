// The eraser ("Eraser"): while the left button is held, the 24 × 24-pixel
// square around the pointer removes the points of pencil and ink
// annotations under it, splitting their paths there; a single point left
// alone goes, and a path left with fewer than two records takes its
// annotation with it. Other annotations are not touched. One drag is one
// undo step: a change item for each annotation it split (its XML before
// the first touch and after the release) and a deletion item for each it
// deleted. A press on a document without annotate and edit permission
// erases nothing. The square is drawn in green wherever the pointer is.
// GUI thread only; owned by the OFD provider.
#pragma once

#include <map>
#include <string>

#include <QCursor>
#include <QPoint>
#include <QRect>

#include "docview/IQD_ToolHandler.h"

class IQD_App;
class IQD_Base_Document;

namespace XK {
class CAnnot;
}

class CQD_EraserToolHandler : public IQD_ToolHandler {
public:
    explicit CQD_EraserToolHandler(IQD_App* app);

    QString GetName() override { return QStringLiteral("Eraser"); }
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return true; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView*, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // Erases under the square at the device point; whether anything went.
    bool EraseAtPoint(IQD_PageView* view, const QPoint& point);
    // The eraser square around a device point.
    static QRect EraserSquare(const QPoint& point) { return QRect(point - QPoint(12, 12), QSize(24, 24)); }

private:
    bool ErasePathAnnot(IQD_PageView* view, const QRect& square, XK::CAnnot* annot);
    // The drag's undo items, then its group closed.
    void FinishDrag();

    IQD_App* m_app;
    QCursor m_cursor;
    bool m_button = false;
    QPoint m_position;
    IQD_Base_Document* m_document = nullptr;
    // The XML of each annotation the drag changed, before its first change.
    std::map<XK::CAnnot*, std::string> m_before;
};
