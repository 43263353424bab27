#include "ofd/pdfext/FzImageScale.h"

#include "ofd/pdfext/RenderDevice.h"

namespace XK {

std::unique_ptr<CFX_DIBitmap> ScaleBitmap(const CFX_DIBitmap& source, int width, int height) {
    if (!CFX_DIBitmap::IsSizeAllowed(width, height)) return nullptr;
    // The draw device shrinks the image with MuPDF's scaler when it paints
    // it onto exactly width x height pixels.
    auto target = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!target) return nullptr;
    {
        std::unique_ptr<RenderDevice> device = RenderDevice::Create(target.get());
        if (!device) return nullptr;
        CFX_Matrix fill(static_cast<float>(width), 0, 0, static_cast<float>(height), 0, 0);
        if (!device->DrawBitmap(source, 255, 0xFF000000, fill)) return nullptr;
    }
    switch (source.GetFormat()) {
        case DibFormat::kBgra: return target;
        case DibFormat::kMask: {
            // Painted black at the coverage: the alpha is the mask.
            auto mask = CFX_DIBitmap::Create(width, height, DibFormat::kMask);
            if (!mask) return nullptr;
            for (int y = 0; y < height; ++y) {
                const uint8_t* src = target->GetScanline(y);
                uint8_t* dst = mask->GetScanline(y);
                for (int x = 0; x < width; ++x) dst[x] = src[4 * x + 3];
            }
            return mask;
        }
        default: return target->CloneConvert(source.GetFormat());  // opaque: the channels are the colour
    }
}

}  // namespace XK
