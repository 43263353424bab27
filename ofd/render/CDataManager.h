// The text of one OFD page as characters with page positions and boxes:
// the source of the page text in reading order, of the text selection
// (CTextSelection.h) and of the text search (CTextSearch.h).
//
// CreateDataManager walks the page once: its template pages (by the ZOrder
// of their references) and layers (by Type), page blocks at any depth and
// text objects (composite objects are not entered). Every glyph of a text
// object becomes one character, measured with the document's font of the
// object (FontLookup.h): its pen position follows the TextCode X and Y (a
// TextCode without X or Y goes on from the last one given in the object, as
// drawing does), DeltaX / DeltaY and the CGTransform glyphs. Characters whose
// box does not overlap the page's visible box are dropped; the rest are
// grouped into lines: a character joins the first line made whose baseline
// (the origin y of its first character) is less than 1 mm from its own,
// else it opens a new line.
//
// Text units are UTF-32 code points: one character gives one unit of the
// page text and one rectangle; search and selection positions count them.
// All coordinates are page millimetres, y growing downwards.
//
// The data reflects the page as it was when made; it does not follow later
// edits. The lines are sorted in place when the page text or the selection
// data is built. Ownership: held by shared pointer (the page view, the
// selections and searches share it); the page is borrowed and must outlive
// it. Threads: one thread at a time uses an object; the font queries take
// their own locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CGraphicObject;
class CLayer;
class CPage;
class CTextObject;

// One extracted character.
struct CTextChar {
    uint32_t code = 0;        // Unicode code point; 0 when none could be found
    float x = 0.0f;           // pen position in the text object's own space
    float y = 0.0f;
    float originX = 0.0f;     // the pen position on the page (glyph origin)
    float originY = 0.0f;
    float advance = 0.0f;     // glyph advance in mm (recorded; the pen follows DeltaX)
    CFX_RectF box;            // page-space box of the glyph cell
    float halfSize = 0.0f;    // half the font size mapped onto the page
    // The matrix through which the origin is mapped when the characters of
    // a line are put in order; the identity until a page text is built with
    // another matrix.
    CFX_Matrix orderMatrix;
};

// Characters of one line, in the order they were added until sorted.
struct CTextLine {
    float keyY = 0.0f;  // origin y of the character that opened the line
    std::vector<CTextChar> chars;
    // The characters of one TextCode whose pen moves down or up the page
    // (a column, or text turned by its CTM): they keep their text order and
    // share the line with no other character.
    bool inTextOrder = false;
};

// One character as the selection sees it.
struct CCharEntry {
    std::shared_ptr<CGraphicObject> object;  // the text object of the character
    uint32_t code = 0;
    float originX = 0.0f;
    float originY = 0.0f;
    CFX_RectF box;
};

struct CCharEntryLine {
    float keyY = 0.0f;
    std::vector<CCharEntry> entries;
    bool inTextOrder = false;  // as CTextLine
};

class CDataManager {
public:
    // The baseline distance below which characters share a line (mm).
    static constexpr unsigned kLineTolerance = 1;

    explicit CDataManager(CPage* page) : m_page(page) {}
    ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    CPage* GetPage() const { return m_page; }
    bool IsExtracted() const { return m_extracted; }
    // Why the text is not the page's whole text, empty when it is: the
    // extraction runs under the page drawing's work budget (RenderBudget.h),
    // so template pages shared many times cost their real work and a page
    // past the budget keeps the text found until then.
    const std::string& GetProblem() const { return m_problem; }

    // The page text, lines separated by a line feed (none between two lines
    // when the first ends and the second starts with an ideograph), within
    // a line the characters by x in the page as displayed (rotation
    // applied). Built on the first call that finds text and cached; empty
    // for a page without characters.
    std::wstring GetPageText();

    // Appends the page text to text and one rectangle per unit to rects:
    // the character's box, or an all-zero rectangle for a separator. Lines
    // come by baseline, top first; within a line the characters by the x
    // their origin takes under matrix (stored in them as their ordering
    // matrix unless it is the identity, which keeps the stored one), and
    // every run of right-to-left characters reversed in place. A separator
    // of 0 joins the lines directly. False, nothing appended, when the page
    // has no characters.
    bool BuildPageText(wchar_t separator, std::wstring& text, std::vector<CFX_RectF>& rects,
                       const CFX_Matrix& matrix);

    // Appends every entry in reading order (lines by baseline, each by
    // origin x) to entries, and each line's entries as one list to lines.
    // False, nothing appended, when the page has no characters.
    bool BuildSelectionData(std::vector<CCharEntry>& entries, std::vector<std::vector<CCharEntry>>& lines);

    // The lines as they stand (sorted only by the builds above).
    const std::vector<CTextLine>& GetTextLines() const { return m_textLines; }
    const std::vector<CCharEntryLine>& GetEntryLines() const { return m_entryLines; }

private:
    friend std::shared_ptr<CDataManager> CreateDataManager(CPage* page);
    struct Walk;

    void Run();
    // A page or template page without template references: every layer in
    // list order, whatever its Type.
    void ExtractPage(Walk& walk, CPage* page, unsigned tolerance);
    // Template pages and layers in the drawing order: Background templates,
    // Background layers, Body templates, Body layers, Foreground templates,
    // Foreground layers. A template page already on the walk's path (one
    // that names itself, directly or through others) is skipped.
    void ExtractPageWithTemplates(Walk& walk, CPage* page, unsigned tolerance);
    void ExtractLayer(Walk& walk, CPage* owner, CLayer* layer, unsigned tolerance);
    void Extract(Walk& walk, CPage* owner, const std::shared_ptr<CGraphicObject>& object, unsigned tolerance);
    void ExtractText(Walk& walk, CPage* owner, const std::shared_ptr<CGraphicObject>& object,
                     const CTextObject& text, unsigned tolerance);
    void AddCharacter(Walk& walk, const CTextChar& character, CCharEntry entry, unsigned tolerance);
    // The characters of one TextCode: one line of their own, in text order,
    // when their origins span the tolerance in y; else each by the line
    // rule.
    void AddTextCodeCharacters(Walk& walk, std::vector<CTextChar>& characters, std::vector<CCharEntry>& entries,
                               unsigned tolerance);

    CPage* m_page;
    std::vector<CTextLine> m_textLines;
    std::vector<CCharEntryLine> m_entryLines;
    std::wstring m_pageText;
    bool m_extracted = false;
    std::string m_problem;
};

// The extracted text of the page; empty for a null page.
std::shared_ptr<CDataManager> CreateDataManager(CPage* page);

// Whether the page text that CreateDataManager would make may hold the
// pattern: false only when some unit of the pattern, ASCII letters taken
// either case, is none of the characters of the page's text objects (its
// template pages' and page blocks' included). Reads the content and the
// TextCode texts only, so that a search passes a page without the pattern
// without measuring and lining up its characters. A page whose glyphs come
// through CGTransforms (their codes come from the font) may hold anything.
bool PageTextMayHold(CPage* page, const std::wstring& pattern);

}  // namespace XK
