#pragma once
// What the render panel needs of the main screen that owns it (the form of every seam:
// core/model/Seam.h). UI thread only.
#include <cstdio>

#include "core/model/Seam.h"

// An error the panel reports: "Save Image" or a recorded drag's GIF that could not be written.
// Implemented by the program with the main screen's error dialog (`MainView::showError`); called
// by `RenderView`. Default: the message on standard error only.
class RenderPanelErrorSeam {
public:
    class StandardError;
    using Default = StandardError;
    virtual ~RenderPanelErrorSeam() = default;
    virtual void showError(const char* title, const char* message) = 0;
};

class RenderPanelErrorSeam::StandardError final : public RenderPanelErrorSeam {
public:
    void showError(const char* title, const char* message) override
    {
        std::fprintf(stderr, "%s: %s\n", title, message);
    }
};
