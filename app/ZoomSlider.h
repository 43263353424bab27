// The status bar's zoom slider, 0 to 200, over zoom percentages from
// 8.33 % to 6400 % in five stretches (8.33-100, -200, -800, -3200, -6400).
#pragma once

// The slider position for a zoom in percent, truncated: 0 for 8.33 and for
// anything above 6400.
int ZoomSliderValue(float zoomPercent);

// The zoom in percent of a slider position (clamped to 0..200): the inverse
// of ZoomSliderValue.
double ZoomFromSliderValue(int value);
