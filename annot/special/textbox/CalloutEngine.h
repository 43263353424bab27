// The callout tool's placement, without widget, view or document: a press
// on the page of a document that may be drawn on sets the anchor (the
// point the arrow touches); while placing, the pointer, clamped into the
// anchor's page, places the text once it lies 5 mm or more to the side of
// the anchor (the page box from anchor to pointer at least 5 mm wide; the
// height does not count):
//   - a move answers "preview" there, else "no preview";
//   - the release answers "new annotation" from the anchor to that point,
//     and the placement is over; a release closer than 5 mm keeps it open,
//     so that a plain click starts a two-click placement whose second
//     press is swallowed and whose release places the callout;
//   - a double click while placing only marks the placement's end; a key
//     or a right press cancels it.
// The layout of frame, leader and arrow from the two points is the
// handler's (CalloutGeometry). A press in the box being edited is the
// editor's, and the handler asks first.
//
// Points come as view pixels of a page (ToolPage). Not thread-safe; the
// tool's thread only.
#pragma once

#include <QPoint>

#include "annot/ToolPage.h"

class CalloutEngine {
public:
    // The least distance, across the page, from the anchor to the text.
    static constexpr float kMinWidth = 5.0f;

    enum class PressAction {
        kIgnore,  // off the page, or not drawable: not taken
        kSecond,  // the second click of a two-click placement: swallowed
        kAnchor,  // the anchor set: placing
    };
    enum class Action {
        kNone,      // not placing
        kNear,      // closer than 5 mm: no preview, the placement open
        kPreview,   // a move 5 mm or more to the side: preview to End()
        kNewAnnot,  // a release 5 mm or more to the side: callout to End()
    };

    // A press on the page (before the editor's turn and the permission).
    static bool OnPage(const ToolPage& page, const QPoint& pixel) { return page.key && page.Contains(pixel); }
    PressAction Press(const ToolPage& page, const QPoint& pixel, bool canDraw);
    // A move (kNone, kNear or kPreview) on the anchor's page.
    Action Move(const ToolPage& page, const QPoint& pixel);
    // The release (kNone, kNear or kNewAnnot) on the anchor's page; after
    // kNewAnnot no placement.
    Action Release(const ToolPage& page, const QPoint& pixel);
    // A double click: whether it marked the placement's end.
    bool DoubleClick();
    // The placement over (a key, a right press, the page view gone).
    void Cancel() { m_placing = false; }
    // Cancel, and the end mark cleared.
    void Reset();

    bool IsPlacing() const { return m_placing; }
    QPoint Anchor() const { return m_anchor; }
    // The pointer of the last move or release, clamped into the page.
    QPoint End() const { return m_end; }
    bool IsFinishMarked() const { return m_finish; }

private:
    // The pointer clamped into the page into m_end; whether it lies far
    // enough to the side of the anchor.
    bool FarEnough(const ToolPage& page, const QPoint& pixel);

    bool m_placing = false;
    bool m_finish = false;
    QPoint m_anchor;
    QPoint m_end;
};
