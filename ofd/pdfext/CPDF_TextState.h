// The text parameters of a text object (font, size, the 2 x 2 text matrix,
// render mode), shared and copied on change.
#pragma once

#include <array>
#include <memory>

#include "ofd/pdfext/CPDF_Font.h"
#include "ofd/pdfext/CPDF_SharedCopyOnWrite.h"

namespace XK {

class CPDF_TextState {
public:
    struct Data {
        std::shared_ptr<const CPDF_Font> font;
        float fontSize = 1.0f;
        std::array<float, 4> matrix{1.0f, 0.0f, 0.0f, 1.0f};  // a b c d
        int renderMode = 0;                                    // 0 fill ... 7 clip
    };

    bool HasRef() const { return m_ref.HasRef(); }
    const Data* GetObject() const { return m_ref.GetObject(); }
    bool IsSameAs(const CPDF_TextState& other) const { return m_ref.IsSameAs(other.m_ref); }

    void SetFont(std::shared_ptr<const CPDF_Font> font) { m_ref.GetPrivateCopy()->font = std::move(font); }
    void SetFontSize(float size) { m_ref.GetPrivateCopy()->fontSize = size; }
    void SetMatrix(float a, float b, float c, float d) { m_ref.GetPrivateCopy()->matrix = {a, b, c, d}; }
    void SetRenderMode(int mode) { m_ref.GetPrivateCopy()->renderMode = mode; }

private:
    CPDF_SharedCopyOnWrite<Data> m_ref;
};

}  // namespace XK
