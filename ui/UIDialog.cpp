#include "ui/UIDialog.h"

#include <algorithm>

#include "ui/ThemePalette.h"
#include "ui/UIInputManager.h"

UIDialog::UIDialog(UIControl* listener) : UIControlCollection(listener)
{
    closeButton = createCloseButton();
    if (closeButton)
        addChild(closeButton);
}

UIDialog::~UIDialog()
{
    delete closeButton;
}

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
    if (closeButton)
        applyCloseButtonTint(closeButtonTint());
    UIControlCollection::draw();
}

UIControl* UIDialog::createCloseButton() { return nullptr; }
void UIDialog::applyCloseButtonTint(const RgbaColor&) {}
