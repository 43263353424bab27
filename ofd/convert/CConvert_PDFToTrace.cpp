/*
 * Rewrites the pages of a PDF on which a trace sink replaced glyphs, so that those glyphs are
 * drawn in trace fonts. Open reads the document, Convert borrows the sink from the options and
 * runs ConvertPage over the range, and Finish writes the result. ConvertPage runs the trace pass,
 * has FontFor make the font objects it needs and passes them to RewriteTracedPage. m_fonts joins
 * the pages: its dictionaries are registered empty while pages are rewritten and are filled by
 * FinishFonts, once the glyphs shown on all converted pages are known.
 */
#include "ofd/convert/CConvert_PDFToTrace.h"

#include <cstdio>
#include <iostream>
#include <set>

#include "ofd/convert/CConvert_OFDToTrace.h"
#include "ofd/convert/PageRange.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/TraceFontProvider.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/IPDF_TraceSink.h"

namespace XK {

CConvert_PDFToTrace::CConvert_PDFToTrace(CStreamRef input, CStreamRef output, const ConvertOptions& options)
    : CConverter(std::move(input), std::move(output), options) {}

CConvert_PDFToTrace::~CConvert_PDFToTrace() {
    // Handles into the document go before it.
    m_fonts.clear();
    m_pdf.reset();
}

std::unique_ptr<CConverter> CConvert_PDFToTrace::ForStreams(CStreamRef input, CStreamRef output,
                                                            const ConvertOptions& options) {
    return std::make_unique<CConvert_PDFToTrace>(std::move(input), std::move(output), options);
}

bool CConvert_PDFToTrace::Open() {
    if (!InputStream || !OutputStream) return false;
    m_pdf = CPDF_Document::OpenForRewrite(InputStream.Get());
    if (!m_pdf) {
        // Dropping the output reference makes a later Finish return false before it reaches the
        // writer.
        OutputStream.Reset();
        return false;
    }
    return true;
}

void CConvert_PDFToTrace::FontFor(const std::wstring& name) {
    // A name already in m_fonts is not tried again. This includes names that got no usable font,
    // so the sink is asked at most once per name.
    if (!m_sink || CConvert_OFDToTrace::TraceFontSlot(name) < 0 || m_fonts.count(name)) return;
    TraceFontObject object;
    auto* font = static_cast<Font*>(m_sink->FindFont(name.c_str()));
    // The subset builder and the Type0 writer take TrueType programs.
    if (font && font->HasFace() && font->GetFontFormat() == kFontFormatTrueType && font->GetProgramData() &&
        font->GetProgramSize() > 0) {
        // The dictionary gets its object number while still empty, so that pages can point at the
        // font before its glyph set is known. AddIndirectObject returns 0 on failure, and the
        // handle is then cleared so that FinishFonts passes the entry over.
        object.type0 = m_pdf->NewDictionary();
        if (m_pdf->AddIndirectObject(object.type0) != 0) object.face = font;
        else object.type0 = CPDF_Dictionary();
    }
    // The entry is kept even without a font, as the record that this name has been tried.
    m_fonts.emplace(name, std::move(object));
}

namespace {

// The trace-font names of the text objects of the holder (and of its forms,
// one level deep) in which a glyph was replaced.
void NamesAnswered(const CPDF_PageObjectHolder& holder, const CPDF_TraceCollector& collector, int depth,
                   std::set<std::wstring>& names) {
    for (size_t i = 0; i < holder.GetPageObjectCount(); ++i) {
        const CPDF_PageObject* object = holder.GetPageObjectByIndex(i);
        if (!object) continue;
        // A form met at depth 1 fails this test and then the text test below, so forms nested in
        // forms are passed over.
        if (object->GetType() == CPDF_PageObject::kForm && depth == 0) {
            const auto* form = static_cast<const CPDF_FormObject*>(object);
            if (form->m_pForm) NamesAnswered(*form->m_pForm, collector, depth + 1, names);
            continue;
        }
        if (object->GetType() != CPDF_PageObject::kText) continue;
        const TraceTextRecord* record = collector.GetTextRecord(static_cast<const CPDF_TextObject*>(object));
        if (!record || names.count(record->replacementName)) continue;
        // Only a value above 0 counts as a replaced glyph, and one is enough: replacements of 0,
        // -1 and 57 add the name at the third value.
        for (int32_t value : record->replacements)
            if (value > 0) {
                names.insert(record->replacementName);
                break;
            }
    }
}

}  // namespace

// Returns true on every path, so a page that cannot be traced or rewritten never ends the loop
// over the range.
bool CConvert_PDFToTrace::ConvertPage(int index) {
    CPDF_Dictionary dict = m_pdf->GetPageDictionary(index);
    if (!dict) return true;  // a page the tree cannot give is left as it is
    CPDF_Page page(m_pdf.get(), dict);
    if (!page.ParseContent()) return true;
    // The provider is dereferenced without a test because Convert starts the loop only after
    // IsUsableTraceProvider has accepted it.
    const TraceFontProvider& fonts = *Options.TraceFonts;
    page.AttachTraceCollector(m_sink, fonts.Text1, static_cast<size_t>(fonts.Text1Length), fonts.Text2,
                              static_cast<size_t>(fonts.Text2Length), fonts.Text3,
                              static_cast<size_t>(fonts.Text3Length), 1);
    if (!page.RunTrace()) {
        // A pass that replaced nothing leaves the collector without sink;
        // one the sink refused keeps it.
        if (!page.GetTraceCollector() || !page.GetTraceCollector()->GetSink()) return true;
        std::fputs("pdf suyuan failed\n", stdout);
        std::fflush(stdout);
        std::clog << "pdf suyuan failed\n";
        ReportDiagnostic(DiagnosticSeverity::kWarning, "", "the trace engine refused a page; its text is kept");
        return true;
    }
    // The trace fonts this page's replaced text needs, made on first use.
    const CPDF_TraceCollector* collector = page.GetTraceCollector();
    if (!collector || !collector->GetSink()) return true;
    std::set<std::wstring> names;
    NamesAnswered(page, *collector, 0, names);
    // The font objects must exist before the rewrite, which is given m_fonts but not the sink.
    for (const std::wstring& name : names) FontFor(name);
    if (names.empty()) return true;
    // Only rewritten and kept pages are counted. A page that comes back unchanged leaves both
    // counters and the diagnostics alone.
    switch (RewriteTracedPage(*m_pdf, index, page, m_fonts)) {
        case TraceRewrite::kRewritten: ++m_rewritten; break;
        case TraceRewrite::kKept:
            ++m_kept;
            ReportDiagnostic(DiagnosticSeverity::kWarning, "", "a traced page could not be rewritten; it is kept");
            break;
        case TraceRewrite::kUnchanged: break;
    }
    return true;
}

// Runs once after the page loop, because a subset made earlier would lack the glyphs of later
// pages.
void CConvert_PDFToTrace::FinishFonts() {
    for (auto& [name, font] : m_fonts) {
        (void)name;
        // Entries without a usable font or without a single code are passed over. The table size
        // below reads the last element of glyphOfCode, which needs a non-empty map.
        if (!font.type0 || !font.face || font.glyphOfCode.empty()) continue;
        std::unique_ptr<IXK_EmbedFontEx> subset = CreateEmbedFontExFromFont(font.face);
        if (subset)
            for (const auto& [glyph, code] : font.codeOfGlyph) {
                (void)code;
                subset->MarkGlyph(glyph);
            }
        const std::string program = SubsetProgramToEmbed(subset.get(), false);
        // An empty program switches the rest of the loop to a font that is only named: no subset
        // tag, no program bytes, and the face's own glyph indices in the table.
        const bool embedded = !program.empty();
        std::map<uint32_t, uint32_t> codeOfGlyph(font.codeOfGlyph.begin(), font.codeOfGlyph.end());
        const std::string baseName =
            (embedded ? SubsetTag(codeOfGlyph) : std::string()) + SafeFontName(font.face->GetPostScriptName());
        Type0FontParts parts;
        parts.baseFont = baseName;
        parts.descriptor.face = font.face;
        parts.descriptor.fontName = baseName;
        parts.descriptor.symbolic = true;  // the codes are the font's own
        parts.program = embedded ? EmbeddedProgram::kTrueType : EmbeddedProgram::kNone;
        parts.programBytes = program;
        parts.writeToUnicode = true;
        parts.glyphMap = CidGlyphMap::kTable;
        // The table reaches up to the highest code, and unused codes stay at glyph 0. Codes 1, 2
        // and 5 give six entries, of which 0, 3 and 4 hold 0.
        parts.cidToGid.assign(static_cast<size_t>(font.glyphOfCode.rbegin()->first) + 1, 0);
        for (const auto& [code, glyph] : font.glyphOfCode) {
            // The subset's glyph; a font named without its program shows
            // the face's own glyphs.
            const int64_t mapped = embedded ? subset->MapCode(glyph) : static_cast<int64_t>(glyph);
            // A table entry has 16 bits, so a glyph outside 1 to 65535 becomes 0. Without the
            // test, glyph 70000 would be cut to 4464, an unrelated glyph.
            parts.cidToGid[code] = static_cast<uint16_t>(mapped > 0 && mapped <= 0xFFFF ? mapped : 0);
            // The width is asked for the original glyph index, since the face knows nothing of the
            // subset's numbering.
            parts.widths.emplace(code, font.face->GetGlyphWidth(glyph));
        }
        parts.unicodes.insert(font.unicodes.begin(), font.unicodes.end());
        if (!WriteType0Font(*m_pdf, font.type0, parts))
            ReportDiagnostic(DiagnosticSeverity::kError, "", "a trace font of the PDF could not be written");
    }
}

bool CConvert_PDFToTrace::Convert() {
    if (!m_pdf || !IsUsableTraceProvider(Options.TraceFonts)) return false;
    m_sink = Options.TraceFonts->Sink;
    const bool converted =
        ForEachPageInRange(Options, m_pdf->GetPageCount(), [this](int32_t index) { return ConvertPage(index); });
    // The fonts are written even when the loop reported failure. Their own errors are only
    // reported and do not change the result.
    FinishFonts();
    return converted;
}

bool CConvert_PDFToTrace::Finish() {
    // The output is empty after a failed Open or an earlier Finish, so the document is written at
    // most once.
    if (!m_pdf || !OutputStream) return false;
    CPDF_Creator creator(m_pdf.get(), OutputStream.Get());
    const bool written = creator.Create();
    if (!written) ReportDiagnostic(DiagnosticSeverity::kError, "", "the traced PDF could not be written: " + creator.GetErrorText());
    OutputStream.Reset();
    return written;
}

}  // namespace XK
