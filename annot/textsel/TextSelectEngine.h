// The text selection tool's gesture rules, without widget, view or
// document. A left press on a character selects in reading flow, one
// beside the text drags a rubber band (the handler looks the character up).
// Every move while the button is down answers the whole selection to show,
// from nothing:
//   - a band: the page box under the rectangle from the press to the
//     pointer, in which every character box it cuts (by a positive width
//     and height) is selected whole;
//   - a flow: on the press's page from the press to the pointer, or over
//     the pages from the press's to the pointer's, the first from the
//     earlier point to the page's end, the pages between whole and the last
//     from its start to the later point (a span's missing end is the
//     page's corner, which only the handler knows).
// The release, leaving the tool, or the document going end the press.
//
// Points come as view pixels of a page (ToolPage); page space is the page
// view's (OFD millimetres, PDF user space). Not thread-safe; the tool's
// thread only.
#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

class TextSelectEngine {
public:
    enum class Mode { kNone, kFlow, kArea };

    // A selection in reading flow on one page between two page points; a
    // missing one is the page's start (from) or end (to).
    struct Span {
        int page = -1;
        std::optional<QPointF> from;
        std::optional<QPointF> to;
    };
    struct Selection {
        Mode mode = Mode::kNone;
        // kArea: the band's page box on the pointer's page.
        XK::CFX_RectF area;
        // kFlow: the spans in page order.
        std::vector<Span> spans;
    };

    void Press(const QPoint& pixel, bool onCharacter);
    // A move on page, the press having been on pressPage; kNone while no
    // press is under way (or a flow's press page is gone).
    Selection Move(const ToolPage& pressPage, const ToolPage& page, const QPoint& pixel);
    void Release();

    bool IsPressed() const { return m_mode != Mode::kNone; }
    Mode GetMode() const { return m_mode; }
    // The rubber band in view pixels, the press and the pointer its
    // corners (inclusive).
    QRect Band() const;

    // The character boxes the area cuts by a positive width and height, in
    // their order.
    static std::vector<XK::CFX_RectF> BoxesCutBy(const std::vector<XK::CFX_RectF>& boxes, const XK::CFX_RectF& area);

private:
    Mode m_mode = Mode::kNone;
    QPoint m_press;
    QPoint m_current;
};
