// A draw-parameter resource: line width, join, cap, dash, miter limit,
// relative draw parameter and fill and stroke colours. The present mask
// (DrawParamAttribute bits of ContentLookup.h) records what was given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/CColor.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

// Holds the values of one draw parameter and serves them through IDrawParamValues. A getter
// answers the default when a value was not given, so ask HasAttribute first wherever the
// difference matters.
class CDrawParam : public CResourceObject, public IDrawParamValues {
public:
    CDrawParam() : CResourceObject(kResourceDrawParam) {}
    ~CDrawParam() override = default;

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element) override;

    // True when at least one of the bits passed is set, not only when all of them are.
    bool HasAttribute(uint32_t bits) const override { return (m_mask & bits) != 0; }
    uint32_t GetRelative() const override { return m_relative; }
    float GetLineWidth() const override { return m_lineWidth; }
    int GetJoin() const override { return m_join; }
    int GetCap() const override { return m_cap; }
    float GetMiterLimit() const override { return m_miterLimit; }
    float GetDashOffset() const override { return m_dashOffset; }
    std::vector<float> GetDashPattern() const override { return m_dashPattern; }
    void GetDashPattern(std::vector<float>& out) const { out = m_dashPattern; }
    // The colour stays owned by this object; null when there is none. The pointer dies with the
    // next Reset or parse that replaces the colour.
    CColor* GetFillColor() const override { return m_fillColor.get(); }
    CColor* GetStrokeColor() const override { return m_strokeColor.get(); }

    void SetLineWidth(float width);
    // 0 Miter, 1 Round, 2 Bevel.
    void SetJoin(int join);
    // 0 Butt, 1 Round, 2 Square.
    void SetCap(int cap);
    void SetRelative(uint32_t id);

protected:
    void Reset() override;

private:
    // Makes and parses one colour child with this resource's owner; null on failure.
    std::unique_ptr<CColor> ReadColorChild(XmlNodePtr child) const;

    // Bits of the values that were given; every setter and attribute read that stores a value must
    // raise its bit, or WriteNode leaves the value out.
    uint32_t m_mask = 0;
    uint32_t m_relative = 0;
    float m_lineWidth = 0.353f;
    float m_miterLimit = 10.0f;
    float m_dashOffset = 0;
    std::vector<float> m_dashPattern;
    int m_join = 0;
    int m_cap = 0;
    std::unique_ptr<CColor> m_fillColor;
    std::unique_ptr<CColor> m_strokeColor;
};

}  // namespace XK
