// Rewrites a traced PDF page for the trace conversion: the glyphs the trace
// pass replaced (CPDF_TraceCollector's records of the page's own text
// objects and of the text of the forms it draws, one level deep) are
// dropped from their text objects by MuPDF's content filter, which keeps
// everything else of the stream (shadings, patterns, marked content,
// inline images, forms), and right after each text object the replacement
// glyphs are drawn, one by one at the dropped glyphs' places, in the Type0
// font of their trace font, added to the resources under a name of its
// own. Text that was not replaced keeps its font.
//
// A form with replaced text is rewritten as a copy (a new form XObject with
// its own resources); only this page's resources point at the copy, so the
// form stays as it was for the other pages, forms and annotations that
// draw it. A form the page draws several times with different replacements
// is left as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ofd/pdfext/CPDF_Dictionary.h"

namespace XK {

class CPDF_Document;
class CPDF_Page;
class Font;

// A trace font as the rewritten pages show it: its Type0 font dictionary
// (indirect; the caller writes it once every page is done), the face whose
// glyphs it shows, and the codes the pages use, numbered from 1 in the
// order of first use, so that the font can be written as a subset of the
// glyphs used.
struct TraceFontObject {
    CPDF_Dictionary type0;
    const Font* face = nullptr;
    std::map<uint32_t, uint16_t> codeOfGlyph;
    std::map<uint16_t, uint32_t> glyphOfCode;
    std::map<uint16_t, std::u32string> unicodes;  // what each code shows

    // The code of a glyph of the face, numbered on first use; 0 when the
    // two-byte codes are used up.
    uint16_t CodeFor(uint32_t glyph, char32_t unicode);
};

enum class TraceRewrite {
    kUnchanged,  // nothing of the page was replaced: the page is as it was
    kRewritten,  // the page's content or a form it draws and its resources are new
    kKept,       // the filter's glyphs did not match the records, or MuPDF
                 // failed: the page is as it was
};

// The page (read by ParseContent and traced, index pageIndex of document)
// rewritten with the fonts by trace-font name; a glyph whose font name is
// not among them, or whose replacement the face lacks, stays as it was.
TraceRewrite RewriteTracedPage(CPDF_Document& document, int pageIndex, const CPDF_Page& page,
                               std::map<std::wstring, TraceFontObject>& fonts);

}  // namespace XK
