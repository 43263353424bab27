/*
 * Searches a page's characters by direct comparison, position by position. FindFirst only copies
 * and folds the text and the pattern and sets the start; FindNext and FindPrev then step through
 * the positions and let MatchesAt decide. A character has the same index in the page's list, the
 * folded text and the plain text, so a match position also picks the boxes.
 */
#include "docview/pdf/CQD_PDF_TextFind.h"

#include <QChar>
#include <QList>

#include "ofd/pdfext/PdfDocument.h"
#include "ofd/render/CTextSearch.h"

namespace {

// Stands for a generated line break: no pattern character equals it.
constexpr char32_t kNoMatch = 0xFFFFFFFF;

// One code point folds to one code point, so folding never shifts an index.
char32_t Fold(char32_t code, bool matchCase) {
    return matchCase ? code : static_cast<char32_t>(QChar::toCaseFolded(static_cast<char32_t>(code)));
}

}  // namespace

CQD_PDF_TextFind::CQD_PDF_TextFind(const XK::PdfTextPage* page) : m_page(page) {}

bool CQD_PDF_TextFind::FindFirst(const QString& pattern, uint32_t options, int start) {
    m_current = -1;
    m_fresh = true;
    m_start = start;
    m_options = options;
    m_pattern.clear();
    const bool matchCase = (options & kPdfFindMatchCase) != 0;
    for (char32_t code : pattern.toUcs4()) m_pattern.push_back(Fold(code, matchCase));
    m_text.clear();
    m_plain.clear();
    if (m_page) {
        for (const XK::PdfTextChar& ch : m_page->GetChars()) {
            m_text.push_back(ch.generated ? kNoMatch : Fold(ch.code, matchCase));
            m_plain.push_back(ch.generated ? L'\n' : static_cast<wchar_t>(ch.code));
        }
    }
    return !m_pattern.empty();
}

bool CQD_PDF_TextFind::MatchesAt(int position) const {
    const size_t length = m_pattern.size();
    if (position < 0 || length == 0 || static_cast<size_t>(position) + length > m_text.size()) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (m_text[static_cast<size_t>(position) + i] != m_pattern[i]) {
            return false;
        }
    }
    if ((m_options & kPdfFindWholeWord) != 0) {
        // The last argument is the match's last character, not one past it: a match of 3 at 4
        // passes 4 and 6.
        return XK::IsWholeWordIn(m_plain, position, position + static_cast<int>(length) - 1);
    }
    return true;
}

bool CQD_PDF_TextFind::FindNext() {
    const int count = static_cast<int>(m_text.size());
    int from = 0;
    if (!m_fresh) {
        // Skips the whole current match: after one of 3 characters at 10 the search resumes at 13.
        from = m_current + static_cast<int>(m_pattern.size());
    } else if (m_start > 0) {
        from = m_start;
    }
    for (int p = from; p < count; ++p) {
        if (MatchesAt(p)) {
            m_current = p;
            m_fresh = false;
            return true;
        }
    }
    return false;
}

bool CQD_PDF_TextFind::FindPrev() {
    const int count = static_cast<int>(m_text.size());
    int from = 0;
    if (!m_fresh) {
        // Steps back by one only, so the match found may overlap the current one: for "aa" in
        // "aaa", 1 is followed by 0.
        from = m_current - 1;
    } else {
        // With no characters this gives -1 and the loop does not run.
        from = m_start < 0 || m_start >= count ? count - 1 : m_start;
    }
    for (int p = from; p >= 0; --p) {
        if (MatchesAt(p)) {
            m_current = p;
            m_fresh = false;
            return true;
        }
    }
    return false;
}

std::vector<XK::CFX_RectF> CQD_PDF_TextFind::GetMatchRects() const {
    std::vector<XK::CFX_RectF> rects;
    if (!m_page || m_current < 0) {
        return rects;
    }
    const auto& chars = m_page->GetChars();
    for (size_t i = 0; i < m_pattern.size() && static_cast<size_t>(m_current) + i < chars.size(); ++i) {
        rects.push_back(chars[static_cast<size_t>(m_current) + i].box);
    }
    return rects;
}
