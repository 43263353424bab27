// The characters of a page between two points, in reading order: the rest
// of the upper point's line from that point on, every line between, and the
// lower point's line up to that point, with one bounding rectangle per line.
// A character under either point is always taken; with both points on one
// line, the lower one left of the upper, the characters between them.
//
// The page view selects from its visible area's top-left to its
// bottom-right corner to list every character; the text tools select while
// the mouse moves. Points are page millimetres.
//
// Ownership: made by CreateTextSelection and owned by the caller; shares the
// page's CDataManager (whose lines it sorts once). One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/render/CDataManager.h"

namespace XK {

class CGraphicObject;

// One selected character.
class CSelectedChar {
public:
    CSelectedChar() = default;
    CSelectedChar(std::shared_ptr<CGraphicObject> object, uint32_t code, const CFX_RectF& box)
        : m_object(std::move(object)), m_code(code), m_box(box) {}

    const CFX_RectF& GetBox() const { return m_box; }
    uint32_t GetCode() const { return m_code; }
    // The character as one text unit (PageTextUnit).
    std::wstring GetText() const;
    // The text object that holds the character.
    std::shared_ptr<CGraphicObject> GetObject() const { return m_object; }

private:
    std::shared_ptr<CGraphicObject> m_object;
    uint32_t m_code = 0;
    CFX_RectF m_box;
};

// The outcome of a selection: the page's ID (0 until a character is taken)
// and the characters in reading order.
class CTextSelectionResult {
public:
    uint32_t GetPageID() const { return m_pageID; }
    int GetCount() const { return static_cast<int>(m_chars.size()); }
    // Copies character index into out; false, out untouched, out of range.
    bool GetAt(int index, CSelectedChar& out) const;

private:
    friend class CTextSelection;
    uint32_t m_pageID = 0;
    std::vector<CSelectedChar> m_chars;
};

class CTextSelection {
public:
    explicit CTextSelection(std::shared_ptr<CDataManager> data);
    CTextSelection(const CTextSelection&) = delete;
    CTextSelection& operator=(const CTextSelection&) = delete;

    // Taken only inside the page's visible box; otherwise the start stays
    // where it was ((0, 0) at first).
    void SetStartPoint(float x, float y);
    // Ignored when it equals the start point; may lie outside the page.
    void SetEndPoint(float x, float y);
    // Both ends of a drag over the text. The selection takes no two points
    // on one level or in one column, yet a drag along a line keeps its
    // level: an end on the start's level (or column) moves a hundredth of a
    // millimetre down (or right), which keeps the characters between the
    // points and those under them.
    void SetDragPoints(float x1, float y1, float x2, float y2);

    // Appends the selected characters to result (setting its page ID) and
    // one rectangle per line with a selected character to lineRects; true
    // also when nothing lies between the points. False, nothing changed,
    // when the points share their x or their y, or the page has no
    // characters.
    bool GetSelection(CTextSelectionResult& result, std::vector<CFX_RectF>& lineRects) const;

    // Every character of the page in reading order.
    const std::vector<CCharEntry>& GetEntries() const { return m_entries; }

private:
    std::shared_ptr<CDataManager> m_data;
    std::vector<CCharEntry> m_entries;
    std::vector<std::vector<CCharEntry>> m_lines;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_endX = 0.0f;
    float m_endY = 0.0f;
};

// A selection over the page's data; null for an empty pointer.
std::unique_ptr<CTextSelection> CreateTextSelection(std::shared_ptr<CDataManager> data);

}  // namespace XK
