// Colours of page content: the "FillColor", "StrokeColor", segment "Color"
// and "BackColor" elements. CColor holds the plain part (Value or palette
// Index in a colour space, Alpha) and its evaluation; a content child makes
// the colour a tiling pattern (CPattern) or a shading (CAxialShading,
// CRadiaShading, CGouraudShading, CLaGouraudShading).
//
// Evaluation looks the colour space up through the owner (the page's
// resources, then the document's; ColorSpace 0 means the parent shading's,
// else the document's default), reads the Value or the palette entry and
// caches the packed result: gray g, RGB 0x00RRGGBB, CMYK 0xCCMMYYKK. A
// colour that cannot be evaluated gives the default the caller picks (black
// or white); evaluated without the black default it also becomes fully
// transparent and stays so.
//
// Ownership: exactly one holder (a graphic object, a draw parameter, a
// shading) owns a colour; owner, layer and parent are borrowed. Used on its
// document's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

// A cached value that renderers on several threads may work out and store
// at once (each stores the same value): stored with release and read with
// acquire, so a reader that sees one stored value sees the stores made
// before it; copied by value.
template <typename T>
class SharedCacheValue {
public:
    SharedCacheValue(T value = T{}) : m_value(value) {}
    SharedCacheValue(const SharedCacheValue& other) : m_value(other.m_value.load(std::memory_order_acquire)) {}
    SharedCacheValue& operator=(const SharedCacheValue& other) {
        m_value.store(other.m_value.load(std::memory_order_acquire), std::memory_order_release);
        return *this;
    }
    SharedCacheValue& operator=(T value) {
        m_value.store(value, std::memory_order_release);
        return *this;
    }
    operator T() const { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<T> m_value;
};

enum ColorKind : int {
    kColorPlain = 0,
    kColorPattern = 1,
    kColorAxial = 2,
    kColorRadial = 3,
    kColorGouraud = 4,
    kColorLaGouraud = 5,
};

// Present bits of colours.
enum ColorAttribute : uint32_t {
    kColorValue = 0x1,
    kColorSpaceAttr = 0x2,
    kColorIndex = 0x4,
    kColorAlpha = 0x8,
    kPatternWidth = 0x10,
    kPatternHeight = 0x20,
    kPatternXStep = 0x40,
    kPatternYStep = 0x80,
    kPatternReflectMethod = 0x100,
    kPatternRelativeTo = 0x200,
    kPatternCTM = 0x400,
    kPatternThumbnail = 0x800,
    kShadingMapType = 0x1000,
    kShadingMapUnit = 0x10000,
    kShadingExtend = 0x20000,
    kShadingStartPoint = 0x40000,
    kShadingEndPoint = 0x80000,
    kShadingStartRadius = 0x100000,
    kShadingEndRadius = 0x200000,
    kShadingEccentricity = 0x400000,
    kShadingAngle = 0x800000,
    kShadingVerticesPerRow = 0x1000000,
};

class CColor : public CSerialObject {
public:
    ~CColor() override = default;
    CColor(const CColor&) = delete;
    CColor& operator=(const CColor&) = delete;

    // The element "ofd:" + name; null for the base class and, for patterns
    // and shadings, for an empty name.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Reads the element (the flag is not used); the base refuses every
    // element.
    virtual bool ParseNode(XmlNodePtr element, bool flag);

    void SetOwner(void* owner, int ownerKind) {
        m_owner = owner;
        m_ownerKind = ownerKind;
    }
    void* GetOwner() const { return m_owner; }
    int GetOwnerKind() const { return m_ownerKind; }
    void SetLayer(ILayerLink* layer) { m_layer = layer; }
    ILayerLink* GetLayer() const { return m_layer; }
    void SetParent(CColor* parent) { m_parent = parent; }
    CColor* GetParent() const { return m_parent; }
    // The owner's notice by owner kind; no layer flag.
    void MarkModified(bool flag);

    int GetColorKind() const { return m_colorKind; }
    bool IsPlain() const { return m_colorKind == kColorPlain; }
    bool HasAttribute(uint32_t mask) const { return (m_mask & mask) != 0; }
    uint32_t GetColorSpaceID() const { return m_colorSpace; }
    const std::wstring& GetValue() const { return m_value; }
    int GetIndex() const { return m_index; }
    // The stored Alpha.
    uint8_t GetAlpha() const { return m_alpha; }
    void SetAlpha(uint8_t alpha);
    // A change also drops the cached evaluation.
    void SetColorSpace(uint32_t id);
    // Stores the colour in the colour space's type (gray, RGB or CMYK), as
    // the cached value and as the Value text.
    void SetRGB(int red, int green, int blue);

    // Evaluated values (each evaluates first).
    uint32_t GetGray(bool blackDefault);
    uint32_t GetRGB(bool blackDefault);
    uint32_t GetARGB(bool blackDefault);
    uint32_t GetCMYK(bool blackDefault);
    uint8_t GetEvaluatedAlpha(bool blackDefault);
    // 1 when the colour cannot be evaluated, 0 when it can.
    int IsUnusable(bool blackDefault);
    // Evaluates once (until SetColorSpace) and returns the colour-space type:
    // 1 gray, 2 RGB (also without colour space), 3 CMYK.
    int Evaluate(bool blackDefault);

    // The colour-space resource for an ID as described above; null when none.
    const IColorSpaceValues* FindColorSpace(uint32_t id) const;
    static const IColorSpaceValues* FindColorSpaceIn(IResourceLookup* list, uint32_t id);

protected:
    explicit CColor(int colorKind) : m_colorKind(colorKind) {}

    void SetColorKind(int kind) { m_colorKind = kind; }
    void SetPresent(uint32_t bits) { m_mask |= bits; }
    // "ColorSpace" and "Alpha" of an element (and, for plain colours, "Value"
    // and "Index").
    void ParseColorAttributes(XmlNodePtr element, bool plain);
    // "ColorSpace" (mapped under an ID map; for plain colours without one,
    // the colour space found for 0) and "Alpha".
    void WriteColorAttributes(CSaveContext* context, XmlNodePtr element, bool plain) const;
    // Gives a colour made for this one (segment, point, back colour) its
    // holder.
    void Adopt(CColor& child);

private:
    const IColorSpaceValues* FindColorSpaceResolved(uint32_t id, uint32_t& resolved) const;
    bool ConvertValue(const IColorSpaceValues* space, int type, bool blackDefault, uint32_t& value) const;

    void* m_owner = nullptr;
    int m_ownerKind = 0;
    ILayerLink* m_layer = nullptr;
    CColor* m_parent = nullptr;
    int m_colorKind;
    uint32_t m_colorSpace = 0;
    std::wstring m_value;
    // The evaluated value; renderers of one page evaluate its colours at once.
    SharedCacheValue<uint32_t> m_cached = 0;
    SharedCacheValue<int> m_state = -1;  // -1 not evaluated, 0 usable, 1 unusable
    int m_index = 0;
    SharedCacheValue<uint8_t> m_alpha = 255;
    uint32_t m_mask = 0;
};

// A plain colour.
class CBaseColor : public CColor {
public:
    CBaseColor() : CColor(kColorPlain) {}
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;
};

// 0 plain, 1 pattern, 2 axial, 3 radial, 4 Gouraud, 5 lattice Gouraud;
// null for any other kind.
std::unique_ptr<CColor> CreateColor(int kind);
// The class the element's first content child asks for (checked in the
// order Pattern, AxialShd, RadialShd, GouraudShd, LaGouraudShd), else a
// plain colour; null for a null element.
std::unique_ptr<CColor> CreateColorFromNode(XmlNodePtr element);
// CreateColorFromNode, then ParseNode; the colour whatever ParseNode said.
std::unique_ptr<CColor> ReadColor(XmlNodePtr element, bool flag);
// Whether the element has one of the content children above.
bool HasColorContentChild(XmlNodePtr element);

}  // namespace XK
