/*
 * Finds a pattern in one page's text by comparing it at successive positions. Text and rectangles
 * are loaded together when the data is set and the pattern is held separately, so either can be
 * replaced while the other stays. Both directions move from the same stored match and share one
 * comparison and one word test. Rectangles and context can be read only after a find has
 * succeeded.
 */
#include "ofd/render/CTextSearch.h"

#include <algorithm>
#include <utility>

#include "ofd/render/PageTextUnicode.h"

namespace XK {

namespace {

constexpr size_t kContextUnits = 5;

// Case folding of the search: the ASCII letters only, never the locale.
wchar_t FoldCase(wchar_t unit) { return unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - 32) : unit; }

// A unit that continues a word on either side of a whole-word match.
bool IsWordUnit(wchar_t unit) {
    const auto u = static_cast<uint32_t>(unit);
    // The middle range has no gap between Z and a, so the units there, such as the underscore
    // (0x5F), continue a word too.
    return (u >= 0x30 && u <= 0x39) || (u >= 0x41 && u <= 0x7A) || (u >= 0xFB01 && u <= 0xFB05);
}

}  // namespace

CTextSearch::CTextSearch(std::shared_ptr<CDataManager> data) { SetDataManager(std::move(data)); }

std::unique_ptr<CTextSearch> CreateTextSearch(std::shared_ptr<CDataManager> data) {
    if (!data) return nullptr;
    return std::make_unique<CTextSearch>(std::move(data));
}

void CTextSearch::SetDataManager(std::shared_ptr<CDataManager> data) {
    m_data = std::move(data);
    m_text.clear();
    m_rects.clear();
    if (m_data) m_data->BuildPageText(L'\n', m_text, m_rects, CFX_Matrix());
    // Position 0 with m_found unset means ready but not yet matched; -1 makes FindNext return at
    // once. A pattern set earlier stays in force for the new text.
    m_matchPosition = m_pattern.empty() || m_text.empty() ? -1 : 0;
    m_found = false;
    m_fromEnd = true;
}

int CTextSearch::SetPattern(uint32_t options, const std::wstring& pattern) {
    if (pattern.empty()) return -1;
    m_pattern = pattern;
    m_options = options;
    const bool ideographic = std::any_of(pattern.begin(), pattern.end(),
                                         [](wchar_t u) { return IsIdeographic(static_cast<uint32_t>(u)); });
    if (ideographic && (options & kSearchWholeWord)) m_options = kSearchMatchCase;
    // A new pattern is a new search: FindNext starts at the beginning and
    // FindPrev at the end, whatever the last pattern found.
    m_found = false;
    m_fromEnd = true;
    // Pattern and options are already stored, so despite this -1 they apply once SetDataManager
    // brings in a text.
    if (m_text.empty()) {
        m_matchPosition = -1;
        return -1;
    }
    m_matchPosition = 0;
    return 0;
}

bool CTextSearch::MatchesAt(size_t position) const {
    if (position + m_pattern.size() > m_text.size()) return false;
    const bool matchCase = (m_options & kSearchMatchCase) != 0;
    for (size_t i = 0; i < m_pattern.size(); ++i) {
        const wchar_t a = m_text[position + i];
        const wchar_t b = m_pattern[i];
        if (matchCase ? a != b : FoldCase(a) != FoldCase(b)) return false;
    }
    return true;
}

// Clearing m_fromEnd makes the next FindPrev stop at this match's start. A failed find never gets
// here, so the previous match stays current.
void CTextSearch::Accept(int position) {
    m_matchPosition = position;
    m_found = true;
    m_fromEnd = false;
}

int CTextSearch::FindNext() {
    if (m_text.empty() || m_pattern.empty() || m_matchPosition < 0) return -1;
    const bool wholeWord = (m_options & kSearchWholeWord) != 0;
    const size_t length = m_pattern.size();
    // Position 0 is both the fresh state and a possible match; m_found tells them apart. In "aaa",
    // "aa" matches at 0, then start is 2, and 2 + 2 exceeds 3, so the next call gives -1.
    size_t start = m_found || m_matchPosition != 0 ? static_cast<size_t>(m_matchPosition) + length : 0;
    for (size_t p = start; p + length <= m_text.size(); ++p) {
        if (!MatchesAt(p)) continue;
        if (wholeWord && !IsWholeWord(static_cast<int>(p), static_cast<int>(p + length - 1))) {
            // Matches never overlap: the next try starts after this one.
            p += length - 1;
            continue;
        }
        Accept(static_cast<int>(p));
        return m_matchPosition;
    }
    return -1;
}

int CTextSearch::FindPrev() {
    if (m_text.empty() || m_pattern.empty()) return -1;
    const bool wholeWord = (m_options & kSearchWholeWord) != 0;
    const size_t length = m_pattern.size();
    // The match must end before limit. From the end the limit is the text
    // length also for whole words, so that a word ending the text is found
    // backwards as it is forwards.
    size_t limit = m_fromEnd ? m_text.size() : static_cast<size_t>(std::max(m_matchPosition, 0));
    // Keeps the unsigned limit - length from wrapping. In "aaa", "aa" is found from the end at 3 -
    // 2 = 1; the next limit, 1, is too short for another match.
    while (limit >= length) {
        size_t p = limit - length;
        for (;; --p) {
            if (MatchesAt(p)) break;
            // Zero is tested before the loop's decrement, which would wrap the unsigned p.
            if (p == 0) return -1;
        }
        if (!wholeWord || IsWholeWord(static_cast<int>(p), static_cast<int>(p + length - 1))) {
            Accept(static_cast<int>(p));
            return m_matchPosition;
        }
        // A rejected occurrence still uses up its units: the next candidate must end before it.
        limit = p;
    }
    return -1;
}

bool IsWholeWordIn(const std::wstring& text, int first, int last) {
    if (last - first + 1 < 1 || first < 0 || static_cast<size_t>(last) >= text.size()) return false;
    if (first == last && static_cast<uint32_t>(text[static_cast<size_t>(first)]) > 0xFF) return true;
    // Zero stands for a missing neighbour and is in no word range, so both ends of the text are
    // boundaries. "cat" fails in "cat_1" but passes in "cat-1".
    const wchar_t before = first > 0 ? text[static_cast<size_t>(first) - 1] : 0;
    const wchar_t after = static_cast<size_t>(last) + 1 < text.size() ? text[static_cast<size_t>(last) + 1] : 0;
    return !IsWordUnit(before) && !IsWordUnit(after);
}

bool CTextSearch::IsWholeWord(int first, int last) const { return IsWholeWordIn(m_text, first, last); }

bool CTextSearch::GetMatchRects(std::vector<CFX_RectF>& rects) const {
    if (!m_found || m_rects.empty() || m_matchPosition < 0 ||
        static_cast<size_t>(m_matchPosition) >= m_rects.size())
        return false;
    const size_t from = static_cast<size_t>(m_matchPosition);
    // Rectangles are indexed by text position; the end is cut off where the list is shorter.
    const size_t to = std::min(from + m_pattern.size(), m_rects.size());
    rects.insert(rects.end(), m_rects.begin() + static_cast<std::ptrdiff_t>(from),
                 m_rects.begin() + static_cast<std::ptrdiff_t>(to));
    return true;
}

std::wstring CTextSearch::GetContext() const {
    if (!m_found || m_matchPosition < 0 || static_cast<size_t>(m_matchPosition) >= m_text.size()) return {};
    const auto position = static_cast<size_t>(m_matchPosition);
    const size_t before = std::min(kContextUnits, position);
    // Counted from the match start, so it includes the match. Three units matched at 2 in a text
    // of 20 give before 2 and after 8: units 0 to 9.
    const size_t after = std::min(m_pattern.size() + kContextUnits, m_text.size() - position);
    return m_text.substr(position - before, before + after);
}

}  // namespace XK
