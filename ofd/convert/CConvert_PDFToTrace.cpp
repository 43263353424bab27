#include "ofd/convert/CConvert_PDFToTrace.h"

#include <cstdio>
#include <iostream>

#include "ofd/convert/CConvert_OFDToTrace.h"
#include "ofd/convert/PageRange.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/TraceFontProvider.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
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
        OutputStream.Reset();
        return false;
    }
    return true;
}

const TraceFontObject* CConvert_PDFToTrace::FontFor(const std::wstring& name) {
    if (!m_sink || CConvert_OFDToTrace::TraceFontSlot(name) < 0) return nullptr;
    auto it = m_fonts.find(name);
    if (it == m_fonts.end()) {
        TraceFontObject object;
        auto* font = static_cast<Font*>(m_sink->FindFont(name.c_str()));
        if (font && font->HasFace()) {
            object.type0 = AddType0FontWithToUnicode(*m_pdf, *font);
            if (object.type0) object.face = font;
        }
        it = m_fonts.emplace(name, std::move(object)).first;
    }
    return it->second.type0 ? &it->second : nullptr;
}

bool CConvert_PDFToTrace::ConvertPage(int index) {
    CPDF_Dictionary dict = m_pdf->GetPageDictionary(index);
    if (!dict) return true;  // a page the tree cannot give is left as it is
    CPDF_Page page(m_pdf.get(), dict);
    if (!page.ParseContent()) return true;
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
    std::map<std::wstring, TraceFontObject> used;
    const CPDF_TraceCollector* collector = page.GetTraceCollector();
    for (size_t i = 0; collector && collector->GetSink() && i < page.GetPageObjectCount(); ++i) {
        const CPDF_PageObject* object = page.GetPageObjectByIndex(i);
        if (!object || object->GetType() != CPDF_PageObject::kText) continue;
        const TraceTextRecord* record = collector->GetTextRecord(static_cast<const CPDF_TextObject*>(object));
        if (!record || used.count(record->replacementName)) continue;
        bool answered = false;
        for (int32_t value : record->replacements) answered = answered || value > 0;
        if (!answered) continue;
        if (const TraceFontObject* font = FontFor(record->replacementName)) used.emplace(record->replacementName, *font);
    }
    if (used.empty()) return true;
    switch (RewriteTracedPage(*m_pdf, index, page, used)) {
        case TraceRewrite::kRewritten: ++m_rewritten; break;
        case TraceRewrite::kKept:
            ++m_kept;
            ReportDiagnostic(DiagnosticSeverity::kWarning, "", "a traced page could not be rewritten; it is kept");
            break;
        case TraceRewrite::kUnchanged: break;
    }
    return true;
}

bool CConvert_PDFToTrace::Convert() {
    if (!m_pdf || !IsUsableTraceProvider(Options.TraceFonts)) return false;
    m_sink = Options.TraceFonts->Sink;
    return ForEachPageInRange(Options, m_pdf->GetPageCount(), [this](int32_t index) { return ConvertPage(index); });
}

bool CConvert_PDFToTrace::Finish() {
    if (!m_pdf || !OutputStream) return false;
    CPDF_Creator creator(m_pdf.get(), OutputStream.Get());
    const bool written = creator.Create();
    if (!written) ReportDiagnostic(DiagnosticSeverity::kError, "", "the traced PDF could not be written: " + creator.GetErrorText());
    OutputStream.Reset();
    return written;
}

}  // namespace XK
