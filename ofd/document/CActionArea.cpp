/*
 * Converts an action area between its XML form and a CPathData. Reading walks the child elements
 * in document order and turns each known command into a call on a fresh path, which replaces the
 * held one once the walk is done. Writing goes over the path's flat point list, where one command
 * may take up to four consecutive entries, and rebuilds one element per command. The two
 * directions must agree on how each command lays out its points, above all for arcs, whose radii,
 * angle and flags are stored as points too.
 */
#include "ofd/document/CActionArea.h"

#include <cmath>
#include <vector>

#include "ofd/document/CActions.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathPoint.h"

namespace XK {

namespace {

constexpr int kPrecision = 6;

// A point attribute counts when its text is not empty; missing numbers
// read as 0.
bool ReadPoint(XmlNodePtr element, const char* name, float& x, float& y) {
    // The outputs are zeroed before the lookup, so a caller that ignores the result still gets (0,
    // 0). A Move without Point1 therefore goes to the origin.
    std::wstring text;
    x = y = 0.0f;
    if (!XmlGetAttribute(element, name, text) || text.empty()) return false;
    ParsePoint(text, x, y);
    return true;
}

// An angle beyond a full turn keeps the remainder of its whole degrees
// (the sign follows the angle); a full turn itself stays.
float NormalizeAngle(float angle) {
    // Infinity and NaN become 0, since fmod could not give a usable remainder for them.
    if (!std::isfinite(angle)) return 0.0f;
    // Truncation comes first, so the fraction is lost beyond a full turn: 725.5 becomes 725 and
    // then 5, and -400.7 becomes -400 and then -40. Within the range, 45.5 is kept as it is.
    if (angle > 360.0f || angle < -360.0f)
        return static_cast<float>(std::fmod(std::trunc(static_cast<double>(angle)), 360.0));
    return angle;
}

// Adds one arc, or a straight line to its end point when the ellipse has no usable size. Nothing
// is added when the end point does not read.
void ReadArc(XmlNodePtr element, CPathData& path) {
    std::wstring text;
    XmlGetAttribute(element, "SweepDirection", text);
    // Only the exact text "false" turns a flag off; other text, "0" included, counts as true.
    const bool sweep = text != L"false";
    XmlGetAttribute(element, "LargeArc", text);
    const bool large = text != L"false";
    XmlGetAttribute(element, "RotationAngle", text);
    const float angle = NormalizeAngle(text.empty() ? 0.0f : WStringToFloat(text));

    float rx = 0.0f, ry = 0.0f;
    // Stays true when EllipseSize is absent, empty or unreadable, which leads to the straight line
    // below.
    bool degenerate = true;
    if (XmlGetAttribute(element, "EllipseSize", text) && !text.empty() &&
        ParseNumberPair(text, rx, ry) > 0) {
        // Radii are taken by size alone: "-5 3" gives 5 and 3, while "5 0" is degenerate because
        // an ellipse with a zero radius has no curve.
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        degenerate = rx == 0.0f || ry == 0.0f;
    }
    float ex = 0.0f, ey = 0.0f;
    XmlGetAttribute(element, "EndPoint", text);
    // Checked after the other attributes but before the path is touched, so a bad end point leaves
    // the path unchanged.
    if (text.empty() || ParsePoint(text, ex, ey) != 1) return;
    if (degenerate)
        path.LineTo(ex, ey);
    else
        path.ArcTo(rx, ry, angle, large ? 1.0f : 0.0f, sweep ? 1.0f : 0.0f, ex, ey);
}

// Maps one child element to one path call by its local name; an unknown name adds nothing. The
// last point of a curve is required, while a missing control point lowers the degree of the curve
// instead of dropping it.
void ReadCommand(XmlNodePtr child, const std::string& name, CPathData& path) {
    // Needs no initial values, because ReadPoint sets both outputs before it can fail.
    float x1, y1, x2, y2, x3, y3;
    if (name == "Move") {
        ReadPoint(child, "Point1", x1, y1);
        path.MoveTo(x1, y1);
    } else if (name == "Line") {
        ReadPoint(child, "Point1", x1, y1);
        path.LineTo(x1, y1);
    } else if (name == "QuadraticBezier") {
        const bool has1 = ReadPoint(child, "Point1", x1, y1);
        // Without an end point there is nowhere to draw to, so the command is skipped. Without
        // Point1 alone it becomes a line to Point2.
        if (!ReadPoint(child, "Point2", x2, y2)) return;
        if (has1)
            path.QuadTo(x1, y1, x2, y2);
        else
            path.LineTo(x2, y2);
    } else if (name == "CubicBezier") {
        const bool has1 = ReadPoint(child, "Point1", x1, y1);
        const bool has2 = ReadPoint(child, "Point2", x2, y2);
        if (!ReadPoint(child, "Point3", x3, y3)) return;
        // With both control points this is a cubic; with just one, that point serves as the
        // control of a quadratic curve, and with none a line to Point3 remains.
        if (has1 && has2)
            path.BezierTo(x1, y1, x2, y2, x3, y3);
        else if (has1)
            path.QuadTo(x1, y1, x3, y3);
        else if (has2)
            path.QuadTo(x2, y2, x3, y3);
        else
            path.LineTo(x3, y3);
    } else if (name == "Arc") {
        ReadArc(child, path);
    } else if (name == "Close") {
        path.ClosePath();
    }
}

// Returns the new child already attached to the area, which then owns it. If attaching fails the
// element is freed here, as nothing else holds it, and null is returned.
XmlNodePtr AppendCommand(XmlNodePtr area, const char* name) {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, name);
    if (element && !XmlAppendChild(area, element)) {
        XmlFreeNode(element);
        return nullptr;
    }
    return element;
}

void SetPoint(XmlNodePtr element, const char* name, const CPathPoint& point) {
    XmlSetAttribute(element, name, PointToWString(point.x, point.y, kPrecision));
}

}  // namespace

CActionArea::CActionArea(CActions* owner) : m_owner(owner) {}

// Defined here because the header only forward-declares CPathData, and the unique_ptr needs the
// complete type to delete it.
CActionArea::~CActionArea() = default;

bool CActionArea::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    float sx = 0.0f, sy = 0.0f;
    ReadPoint(element, "Start", sx, sy);
    // Built without an owner, so that reading sends no notices.
    auto path = std::make_unique<CPathData>();
    // The start must be set before the commands are read, since a first Line or curve continues
    // from it.
    path->StartAt(sx, sy);
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        ReadCommand(child, XmlGetNodeName(child), *path);
    }
    // Attached after the last command and before the path is published, so later edits are
    // reported. Owner and kind are copied from the list now; a later SetOwner on the list does not
    // reach this path.
    if (m_owner) path->SetOwner(m_owner->GetOwner(), m_owner->GetOwnerKind());
    m_path = std::move(path);
    return true;
}

XmlNodePtr CActionArea::WriteNode(CSaveContext* /*context*/, const std::string& /*name*/) {
    XmlNodePtr area = XmlNewPrefixedElement(kOfdPrefix, "Area");
    if (!area || !m_path) return area;
    float sx = 0.0f, sy = 0.0f;
    m_path->GetStartPoint(sx, sy);
    XmlSetAttribute(area, "Start", PointToWString(sx, sy, kPrecision));

    const std::vector<CPathPoint>& points = m_path->GetPoints();
    const size_t count = points.size();
    // Here i stands on the first point of a command. Each multi-point case adds the extra points
    // it used, and the loop's own step then moves to the next command.
    for (size_t i = 0; i < count; ++i) {
        const CPathPoint& point = points[i];
        switch (point.type) {
            case kPathMoveTo:
                SetPoint(AppendCommand(area, "Move"), "Point1", point);
                break;
            case kPathLineTo:
                SetPoint(AppendCommand(area, "Line"), "Point1", point);
                break;
            case kPathQuadTo: {
                // A command whose points would run past the end of the list is left out, which
                // keeps the index accesses below in range.
                if (i + 1 >= count) break;
                XmlNodePtr element = AppendCommand(area, "QuadraticBezier");
                SetPoint(element, "Point1", point);
                SetPoint(element, "Point2", points[i + 1]);
                i += 1;
                break;
            }
            case kPathBezierTo: {
                if (i + 2 >= count) break;
                XmlNodePtr element = AppendCommand(area, "CubicBezier");
                SetPoint(element, "Point1", point);
                SetPoint(element, "Point2", points[i + 1]);
                SetPoint(element, "Point3", points[i + 2]);
                i += 2;
                break;
            }
            case kPathArcTo: {
                if (i + 3 >= count) break;
                XmlNodePtr element = AppendCommand(area, "Arc");
                // An arc takes four entries: the radii, then (angle, large flag), then the sweep
                // flag in x, then the end point. With i at 4 these are points 4 to 7, and the next
                // command starts at 8.
                const CPathPoint& flags = points[i + 1];
                SetPoint(element, "EllipseSize", point);
                XmlSetAttribute(element, "RotationAngle", FloatToWString(kPrecision, flags.x));
                XmlSetAttributeA(element, "LargeArc", flags.y == 0.0f ? "false" : "true");
                XmlSetAttributeA(element, "SweepDirection",
                                 points[i + 2].x == 0.0f ? "false" : "true");
                SetPoint(element, "EndPoint", points[i + 3]);
                i += 3;
                break;
            }
            case kPathClose:
                AppendCommand(area, "Close");
                break;
            default:
                break;
        }
    }
    return area;
}

}  // namespace XK
