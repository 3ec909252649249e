#pragma once
// Small helpers of the render panel's and the render tools' option rows and textures.
#include "ui/UIPropertySlider.h"

// A property slider over minimum..maximum, its shown values cut to 1 / precision (0: as they
// are) or, with `whole`, rounded to whole numbers.
inline UIPropertySlider* makeSlider(UIControl* listener, const char* label, float minimum, float maximum,
                                    float precision, bool whole)
{
    auto* slider = new UIPropertySlider(listener, label);
    slider->minimum = minimum;
    slider->maximum = maximum;
    slider->precision = precision;
    slider->integerMode = whole ? 1 : 0;
    return slider;
}

// Sets a slider without its report (construction, resets, values mirrored from elsewhere).
inline void setSilently(UIPropertySlider* slider, float value)
{
    const uint8_t report = slider->reportOnSet;
    slider->reportOnSet = 0;
    slider->setValue(value);
    slider->reportOnSet = report;
}
