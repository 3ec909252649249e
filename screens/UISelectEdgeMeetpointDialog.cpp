/*
 * Lets the user choose a point on an edge by a slider or five preset fractions. The slider holds
 * the one copy of the fraction: a preset writes into it, while presetLit() and pointAt() read it
 * back. The owner sets edgeStart and edgeEnd before show(); from then on each draw() lays out the
 * window and copies the current point to the design view, so a slider move needs no event handling
 * here. close() hides the point, and added tells how the dialog ended.
 */
#include "screens/UISelectEdgeMeetpointDialog.h"

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "screens/DesignView.h"
#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertySlider.h"
#include "ui/WidgetDrawing.h"

// Index i pairs with PRESET_CAPTIONS[i] and presetButtons[i], so the order has to stay the same in
// both tables.
const float EDGE_PRESET_FRACTIONS[EDGE_PRESET_COUNT] = {0.25f, 1 / 3.f, 0.5f, 2 / 3.f, 0.75f};

namespace {

const char* const PRESET_CAPTIONS[EDGE_PRESET_COUNT] = {"1/4|0.25", "1/3|0.333", "1/2|0.5", "2/3|0.667", "3/4|0.75"};

// The slider's field keeps three decimals ("%.03f").
constexpr float FRACTION_PRECISION = 1000;

} // namespace

UISelectEdgeMeetpointDialog::UISelectEdgeMeetpointDialog(UIControl* listener, DesignView* liveView)
    : UIWindowedDialog(listener), liveView_(liveView)
{
    for (int i = 0; i < EDGE_PRESET_COUNT; ++i) {
        presetButtons[i] = new UIImageSelector(this, 0, 0, 0, 0);
        presetButtons[i]->setCaption(PRESET_CAPTIONS[i], uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
        addChild(presetButtons[i]);
    }
    fractionSlider = new UIPropertySlider(this, "");
    fractionSlider->precision = FRACTION_PRECISION;
    // Reporting is off while the starting value is set, so the unfinished dialog gets no event
    // from it, and on again for later changes.
    fractionSlider->reportOnSet = 0;
    fractionSlider->setValue(0.5f);
    fractionSlider->reportOnSet = 1;
    addChild(fractionSlider);
    addButton = new UIImageSelector(this, 0, 0, 0, 0);
    addButton->setCaption("Add", uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    addChild(addButton);
}

UISelectEdgeMeetpointDialog::~UISelectEdgeMeetpointDialog()
{
    for (UIImageSelector*& b : presetButtons)
        delete b;
    delete fractionSlider;
    delete addButton;
}

bool UISelectEdgeMeetpointDialog::onEvent(UIControl* sender, UIEventCode, int64_t)
{
    if (sender == closeButton || sender == addButton) {
        // Set before close(), whose report lets the listener read it.
        added = sender == addButton;
        close();
        return true;
    }
    for (int i = 0; i < EDGE_PRESET_COUNT; ++i)
        if (sender == presetButtons[i])
            fractionSlider->setValue(EDGE_PRESET_FRACTIONS[i]);
    return true;
}

void UISelectEdgeMeetpointDialog::show()
{
    UIDialog::show();
    if (liveView_)
        liveView_->edgePointShown = true;
}

void UISelectEdgeMeetpointDialog::close()
{
    if (liveView_)
        liveView_->edgePointShown = false;
    UIDialog::close();
}

Vec3f UISelectEdgeMeetpointDialog::pointAt() const
{
    // With x from 2 to 6, t = 0.25 gives 2 + 0.25 * 4 = 3; two equal ends give that same point
    // whatever t is.
    const float t = fractionSlider->getValue();
    return {edgeStart.x + t * (edgeEnd.x - edgeStart.x), edgeStart.y + t * (edgeEnd.y - edgeStart.y),
            edgeStart.z + t * (edgeEnd.z - edgeStart.z)};
}

bool UISelectEdgeMeetpointDialog::presetLit(int i) const
{
    // The tolerance covers the three decimals of the slider: 0.333 is 0.00033 from 1/3 and lights
    // the preset, while 0.501 is 0.001 from 1/2 and does not.
    return std::fabs(EDGE_PRESET_FRACTIONS[i] - fractionSlider->getValue()) < EDGE_PRESET_LIT_TOLERANCE;
}

void UISelectEdgeMeetpointDialog::layoutWindow()
{
    const float m = uiMargin, s = uiButtonHeightSmall;
    const float h = std::min(8 * uiRowUnit, virtualHeight), w = std::min(2 * h, CANVAS_WIDTH);
    // Qualified, because this method hides the base one of the same name; it sets the frame that
    // the placements below read.
    UIWindowedDialog::layoutWindow(w, h);
    const UIRect& win = frame.window;
    const float k = w - 2 * m, tb = titleRect.y2;
    for (int i = 0; i < EDGE_PRESET_COUNT; ++i) {
        UIImageSelector& p = *presetButtons[i];
        // Five cells of 0.2 k hold buttons 0.19 k wide: with k = 500 the centres lie 100 apart,
        // the first 50 past the margin, with gaps of 5.
        p.setGeometry(win.x1 + m + 0.1f * k + 0.2f * k * float(i), tb + 2 * m + s / 2, 0.19f * k, s);
        const bool lit = presetLit(i);
        p.tint = themePalette[lit ? THEME_ACCENT : THEME_BUTTON_FACE];
        p.setCaption(PRESET_CAPTIONS[i], uiSmallTextSize,
                     themePalette[lit ? THEME_BUTTON_CAPTION_LIT : THEME_BUTTON_CAPTION]);
        p.captionOffsetY = -uiSmallTextSize / 2;
    }
    addButton->setGeometry(win.x2 - 0.1f * k - m, win.y2 - 2 * m - s / 2, 0.2f * k, s);
    addButton->tint = themePalette[THEME_BUTTON_FACE];
    addButton->setCaption("Add", uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
}

void UISelectEdgeMeetpointDialog::draw()
{
    if (!visible)
        return;
    layoutWindow();
    // The covered screen under a shade at half strength, the body, the title bar and the frame.
    bindAtlas();
    if (coveredRoot)
        coveredRoot->draw();
    bindAtlas();
    const RgbaColor& shade = themePalette[THEME_DIALOG_SHADE];
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, {shade.r / 2, shade.g / 2, shade.b / 2, shade.a / 2});
    fillRect(windowRect, themePalette[THEME_DIALOG_BODY]);
    fillRect(titleRect, themePalette[THEME_DIALOG_TITLE_BAR]);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    drawRectFrame2D(windowRect.x1, windowRect.y1, windowRect.x2, windowRect.y2, o.r, o.g, o.b, o.a);

    if (liveView_) {
        const Vec3f p = pointAt();
        liveView_->edgePoint[0] = p.x;
        liveView_->edgePoint[1] = p.y;
        liveView_->edgePoint[2] = p.z;
    }
    UIDialog::draw();
    const float m = uiMargin;
    // Starts where the preset row ends, two margins and one button height below the title bar.
    fractionSlider->drawAt(windowRect.x1 + m, titleRect.y2 + uiButtonHeightSmall + 2 * m, windowRect.width() - 2 * m);
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(windowRect.x1 + 2 * m, windowRect.y1 + uiTextSize / 2 - m, uiTextSize, "Select Edge Meetpoint", 0);
    resetFontColour();
}
