// Text objects: written as glyph outlines filled and stroked in the text's
// colours, or as a picture when the text cannot be drawn that way.
#include <algorithm>
#include <cmath>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/convert/OFDToPDF_text_p.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CTextObject.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RipStyle.h"

namespace XK {

using namespace ofdtopdf;

void CConvert_OFDToPDF::DrawText(const DrawContext& context, std::string& buffer) {
    auto* text = static_cast<CTextObject*>(context.object);
    if (std::fabs(text->GetSize()) < 0.0001f) return;
    CColor* fillColour = text->IsFill() ? text->GetFillColor(true) : nullptr;
    CColor* strokeColour = text->IsStroke() ? text->GetStrokeColor(true) : nullptr;
    if ((fillColour && !fillColour->IsPlain()) || (strokeColour && !strokeColour->IsPlain())) {
        DrawAsPicture(context, buffer);
        return;
    }
    const auto objectAlpha = static_cast<uint8_t>(std::clamp(text->GetAlpha(), 0, 255));
    uint32_t fill = text->IsFill() ? GetEffectiveARGB(fillColour, objectAlpha, context.alpha, true, nullptr, 0) : 0;
    uint32_t stroke = strokeColour ? GetEffectiveARGB(strokeColour, objectAlpha, context.alpha, false, nullptr, 0) : 0;
    if ((fill >> 24) == 0) fill = 0;
    if ((stroke >> 24) == 0) stroke = 0;
    if (fill == 0 && stroke == 0) return;
    CFX_PathData outline;
    CTextRip rip(nullptr, nullptr, context.parent, m_resourcePage, text);
    if (!rip.BuildTextOutline(nullptr, nullptr, outline)) {
        DrawAsPicture(context, buffer);
        return;
    }
    if (outline.IsEmpty()) return;
    buffer += "q ";
    BeginGraphic(context, fill, stroke, true, buffer);
    WritePath(buffer, outline, nullptr);
    buffer += fill && stroke ? "B " : fill ? "f " : "S ";
    buffer += "Q\n";
}

void CConvert_OFDToPDF::FinishFonts() { m_fonts.clear(); }

}  // namespace XK
