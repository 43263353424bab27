// Shared records of the render engine, its layout model and its render pages.
#pragma once
#include <array>
#include <cstdint>

#include "ofd/pdfext/CFX_RectF.h"

// The view settings that the engine and its layout model share.
struct RenderViewSettings {
    int rotation = 0;    // view rotation in degrees: 0, 90, 180 or 270
    int zoomMode = 4;    // 0 custom, 1 fit height, 2 fit width, 3 fit rectangle, 4 actual size, 5 fit page
    int layoutMode = 2;  // 0 single page, 1 facing, 2 continuous, 3 continuous facing
    uint8_t twoPage = 0;  // 1 exactly when the layout mode is 1 or 3
    float zoom = 1.0f;
    uint8_t coverPageAlone = 0;  // layouts 1 and 3: the first page alone in the right column
};

// A PDF destination as its /Dest array holds it: the page index, the zoom
// code (1 XYZ, 2 Fit, 3 FitH, 4 FitV, 5 FitR) and array elements 2 to 5, all
// in PDF user space.
struct PdfDest {
    int pageIndex = 0;
    int zoomMode = 0;
    std::array<float, 4> values{};
};

// Rectangles of the engine are XK::CFX_RectF: (left, top, width, height) in
// view pixels unless said otherwise.
using RenderRect = XK::CFX_RectF;

// Zoom factors the views accept.
inline constexpr float kMinZoom = 0.0833f;
inline constexpr float kMaxZoom = 64.0f;

// |a - b| <= 0.00001 * min(|a|, |b|).
bool RenderFuzzyEqual(float a, float b);
