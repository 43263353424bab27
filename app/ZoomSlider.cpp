/*
 * Maps zoom percentages to slider positions and back through five straight stretches, so that 150
 * percent gives position 105 and position 105 gives 150 again.
 */
#include "app/ZoomSlider.h"

#include <algorithm>

int ZoomSliderValue(float zoomPercent) {
    const float x = zoomPercent;
    float value = 0.0f;
    if (x == 8.33f)
        value = 0.0f;
    else if (x <= 100.0f)
        value = (x - 8.33f) / 91.67f * 100.0f;
    else if (x <= 200.0f)
        value = (x - 100.0f) / 100.0f * 10.0f + 100.0f;
    else if (x <= 800.0f)
        value = (x - 200.0f) / 600.0f * 20.0f + 110.0f;
    else if (x <= 3200.0f)
        value = (x - 800.0f) / 2400.0f * 30.0f + 130.0f;
    else if (x <= 6400.0f)
        value = (x - 3200.0f) / 3200.0f * 40.0f + 160.0f;
    return static_cast<int>(value);
}

double ZoomFromSliderValue(int value) {
    const int s = std::clamp(value, 0, 200);
    // Neighbouring stretches agree where they meet: position 100 gives 8.33 + 91.67 = 100, the
    // start of the next one.
    if (s <= 100) return 8.33 + s * 0.9167;
    if (s <= 110) return 100.0 + (s - 100) * 10.0;
    if (s <= 130) return 200.0 + (s - 110) * 30.0;
    if (s <= 160) return 800.0 + (s - 130) * 80.0;
    return 3200.0 + (s - 160) * 80.0;
}
