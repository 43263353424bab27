/*
 * Reads, edits and writes gradient colours. The ParseNode of each subclass sets the colour kind
 * and hands the element to ParseShading, which fills the shared fields and the segment list; its
 * WriteNode rebuilds the element from those same fields. Parsing and the setters record a presence
 * bit for an attribute, and the writers consult these bits for most optional attributes. The
 * setters and InsertSegment also call MarkModified, so an edit is reported as well as stored.
 */
#include "ofd/page/CShading.h"

#include "ofd/page/ContentText_p.h"

namespace XK {

namespace {

// Null for a number outside the three map types; the axial writer then leaves MapType out.
const wchar_t* MapTypeName(int type) {
    switch (type) {
        case kMapDirect: return L"Direct";
        case kMapRepeat: return L"Repeat";
        case kMapReflect: return L"Reflect";
        default: return nullptr;
    }
}

// A segment or point is taken only with a plain "Color" child.
XmlNodePtr PlainColorChild(XmlNodePtr holder) {
    // Only the first "Color" child is looked at. When HasColorContentChild holds for it the result
    // is null, even if a second, plain one follows.
    XmlNodePtr color = XmlFindFirstChild(holder, "Color");
    return (color && !HasColorContentChild(color)) ? color : nullptr;
}

}  // namespace

XmlNodePtr CShading::WriteNode(CSaveContext*, const std::string&) { return nullptr; }

bool CShading::ParseNode(XmlNodePtr, bool) { return true; }

// The value is kept without a range check, but both writers output Extend only from 0 to 3: after
// SetExtend(5), GetExtend gives 5 and no attribute is written.
void CShading::SetExtend(int extend) {
    SetPresent(kShadingExtend);
    if (extend != m_extend) {
        m_extend = extend;
        MarkModified(true);
    }
}

// The two coordinates count as one value, so a change of both is reported once. The presence bit
// does not decide about output here, since WritePoints writes both points in any case.
void CShading::SetStartPoint(float x, float y) {
    SetPresent(kShadingStartPoint);
    if (x != m_startX || y != m_startY) {
        m_startX = x;
        m_startY = y;
        MarkModified(true);
    }
}

void CShading::SetEndPoint(float x, float y) {
    SetPresent(kShadingEndPoint);
    if (x != m_endX || y != m_endY) {
        m_endX = x;
        m_endY = y;
        MarkModified(true);
    }
}

// On false, segment and color are left untouched, so the caller must test the result before using
// them. The pointer outlives an InsertSegment, which moves only the owning pointers, but not a
// ParseShading that gets as far as replacing the list.
bool CShading::GetSegment(int index, ShadingSegment& segment, CColor*& color) const {
    if (index < 0 || index >= GetSegmentCount()) return false;
    segment = m_segments[static_cast<size_t>(index)].entry;
    color = m_segments[static_cast<size_t>(index)].color.get();
    return true;
}

CColor* CShading::InsertSegment(int kind, float position, int index) {
    std::unique_ptr<CColor> color = CreateColor(kind);
    if (!color) return nullptr;
    Adopt(*color);
    // Taken before the move below, which leaves the local owner null. The list owns the colour
    // from then on.
    CColor* result = color.get();
    // The position counts as given even when it is 0, so the writer outputs it.
    Segment segment{{position, true}, std::move(color)};
    if (index < 0 || index >= GetSegmentCount()) m_segments.push_back(std::move(segment));
    else m_segments.insert(m_segments.begin() + index, std::move(segment));
    MarkModified(true);
    return result;
}

// Shared reader of both kinds. An element without the content child is accepted, and the shading
// fields and segments then stay as they were.
bool CShading::ParseShading(XmlNodePtr element, const char* childName, bool radial) {
    if (XmlGetNodeType(element) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(element));
    // General colour attributes sit on the outer element, while the shading's own attributes and
    // segments sit on the content child.
    ParseColorAttributes(element, false);
    XmlNodePtr content = XmlFindFirstChild(element, childName);
    if (!content) return true;
    std::string name;
    std::wstring value;
    // The loop has no step of its own: XmlNextAttribute fills name and value and also moves on to
    // the next attribute.
    for (XmlAttrPtr a = XmlGetFirstAttribute(content); XmlNextAttribute(a, name, value);) {
        if (name == "MapType") {
            // The bit is set before the text is compared. An unknown text therefore counts as
            // present and keeps the earlier map type, which is Direct on a new shading.
            SetPresent(kShadingMapType);
            if (value == L"Direct") m_mapType = kMapDirect;
            else if (value == L"Repeat") m_mapType = kMapRepeat;
            else if (value == L"Reflect") m_mapType = kMapReflect;
        } else if (name == "MapUnit") {
            SetPresent(kShadingMapUnit);
            m_mapUnit = ReadContentNumber(value);
        } else if (name == "Extend") {
            // Stored as read, whatever the number; the range is applied when writing.
            SetPresent(kShadingExtend);
            m_extend = ReadContentInt(value);
        } else if (name == "StartPoint") {
            SetPresent(kShadingStartPoint);
            ParsePoint(value, m_startX, m_startY);
            MakeFinite(m_startX);
            MakeFinite(m_startY);
        } else if (name == "EndPoint") {
            SetPresent(kShadingEndPoint);
            ParsePoint(value, m_endX, m_endY);
            MakeFinite(m_endX);
            MakeFinite(m_endY);
        } else if (radial) {
            // The result is not used, so a name that the radial class does not know is ignored. An
            // axial shading does not get here and skips radius attributes.
            ParseRadialAttribute(name, value);
        }
    }
    // Candidates are collected first, so that an element with too few of them is refused before
    // the present segments are cleared. With one plain segment and one lacking a "Color", taken
    // holds 1 entry and the old list survives, though the attributes above have already been
    // stored.
    std::vector<XmlNodePtr> taken;
    XmlChildIteratorPtr it(XmlNewChildIterator(content));
    for (XmlNodePtr child = XmlChildIteratorNext(it.get()); child; child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) == kXmlElementNode && XmlGetNodeName(child) == "Segment" &&
            PlainColorChild(child))
            taken.push_back(child);
    }
    if (taken.size() < 2) return false;
    m_segments.clear();
    for (XmlNodePtr segmentNode : taken) {
        Segment segment;
        std::wstring position;
        // Without a Position the flag stays false, and the writer leaves the attribute out instead
        // of inventing a 0.
        if (XmlGetAttribute(segmentNode, "Position", position)) {
            segment.entry.position = ReadContentNumber(position);
            segment.entry.positionGiven = true;
        }
        // Not null here, because the first pass took only nodes for which this same call found a
        // colour.
        XmlNodePtr colorNode = PlainColorChild(segmentNode);
        segment.color = CreateColorFromNode(colorNode);
        if (!segment.color) continue;
        // The colour gets its parent before it is parsed. One that cannot be created or parsed
        // drops only its own segment, and the loop goes on with the next.
        Adopt(*segment.color);
        if (!segment.color->ParseNode(colorNode, false)) continue;
        m_segments.push_back(std::move(segment));
    }
    return true;
}

// Both points are written whatever the presence bits say, so a shading whose points were not set
// gets its zeros.
void CShading::WritePoints(XmlNodePtr content) const {
    XmlSetAttribute(content, "StartPoint", PointToWString(m_startX, m_startY, 6));
    XmlSetAttribute(content, "EndPoint", PointToWString(m_endX, m_endY, 6));
}

// Segments keep their list order. A segment whose colour writes no node is still output, without a
// colour child.
void CShading::WriteSegments(CSaveContext* context, XmlNodePtr content) const {
    for (const Segment& segment : m_segments) {
        XmlNodePtr node = XmlNewPrefixedElement("ofd", "Segment");
        if (segment.entry.positionGiven) SetContentFloat(node, "Position", segment.entry.position);
        if (segment.color) {
            if (XmlNodePtr color = segment.color->WriteNode(context, "Color")) XmlAppendChild(node, color);
        }
        XmlAppendChild(content, node);
    }
}

// ---- axial --------------------------------------------------------------------------

bool CAxialShading::ParseNode(XmlNodePtr element, bool) {
    // Set before parsing, so the kind is axial even when ParseShading returns false.
    SetColorKind(kColorAxial);
    return ParseShading(element, "AxialShd", false);
}

// The name is that of the outer element and comes from the caller, as WriteSegments passes
// "Color". The finished element is returned unattached, for the caller to append.
XmlNodePtr CAxialShading::WriteNode(CSaveContext* context, const std::string& name) {
    if (name.empty()) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name);
    if (!element) return nullptr;
    WriteColorAttributes(context, element, false);
    XmlNodePtr content = XmlNewPrefixedElement("ofd", "AxialShd");
    // MapType depends on the presence bit, so a "Direct" that was read is written again; the
    // radial writer differs in this.
    if (HasAttribute(kShadingMapType)) {
        if (const wchar_t* type = MapTypeName(m_mapType)) XmlSetAttribute(content, "MapType", type);
    }
    if (HasAttribute(kShadingMapUnit)) SetContentFloat(content, "MapUnit", m_mapUnit);
    if (HasAttribute(kShadingExtend) && m_extend >= 0 && m_extend <= 3) XmlSetAttributeInt(content, "Extend", m_extend);
    WritePoints(content);
    WriteSegments(context, content);
    XmlAppendChild(element, content);
    return element;
}

// ---- radial -------------------------------------------------------------------------

void CRadiaShading::SetStartRadius(float radius) {
    // Needed for output: without this bit the radial writer leaves StartRadius out.
    SetPresent(kShadingStartRadius);
    if (radius != m_startRadius) {
        m_startRadius = radius;
        MarkModified(true);
    }
}

void CRadiaShading::SetEndRadius(float radius) {
    SetPresent(kShadingEndRadius);
    if (radius != m_endRadius) {
        m_endRadius = radius;
        MarkModified(true);
    }
}

// Called by ParseShading for names it does not handle itself. True means the name was taken and
// its value stored with its presence bit.
bool CRadiaShading::ParseRadialAttribute(const std::string& name, const std::wstring& value) {
    if (name == "StartRadius") {
        SetPresent(kShadingStartRadius);
        m_startRadius = ReadContentNumber(value);
    } else if (name == "EndRadius") {
        SetPresent(kShadingEndRadius);
        m_endRadius = ReadContentNumber(value);
    } else if (name == "Eccentricity") {
        SetPresent(kShadingEccentricity);
        m_eccentricity = ReadContentNumber(value);
    } else if (name == "Angle") {
        SetPresent(kShadingAngle);
        m_angle = ReadContentNumber(value);
    } else {
        return false;
    }
    return true;
}

bool CRadiaShading::ParseNode(XmlNodePtr element, bool) {
    SetColorKind(kColorRadial);
    return ParseShading(element, "RadialShd", true);
}

// Follows the axial writer, with the radial attributes added and a different rule for MapType.
XmlNodePtr CRadiaShading::WriteNode(CSaveContext* context, const std::string& name) {
    if (name.empty()) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name);
    if (!element) return nullptr;
    WriteColorAttributes(context, element, false);
    XmlNodePtr content = XmlNewPrefixedElement("ofd", "RadialShd");
    // Direct is the default and is left out whatever was read.
    if (m_mapType == kMapRepeat || m_mapType == kMapReflect)
        XmlSetAttribute(content, "MapType", MapTypeName(m_mapType));
    if (HasAttribute(kShadingMapUnit)) SetContentFloat(content, "MapUnit", m_mapUnit);
    if (HasAttribute(kShadingEccentricity)) SetContentFloat(content, "Eccentricity", m_eccentricity);
    if (HasAttribute(kShadingAngle)) SetContentFloat(content, "Angle", m_angle);
    if (HasAttribute(kShadingExtend) && m_extend >= 0 && m_extend <= 3) XmlSetAttributeInt(content, "Extend", m_extend);
    WritePoints(content);
    if (HasAttribute(kShadingStartRadius)) SetContentFloat(content, "StartRadius", m_startRadius);
    // Written without a presence test, unlike StartRadius, so an end radius that was not set
    // appears as 0.
    SetContentFloat(content, "EndRadius", m_endRadius);
    WriteSegments(context, content);
    XmlAppendChild(element, content);
    return element;
}

}  // namespace XK
