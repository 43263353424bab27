// Axial and radial shadings: a colour whose "AxialShd" or "RadialShd" child
// blends the colours of at least two segments between a start and an end
// point (and, radial, between two radii). CShading holds what both share.
#pragma once

#include <memory>
#include <vector>

#include "ofd/page/CColor.h"

namespace XK {

enum ShadingMapType : int { kMapDirect = 0, kMapRepeat = 1, kMapReflect = 2 };

struct ShadingSegment {
    float position = 0.0f;
    bool positionGiven = false;
};

class CShading : public CColor {
public:
    // The base writes nothing and accepts every element.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;

    int GetMapType() const { return m_mapType; }
    float GetMapUnit() const { return m_mapUnit; }
    int GetExtend() const { return m_extend; }
    void SetExtend(int extend);
    void GetStartPoint(float& x, float& y) const { x = m_startX; y = m_startY; }
    void SetStartPoint(float x, float y);
    void GetEndPoint(float& x, float& y) const { x = m_endX; y = m_endY; }
    void SetEndPoint(float x, float y);

    int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
    // False for an index out of range; the colour is borrowed.
    bool GetSegment(int index, ShadingSegment& segment, CColor*& color) const;
    // A new segment colour of the kind (null, nothing added, for a kind
    // outside 0-5) with this shading as parent, appended for a negative
    // index or one not below the count, else inserted before index.
    CColor* InsertSegment(int kind, float position, int index);

protected:
    explicit CShading(int kind) : CColor(kind) {}

    // Reads the content child named childName (attributes, then segments);
    // false with fewer than two usable segments.
    bool ParseShading(XmlNodePtr element, const char* childName, bool radial);
    void WriteSegments(CSaveContext* context, XmlNodePtr content) const;
    void WritePoints(XmlNodePtr content) const;
    virtual bool ParseRadialAttribute(const std::string&, const std::wstring&) { return false; }

    struct Segment {
        ShadingSegment entry;
        std::unique_ptr<CColor> color;
    };
    int m_mapType = kMapDirect;
    float m_mapUnit = 0.0f;
    int m_extend = 0;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_endX = 0.0f;
    float m_endY = 0.0f;
    std::vector<Segment> m_segments;
};

class CAxialShading : public CShading {
public:
    CAxialShading() : CShading(kColorAxial) {}
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;
};

class CRadiaShading : public CShading {
public:
    CRadiaShading() : CShading(kColorRadial) {}
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;

    float GetStartRadius() const { return m_startRadius; }
    void SetStartRadius(float radius);
    float GetEndRadius() const { return m_endRadius; }
    void SetEndRadius(float radius);
    float GetEccentricity() const { return m_eccentricity; }
    float GetAngle() const { return m_angle; }

protected:
    bool ParseRadialAttribute(const std::string& name, const std::wstring& value) override;

private:
    float m_startRadius = 0.0f;
    float m_endRadius = 0.0f;
    float m_eccentricity = 0.0f;
    float m_angle = 0.0f;
};

}  // namespace XK
