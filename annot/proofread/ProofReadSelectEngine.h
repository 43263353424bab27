// The drag of the proof-reading tools that mark text, without widget, view
// or document: a press starts it; every move over a page answers what
// changes in the selection, from the press to the pointer in reading flow:
// on one page between the two points, or over the pages from the press's
// to the pointer's (backwards as well), the first from the earlier point to
// the page's end, the pages between whole and the last from its start to
// the later point (a span's missing end is the page's corner, which only
// the handler knows). With the single-page flag, moves over other pages
// change nothing.
//
// A move answers only the work it needs: the spans of the two end pages
// (always selected again), the pages that entered the range whole, and the
// pages that left it (their selection dropped). A page between the ends
// stays selected from the move it became one, so a drag over fifty pages
// selects each of them once. Pages are told apart by ToolPage's key and
// index; the pages between are known by index only.
//
// Not thread-safe; the tool's thread only.
#pragma once

#include <map>
#include <vector>

#include <QPoint>

#include "annot/ToolPage.h"
#include "annot/textsel/TextSelectEngine.h"

class ProofReadSelectEngine {
public:
    using Span = TextSelectEngine::Span;

    struct Step {
        // The pages to select now, in page order.
        std::vector<Span> select;
        // The pages whose selection goes, in page order.
        std::vector<int> drop;
    };

    void SetSinglePage(bool single) { m_singlePage = single; }
    bool IsSinglePage() const { return m_singlePage; }

    void Press(const ToolPage& page, const QPoint& pixel);
    // A move over page; nothing while no drag runs or (single page) off the
    // press's page.
    Step Move(const ToolPage& pressPage, const ToolPage& page, const QPoint& pixel);
    // The drag ends; the pages it selected are forgotten.
    void Release();

    bool IsDragging() const { return m_dragging; }
    QPoint PressPoint() const { return m_press; }
    QPoint CurrentPoint() const { return m_current; }
    // The pages the last move left selected, by index, whole or not.
    std::vector<int> SelectedPages() const;

private:
    bool m_singlePage = false;
    bool m_dragging = false;
    QPoint m_press;
    QPoint m_current;
    // Page index -> selected whole (true) or up to a point (false).
    std::map<int, bool> m_pages;
};
