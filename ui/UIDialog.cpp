/*
 * Chains each open dialog to the input root it covered, so nested dialogs have to close in the
 * reverse order of showing. It also creates, tints and deletes the close button, whose reports
 * come back to the dialog.
 */
#include "ui/UIDialog.h"

#include <algorithm>

#include "ui/AtlasLayout.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"

UIDialog::UIDialog(UIControl* listener) : UIControlCollection(listener)
{
    closeButton = createCloseButton();
    if (closeButton)
        addChild(closeButton);
}

UIDialog::~UIDialog() { delete closeButton; }

void UIDialog::show()
{
    coveredRoot = inputManager ? inputManager->inputRoot : nullptr;
    setInputRoot(this);
    open = 1;
}

void UIDialog::close()
{
    if (!open)
        return;
    // The root is restored and `open` cleared before the report, so the listener finds the dialog
    // fully closed and can show it again from its handler.
    setInputRoot(coveredRoot);
    open = 0;
    if (listener)
        listener->onEvent(this, EVENT_CLOSED, 0);
}

RgbaColor UIDialog::closeButtonTint()
{
    const RgbaColor& panel = themePalette[THEME_PANEL];
    const bool bright = std::max({panel.r, panel.g, panel.b}) > 0.5f;
    RgbaColor tint = themePalette[bright ? THEME_CLOSE_TINT_BRIGHT_PANEL : THEME_CLOSE_TINT_DARK_PANEL];
    tint.a *= 0.66f;
    return tint;
}

void UIDialog::draw()
{
    // Worked out on each draw, so a change of theme shows at the next one.
    if (closeButton)
        applyCloseButtonTint(closeButtonTint());
    UIControlCollection::draw();
}

UIImageSelector* UIDialog::createCloseButton()
{
    auto* button = new UIImageSelector(this, 775, 25, 42, 42);
    button->setImage(ATLAS_CLOSE);
    return button;
}

void UIDialog::applyCloseButtonTint(const RgbaColor& tint) { closeButton->tint = tint; }
