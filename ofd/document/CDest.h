// A destination inside a document: a page and how to show it (a point and
// zoom, the whole page, a width or height fit, or a rectangle). Held by
// go-to actions and by bookmarks; a plain value, copied freely.
//
// The values a type uses: XYZ Left, Top, Zoom; Fit none; FitH Top; FitV
// Left; FitR Left, Top, Right, Bottom. Values a type does not use keep what
// they held. A new record has Type none (5) and every other field 0.
#pragma once

#include <array>
#include <cstdint>

#include "ofd/package/XmlLayer.h"

namespace XK {

enum DestType : int32_t {
    kDestXYZ = 0,
    kDestFit = 1,
    kDestFitH = 2,
    kDestFitV = 3,
    kDestFitR = 4,
    kDestNone = 5,
};

class CDest {
public:
    CDest() = default;

    // Stores the type and takes the values it uses from values (in the
    // order listed above). Type none: false, nothing changed. A type outside
    // 0..5 is only stored. True otherwise.
    bool Set(int32_t type, const std::array<float, 4>& values);
    void SetPageID(uint32_t id) { m_pageId = id; }
    uint32_t GetPageID() const { return m_pageId; }

    int32_t GetType() const { return m_type; }
    float GetLeft() const { return m_left; }
    float GetTop() const { return m_top; }
    float GetRight() const { return m_right; }
    float GetBottom() const { return m_bottom; }
    float GetZoom() const { return m_zoom; }
    // The zoom clamped for display: below 0.0833 gives 0, above 64 gives 64.
    float GetEffectiveZoom() const;

    // All seven fields equal, field by field.
    bool Equals(const CDest& other) const;
    bool operator==(const CDest& other) const { return Equals(other); }

    // Reads a "Dest" element: Type (exact names; XYZ when missing or
    // unknown), PageID (0 when not above 0, fraction dropped), then the
    // values of the type; the other values are 0. Null element: a new record.
    static CDest FromElement(XmlNodePtr element);
    // "ofd:Dest" with Type, PageID (the given one) and the values of the
    // type; an empty element for a type outside 0..4. Null for type none.
    XmlNodePtr ToElement(uint32_t pageId) const;
    XmlNodePtr ToElement() const { return ToElement(m_pageId); }

private:
    int32_t m_type = kDestNone;
    uint32_t m_pageId = 0;
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_right = 0.0f;
    float m_bottom = 0.0f;
    float m_zoom = 0.0f;
};

}  // namespace XK
