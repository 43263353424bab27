// The stamp tool's gesture rules, without widget, view or document: the
// picture follows the pointer at its printed size in view pixels, centred
// on it and pushed inside the page; only a press on the page counts, and
// with a picture it answers where the new stamp goes: the preview shown
// last when the pointer's page view is the press's and a preview was
// shown, else the picture centred on the press and pushed inside that
// page.
//
// Points come as view pixels of a page (ToolPage); the picture's size in
// pixels (turned with the page) is the handler's, from the zoom and the
// page's Rotate. The answer's box is in page millimetres. Not thread-safe;
// the tool's thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

class StampEngine {
public:
    struct Placement {
        // The press lay on the page.
        bool place = false;
        // The stamp in view pixels and in page millimetres.
        QRect pixels;
        XK::CFX_RectF box;
    };

    // The picture of size pixels centred on the pointer (left and top
    // truncated), moved inside the page's pixels (its left and top
    // truncated, right int(x + w - 1), bottom int(y + h - 1)).
    static QRect PreviewRect(const XK::CFX_RectF& pagePixels, const QSize& size, const QPoint& pointer);

    // The pointer is over page (every move); the preview follows it
    // (moves and wheel turns with a picture).
    void Hover(const ToolPage& page) { m_key = page.key; }
    void Follow(const QPoint& pixel) { m_pointer = pixel; }
    // The preview at the pointer on the hovered page, kept for the press.
    QRect Show(const ToolPage& page, const QSize& size);
    // A press: the pointer goes there; whether it lies on the page.
    bool Press(const ToolPage& page, const QPoint& pixel);
    // After a press on the page with a picture: where the stamp goes.
    Placement Place(const ToolPage& page, const QPoint& pixel, const QSize& size);
    void Release() { m_pointer = QPoint(0, 0); }
    // The hovered page view gone.
    void Forget() { m_key = nullptr; }

    const void* PageKey() const { return m_key; }
    QPoint Pointer() const { return m_pointer; }
    QRect Preview() const { return m_preview; }

private:
    const void* m_key = nullptr;
    QPoint m_pointer;
    QRect m_preview{QPoint(0, 0), QPoint(-1, -1)};
};
