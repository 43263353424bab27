/*
 * Carries an image's frame between its XML element and the members. ParseNode fills the members
 * and marks each attribute it met in m_mask; WriteNode goes by those bits, so a default that was
 * never read stays out of the output. The image has to be set before ParseNode, because the colour
 * takes its owner and layer from it at that moment.
 */
#include "ofd/page/CBorder.h"

#include "ofd/package/NumberText.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

CBorder::CBorder() { SetElementName("Border"); }

CBorder::~CBorder() = default;

std::unique_ptr<CBorder> CBorder::Create() { return std::make_unique<CBorder>(); }

bool CBorder::ReadNode(XmlNodePtr) { return false; }

bool CBorder::FromXmlString(const std::string&) { return false; }

XmlNodePtr CBorder::CreateNode(const std::string&) { return nullptr; }

std::string CBorder::ToXmlString(const std::string&) { return {}; }

bool CBorder::ParseNode(XmlNodePtr node) {
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (name == "LineWidth") {
            m_mask |= kBorderLineWidth;
            m_lineWidth = ReadContentNumber(value);
        } else if (name == "HorizonalCornerRadius") {
            m_mask |= kBorderHorizonalCornerRadius;
            m_horizontalRadius = ReadContentNumber(value);
        } else if (name == "VerticalCornerRadius") {
            m_mask |= kBorderVerticalCornerRadius;
            m_verticalRadius = ReadContentNumber(value);
        } else if (name == "DashOffset") {
            m_mask |= kBorderDashOffset;
            m_dashOffset = ReadContentNumber(value);
        } else if (name == "DashPattern") {
            m_mask |= kBorderDashPattern;
            // Read into a local list first, so that only numbers that went through MakeFinite join
            // the member.
            std::vector<float> values;
            ParseFloatArray(value, values);
            MakeFinite(values);
            m_dashPattern.insert(m_dashPattern.end(), values.begin(), values.end());
        }
    }
    if (XmlNodePtr colorNode = XmlFindFirstChild(node, "BorderColor")) {
        std::unique_ptr<CColor> color = CreateColorFromNode(colorNode);
        if (color) {
            if (m_image) {
                // Owner and layer come before the colour's own ParseNode, so that they are in
                // place while it reads. Without an image the colour is parsed with neither.
                color->SetOwner(m_image->GetOwner(), m_image->GetOwnerKind());
                color->SetLayer(m_image->GetLayer());
            }
            // A colour that fails to parse is dropped and an earlier m_color stays; the border
            // itself still counts as read.
            if (color->ParseNode(colorNode, false)) m_color = std::move(color);
        }
    }
    return true;
}

XmlNodePtr CBorder::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Border");
    if (!element) return nullptr;
    if (m_mask & kBorderLineWidth) SetContentFloat(element, "LineWidth", m_lineWidth);
    if (m_mask & kBorderHorizonalCornerRadius)
        SetContentFloat(element, "HorizonalCornerRadius", m_horizontalRadius);
    if (m_mask & kBorderVerticalCornerRadius)
        SetContentFloat(element, "VerticalCornerRadius", m_verticalRadius);
    if (m_mask & kBorderDashOffset) SetContentFloat(element, "DashOffset", m_dashOffset);
    // The list decides here, not kBorderDashPattern: an attribute that held no numbers set the bit
    // but is not written back.
    const std::wstring dash = FloatArrayToWString(m_dashPattern, 6);
    if (!dash.empty()) XmlSetAttribute(element, "DashPattern", dash);
    if (m_color) {
        XmlNodePtr color = m_color->WriteNode(context, "BorderColor");
        // A node that was not attached has no parent to release it, so it is freed here.
        if (color && !XmlAppendChild(element, color)) XmlFreeNode(color);
    }
    return element;
}

}  // namespace XK
