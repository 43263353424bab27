/*
 * Reads and writes shadings made of coloured points, in a free form and in a lattice form. Both go
 * through the same Parse and Write, where the lattice flag chooses between a row length for the
 * whole shading and an edge flag per point. Each point owns its colour, and a background colour
 * may be added. Colours are adopted before they are parsed.
 */
#include "ofd/page/CGouraudShading.h"

#include "ofd/page/ContentText_p.h"

namespace XK {

namespace {

// Null when the Color child is missing or itself holds colour content, so a point's colour cannot
// be another pattern or shading.
XmlNodePtr PlainColorChild(XmlNodePtr holder) {
    XmlNodePtr color = XmlFindFirstChild(holder, "Color");
    return (color && !HasColorContentChild(color)) ? color : nullptr;
}

}  // namespace

// On false, point and color are left untouched. The colour handed out stays owned by the shading.
bool CGouraudShading::GetPoint(int index, GouraudPoint& point, CColor*& color) const {
    if (index < 0 || index >= GetPointCount()) return false;
    point = m_points[static_cast<size_t>(index)].entry;
    color = m_points[static_cast<size_t>(index)].color.get();
    return true;
}

bool CGouraudShading::ParseNode(XmlNodePtr element, bool) {
    SetColorKind(kColorGouraud);
    return Parse(element, "GouraudShd", false);
}

XmlNodePtr CGouraudShading::WriteNode(CSaveContext* context, const std::string& name) {
    return Write(context, name, false);
}

bool CGouraudShading::Parse(XmlNodePtr element, const char* childName, bool lattice) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(element));
    ParseColorAttributes(element, false);
    XmlNodePtr content = XmlFindFirstChild(element, childName);
    // An element without the shading child is accepted with its colour attributes alone; points
    // held before stay.
    if (!content) return true;
    std::wstring value;
    if (XmlGetAttribute(content, "Extend", value)) {
        SetPresent(kShadingExtend);
        m_extend = ReadContentInt(value);
    }
    if (lattice && XmlGetAttribute(content, "VerticesPerRow", value)) {
        SetPresent(kShadingVerticesPerRow);
        m_verticesPerRow = ReadContentInt(value);
    }
    // Points are gathered first and built later, so a shading with too few of them fails before
    // m_points is cleared.
    std::vector<XmlNodePtr> taken;
    XmlChildIteratorPtr it(XmlNewChildIterator(content));
    for (XmlNodePtr child = XmlChildIteratorNext(it.get()); child; child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == "Point" && PlainColorChild(child)) {
            taken.push_back(child);
        } else if (name == "BackColor" && !m_backColor) {
            // The first BackColor that parses is kept. One that fails leaves m_backColor empty, so
            // a later one can still take its place.
            std::unique_ptr<CColor> back = CreateColorFromNode(child);
            if (!back) continue;
            Adopt(*back);
            if (back->ParseNode(child, false)) m_backColor = std::move(back);
        }
    }
    // Only points with a plain colour count: of three points, one without Color, two remain and
    // pass; of two such points one remains and the parse fails.
    if (taken.size() < 2) return false;
    m_points.clear();
    for (XmlNodePtr pointNode : taken) {
        Point point;
        if (XmlGetAttribute(pointNode, "X", value)) point.entry.x = ReadContentNumber(value);
        if (XmlGetAttribute(pointNode, "Y", value)) point.entry.y = ReadContentNumber(value);
        if (XmlGetAttribute(pointNode, "EdgeFlag", value)) {
            point.entry.edgeFlag = ReadContentInt(value);
            // Tells EdgeFlag="0" from no flag at all, as both leave the same number; Write repeats
            // only a flag that was given.
            point.entry.edgeFlagGiven = true;
        }
        XmlNodePtr colorNode = PlainColorChild(pointNode);
        point.color = CreateColorFromNode(colorNode);
        // A point whose colour cannot be made or parsed is dropped whole, not kept without colour.
        if (!point.color) continue;
        Adopt(*point.color);
        if (!point.color->ParseNode(colorNode, false)) continue;
        m_points.push_back(std::move(point));
    }
    return true;
}

XmlNodePtr CGouraudShading::Write(CSaveContext* context, const std::string& name, bool lattice) const {
    if (name.empty()) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name);
    if (!element) return nullptr;
    WriteColorAttributes(context, element, false);
    XmlNodePtr content = XmlNewPrefixedElement("ofd", lattice ? "LaGouraudShd" : "GouraudShd");
    // The lattice form writes its row length even when none was read, unlike Extend below, which
    // must have been given and be 0 or 1: Extend="2" is kept in memory but not written.
    if (lattice) XmlSetAttributeInt(content, "VerticesPerRow", m_verticesPerRow);
    if (HasAttribute(kShadingExtend) && (m_extend == 0 || m_extend == 1)) XmlSetAttributeInt(content, "Extend", m_extend);
    for (const Point& point : m_points) {
        XmlNodePtr node = XmlNewPrefixedElement("ofd", "Point");
        SetContentFloat(node, "X", point.entry.x);
        SetContentFloat(node, "Y", point.entry.y);
        // In a lattice the row length already orders the points, so an edge flag that was read is
        // not written.
        if (!lattice && point.entry.edgeFlagGiven) XmlSetAttributeInt(node, "EdgeFlag", point.entry.edgeFlag);
        if (point.color) {
            if (XmlNodePtr color = point.color->WriteNode(context, "Color")) XmlAppendChild(node, color);
        }
        XmlAppendChild(content, node);
    }
    if (m_backColor) {
        if (XmlNodePtr back = m_backColor->WriteNode(context, "BackColor")) XmlAppendChild(content, back);
    }
    XmlAppendChild(element, content);
    return element;
}

bool CLaGouraudShading::ParseNode(XmlNodePtr element, bool) {
    SetColorKind(kColorLaGouraud);
    // The lattice flag is what makes Parse look for VerticesPerRow; WriteNode has to pass the same
    // flag, or the element would be written in the free form.
    return Parse(element, "LaGouraudShd", true);
}

XmlNodePtr CLaGouraudShading::WriteNode(CSaveContext* context, const std::string& name) {
    return Write(context, name, true);
}

}  // namespace XK
