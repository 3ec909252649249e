#pragma once
// The base of every dialog, menu and full-screen browser: a collection that becomes the input
// root while it is open and gives the covered root back when it closes. Dialogs nest: each
// remembers what it covered.
#include "ui/HsvColor.h"
#include "ui/UIControlCollection.h"

class UIImageSelector;

class UIDialog : public UIControlCollection {
public:
    // Starts closed and visible with an empty rect. The close button is the FIRST child: it reports
    // EVENT_CHANGED to this dialog, which decides what closing means.
    explicit UIDialog(UIControl* listener);
    ~UIDialog() override;

    // Remembers the input root as the covered root and becomes the input root. Subclasses fill
    // their contents before calling it.
    virtual void show();
    // When open: gives the input root back to the covered root and reports EVENT_CLOSED to the
    // listener (once). When not open: nothing.
    virtual void close();

    // The base part of every dialog's draw: the close button's tint, then every child in order.
    void draw() override;

    // The close button's tint: THEME_CLOSE_TINT_BRIGHT_PANEL when the panel colour (THEME_PANEL)
    // is bright (its largest channel above 0.5), else THEME_CLOSE_TINT_DARK_PANEL; alpha 0.66
    // times that entry's alpha.
    static RgbaColor closeButtonTint();

    // Whether the dialog may close without input, on work that ends elsewhere (a system dialog's
    // process, a writer thread): a dialog shown over it would lose its place in the chain of
    // covered roots when it does. Nothing is shown over an open one that says so.
    virtual bool closesByItself() const { return false; }

    uint8_t open = 0;
    UIControl* coveredRoot = nullptr;
    // A one-state image button showing the close cross, centred at (775, 25), 42 by 42 units;
    // subclasses move it to their window's corner or hide it. Owned.
    UIImageSelector* closeButton = nullptr;

private:
    UIImageSelector* createCloseButton();
    // Gives the close button its tint before it draws.
    void applyCloseButtonTint(const RgbaColor& tint);
};
