#pragma once
// "Select Edge Meetpoint": where along a picked edge of the stone the meetpoint lies. A slider
// gives the fraction t from the edge's first end p0 to its second end p1, five buttons the usual
// fractions; while it is open the design view shows p0 + t (p1 - p0) live. "Add" closes it with
// `added` set (the design view then adds the point to the cut); the close button closes it
// without. The design view owns the one instance and sets the edge and the slider before each
// showing; the window's place and the slider stay between showings. UI thread only.
//
//   press in the title bar   drags the window (see UIWindowedDialog)
//   preset button            the slider takes its fraction
//   "Add" / close button     added true / false, then close
#include "core/model/Vec3.h"
#include "ui/UIWindowedDialog.h"

class DesignView;
class UIImageSelector;
class UIPropertySlider;

constexpr int EDGE_PRESET_COUNT = 5;
// The fractions of the preset buttons, as 32-bit floats.
extern const float EDGE_PRESET_FRACTIONS[EDGE_PRESET_COUNT];
// A preset is lit while the slider lies strictly within this of its fraction.
constexpr float EDGE_PRESET_LIT_TOLERANCE = 0.0009f;

class UISelectEdgeMeetpointDialog : public UIWindowedDialog {
public:
    // `liveView` (the design view that owns the dialog; none: no live point) shows the point.
    explicit UISelectEdgeMeetpointDialog(UIControl* listener, DesignView* liveView = nullptr);
    ~UISelectEdgeMeetpointDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;
    // Also shows the design view's live point.
    void show() override;
    // Hides the live point; when open, closes and reports EVENT_CLOSED.
    void close() override;

    // p0 + t (p1 - p0) per coordinate in 32-bit floats, t the slider's value.
    Vec3f pointAt() const;
    // Window, title bar, close button and presets for the current metrics and centre.
    void layoutWindow();
    // Whether preset i is lit for the slider's value.
    bool presetLit(int i) const;

    UIImageSelector* presetButtons[EDGE_PRESET_COUNT] = {};
    UIPropertySlider* fractionSlider = nullptr;
    UIImageSelector* addButton = nullptr;
    UIRect& windowRect = frame.window;
    UIRect& titleRect = frame.titleBar;
    bool added = false;
    Vec3f edgeStart {0, 0, 0};
    Vec3f edgeEnd {0, 0, 0};

private:
    DesignView* liveView_;
};
