/*
 * Gives the traced text of an OFD package new fonts and saves the package again. Convert runs the
 * trace page by page, and Finish writes the changed document through the parser that Open made.
 * Text objects share the entries of m_slots, each of which pairs a new font resource with a glyph
 * subset that grows as pages are handled. The font programs are built from those subsets after the
 * last page, so Convert has to come before Finish.
 */
#include "ofd/convert/CConvert_OFDToTrace.h"

#include <cstdio>
#include <iostream>

#include "ofd/convert/PageRange.h"
#include "ofd/convert/TraceFontProvider.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/IXK_EmbedFont.h"
#include "ofd/pdfext/Font.h"
#include "ofd/render/CRipPubFun.h"

namespace XK {

namespace {

// The position in this list is the number TraceFontSlot returns, and its loop runs to a fixed 4,
// so a name added here needs that bound raised too.
const wchar_t* const kTraceFontNames[] = {L"sysfST", L"sysfKT", L"sysfFS", L"sysfFZFS"};

}  // namespace

CConvert_OFDToTrace::CConvert_OFDToTrace(CStreamRef input, CStreamRef output, const ConvertOptions& options)
    : CConverter(std::move(input), std::move(output), options) {}

CConvert_OFDToTrace::~CConvert_OFDToTrace() = default;

std::unique_ptr<CConverter> CConvert_OFDToTrace::ForStreams(CStreamRef input, CStreamRef output,
                                                            const ConvertOptions& options) {
    return std::make_unique<CConvert_OFDToTrace>(std::move(input), std::move(output), options);
}

int CConvert_OFDToTrace::TraceFontSlot(const std::wstring& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kTraceFontNames[i]) return i;
    return -1;
}

bool CConvert_OFDToTrace::Open() {
    if (!InputStream || !OutputStream) return false;
    m_parser.reset(CreateParserFromStream(InputStream.Detach()));
    m_document = m_parser ? m_parser->GetDocument(DocRef{0, -1}) : nullptr;
    return m_document != nullptr;
}

CConvert_OFDToTrace::FontSlot* CConvert_OFDToTrace::GetFontSlot(const std::wstring& name, uint32_t fontID) {
    if (!m_sink || TraceFontSlot(name) < 0) return nullptr;
    // Font sysfKT replacing source font 12 has the key sysfKT_12, and all objects with that pair
    // add to one subset; sysfKT reached from font 15 gets a separate slot and resource.
    const std::wstring key = name + L"_" + std::to_wstring(fontID);
    if (auto it = m_slots.find(key); it != m_slots.end()) return it->second.get();
    auto* font = static_cast<Font*>(m_sink->FindFont(name.c_str()));
    if (!font || !font->HasFace()) return nullptr;
    auto slot = std::make_unique<FontSlot>();
    slot->name = name;
    slot->sourceFontID = fontID;
    slot->font = font;
    slot->subset = CreateEmbedFontFromFont(font);
    if (!slot->subset) return nullptr;
    // A subset holds at least one glyph, also when the trace font has none
    // of the characters it is given (they then draw as its missing glyph).
    if (!slot->subset->MarkGlyph(font->GlyphFromCharCode(' '))) slot->subset->MarkGlyph(1);
    // A font resource of its own: text that keeps the source font keeps
    // the source resource as it was.
    CResources* resources = m_document->GetResources();
    // The resource is asked for last: a missing font or subset has already returned by now, so
    // neither leaves an unused font entry in the document.
    auto* resource = resources ? dynamic_cast<CFont*>(resources->NewResource(3)) : nullptr;
    if (!resource) return nullptr;
    resource->SetFontName(name);
    resource->SetFamilyName(name);
    slot->newFontID = resource->GetID();
    FontSlot* kept = slot.get();
    m_slots.emplace(key, std::move(slot));
    return kept;
}

// A text object has a single font ID, so the first pass settles one trace font for the whole
// object and the second rewrites its TextCodes to suit. Nothing is altered before a slot is found,
// so a false return leaves the object as it was.
bool CConvert_OFDToTrace::TraceTextObject(CPage* page, CTextObject* text) {
    CRipPubFun* helper = page->GetRipPubFun();
    if (!helper || !helper->IsTraceFontText(text)) return false;
    FontSlot* slot = nullptr;
    // The trace font of the object: the first of its traced TextCodes that
    // names one the sink supplies.
    for (int g = 0; g < text->GetTextCodeGroupCount() && !slot; ++g) {
        CTextCodeGroup* group = text->GetTextCodeGroup(g);
        const TraceRun* run = group && group->GetTextCode() ? helper->FindTraceText(group->GetTextCode()) : nullptr;
        if (!run) continue;
        bool answered = false;
        // A run whose codes are all 0 brought no replacement and cannot choose the font: {0, 0} is
        // passed over, while {0, 0x4E00} asks for a slot.
        for (uint32_t i = 0; i < run->length && i < run->codes.size(); ++i) answered = answered || run->codes[i] != 0;
        if (answered) slot = GetFontSlot(run->replacementName, text->GetFontID());
    }
    if (!slot) return false;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        CTextCodeGroup* group = text->GetTextCodeGroup(g);
        CTextCode* code = group ? group->GetTextCode() : nullptr;
        if (!code) continue;
        std::wstring characters = code->GetText();
        if (const TraceRun* run = helper->FindTraceText(code)) {
            // The sink's character where it gave one, the text's own where not.
            for (size_t i = 0; i < characters.size() && i < run->codes.size(); ++i)
                if (run->codes[i] != 0 && static_cast<uint32_t>(run->codes[i]) <= 0x10FFFF) characters[i] = run->codes[i];
            code->SetText(characters);
        }
        // The object draws through the subset's character map: every
        // character it shows is in the subset.
        for (wchar_t c : characters) {
            slot->subset->MarkCodePoint(static_cast<uint32_t>(c));
            if (const uint32_t glyph = slot->font->GlyphFromCharCode(static_cast<uint32_t>(c))) slot->subset->MarkGlyph(glyph);
        }
        // The transforms name glyphs of the old font.
        while (group->GetCGTransformCount() > 0) group->RemoveCGTransform(0);
    }
    text->SetFontID(slot->newFontID);
    return true;
}

bool CConvert_OFDToTrace::ConvertPage(CPage* page) {
    const TraceFontProvider& fonts = *Options.TraceFonts;
    page->SetTraceSink(m_sink, fonts.Text1, static_cast<size_t>(fonts.Text1Length), fonts.Text2,
                       static_cast<size_t>(fonts.Text2Length), fonts.Text3, static_cast<size_t>(fonts.Text3Length), 1);
    // A refusal is reported but the function still returns true, so one such page does not make
    // the whole conversion fail.
    if (!page->RunTrace()) {
        std::fputs("ofd suyuan failed\n", stdout);
        std::fflush(stdout);
        std::clog << "ofd suyuan failed\n";
        ReportDiagnostic(DiagnosticSeverity::kWarning, "", "the trace engine refused a page; its text is kept");
    } else if (page->GetLayerCount() > 0) {
        for (int l = 0; l < page->GetLayerCount(); ++l) {
            CLayer* layer = page->GetLayer(l);
            for (int i = 0; layer && i < layer->GetObjectCount(); ++i) {
                CGraphicObject* object = layer->GetObject(i);
                if (object && object->GetObjectKind() == kObjectText)
                    TraceTextObject(page, static_cast<CTextObject*>(object));
            }
        }
    }
    // The page carries no sink beyond the conversion.
    page->SetTraceSink(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    return true;
}

// Runs after the pages, when each subset has collected its glyphs from all the objects sharing it.
// A failing slot does not stop the loop: the remaining slots are still tried, and the result turns
// false.
bool CConvert_OFDToTrace::FinishSlots() {
    bool whole = true;
    CResources* resources = m_document->GetResources();
    for (auto& [key, slot] : m_slots) {
        (void)key;
        CStreamRef subset = CStreamRef::Adopt(slot->subset->BuildSubset());
        auto* resource = resources ? dynamic_cast<CFont*>(resources->GetResourceByID(slot->newFontID).get()) : nullptr;
        if (!subset || !resource || !resource->SetFontFileData(subset, true)) {
            ReportDiagnostic(DiagnosticSeverity::kError, "", "a trace font's subset could not be made");
            whole = false;
        }
    }
    m_slots.clear();
    return whole;
}

bool CConvert_OFDToTrace::Convert() {
    if (!m_document || !IsUsableTraceProvider(Options.TraceFonts)) return false;
    // GetFontSlot gives nothing while m_sink is null, so this comes before the first page.
    m_sink = Options.TraceFonts->Sink;
    const bool converted = ForEachPageInRange(Options, m_document->GetPageCount(), [&](int32_t index) {
        CPage* page = m_document->GetPage(index);
        if (!page) return true;  // a page that cannot be had is left as it is
        page->LoadContent(true);
        const bool done = ConvertPage(page);
        page->ReleaseUse();
        return done;
    });
    // FinishSlots stands first so that it runs even when the page loop reported failure; swapped,
    // the && would skip it and leave the slots filled.
    return FinishSlots() && converted;
}

bool CConvert_OFDToTrace::Finish() {
    if (!m_parser || !OutputStream) return false;
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(m_parser.get()));
    if (!creator) return false;
    // The steps are chained with &&, so one that does not report its expected status ends the
    // write. OutputStream is let go either way, and a second Finish returns false.
    const bool written = creator->Start(OutputStream.Get(), SaveOptions{}) == kCreatorStarted &&
                         creator->Continue() == kCreatorDone && creator->Close() == kCreatorDone;
    OutputStream.Reset();
    return written;
}

}  // namespace XK
