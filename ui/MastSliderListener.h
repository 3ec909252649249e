#pragma once
// The one optional listener of the mast panel's value (angle or depth as the user drags).

class MastSliderListener {
public:
    virtual ~MastSliderListener() = default;
    virtual void onMastValue(float value) = 0;
};
