// Search of one page's text for a pattern, forwards and backwards, with
// match-case and whole-word options; the rectangles of the current match and
// a short context around it. The text is the page text with lines separated
// by a line feed (CDataManager::BuildPageText), positions count its UTF-32
// units, and a match never overlaps the one before it.
//
// The find engine makes one search per page, sets the pattern once, then
// calls FindNext or FindPrev as often as it likes, reading the rectangles
// and the context after every match.
//
// Ownership: made by CreateTextSearch and owned by the caller; shares the
// page's CDataManager. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/render/CDataManager.h"

namespace XK {

enum TextSearchOption : uint32_t {
    kSearchMatchCase = 0x1,
    kSearchWholeWord = 0x2,
};

class CTextSearch {
public:
    explicit CTextSearch(std::shared_ptr<CDataManager> data);
    CTextSearch(const CTextSearch&) = delete;
    CTextSearch& operator=(const CTextSearch&) = delete;

    // Replaces the data and rebuilds the text and rectangles from it; the
    // search starts over.
    void SetDataManager(std::shared_ptr<CDataManager> data);

    // Starts a new search for the pattern: the next FindNext looks from the
    // start, the next FindPrev from the end. A pattern with an ideograph
    // cannot ask for whole words: it is searched with match case on and
    // whole word off. -1 for an empty pattern (nothing changes) or an empty
    // page text; else 0.
    int SetPattern(uint32_t options, const std::wstring& pattern);

    // The position of the next match after the current one (from the start
    // when there is none), or -1 with nothing changed.
    int FindNext();
    // The position of the last match ending before the current one (from
    // the end of the text when there is none), or -1 with nothing changed.
    int FindPrev();

    // Appends the rectangles of the current match (an all-zero one where it
    // spans a line break); false without a current match.
    bool GetMatchRects(std::vector<CFX_RectF>& rects) const;
    // Up to five units before the current match, the match and up to five
    // units after it; empty without a current match.
    std::wstring GetContext() const;
    // Whether the units first..last stand as a word: a single unit above
    // U+00FF always does; otherwise neither neighbour may be an ASCII digit,
    // a character of U+0041-U+007A or one of the ligatures U+FB01-U+FB05.
    bool IsWholeWord(int first, int last) const;

    const std::wstring& GetText() const { return m_text; }
    const std::vector<CFX_RectF>& GetRects() const { return m_rects; }

private:
    // Whether the pattern occurs at position.
    bool MatchesAt(size_t position) const;
    void Accept(int position);

    std::shared_ptr<CDataManager> m_data;
    std::wstring m_text;
    std::vector<CFX_RectF> m_rects;
    std::wstring m_pattern;
    uint32_t m_options = 0;
    int m_matchPosition = -1;
    bool m_found = false;
    bool m_fromEnd = true;
};

// Whether the units first..last of text stand as a word, by the rule of
// CTextSearch::IsWholeWord.
bool IsWholeWordIn(const std::wstring& text, int first, int last);

// A search over the page's data; null for an empty pointer.
std::unique_ptr<CTextSearch> CreateTextSearch(std::shared_ptr<CDataManager> data);

}  // namespace XK
