// PDF text to OFD text: one text object per run, with one TextCode holding
// the run's start, the advances between glyph origins, the Unicode text
// and, where the font's program is stored, the glyphs.
#include <cmath>
#include <string>
#include <vector>

#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/PDFToOFD_p.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"

namespace XK {
namespace {

// A code point XML can carry; others become a space.
char32_t XmlSafe(char32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return c;
    if ((c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF)) return c;
    return U' ';
}

}  // namespace

bool CConvert_PDFToOFD::ConvertText(const CPDF_TextObject& text, CTextObject* out, const CFX_Matrix& m) {
    const CPDF_TextState::Data* state = text.m_TextState.GetObject();
    if (!state || !state->font || !state->font->m_pInfo || text.m_Chars.empty()) return false;
    const CPDF_FontInfo& font = *state->font->m_pInfo;
    const int mode = state->renderMode;
    const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
    const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    if (NeedsPicture(text, fills, strokes)) return false;
    // A clip made of text outlines is drawn by the picture, which keeps it.
    if (text.m_ClipPath.GetTextCount() > 0) return false;
    const uint32_t fontId = FontResourceFor(font);
    if (!fontId) return false;
    const bool glyphs = StoresFontProgram(font);

    // Glyph space (y down, em = Size) to millimetres: the text matrix flipped.
    const CFX_Matrix text2x2(state->matrix[0], state->matrix[1], state->matrix[2], state->matrix[3], 0, 0);
    const CFX_Matrix linearM(m.a, m.b, m.c, m.d, 0, 0);
    const CFX_Matrix h = CFX_Matrix::Concat(CFX_Matrix::Concat(CFX_Matrix(1, 0, 0, -1, 0, 0), text2x2), linearM);
    const float unit = MatrixUnit(h);
    // Plain: upright glyphs of one scale, which OFD draws without a CTM
    // (sizes and advances then in millimetres). A mirrored or turned text
    // keeps its transform.
    const float tolerance = 1e-4f * unit;
    const bool plain = unit > 0 && h.a > 0 && std::fabs(h.a - h.d) <= tolerance && std::fabs(h.b) <= tolerance &&
                       std::fabs(h.c) <= tolerance;
    CFX_Matrix toObject;  // boundary space to the object's
    if (!plain && !h.GetInverse(toObject)) return false;

    CFX_FloatRect box = text.GetRect();
    const OfdBox boundary = MappedBoundary(box, m);
    if (!IsUsableBox(boundary)) return false;
    out->SetBoundary(boundary);
    out->SetFontID(fontId);
    if (!plain) out->SetCTM(ToOfdMatrix(h));
    out->SetSize(plain ? state->fontSize * unit : state->fontSize);
    out->SetFill(fills);
    if (strokes) out->SetStroke(true);
    if (mode == 3 || mode == 7) {
        out->SetFill(false);
        out->SetVisible(false);
    }

    // Glyph origins in the object's space.
    std::vector<CFX_PointF> points;
    points.reserve(text.m_Chars.size());
    for (const CPDF_TextObject::CharInfo& ch : text.m_Chars) {
        CFX_PointF p = m.Transform(CFX_PointF{ch.x, ch.y});
        p.x -= boundary.x;
        p.y -= boundary.y;
        if (!plain) p = toObject.Transform(p);
        points.push_back(p);
    }
    CTextCodeGroup* group = out->InsertTextCodeGroup(-1);
    CTextCode* code = group ? group->CreateTextCode() : nullptr;
    if (!code) return false;
    code->SetX(points.front().x);
    code->SetY(points.front().y);
    std::u32string value;
    std::vector<int> glyphList;
    std::vector<int> codeCounts;
    bool oneToOne = true;
    bool vertical = false;
    // The advances, set on the code once at the end.
    std::vector<float> deltaX, deltaY;
    deltaX.reserve(text.m_Chars.size());
    for (size_t i = 0; i < text.m_Chars.size(); ++i) {
        const CPDF_TextObject::CharInfo& ch = text.m_Chars[i];
        std::u32string unicode;
        for (char32_t c : ch.unicode) unicode.push_back(XmlSafe(c));
        if (unicode.empty()) {
            if (glyphs) unicode = U"\u00A4";
            else unicode.push_back(XmlSafe(static_cast<char32_t>(ch.code)));
        }
        if (unicode.size() != 1) oneToOne = false;
        if (i > 0) {
            const float dx = points[i].x - points[i - 1].x;
            const float dy = points[i].y - points[i - 1].y;
            if (std::fabs(dy) > 1e-4f) vertical = true;
            deltaX.push_back(dx);
            if (vertical) {
                // DeltaY from here on; the earlier ones were 0 (one for
                // every DeltaX before this one, the extra codes of glyphs
                // of several characters included).
                if (deltaY.size() + 1 < deltaX.size()) deltaY.resize(deltaX.size() - 1, 0.0f);
                deltaY.push_back(dy);
            }
        }
        for (size_t k = 1; k < unicode.size(); ++k) {
            deltaX.push_back(0);
            if (vertical) deltaY.push_back(0);
        }
        value += unicode;
        glyphList.push_back(ch.glyph < 0 ? 0 : ch.glyph);
        codeCounts.push_back(static_cast<int>(unicode.size()));
    }
    code->SetDeltaXList(std::move(deltaX));
    code->SetDeltaYList(std::move(deltaY));
    code->SetText(std::wstring(value.begin(), value.end()));
    if (glyphs) {
        if (oneToOne) {
            if (CCGTransform* transform = group->InsertCGTransform(-1)) {
                transform->SetCodeCount(static_cast<int>(value.size()));
                transform->SetGlyphs(glyphList);
            }
        } else {
            int position = 0;
            for (size_t i = 0; i < glyphList.size(); ++i) {
                if (CCGTransform* transform = group->InsertCGTransform(-1)) {
                    transform->SetCodePosition(static_cast<uint32_t>(position));
                    transform->SetCodeCount(codeCounts[i]);
                    transform->SetGlyphs({glyphList[i]});
                }
                position += codeCounts[i];
            }
        }
    }

    // Colours: opaque black fill is OFD's default; a stroke always has one.
    const CPDF_ColorState::Data* colors = text.m_ColorState.GetObject();
    const CPDF_GeneralState::Data* general = text.m_GeneralState.GetObject();
    const int fillAlpha = general ? static_cast<int>(general->fillAlpha * 255.0f) : 255;
    const int strokeAlpha = general ? static_cast<int>(general->strokeAlpha * 255.0f) : 255;
    // Gradient points lie in the Boundary's space (the reader draws them
    // there, beside the text's CTM).
    const CFX_Matrix holderToBoundary = CFX_Matrix::Concat(m, CFX_Matrix::Translation(-boundary.x, -boundary.y));
    if (fills && colors) {
        if (text.m_bFillPattern && text.m_pFillShading) {
            SetShadingColor(out->CreateFillColor(text.m_pFillShading->type == 3 ? kColorRadial : kColorAxial),
                            *text.m_pFillShading, holderToBoundary);
        } else if (!(colors->fillRGB == 0 && fillAlpha >= 255)) {
            SetPlainColor(out->CreateFillColor(kColorPlain), colors->fillRGB, fillAlpha);
        }
    }
    if (strokes && colors) {
        if (text.m_bStrokePattern && text.m_pStrokeShading) {
            SetShadingColor(out->CreateStrokeColor(text.m_pStrokeShading->type == 3 ? kColorRadial : kColorAxial),
                            *text.m_pStrokeShading, holderToBoundary);
        } else {
            SetPlainColor(out->CreateStrokeColor(kColorPlain), colors->strokeRGB, strokeAlpha);
        }
        // The stroke width in user space, to the object's units.
        const float userToMm = MatrixUnit(CFX_Matrix::Concat(text.m_CTM, linearM));
        ApplyLineStyle(text, out, plain ? userToMm : userToMm / std::max(unit, 1e-6f));
    }
    ApplyClip(text, out, m);
    return true;
}

}  // namespace XK
