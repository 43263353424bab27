/*
 * Packs and unpacks 8-bit colour channels with shifts and masks, and converts opacity by
 * truncating one way and rounding the other, so each whole percentage from 0 to 100 survives the
 * round trip.
 */
#include "app/helpers/ColorHelpers.h"

QColor ColorFromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QColor ColorFromRgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

uint32_t BgrOf(const QColor& color) {
    return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
           static_cast<uint32_t>(color.blue()) << 16;
}

int PercentToAlpha(int percent) { return percent * 255 / 100; }

int AlphaToPercent(int alpha) { return static_cast<int>(alpha * 100.0 / 255.0 + 0.5); }
