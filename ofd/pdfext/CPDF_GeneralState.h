// Blending, transparency and overprint of a page object, shared and copied
// on change. The defaults are the PDF defaults: normal blending, both alphas
// 1, no overprint.
#pragma once

#include <string>

#include "ofd/pdfext/CPDF_SharedCopyOnWrite.h"

namespace XK {

class CPDF_GeneralState {
public:
    struct Data {
        std::string blendMode = "Normal";  // a PDF blend-mode name, up to 15 characters
        int blendType = 0;                 // 0 normal
        float strokeAlpha = 1.0f;
        float fillAlpha = 1.0f;
        int strokeOP = 0;
        int fillOP = 0;
        int OPMode = 0;
        int strokeAdjust = 0;
        int alphaIsShape = 0;
        float smoothness = 0.0f;
    };

    bool HasRef() const { return m_ref.HasRef(); }
    const Data* GetObject() const { return m_ref.GetObject(); }
    Data* GetPrivateCopy() { return m_ref.GetPrivateCopy(); }
    bool IsSameAs(const CPDF_GeneralState& other) const { return m_ref.IsSameAs(other.m_ref); }

    void SetFillAlpha(float alpha) { GetPrivateCopy()->fillAlpha = alpha; }
    void SetStrokeAlpha(float alpha) { GetPrivateCopy()->strokeAlpha = alpha; }
    // A blend mode other than "Normal" sets the blend type above 0.
    void SetBlendMode(const std::string& name) {
        Data* data = GetPrivateCopy();
        data->blendMode = name.substr(0, 15);
        data->blendType = data->blendMode == "Normal" ? 0 : 1;
    }

private:
    CPDF_SharedCopyOnWrite<Data> m_ref;
};

}  // namespace XK
