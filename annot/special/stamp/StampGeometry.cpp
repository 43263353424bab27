/*
 * Converts a picture's pixels to millimetres and shrinks the result to the stamp limits, never
 * enlarging it.
 */
#include "annot/special/stamp/StampGeometry.h"

QSizeF StampPrintedSize(int width, int height, int dpi) {
    if (width <= 0 || height <= 0 || dpi <= 0) return {};
    float w = static_cast<float>(width) * 25.4f / static_cast<float>(dpi);
    float h = static_cast<float>(height) * 25.4f / static_cast<float>(dpi);
    // 1000 × 500 pixels at 96 dpi measure 264.6 × 132.3 mm and become 50 × 25 mm.
    if (w > 50.0f) {
        w = 50.0f;
        h = 50.0f * static_cast<float>(height) / static_cast<float>(width);
    } else if (h > 15.5f) {
        h = 15.5f;
        w = 15.5f * static_cast<float>(width) / static_cast<float>(height);
    }
    return QSizeF(w, h);
}
