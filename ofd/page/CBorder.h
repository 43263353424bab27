// The "Border" child of an image object: line width, corner radii, dash and
// colour of the frame drawn around the image.
//
// Reading sets one present bit per attribute met; writing writes the
// attributes whose bit is set, except the dash pattern, which is written
// whenever the list is not empty. The border owns its colour; the image is
// borrowed (it owns the border).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CColor;
class CImageObject;

enum BorderAttribute : uint32_t {
    kBorderLineWidth = 0x1,
    kBorderHorizonalCornerRadius = 0x2,
    kBorderVerticalCornerRadius = 0x4,
    kBorderDashOffset = 0x8,
    kBorderDashPattern = 0x10,
};

class CBorder : public CSerialObject {
public:
    static constexpr float kDefaultLineWidth = 0.353f;

    CBorder();
    ~CBorder() override;
    CBorder(const CBorder&) = delete;
    CBorder& operator=(const CBorder&) = delete;

    // A new border at the defaults, without image.
    static std::unique_ptr<CBorder> Create();

    // "ofd:Border" (the name argument is not used).
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // A border is read only through ParseNode: false.
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    XmlNodePtr CreateNode(const std::string& name) override;
    std::string ToXmlString(const std::string& name) override;

    // The attributes (unknown ones ignored without a report) and the first
    // "BorderColor" child. False only for a null node.
    bool ParseNode(XmlNodePtr node);

    void SetImage(CImageObject* image) { m_image = image; }
    CImageObject* GetImage() const { return m_image; }

    float GetLineWidth() const { return m_lineWidth; }
    float GetHorizonalCornerRadius() const { return m_horizontalRadius; }
    float GetVerticalCornerRadius() const { return m_verticalRadius; }
    float GetDashOffset() const { return m_dashOffset; }
    const std::vector<float>& GetDashPattern() const { return m_dashPattern; }
    // Borrowed; null when the border has none.
    CColor* GetBorderColor() const { return m_color.get(); }
    bool HasAttribute(uint32_t bits) const { return (m_mask & bits) != 0; }

private:
    CImageObject* m_image = nullptr;
    float m_lineWidth = kDefaultLineWidth;
    float m_horizontalRadius = 0.0f;
    float m_verticalRadius = 0.0f;
    float m_dashOffset = 0.0f;
    std::vector<float> m_dashPattern;
    std::unique_ptr<CColor> m_color;
    uint32_t m_mask = 0;
};

}  // namespace XK
