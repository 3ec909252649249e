#pragma once
// Push buttons and multi-state selectors: UISelector (the state and its click) and
// UIImageSelector, the image/text button every screen uses, also every dialog's close button.
//
// UIImageSelector input (times from widgetTime):
//   press            held, press time taken; clicks at once unless clickOnRelease
//   held > 0.75 s    EVENT_LONG_PRESS when long press is enabled: once per press with
//                    longPressOnce, else in every draw from then on while held
//   release          held and the long press end; clicks (wherever the pointer is) with
//                    clickOnRelease
// A click steps the state (wrapping at the state count) and reports EVENT_CHANGED.
#include <cstdint>
#include <string>

#include "ui/AtlasLayout.h"
#include "ui/HsvColor.h"
#include "ui/UIControlCollection.h"

class UISelector : public UIControlCollection {
public:
    explicit UISelector(UIControl* listener, int stateCount = 1)
        : UIControlCollection(listener), stateCount(stateCount < 1 ? 1 : stateCount)
    {
    }
    ~UISelector() override = default;

    // state + 1, wrapping to 0 at the state count, then EVENT_CHANGED to the listener.
    virtual void click();

    int32_t stateCount = 1;
    int32_t state = 0;
};

class UIImageSelector : public UISelector {
public:
    // Centre and full size in canvas units; one state, the white patch as image.
    UIImageSelector(UIControl* listener, float cx, float cy, float width, float height);
    ~UIImageSelector() override = default;

    // Visible and enabled, and inside the image grown by the hit scales (inclusive).
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    // The state.
    float getValue() override;
    // state = int(value) clamped to 0..count - 1; EVENT_CHANGED when reportOnSet.
    void setValue(float value) override;
    void getRange(float& minValue, float& maxValue) const;
    void draw() override;
    // The enabled flag; the alpha factor becomes 1 or disabledAlpha.
    virtual void setEnabled(bool on);

    // Copies at most 63 characters of the text (null clears it), the size (0: no caption) and
    // the colour.
    void setCaption(const char* text, float size, const RgbaColor& colour);
    // Moves and resizes the image (full width and height).
    void setGeometry(float centreX, float centreY, float width, float height);
    // The image: a rectangle of the atlas, one frame of its height (state k is frame k below it).
    void setImage(const AtlasPixelRect& region);
    void setImage(const AtlasUV& uv);

    float cx, cy, halfWidth, halfHeight;
    float hitScaleX = 1.1f, hitScaleY = 1.1f;

    double pressTime = 0;
    uint8_t held = 0;
    uint8_t longPressEnabled = 0;
    uint8_t longPressOnce = 0;
    uint8_t longPressFired = 0;

    uint8_t enabled = 1;
    uint8_t clickOnRelease = 0;
    uint8_t reportOnSet = 1;

    // Texture rectangle of state 0 and the height of one frame (the white patch by default).
    float u1 = 12 / 512.0f, u2 = 18 / 512.0f, baseV = 24 / 512.0f, frameHeight = 12 / 512.0f;
    RgbaColor tint = {1, 1, 1, 1};
    float alphaFactor = 1;
    float disabledAlpha = 1;

    // Nine-patch corner sizes in atlas pixels; -1 draws a plain quad.
    float cornerW = -1, cornerH = -1;

    // A texture of the owner's bound instead of the atlas.
    unsigned ownTexture = 0;
    uint8_t useOwnTexture = 0;

    // A second quad drawn over the image.
    uint8_t overlay = 0;
    float overlayCx = 0, overlayCy = 0, overlayHalfWidth = 0, overlayHalfHeight = 0;
    AtlasUV overlayUv = {0, 0, 0, 0};
    RgbaColor overlayColour = {1, 1, 1, 1};

    std::string caption;
    float captionSize = 0;
    int32_t captionAlignment = 1; // 1 centred, 0 left
    RgbaColor captionColour = {1, 1, 1, 1};
    float captionOffsetX = 0, captionOffsetY = 0;

private:
    void reportLongPress();
    void drawImage();
    void drawCaption();
};

// The longest caption an image selector keeps.
constexpr size_t IMAGE_SELECTOR_CAPTION_LIMIT = 63;
