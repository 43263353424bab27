/*
 * Converts a destination between its attribute form in XML and a record of type, page and five
 * numbers. FromElement gathers the attributes and hands them to Set in the order the type expects;
 * ToElement writes back just the values that type uses. The switches in those two methods and the
 * one in Set must agree on which values belong to which type.
 */
#include "ofd/document/CDest.h"

#include <string>

#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

// Indexed by DestType, so the order must follow the values 0 to 4 of that enum; the loop in
// TypeOfName relies on the length of five.
const char* const kTypeNames[] = {"XYZ", "Fit", "FitH", "FitV", "FitR"};

int32_t TypeOfName(const std::wstring& name, int32_t fallback) {
    for (int32_t i = 0; i < 5; ++i) {
        const char* text = kTypeNames[i];
        if (name == std::wstring(text, text + std::char_traits<char>::length(text))) return i;
    }
    return fallback;
}

}  // namespace

bool CDest::Set(int32_t type, const std::array<float, 4>& values) {
    if (type == kDestNone) return false;
    m_type = type;
    switch (type) {
        case kDestXYZ:
            m_left = values[0];
            m_top = values[1];
            m_zoom = values[2];
            break;
        case kDestFitH:
            m_top = values[0];
            break;
        case kDestFitV:
            m_left = values[0];
            break;
        case kDestFitR:
            m_left = values[0];
            m_top = values[1];
            m_right = values[2];
            m_bottom = values[3];
            break;
        default:
            break;
    }
    return true;
}

float CDest::GetEffectiveZoom() const {
    // Only the result is clamped and m_zoom keeps its value: 0.05 gives 0, 2 gives 2 and 100 gives
    // 64.
    if (static_cast<double>(m_zoom) < 0.0833) return 0.0f;
    if (m_zoom > 64.0f) return 64.0f;
    return m_zoom;
}

// Values left over from an earlier type count too: an XYZ record with Left 10 that is then Set to
// FitH still holds 10 and differs from a new FitH record with the same page and Top.
bool CDest::Equals(const CDest& other) const {
    return m_type == other.m_type && m_pageId == other.m_pageId && m_left == other.m_left &&
           m_top == other.m_top && m_right == other.m_right && m_bottom == other.m_bottom &&
           m_zoom == other.m_zoom;
}

CDest CDest::FromElement(XmlNodePtr element) {
    CDest dest;
    if (!element) return dest;
    // Attributes may come in any order, so Type can follow the values; everything is kept in
    // locals until the loop ends.
    int32_t type = kDestXYZ;
    uint32_t pageId = 0;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, zoom = 0.0f;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "Type")
            type = TypeOfName(value, type);
        else if (name == "PageID")
            pageId = ParseU32Text(value);
        else if (name == "Left")
            left = WStringToFloat(value);
        else if (name == "Top")
            top = WStringToFloat(value);
        else if (name == "Right")
            right = WStringToFloat(value);
        else if (name == "Bottom")
            bottom = WStringToFloat(value);
        else if (name == "Zoom")
            zoom = WStringToFloat(value);
    }
    dest.m_pageId = pageId;
    switch (type) {
        case kDestXYZ:
            dest.Set(type, {left, top, zoom, 0.0f});
            break;
        case kDestFitH:
            // Set reads Top from slot 0 for this type: FitH with Top 120 becomes {120, 0, 0, 0},
            // and a Left attribute is dropped.
            dest.Set(type, {top, 0.0f, 0.0f, 0.0f});
            break;
        case kDestFitV:
            dest.Set(type, {left, 0.0f, 0.0f, 0.0f});
            break;
        default:
            // Reached by Fit, which takes none of the four, and by FitR, which takes all.
            dest.Set(type, {left, top, right, bottom});
            break;
    }
    return dest;
}

XmlNodePtr CDest::ToElement(uint32_t pageId) const {
    if (m_type == kDestNone) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Dest");
    // Guards the table lookup below: a type such as 7, which Set stores as it is, yields the bare
    // element.
    if (!element || m_type < kDestXYZ || m_type > kDestFitR) return element;
    const char* typeName = kTypeNames[m_type];
    XmlSetAttributeA(element, "Type", typeName);
    XmlSetAttributeA(element, "PageID", std::to_string(pageId));
    switch (m_type) {
        case kDestXYZ:
            XmlSetAttributeFloat(element, "Left", m_left);
            XmlSetAttributeFloat(element, "Top", m_top);
            XmlSetAttributeFloat(element, "Zoom", m_zoom);
            break;
        case kDestFitH:
            XmlSetAttributeFloat(element, "Top", m_top);
            break;
        case kDestFitV:
            XmlSetAttributeFloat(element, "Left", m_left);
            break;
        case kDestFitR:
            XmlSetAttributeFloat(element, "Left", m_left);
            XmlSetAttributeFloat(element, "Top", m_top);
            XmlSetAttributeFloat(element, "Right", m_right);
            XmlSetAttributeFloat(element, "Bottom", m_bottom);
            break;
        default:
            break;
    }
    return element;
}

}  // namespace XK
