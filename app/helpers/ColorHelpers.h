// Colours cross the modules as QColor. Two packings of a colour in one
// word reach the application from outside, each unpacked here only:
// - BGR words, 0x00BBGGRR (red in the low byte): the annotation tools'
//   styles ("LineColor", "FillColor"), the pop-up ropes and the page and
//   text colours of the settings;
// - RGB words, 0x00RRGGBB: the model's CColor::GetRGB and the text format
//   read from a text box.
// The byte above the colour is ignored; the colours made are opaque.
#pragma once

#include <cstdint>

#include <QColor>

QColor ColorFromBgr(uint32_t bgr);
QColor ColorFromRgb(uint32_t rgb);
// The colour as a BGR word (its alpha left out).
uint32_t BgrOf(const QColor& color);

// An opacity percentage as an alpha (trunc(p / 100 × 255): 50 is 127) and
// an alpha as the percentage shown (rounded: 127 is 50).
int PercentToAlpha(int percent);
int AlphaToPercent(int alpha);
