// Text of the page-object writer: every glyph where the reader draws it
// (the renderer's glyph layout, fallback faces included) in text objects of
// Type0 fonts, one per face (CFontMaker): a program of the document
// embedded whole, shown by glyph indices or CIDs; an installed face as a
// subset after the last page, its codes numbered as glyphs are first used,
// with a CIDToGIDMap to the subset's glyphs (or, without EmbedFonts, named
// only and shown by glyph indices). Every code's text goes into the font's
// ToUnicode map and every width other than 1000 into "W".

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofd/convert/CFontProgramWriter.h"
#include "ofd/convert/CPDFMaker.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/PDFMaker_doc.h"
#include "ofd/convert/PDFMaker_p.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/SfntProgram.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Font.h"
#include "ofd/pdfext/CPDF_PageObjectHolder.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCid.h"
#include "ofd/pdfext/TextDevice.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RenderBudget.h"

namespace XK {

using namespace ofdtopdf;

namespace {

// A glyph position that draws nothing.
constexpr uint32_t kNoGlyph = 0xFFFFFFFF;

}  // namespace

// ---- fonts ------------------------------------------------------------------------------

CFontMaker::CFontMaker(CPDFMaker& maker, const Font* face, const std::wstring& fontName, bool vertical,
                       bool identityMap)
    : m_maker(maker), m_face(face), m_fontName(fontName), m_vertical(vertical), m_identityMap(identityMap) {}

PdfMakerFont* CFontMaker::Make() {
    if (!m_face || !m_face->HasFace()) return nullptr;
    CPDF_Document* pdf = m_maker.GetPdf();
    auto made = std::make_unique<PdfMakerFont>();
    made->face = m_face;
    const bool program = m_face->GetProgramData() && m_face->GetProgramSize() > 0;
    // An installed face that cannot be subset (a name-keyed CFF program)
    // is embedded whole as well, rather than named with codes no other
    // face shares.
    const int format = m_face->GetFontFormat();
    const bool subsettable = format == kFontFormatTrueType || (format == kFontFormatCFF && IsCidKeyedFont(*m_face));
    if (program && (m_face->IsEmbedded() || (m_maker.GetOptions().EmbedFonts && !subsettable))) {
        // The document's own program, embedded whole once per PDF.
        CStreamRef bytes = CreateMemoryStreamCopy(m_face->GetProgramData(), m_face->GetProgramSize());
        CFontProgramWriter writer(*pdf, m_maker.EmbeddedFonts());
        writer.SetIdentityMap(m_identityMap);
        // The OFD font's FontName names a program of the document; an
        // installed face keeps its PostScript name.
        CPDF_Object reference = writer.WriteFontProgram(bytes.Get(), m_face->IsEmbedded() ? m_fontName : L"", m_vertical);
        made->dict = reference.GetDirect().AsDictionary();
        made->codes = writer.GetCodes();
        if (!made->dict || made->codes == FontCodes::kNone) return nullptr;
    } else {
        // An installed face: a subset of its program with the embedding
        // option (the default), else its name only.
        made->dict = pdf->NewDictionary();
        if (pdf->AddIndirectObject(made->dict) == 0) return nullptr;
        made->finishLater = true;
        if (m_maker.GetOptions().EmbedFonts && program) {
            made->cff = format == kFontFormatCFF && IsCidKeyedFont(*m_face);
            if (format == kFontFormatTrueType || made->cff) made->subset = CreateEmbedFontExFromFont(m_face);
            if (!made->subset) made->cff = false;
        }
        // A face that cannot be subset is named only; its codes are glyph
        // indices under CIDToGIDMap /Identity.
        made->codes = made->subset ? (made->cff ? FontCodes::kCid : FontCodes::kNone) : FontCodes::kGlyph;
    }
    made->pdfFont = std::make_shared<CPDF_Font>(made->dict, 2);
    PdfMakerFont* font = made.get();
    m_maker.KeepFont(m_face, std::move(made));
    return font;
}

PdfMakerFont* CPDFMaker::FontFor(const Font* face, const std::wstring& fontName) {
    if (!face) return nullptr;
    if (auto it = m_fonts.find(face); it != m_fonts.end()) return it->second.get();
    CFontMaker maker(*this, face, fontName, false, true);
    PdfMakerFont* made = maker.Make();
    if (!made) m_fonts.emplace(face, nullptr);
    return made;
}

void CPDFMaker::KeepFont(const Font* face, std::unique_ptr<PdfMakerFont> font) { m_fonts[face] = std::move(font); }

uint32_t CPDFMaker::CodeOfGlyph(PdfMakerFont& font, uint32_t glyph, const std::u32string& unicode) {
    auto newCode = [&]() -> uint32_t {
        switch (font.codes) {
            case FontCodes::kGlyph: return glyph <= 0xFFFF ? glyph : 0;
            case FontCodes::kCid: {
                const int64_t cid = CidOfGlyph(*font.face, glyph);
                return cid > 0 && cid <= 0xFFFF ? static_cast<uint32_t>(cid) : 0;
            }
            case FontCodes::kCharacter:
                return unicode.size() == 1 && unicode[0] <= 0xFFFF ? static_cast<uint32_t>(unicode[0]) : 0;
            default: return NextFirstUseCode(font.codeOfGlyph);
        }
    };
    bool added = false;
    const uint32_t code = RecordGlyphCode(font, *font.face, glyph, unicode, newCode, added);
    if (added && font.subset) font.subset->MarkGlyph(glyph);
    return code;
}

void CPDFMaker::FinishFonts() {
    // Programs of the document: their text is what the OFD's text says
    // each glyph shows (a face's own character map often lacks or
    // contradicts it), for the codes used; faces that share one program
    // share its font and its map.
    std::map<uint32_t, std::pair<CPDF_Dictionary, std::map<uint32_t, std::u32string>>> programs;
    for (auto& [face, owned] : m_fonts) {
        (void)face;
        if (!owned || owned->finishLater || owned->unicodes.empty()) continue;
        auto& entry = programs[owned->dict.GetObjNum()];
        entry.first = owned->dict;
        entry.second.insert(owned->unicodes.begin(), owned->unicodes.end());
    }
    for (auto& [number, entry] : programs) {
        (void)number;
        if (CPDF_Stream map = m_pdf->NewStream(BuildToUnicodeCMap(entry.second)))
            entry.first.SetReferenceFor("ToUnicode", map);
    }
    for (auto& [face, owned] : m_fonts) {
        (void)face;
        if (!owned || !owned->finishLater) continue;
        PdfMakerFont& font = *owned;
        const std::string program = SubsetProgramToEmbed(font.subset.get(), font.cff);
        const bool embedded = !program.empty();
        Type0FontParts parts =
            SubsetFontParts(*font.face, program, font.cff, font.codeOfGlyph, font.widths, font.unicodes);
        if (font.cff && embedded) {
            parts.glyphMap = CidGlyphMap::kProgram;
        } else if (font.codes == FontCodes::kGlyph || !embedded) {
            // Named only (or a subset that failed): codes that are glyph
            // indices show as they are; first-use codes keep their glyphs.
            parts.glyphMap = font.codes == FontCodes::kGlyph ? CidGlyphMap::kIdentity : CidGlyphMap::kTable;
            if (parts.glyphMap == CidGlyphMap::kTable) {
                parts.cidToGid.assign(font.glyphOfCode.empty() ? 1 : font.glyphOfCode.rbegin()->first + 1, 0);
                for (const auto& [code, glyph] : font.glyphOfCode)
                    parts.cidToGid[code] = static_cast<uint16_t>(glyph <= 0xFFFF ? glyph : 0);
            }
        } else {
            // The codes to the subset's glyphs.
            parts.glyphMap = CidGlyphMap::kTable;
            parts.cidToGid.assign(font.glyphOfCode.empty() ? 1 : font.glyphOfCode.rbegin()->first + 1, 0);
            for (const auto& [code, glyph] : font.glyphOfCode) {
                const int32_t mapped = font.subset->MapCode(glyph);
                parts.cidToGid[code] = static_cast<uint16_t>(mapped > 0 && mapped <= 0xFFFF ? mapped : 0);
            }
        }
        if (!WriteType0Font(*m_pdf, font.dict, parts))
            ReportDiagnostic(DiagnosticSeverity::kError, "", "a font of the PDF could not be written");
    }
}

// ---- text objects -----------------------------------------------------------------------

void CTextMaker::Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) {
    auto* text = static_cast<CTextObject*>(m_object);
    if (std::fabs(text->GetSize()) < 0.0001f) return;
    CPage* page = m_maker.GetResourcePage();
    Font* mainFont = page ? GetTextObjectFont(page, text) : nullptr;
    if (!mainFont) return;
    const auto* resource = static_cast<const CFont*>(m_maker.FindResource(text->GetFontID(), kResourceFont));
    const std::wstring fontName = resource ? resource->GetFontName() : std::wstring();
    uint64_t characters = 0;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text->GetTextCodeGroup(g);
        if (group && group->GetTextCode()) characters += group->GetTextCode()->GetRawText().size();
    }
    if (!ChargeRenderWork(kWorkGlyphs, characters)) return;

    m_maker.PushGraphicState();
    ApplyClips(m_maker, text, pageMatrix);
    ApplyDrawState(m_maker, text, m_alpha, pageMatrix);
    PdfMakerState& state = m_maker.State();
    const CPDF_ColorState::Data* colours = state.colour.GetObject();
    const CPDF_GeneralState::Data* general = state.general.GetObject();
    const bool bold = text->GetWeight() == 700 && (text->IsFill() || text->IsStroke());
    const bool fill = text->IsFill() && colours && colours->fillColor.HasComponents() && (!general || general->fillAlpha > 0);
    const bool stroke = (text->IsStroke() || bold) && colours && colours->strokeColor.HasComponents() &&
                        (!general || general->strokeAlpha > 0);
    // Fill and stroke 2, stroke only 1, fill only 0, neither 3 (invisible
    // text still reads).
    const int renderMode = m_invisible ? 3 : fill && stroke ? 2 : stroke ? 1 : fill ? 0 : 3;

    // The renderer's glyph layout, group by group on one rip (X and Y carry
    // over from group to group).
    CTextRip rip(nullptr, nullptr, pageMatrix, page, text);
    const CFX_Matrix textMatrix = rip.GetTextMatrix();
    const std::vector<GlyphRun> runs = LayOutGlyphRuns(rip, *text, mainFont);
    const std::map<uint32_t, std::u32string> glyphText = ofdtopdf::CGTransformGlyphText(*text);

    const float size = -text->GetSize();
    const CFX_FloatRect box = [&] {
        const CFX_RectF r = pageMatrix.TransformRect(ToRect(text->GetBoundary()));
        return CFX_FloatRect{r.left, r.top, r.right(), r.bottom()};
    }();
    for (const GlyphRun& run : runs) {
        if (!run.font || run.items.empty()) continue;
        PdfMakerFont* font = m_maker.FontFor(run.font, run.font == mainFont ? fontName : std::wstring());
        if (!font) continue;
        // One text object per stretch of glyphs along one baseline in one
        // glyph matrix: TJ numbers between them.
        std::vector<std::vector<uint32_t>> segments;
        std::vector<float> kernings;
        CFX_Matrix segment, inverse;
        CFX_PointF start, previous;
        int previousWidth = 0;
        bool open = false;
        auto flush = [&]() {
            if (!open || segments.empty()) return;
            auto made = std::make_unique<CPDF_TextObject>();
            made->SetSegments(segments, kernings);
            made->SetPosition(start.x, start.y);
            made->SetRect(box);
            PdfMakerState& s = m_maker.State();
            s.text.SetFont(font->pdfFont);
            s.text.SetFontSize(1.0f);
            s.text.SetMatrix(segment.a, segment.b, segment.c, segment.d);
            s.text.SetRenderMode(renderMode);
            m_maker.ApplyGraphicState(*made, true, true, true);
            holder.AppendPageObject(std::move(made));
            segments.clear();
            kernings.clear();
            open = false;
        };
        for (size_t i = 0; i < run.items.size(); ++i) {
            const FXTEXT_CHARPOS& item = run.items[i];
            if (item.glyphIndex == kNoGlyph) continue;
            const uint32_t code = m_maker.CodeOfGlyph(*font, item.glyphIndex, GlyphText(run, i, glyphText));
            const int width = font->widths[code];
            CFX_Matrix linear;
            CFX_PointF at;
            PlaceGlyph(item, size, textMatrix, linear, at);
            float adjust = 0;
            const bool follows =
                open && ContinuesSegment(linear, segment, inverse, {at.x - previous.x, at.y - previous.y},
                                         previousWidth, adjust);
            if (follows) {
                if (adjust != 0) {
                    kernings.push_back(adjust);
                    segments.emplace_back();
                }
                segments.back().push_back(code);
            } else {
                flush();
                segment = linear;
                if (!segment.GetInverse(inverse)) inverse = CFX_Matrix();
                start = at;
                segments.assign(1, {code});
                kernings.clear();
                open = true;
            }
            previous = at;
            previousWidth = width;
        }
        flush();
    }
    if (!m_invisible) AttachObjectActions(m_maker, *text, pageMatrix);
    m_maker.PopGraphicState();
}

}  // namespace XK
