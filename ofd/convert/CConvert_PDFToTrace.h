// Conversion type 6: a PDF file to a PDF file whose text in the eligible
// Chinese fonts is redrawn with the trace fonts that the trace engine
// (ConvertOptions::TraceFonts) chooses glyph by glyph.
//
// Each page of the range is read and runs the trace pass
// (CPDF_TraceCollector); a page the sink refuses prints "pdf suyuan
// failed\n" on standard output and in the library's log and keeps its
// text. Only a page on which the sink replaced glyphs of its own text
// objects or of the forms it draws is rewritten (RewriteTracedPage):
// MuPDF's content filter drops those glyphs and keeps the rest of the
// stream as it was, a form with replaced text becomes a copy that only
// this page points at, and the replacement glyphs are drawn after their
// text objects in a new Type0 font of their trace font, the face the sink
// gave (one font object per trace font and document). Once every page is
// done each trace font is written as a subset of the glyphs the pages show
// (codes numbered on first use, a CIDToGIDMap to the subset's glyphs,
// ToUnicode from the sink's replacement characters) through the one font
// writer (PdfFontWriter.h). The original font objects stay as they were,
// so text that was not replaced keeps its font; pages without replaced
// text keep their content streams byte for byte. A page whose filtered
// glyphs do not match the pass's records is kept as it was. Trace fonts
// other than TrueType faces are not used: their text stays as it was.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ofd/convert/CConverter.h"
#include "ofd/pdfext/PdfTraceRewrite.h"

namespace XK {

class CPDF_Document;
class IPDF_TraceSink;

class CConvert_PDFToTrace final : public CConverter {
public:
    CConvert_PDFToTrace(CStreamRef input, CStreamRef output, const ConvertOptions& options);
    ~CConvert_PDFToTrace() override;

    // The PDF read whole; false without streams or for a PDF that does not
    // open.
    bool Open() override;
    // False, before any page, without a usable TraceFonts (no sink, texts
    // too long for the sink's parameter block).
    bool Convert() override;
    // The document written to the output: the writer's result.
    bool Finish() override;

    static std::unique_ptr<CConverter> ForStreams(CStreamRef input, CStreamRef output, const ConvertOptions& options);

    // Pages rewritten, and pages kept because their glyphs did not match.
    int RewrittenPages() const { return m_rewritten; }
    int KeptPages() const { return m_kept; }

private:
    bool ConvertPage(int index);
    // Makes the font object of a trace-font name on first use.
    void FontFor(const std::wstring& name);
    void FinishFonts();

    std::unique_ptr<CPDF_Document> m_pdf;
    IPDF_TraceSink* m_sink = nullptr;
    // By trace-font name; an entry without type0 is a name the sink gave no
    // usable font for.
    std::map<std::wstring, TraceFontObject> m_fonts;
    int m_rewritten = 0;
    int m_kept = 0;
};

}  // namespace XK
