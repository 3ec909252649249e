/*
 * Shows a job's progress as a bar and lets the user cancel the job. No progress is stored: each
 * draw asks the job, lays the window out again and requests the next frame, so the dialog polls
 * for as long as it is drawn.
 */
#include "ui/UIProgressDialog.h"

#include <algorithm>
#include <cmath>

#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

UIProgressDialog::UIProgressDialog(UIControl* listener, ProgressMonitorable* job)
    : UIWindowedDialog(listener), monitorable(job)
{
    closeButton->visible = 0;
    cancelButton = new UIImageSelector(this, 0, 0, 1, 1);
    cancelButton->setCaption("Cancel", uiMediumTextSize, themePalette[THEME_BUTTON_CAPTION]);
    addChild(cancelButton);
}

UIProgressDialog::~UIProgressDialog() { delete cancelButton; }

bool UIProgressDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == cancelButton && code == EVENT_CHANGED) {
        if (monitorable)
            monitorable->cancel();
        close();
        return true;
    }
    // Other events, including other codes from the cancel button, take the usual dialog path.
    return UIDialog::onEvent(sender, code, value);
}

void UIProgressDialog::show()
{
    layout();
    UIDialog::show();
}

void UIProgressDialog::layout()
{
    const float m = uiMargin, small = uiButtonHeightSmall;
    // With a button height of 40 and a margin of 8, h is 100 and the window 700 wide, if the
    // canvas has room.
    const float h = std::min(1.5f * uiButtonHeight + 5 * m, virtualHeight);
    frame.layout(std::min(7 * h, CANVAS_WIDTH) / 2, h / 2);
    const UIRect& w = frame.window;
    // The bar stops short of the right edge by the button's width, 2 * small, and a margin on
    // either side of it.
    bar.set(w.x1 + m, frame.titleBar.y2 + 2 * m, w.x2 - 2 * m - 2 * small, w.y2 - m);
    cancelButton->setGeometry(bar.x2 + m + small, bar.y1 + small / 2, 2 * small, small);
    // Set at every layout, so a changed palette or text size shows at the next draw.
    cancelButton->tint = themePalette[THEME_BUTTON_FACE];
    cancelButton->captionSize = uiMediumTextSize;
    cancelButton->captionColour = themePalette[THEME_BUTTON_CAPTION];
}

void UIProgressDialog::draw()
{
    // A job that has finished reports -1 (and a broken one may report NaN): the bar is empty then.
    float p = monitorable ? monitorable->getProgress() : -1.0f;
    requestNextFrame(); // the bar follows the job for as long as the dialog shows
    // NaN is tested first because std::clamp would let it through. A progress of 0.25 fills 100
    // units of a bar 400 wide.
    p = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
    layout();
    frame.drawFrame(coveredRoot);
    if (title && *title) {
        setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
        drawText(frame.window.x1 + 2 * uiMargin, frame.window.y1 + uiTextSize / 2 - uiMargin, uiTextSize, title, 0);
        resetFontColour();
    }
    fillRect(bar, themePalette[THEME_PANEL]);
    if (p > 0)
        fillRect(bar.x1, bar.y1, bar.x1 + p * bar.width(), bar.y2, themePalette[THEME_ACCENT]);
    UIDialog::draw();
}
