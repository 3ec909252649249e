#pragma once
// The root screen of the window: the whole canvas, cleared to the theme, holding the current
// design. Screens and dialogs are built on top of it.
#include "ui/UIControlCollection.h"

class RootView : public UIControlCollection {
public:
    // Applies the theme of the settings, reads the UI scale and creates currentDesign
    // (an empty design, gear 96).
    RootView();
    ~RootView() override;

    // The rect becomes the whole canvas, 800 by virtualHeight.
    void layout();
    // Reads a design file (.lpz, .asc, .gem) into currentDesign; on success it becomes
    // the document state's path (DocumentStateSeam) with no unsaved changes. A failure says "Could not load file" and leaves
    // the design, its path and its state as they were.
    bool openDesign(const char* path);
};
