/*
 * Applies the saved UI scale and theme, then owns the global currentDesign until the root is
 * destroyed, loading design files into it in place.
 */
#include "app/RootView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/settings/ConfigFile.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"
#include "platform/MessageBox.h"
#include "ui/DocumentState.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"

RootView::RootView()
{
    if (appConfig) {
        const float scale = appConfig->getFloat("UI_SCALE", 1.0f);
        // A scale that is not finite, or not strictly between 0.1 and 10, becomes 1.
        uiScale = std::isfinite(scale) && scale > 0.1f && scale < 10.0f ? scale : 1.0f;
        float hue = appConfig->getFloat("THEME_HL_HUE", THEME_DEFAULT_HUE);
        hue = std::isfinite(hue) ? std::clamp(hue, 0.0f, 360.0f) : THEME_DEFAULT_HUE;
        applyTheme(themeNameIsLight(appConfig->getString("THEME", "Dark")), hue);
    }
    // A design that already exists is kept, and the destructor deletes that one too.
    if (!currentDesign)
        currentDesign = new Design();
    layout();
}

RootView::~RootView()
{
    delete currentDesign;
    currentDesign = nullptr;
}

void RootView::layout() { rect.set(0, 0, 800, virtualHeight); }

bool RootView::openDesign(const char* path)
{
    // The tests short-circuit: a null design or path never reaches the loader and ends in the same
    // message.
    if (!currentDesign || !path || !loadDesignFile(*currentDesign, path, true)) {
        showMessageBox("Could not load file", "Error", MESSAGE_BOX_ERROR);
        return false;
    }
    DocumentStateSeam& document = seam<DocumentStateSeam>();
    document.setDesignPath(path);
    document.setDesignModified(false);
    return true;
}
