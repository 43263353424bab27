/*
 * Reads a draw-parameter element into values, lets setters change them and writes the element
 * back. A bit in m_mask stands beside each value and tells a value that was given from a default
 * that happens to be equal. Parsing and the setters both raise these bits, and the setters also
 * report the change to the owner. WriteNode goes by the bits for the attributes, but by the colour
 * objects themselves for the two colours.
 */
#include "ofd/page/CDrawParam.h"

#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CResource.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

// Restores the defaults that the member initializers give. With the mask at 0 the getters still
// answer 0.353 and 10, while HasAttribute says that nothing was given.
void CDrawParam::Reset() {
    m_mask = 0;
    m_relative = 0;
    m_lineWidth = 0.353f;
    m_miterLimit = 10.0f;
    m_dashOffset = 0;
    m_dashPattern.clear();
    m_join = 0;
    m_cap = 0;
    m_fillColor.reset();
    m_strokeColor.reset();
}

// Null when the colour cannot be made or parsed, so the caller leaves its mask bit clear. The
// owner is set before ParseNode runs, so the colour already has it while reading.
std::unique_ptr<CColor> CDrawParam::ReadColorChild(XmlNodePtr child) const {
    std::unique_ptr<CColor> color = CreateColorFromNode(child);
    if (!color) return nullptr;
    CResource* owner = GetOwner();
    color->SetOwner(owner ? static_cast<IContentOwner*>(owner) : nullptr, kOwnerResourceFile);
    if (!color->ParseNode(child, false)) return nullptr;
    return color;
}

bool CDrawParam::ParseNode(XmlNodePtr element) {
    if (!IsOwnElement(element)) return false;
    std::string name;
    std::wstring value;
    // XmlNextAttribute both fetches the current attribute and steps on, which is why the loop has
    // no step of its own.
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            ReadID(value);
        } else if (name == "Relative") {
            m_mask |= kDrawParamRelative;
            m_relative = ParseU32Text(value);
        } else if (name == "LineWidth") {
            m_mask |= kDrawParamLineWidth;
            m_lineWidth = WStringToFloat(value);
        } else if (name == "Join") {
            // Any word but Round and Bevel raises only the bit: Join="Miter" counts as given and
            // leaves m_join at the 0 that Reset set.
            m_mask |= kDrawParamJoin;
            if (value == L"Round") m_join = 1;
            else if (value == L"Bevel") m_join = 2;
        } else if (name == "Cap") {
            m_mask |= kDrawParamCap;
            if (value == L"Round") m_cap = 1;
            else if (value == L"Square") m_cap = 2;
        } else if (name == "DashOffset") {
            m_mask |= kDrawParamDashOffset;
            m_dashOffset = WStringToFloat(value);
        } else if (name == "DashPattern") {
            m_mask |= kDrawParamDashPattern;
            m_dashPattern.clear();
            ParseFloatArray(value, m_dashPattern);
        } else if (name == "MiterLimit") {
            m_mask |= kDrawParamMiterLimit;
            m_miterLimit = WStringToFloat(value);
        }
    }
    if (XmlNodePtr fill = XmlFindFirstChild(element, "FillColor")) {
        // The assignment also drops a colour held before when the new one cannot be read; the bit
        // is raised only for a colour that was read.
        if ((m_fillColor = ReadColorChild(fill))) m_mask |= kDrawParamFillColor;
    }
    if (XmlNodePtr stroke = XmlFindFirstChild(element, "StrokeColor")) {
        if ((m_strokeColor = ReadColorChild(stroke))) m_mask |= kDrawParamStrokeColor;
    }
    return true;
}

XmlNodePtr CDrawParam::WriteNode(CSaveContext* context, const std::string&) {
    if (context && context->GetStage() == 3) return nullptr;
    XmlNodePtr element = NewElementWithID(context, 1);
    if (!element) return nullptr;
    // The referenced ID goes through MapReference, as the saved resource may carry another number.
    // An ID of 0 refers to nothing and is left out even when its bit is set.
    if ((m_mask & kDrawParamRelative) && m_relative != 0)
        XmlSetAttribute(element, "Relative", std::to_wstring(MapReference(context, 1, m_relative)));
    if (m_mask & kDrawParamLineWidth) XmlSetAttribute(element, "LineWidth", FloatToWString(6, m_lineWidth));
    // Only 1 and 2 have a word here, so 0 and values out of range write no attribute. Cap below
    // follows the same rule.
    if ((m_mask & kDrawParamJoin) && (m_join == 1 || m_join == 2))
        XmlSetAttribute(element, "Join", m_join == 1 ? L"Round" : L"Bevel");
    if ((m_mask & kDrawParamCap) && (m_cap == 1 || m_cap == 2))
        XmlSetAttribute(element, "Cap", m_cap == 1 ? L"Round" : L"Square");
    if (m_mask & kDrawParamDashOffset)
        XmlSetAttribute(element, "DashOffset", FloatToWString(6, m_dashOffset));
    if ((m_mask & kDrawParamDashPattern) && !m_dashPattern.empty())
        XmlSetAttribute(element, "DashPattern", FloatArrayToWString(m_dashPattern, 6));
    if (m_mask & kDrawParamMiterLimit)
        XmlSetAttribute(element, "MiterLimit", FloatToWString(6, m_miterLimit));
    const std::pair<CColor*, const char*> colors[] = {{m_fillColor.get(), "FillColor"},
                                                      {m_strokeColor.get(), "StrokeColor"}};
    for (const auto& [color, name] : colors) {
        if (!color) continue;
        XmlNodePtr child = color->WriteNode(context, name);
        // A child that could not be attached belongs to no tree and has to be freed here.
        if (child && !XmlAppendChild(element, child)) XmlFreeNode(child);
    }
    return element;
}

void CDrawParam::SetLineWidth(float width) {
    // Equality alone is not enough to return early: SetLineWidth(0.353f) on a new object equals
    // the default, but the bit is clear, so the width is recorded as given and will be written.
    // The other setters test their bit for the same reason.
    if ((m_mask & kDrawParamLineWidth) && width == m_lineWidth) return;
    m_lineWidth = width;
    m_mask |= kDrawParamLineWidth;
    NotifyModified(true);
}

void CDrawParam::SetJoin(int join) {
    if ((m_mask & kDrawParamJoin) && join == m_join) return;
    m_join = join;
    m_mask |= kDrawParamJoin;
    NotifyModified(true);
}

void CDrawParam::SetCap(int cap) {
    if ((m_mask & kDrawParamCap) && cap == m_cap) return;
    m_cap = cap;
    m_mask |= kDrawParamCap;
    NotifyModified(true);
}

void CDrawParam::SetRelative(uint32_t id) {
    if ((m_mask & kDrawParamRelative) && id == m_relative) return;
    m_relative = id;
    m_mask |= kDrawParamRelative;
    NotifyModified(true);
}

}  // namespace XK
