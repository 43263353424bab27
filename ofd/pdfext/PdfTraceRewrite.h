// Rewrites a traced PDF page for the trace conversion: the glyphs the trace
// pass replaced (CPDF_TraceCollector's records of the page's own text
// objects) are dropped from their text objects by MuPDF's content filter,
// which keeps everything else of the stream (shadings, patterns, marked
// content, inline images, forms), and right after each text object the
// replacement glyphs are drawn, one by one at the dropped glyphs' places,
// in the Type0 font of their trace font (CIDs = glyph indices), added to
// the page's font resources under a name of its own. Text that was not
// replaced keeps its font.
#pragma once

#include <map>
#include <string>

#include "ofd/pdfext/CPDF_Dictionary.h"

namespace XK {

class CPDF_Document;
class CPDF_Page;
class Font;

// A trace font as written into the document: its Type0 font dictionary
// (indirect) and the face whose glyph indices it shows.
struct TraceFontObject {
    CPDF_Dictionary type0;
    const Font* face = nullptr;
};

enum class TraceRewrite {
    kUnchanged,  // nothing of the page was replaced: the page is as it was
    kRewritten,  // the page's content and resources are new
    kKept,       // the filter's glyphs did not match the records, or MuPDF
                 // failed: the page is as it was
};

// The page (read by ParseContent and traced, index pageIndex of document)
// rewritten with the fonts by trace-font name; a glyph whose font name is
// not among them, or whose replacement the face lacks, stays as it was.
TraceRewrite RewriteTracedPage(CPDF_Document& document, int pageIndex, const CPDF_Page& page,
                               const std::map<std::wstring, TraceFontObject>& fonts);

}  // namespace XK
