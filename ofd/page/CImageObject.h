// An image object ("ImageObject") or a video placeholder ("VideoObject"):
// a multimedia resource drawn into the object's Boundary under its CTM,
// with an optional substitute image, image mask, border and blend mode. The
// kept element name decides the kind: exactly "VideoObject" is a video,
// anything else an image.
//
// A video read without a CTM gets one that scales the unit square onto its
// Boundary (Boundary width, 0, 0, Boundary height, 0, 0), so that it fills
// it. The reader records Stroke, Fill, StrokeColor and FillColor as present
// but keeps no value for them and never writes them.
//
// Ownership and threads as CGraphicUnit; the object owns its border.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/page/CBorder.h"
#include "ofd/page/CGraphicUnit.h"

namespace XK {

// Blend modes (the codes of the render engine's blend modes); 0 is normal
// and is never written.
enum BlendMode : int {
    kBlendNormal = 0,
    kBlendMultiply = 1,
    kBlendScreen = 2,
    kBlendOverlay = 3,
    kBlendDarken = 4,
    kBlendLighten = 5,
    kBlendColorDodge = 6,
    kBlendColorBurn = 7,
    kBlendHardLight = 8,
    kBlendSoftLight = 9,
    kBlendDifference = 10,
    kBlendExclusion = 11,
    kBlendHue = 21,
    kBlendSaturation = 22,
    kBlendColor = 23,
    kBlendLuminosity = 24,
};

// The name of a blend mode ("Multiply" ...); empty for 0 and for codes
// without a name.
std::wstring GetBlendModeName(int code);
// The code whose name equals the text exactly; 0 for any other text.
int BlendModeFromName(const std::wstring& name);

class CImageObject : public CGraphicUnit {
public:
    CImageObject() : CGraphicUnit(kObjectImage) {}
    ~CImageObject() override;

    static std::unique_ptr<CImageObject> Create() { return std::make_unique<CImageObject>(); }

    // "ofd:VideoObject" for a video, else "ofd:ImageObject" (the name
    // argument is not used): the common attributes, ResourceID,
    // Substitution and ImageMask when not 0 (mapped as resources under an
    // ID map), BlendMode when it has a name, then Actions, Clips, Border.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Only an "ImageObject" element (a "VideoObject" is refused): reset, then
    // ParseNode. FromXmlString the same from text.
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    // Reads an "ImageObject" or "VideoObject" element; true at once while
    // parsed, false for a null node.
    bool ParseNode(XmlNodePtr node) override;

    // The kept element name is "VideoObject".
    bool IsVideo() const { return GetElementName() == "VideoObject"; }

    uint32_t GetResourceID() const { return m_resourceID; }
    // Stores the ID and marks ResourceID present; notifies only a change.
    void SetResourceID(uint32_t id);
    uint32_t GetSubstitution() const { return m_substitution; }
    uint32_t GetImageMask() const { return m_imageMask; }
    // Stores the ID (no present bit); notifies only a change.
    void SetImageMask(uint32_t id);
    int GetBlendMode() const { return m_blendMode; }
    // Borrowed; null when the image has none.
    CBorder* GetBorder() const { return m_border.get(); }

private:
    void ResetImage();

    uint32_t m_resourceID = 0;
    uint32_t m_substitution = 0;
    uint32_t m_imageMask = 0;
    std::unique_ptr<CBorder> m_border;
    int m_blendMode = kBlendNormal;
};

}  // namespace XK
