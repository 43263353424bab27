// Gouraud shadings: a colour whose "GouraudShd" (free triangles) or
// "LaGouraudShd" (a lattice of VerticesPerRow columns) child interpolates
// the colours of at least two points, with an optional BackColor.
#pragma once

#include <memory>
#include <vector>

#include "ofd/page/CColor.h"

namespace XK {

struct GouraudPoint {
    float x = 0.0f;
    float y = 0.0f;
    int edgeFlag = 0;
    bool edgeFlagGiven = false;
};

class CGouraudShading : public CColor {
public:
    CGouraudShading() : CColor(kColorGouraud) {}

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;

    int GetExtend() const { return m_extend; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // False for an index out of range; the colour is borrowed.
    bool GetPoint(int index, GouraudPoint& point, CColor*& color) const;
    CColor* GetBackColor() const { return m_backColor.get(); }

protected:
    explicit CGouraudShading(int kind) : CColor(kind) {}
    bool Parse(XmlNodePtr element, const char* childName, bool lattice);
    XmlNodePtr Write(CSaveContext* context, const std::string& name, bool lattice) const;

    int m_verticesPerRow = 0;

private:
    struct Point {
        GouraudPoint entry;
        std::unique_ptr<CColor> color;
    };
    int m_extend = 0;
    std::unique_ptr<CColor> m_backColor;
    std::vector<Point> m_points;
};

class CLaGouraudShading : public CGouraudShading {
public:
    CLaGouraudShading() : CGouraudShading(kColorLaGouraud) {}

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;

    int GetVerticesPerRow() const { return m_verticesPerRow; }
};

}  // namespace XK
