// Text objects as real PDF text: the glyphs the renderer lays out
// (CTextRip's runs: positions from X, Y, DeltaX and DeltaY, CGTransform
// glyphs, fallback fonts for missing characters) are shown in Type0 fonts
// of the document's fonts, each glyph where the renderer puts it.
//
// A font is a record of the document, named once ("JF%d") and written
// after the last page. Its codes are numbered as glyphs are first used;
// TrueType programs are embedded as subsets with a CIDToGIDMap from the
// codes to the subset's glyphs (known only once the subset is made, so the
// content never needs rewriting); CID-keyed CFF programs are embedded as
// the bare CFF program of a subset, whose codes are the glyphs' CIDs, which
// the subset's charset keeps. Every font gets a ToUnicode map, so the text is
// searchable and copies as it reads. Without embedding, installed fonts
// are named without their programs (OFDToPDF_sysfonts.cpp).
//
// What PDF text cannot show as the renderer draws it (weights other than
// 400 and substitutes drawn emboldened or slanted, fonts that cannot be
// subset) is written as the renderer's glyph outlines, with the same text
// laid over it invisibly (render mode 3) so that it still reads. Pattern
// and shading colours, and text without a font, become pictures.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/OFDToPDF_text_p.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/SfntProgram.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCid.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipStyle.h"

namespace XK {

using namespace ofdtopdf;

namespace {

constexpr uint32_t kNoGlyph = 0xFFFFFFFF;

// Whether the run's font draws on the screen exactly as PDF text in that
// font would: not for a stand-in face that the renderer emboldens or slants.
bool DrawsAsPlainText(const Font& font) {
    const FontSubstitute* substitute = font.GetSubstitute();
    if (!substitute) return true;
    if (substitute->weight > 400 && !font.IsBold()) return false;
    return substitute->italicAngle == 0;
}

void AppendCode(std::string& out, uint32_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "<%04x>", code & 0xFFFF);
    out += text;
}

void AppendBytes(std::string& out, const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    out += '<';
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    out += '>';
}

}  // namespace

OfdToPdfFontRecord* CConvert_OFDToPDF::GetFontRecord(CPDF_Dictionary target, const Font* font, FontUse use) {
    if (!font || !font->HasFace()) return nullptr;
    const char* prefix = use == FontUse::kSystem ? "s" : use == FontUse::kCarrier ? "c" : "p";
    const std::string key = prefix + std::to_string(reinterpret_cast<uintptr_t>(font));
    auto it = m_fonts.find(key);
    OfdToPdfFontRecord* record = it == m_fonts.end() ? nullptr : it->second.get();
    if (!record) {
        auto made = std::make_unique<OfdToPdfFontRecord>();
        made->font = font;
        if (use == FontUse::kSystem) {
            const SystemFontEncoding* encoding = SystemEncodingOf(font);
            if (!encoding) return nullptr;
            made->system = true;
            made->encoding = *encoding;
            MakeSystemRecord(*made);
        } else {
            // A TrueType program is embedded as a subset, which shows the
            // text itself (the CIDToGIDMap takes the codes to its glyphs).
            // Any other font serves only the invisible text over outlines; a
            // PDF reader still loads a program for that text, so such a font
            // carries the subset of an installed TrueType face whose full
            // stop stands for every code (text extraction passes over glyph
            // 0 and glyphs without ink), with the font's own widths and
            // ToUnicode.
            const bool program = use == FontUse::kProgram && font->GetProgramData() && font->GetProgramSize() > 0;
            const int format = font->GetFontFormat();
            made->trueType = program && format == kFontFormatTrueType;
            made->cff = program && format == kFontFormatCFF && IsCidKeyedFont(*font);
            if (made->trueType || made->cff) made->subset = CreateEmbedFontExFromFont(font);
            if (!made->subset) {
                made->trueType = made->cff = false;
                const Font* carrier =
                    m_resourcePage ? GetCachedSystemFont(m_resourcePage, "DejaVu Sans", 0, 0) : nullptr;
                if (carrier && carrier->GetFontFormat() == kFontFormatTrueType) {
                    made->subset = CreateEmbedFontExFromFont(carrier);
                    made->carrierGlyph = carrier->GlyphFromCharCode('.');
                    if (made->subset && !made->subset->MarkGlyph(made->carrierGlyph)) made->subset.reset();
                }
            }
        }
        made->dict = m_pdf->NewDictionary();
        made->objNum = m_pdf->AddIndirectObject(made->dict);
        if (made->objNum == 0) return nullptr;
        for (int n = 1;; ++n) {
            std::string name = "JF" + std::to_string(n);
            if (m_fontNames.insert(name).second) {
                made->name = std::move(name);
                break;
            }
        }
        record = made.get();
        m_fonts.emplace(key, std::move(made));
    }
    CPDF_Dictionary resources = target.GetDictFor("Resources");
    if (!resources) resources = target.SetNewDictFor("Resources");
    CPDF_Dictionary fonts = resources.GetDictFor("Font");
    if (!fonts) fonts = resources.SetNewDictFor("Font");
    if (!fonts.KeyExist(record->name)) fonts.SetFor(record->name, m_pdf->NewReference(record->objNum));
    return record;
}

OfdToPdfFontRecord* CConvert_OFDToPDF::ChooseRecord(CPDF_Dictionary target, const GlyphRun& run, bool visible) {
    if (!run.font) return nullptr;
    if (Options.EmbedFonts || run.font->IsEmbedded()) {
        // The document's own programs are embedded whatever the options say.
        OfdToPdfFontRecord* record = GetFontRecord(target, run.font, FontUse::kProgram);
        if (visible && !(record && record->subset && (record->trueType || record->cff))) return nullptr;
        return record;
    }
    // An installed font is named without its program when the encoding
    // has a code for every character; other text goes the outline way,
    // its invisible text in the carrier.
    const SystemFontEncoding* encoding = SystemEncodingOf(run.font);
    if (encoding && RunEncodes(run, *encoding, visible)) return GetFontRecord(target, run.font, FontUse::kSystem);
    return visible ? nullptr : GetFontRecord(target, run.font, FontUse::kCarrier);
}

uint32_t CConvert_OFDToPDF::CodeOfGlyph(OfdToPdfFontRecord& record, uint32_t glyph, const std::u32string& unicode) {
    auto newCode = [&]() -> uint32_t {
        if (!record.cff) return NextFirstUseCode(record.codeOfGlyph);
        // A CFF program's glyphs are shown by their CIDs.
        const int64_t cid = CidOfGlyph(*record.font, glyph);
        return cid > 0 && cid <= 0xFFFF ? static_cast<uint32_t>(cid) : 0;
    };
    bool added = false;
    const uint32_t code = RecordGlyphCode(record, *record.font, glyph, unicode, newCode, added);
    if (added && record.subset && (record.trueType || record.cff)) record.subset->MarkGlyph(glyph);
    return code;
}

bool CConvert_OFDToPDF::WriteRuns(CPDF_Dictionary target, const std::vector<GlyphRun>& runs, float size,
                                  const CFX_Matrix& textMatrix, bool invisible, std::string& buffer) {
    std::string text;
    for (const GlyphRun& run : runs) {
        if (!run.font || run.items.empty()) continue;
        OfdToPdfFontRecord* record = ChooseRecord(target, run, !invisible);
        if (!record) return false;
        bool open = false;
        CFX_Matrix segment;
        CFX_Matrix inverse;
        CFX_PointF previous;
        int previousWidth = 0;
        for (size_t i = 0; i < run.items.size(); ++i) {
            const FXTEXT_CHARPOS& item = run.items[i];
            if (item.glyphIndex == kNoGlyph) continue;
            const std::u32string unicode = GlyphText(run, i, m_glyphText);
            std::string systemCode;
            int width = 0;
            uint32_t code = 0;
            if (record->system) {
                systemCode = SystemCode(*record, item.glyphIndex, unicode.empty() ? 0 : unicode[0], &width);
                if (systemCode.empty()) continue;
            } else {
                code = CodeOfGlyph(*record, item.glyphIndex, unicode);
                width = record->widths[code];
            }
            CFX_Matrix linear;
            CFX_PointF at;
            PlaceGlyph(item, size, textMatrix, linear, at);
            float adjust = 0;
            const bool follows =
                open && ContinuesSegment(linear, segment, inverse, {at.x - previous.x, at.y - previous.y},
                                         previousWidth, adjust);
            if (follows) {
                Number(text, adjust);
            } else {
                if (open) text += "]TJ\n";
                segment = linear;
                if (!segment.GetInverse(inverse)) inverse = CFX_Matrix();
                Numbers(text, {linear.a, linear.b, linear.c, linear.d, at.x, at.y});
                text += " Tm [";
                open = true;
            }
            if (record->system)
                AppendBytes(text, systemCode);
            else
                AppendCode(text, code);
            previous = at;
            previousWidth = width;
        }
        if (open) text += "]TJ\n";
        if (text.empty()) continue;
        buffer += "BT\n/" + record->name + " 1 Tf ";
        if (invisible) buffer += "3 Tr ";
        buffer += text;
        buffer += "ET\n";
        text.clear();
    }
    return true;
}

void CConvert_OFDToPDF::DrawText(const DrawContext& context, std::string& buffer) {
    auto* text = static_cast<CTextObject*>(context.object);
    if (std::fabs(text->GetSize()) < 0.0001f) return;
    CColor* fillColour = text->IsFill() ? text->GetFillColor(true) : nullptr;
    CColor* strokeColour = text->IsStroke() ? text->GetStrokeColor(true) : nullptr;
    if ((fillColour && !fillColour->IsPlain()) || (strokeColour && !strokeColour->IsPlain())) {
        DrawAsPicture(context, buffer);
        return;
    }
    Font* font = GetTextObjectFont(m_resourcePage, text);
    if (!font) {
        DrawAsPicture(context, buffer);
        return;
    }
    const auto objectAlpha = static_cast<uint8_t>(std::clamp(text->GetAlpha(), 0, 255));
    uint32_t fill = text->IsFill() ? GetEffectiveARGB(fillColour, objectAlpha, context.alpha, true, nullptr, 0) : 0;
    uint32_t stroke = strokeColour ? GetEffectiveARGB(strokeColour, objectAlpha, context.alpha, false, nullptr, 0) : 0;
    if ((fill >> 24) == 0) fill = 0;
    if ((stroke >> 24) == 0) stroke = 0;

    uint64_t characters = 0;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text->GetTextCodeGroup(g);
        if (group && group->GetTextCode()) characters += group->GetTextCode()->GetRawText().size();
    }
    if (!ChargeRenderWork(kWorkGlyphs, characters)) return;
    // The renderer's glyph layout, group by group on one rip (X and Y carry
    // over from group to group).
    CTextRip rip(nullptr, nullptr, context.parent, m_resourcePage, text);
    const CFX_Matrix textMatrix = rip.GetTextMatrix();
    const std::vector<GlyphRun> runs = LayOutGlyphRuns(rip, *text, font);
    m_glyphText = CGTransformGlyphText(*text);
    const float size = -text->GetSize();
    int weight = text->GetWeight();
    weight = std::clamp(weight, CTextRip::kMinWeight, CTextRip::kMaxWeight);
    bool plain = weight == 400;
    for (const GlyphRun& run : runs) {
        if (!plain) break;
        if (!run.font) continue;
        plain = DrawsAsPlainText(*run.font) && ChooseRecord(context.target, run, true) != nullptr;
    }
    if (plain) {
        if (fill == 0 && stroke == 0) {
            // Invisible text still reads.
            buffer += "q ";
            WriteRuns(context.target, runs, size, textMatrix, true, buffer);
            buffer += "Q\n";
            return;
        }
        buffer += "q ";
        BeginGraphic(context, fill, stroke, false, buffer);
        WriteRuns(context.target, runs, size, textMatrix, false, buffer);
        buffer += "Q\n";
        return;
    }
    // The renderer's outlines at the weight, then the text unseen over them.
    if (fill != 0 || stroke != 0) {
        CFX_PathData outline;
        if (rip.BuildTextOutline(font, nullptr, outline) && !outline.IsEmpty()) {
            buffer += "q ";
            BeginGraphic(context, fill, stroke, true, buffer);
            WritePath(buffer, outline, nullptr);
            buffer += fill && stroke ? "B " : fill ? "f " : "S ";
            buffer += "Q\n";
        }
    }
    buffer += "q ";
    WriteRuns(context.target, runs, size, textMatrix, true, buffer);
    buffer += "Q\n";
}

void CConvert_OFDToPDF::FinishFonts() {
    for (auto& [key, owned] : m_fonts) {
        (void)key;
        OfdToPdfFontRecord& record = *owned;
        if (record.system) {
            FinishSystemFont(record);
            continue;
        }
        const Font& font = *record.font;
        const std::string program = SubsetProgramToEmbed(record.subset.get(), record.cff);
        const bool embedded = !program.empty();
        Type0FontParts parts =
            SubsetFontParts(font, program, record.cff, record.codeOfGlyph, record.widths, record.unicodes);
        // Codes to the glyphs of the program: the subset's numbers once it
        // is made (code 0 and codes whose glyph the subset lacks show glyph
        // 0). A CFF program maps its CIDs itself.
        if (record.cff && embedded) {
            parts.glyphMap = CidGlyphMap::kProgram;
        } else {
            parts.glyphMap = CidGlyphMap::kTable;
            parts.cidToGid.assign(record.glyphOfCode.empty() ? 1 : record.glyphOfCode.rbegin()->first + 1, 0);
            for (const auto& [code, glyph] : record.glyphOfCode) {
                // A carrier's codes all show its full stop.
                const int32_t mapped = !record.trueType ? (embedded ? record.subset->MapCode(record.carrierGlyph) : 0)
                                       : embedded       ? record.subset->MapCode(glyph)
                                                        : static_cast<int32_t>(glyph);
                parts.cidToGid[code] = static_cast<uint16_t>(mapped > 0 && mapped <= 0xFFFF ? mapped : 0);
            }
        }
        if (!WriteType0Font(*m_pdf, record.dict, parts))
            ReportDiagnostic(DiagnosticSeverity::kError, "", "a font of the PDF could not be written");
    }
    m_fonts.clear();
}

std::u32string ofdtopdf::GlyphText(const GlyphRun& run, size_t i, const std::map<uint32_t, std::u32string>& glyphText) {
    if (i < run.unicodes.size() && run.unicodes[i] != 0)
        return std::u32string(1, static_cast<char32_t>(run.unicodes[i]));
    // A CGTransform's glyph stands for the characters it covers.
    if (i < run.items.size())
        if (auto covered = glyphText.find(run.items[i].glyphIndex); covered != glyphText.end()) return covered->second;
    return {};
}

void ofdtopdf::PlaceGlyph(const FXTEXT_CHARPOS& item, float size, const CFX_Matrix& textMatrix, CFX_Matrix& linear,
                          CFX_PointF& at) {
    linear = GetGlyphToTextMatrix(item, size);
    linear.e = linear.f = 0;
    CFX_Matrix textLinear = textMatrix;
    textLinear.e = textLinear.f = 0;
    linear.Concat(textLinear);
    at = textMatrix.Transform({item.originX, item.originY});
}

bool ofdtopdf::ContinuesSegment(const CFX_Matrix& linear, const CFX_Matrix& segment, const CFX_Matrix& inverse,
                                const CFX_PointF& move, int previousWidth, float& adjust) {
    if (std::fabs(linear.a - segment.a) >= 1e-4f || std::fabs(linear.b - segment.b) >= 1e-4f ||
        std::fabs(linear.c - segment.c) >= 1e-4f || std::fabs(linear.d - segment.d) >= 1e-4f)
        return false;
    // The move in the glyph space of the segment: along the baseline it is
    // a TJ number.
    const CFX_PointF em = inverse.Transform(move);
    if (std::fabs(em.y) >= 0.001f) return false;
    adjust = std::round((static_cast<float>(previousWidth) - em.x * 1000.0f) * 100.0f) / 100.0f;
    return true;
}

std::vector<GlyphRun> ofdtopdf::LayOutGlyphRuns(CTextRip& rip, const CTextObject& text, Font* font) {
    std::vector<GlyphRun> runs;
    for (int g = 0; g < text.GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text.GetTextCodeGroup(g);
        if (!group) continue;
        GlyphRun current;
        current.font = font;
        rip.BuildGlyphRuns(runs, group, current);
        if (!current.items.empty()) runs.push_back(std::move(current));
    }
    return runs;
}

std::map<uint32_t, std::u32string> ofdtopdf::CGTransformGlyphText(const CTextObject& text) {
    std::map<uint32_t, std::u32string> glyphText;
    for (int g = 0; g < text.GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text.GetTextCodeGroup(g);
        const CTextCode* code = group ? group->GetTextCode() : nullptr;
        if (!code) continue;
        const std::wstring characters = code->GetText();
        for (int t = 0; t < group->GetCGTransformCount(); ++t) {
            const CCGTransform* transform = group->GetCGTransform(t);
            if (!transform || transform->GetGlyphs().empty()) continue;
            const size_t first = transform->GetCodePosition();
            const size_t count = static_cast<size_t>(std::max(transform->GetCodeCount(), 1));
            const std::vector<int>& glyphs = transform->GetGlyphs();
            for (size_t k = 0; k < glyphs.size(); ++k) {
                if (glyphs[k] <= 0) continue;
                const size_t from = first + std::min(k, count - 1);
                const size_t to = k + 1 == glyphs.size() ? first + count : std::min(from + 1, first + count);
                std::u32string covered;
                for (size_t c = from; c < to && c < characters.size(); ++c)
                    covered += static_cast<char32_t>(characters[c]);
                if (!covered.empty()) glyphText.emplace(static_cast<uint32_t>(glyphs[k]), covered);
            }
        }
    }
    return glyphText;
}

}  // namespace XK
