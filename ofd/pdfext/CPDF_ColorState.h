// The fill and stroke colours of a page object, each with its stored RGB
// value (red in the low byte, green in the second, blue in the third), shared
// and copied on change. Colours of the non-device families are written by
// their stored RGB value, which whoever sets them gives.
#pragma once

#include <cstdint>

#include "ofd/pdfext/CPDF_Color.h"
#include "ofd/pdfext/CPDF_SharedCopyOnWrite.h"

namespace XK {

class CPDF_ColorState {
public:
    struct Data {
        CPDF_Color fillColor;
        CPDF_Color strokeColor;
        uint32_t fillRGB = 0;
        uint32_t strokeRGB = 0;
    };

    bool HasRef() const { return m_ref.HasRef(); }
    const Data* GetObject() const { return m_ref.GetObject(); }
    bool IsSameAs(const CPDF_ColorState& other) const { return m_ref.IsSameAs(other.m_ref); }

    // The stored RGB value follows the colour for the device families and is
    // given as rgbValue for the others.
    void SetFillColor(const CPDF_Color& color, uint32_t rgbValue = 0) {
        Data* data = m_ref.GetPrivateCopy();
        data->fillColor = color;
        data->fillRGB = color.GetRGBValue().value_or(rgbValue);
    }
    void SetStrokeColor(const CPDF_Color& color, uint32_t rgbValue = 0) {
        Data* data = m_ref.GetPrivateCopy();
        data->strokeColor = color;
        data->strokeRGB = color.GetRGBValue().value_or(rgbValue);
    }

private:
    CPDF_SharedCopyOnWrite<Data> m_ref;
};

}  // namespace XK
