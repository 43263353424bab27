// Find in the text of one PDF page: a pattern searched forwards and
// backwards over the page's characters in text order, with the match-case
// and whole-word options of the find box. A generated line break never
// matches, so no match crosses a line. Without match case both sides are
// compared case-folded; whole words follow the OFD text search's rule.
//
// Over a page's XK::PdfTextPage, which must outlive the search (the page
// view drops the search with the text page). GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class PdfTextPage;
}

// Options of FindFirst: the "Findparam" bits.
inline constexpr uint32_t kPdfFindMatchCase = 0x1;
inline constexpr uint32_t kPdfFindWholeWord = 0x2;

class CQD_PDF_TextFind {
public:
    explicit CQD_PDF_TextFind(const XK::PdfTextPage* page);

    // A new search from the character index start (-1: the page's start
    // forwards, its end backwards). False for an empty pattern.
    bool FindFirst(const QString& pattern, uint32_t options, int start);
    // The first match at or after the start, then each one after the
    // current one (matches do not overlap). False, nothing changed, when
    // there is none.
    bool FindNext();
    // The last match starting at or before the start, then each one
    // starting before the current one.
    bool FindPrev();

    // The current match: its first character and length; -1 and 0 without.
    int GetCurSelIndex() const { return m_current; }
    int GetCurSelCount() const { return m_current < 0 ? 0 : static_cast<int>(m_pattern.size()); }
    // The boxes (user space) of the current match's characters.
    std::vector<XK::CFX_RectF> GetMatchRects() const;

private:
    bool MatchesAt(int position) const;

    const XK::PdfTextPage* m_page;
    std::vector<char32_t> m_text;  // folded unless match case; generated breaks are kNoMatch
    std::wstring m_plain;          // the page's code points, for the whole-word rule
    std::vector<char32_t> m_pattern;
    uint32_t m_options = 0;
    int m_start = -1;
    int m_current = -1;
    bool m_fresh = true;
};
