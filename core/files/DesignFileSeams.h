#pragma once
// The upward calls of the design file library (the form of every seam: core/model/Seam.h):
// what the writers and readers take from the screens, so that the core builds and is tested
// without them. Until the program installs them (and in tests) the writers take the values the
// design itself carries, and the warning does nothing. UI thread only.
#include <string>

#include "core/model/Seam.h"

struct Design;

struct DesignWriteSettings {
    int startIndex = 0;   // teeth: the basic calculator's rotation, int(gear × rotation / 360 + 0.5)
    int symmetry = 8;     // the index wheel's symmetry
    int mirror = 0;       // the index wheel's mirror offset in teeth
    std::string material; // the render panel's material name
    float refractiveIndex = 1.54f;
    float dispersion = 0;
    float clarity = 100;                  // percent
    float density = 1;                    // colour density
    float color[3] = {1, 1, 1};           // stone colour, 0..1
    std::string lightingModel = "Random"; // the ray-trace engine's current lighting model
};

// The values stored in the design itself (its index settings and render values).
DesignWriteSettings designWriteSettingsFromDesign(const Design& design);

// The index settings (start index, symmetry, mirror) of the index wheel and the basic cut
// calculator, and the render panel's current material values, which the writers store.
// Implemented by the program (app/AppSeams.cpp: the index wheel's settings, wrapped by the render
// panel's `RenderView::WriteSettings` for its material values); called by the design file writers
// through `currentDesignWriteSettings`.
// Default: the values stored in the design itself (`designWriteSettingsFromDesign`).
class DesignWriteSettingsSeam {
public:
    class FromDesign;
    using Default = FromDesign;
    virtual ~DesignWriteSettingsSeam() = default;
    virtual DesignWriteSettings settingsFor(const Design& design) const = 0;
};

class DesignWriteSettingsSeam::FromDesign final : public DesignWriteSettingsSeam {
public:
    DesignWriteSettings settingsFor(const Design& design) const override
    {
        return designWriteSettingsFromDesign(design);
    }
};

// The settings for writing `design`, through `DesignWriteSettingsSeam`.
DesignWriteSettings currentDesignWriteSettings(const Design& design);

// What an interactive read of a newer native file shows.
// Implemented by the main view (screens/MainView, a message box, through app/AppSeams.cpp);
// called by the .lpz reader and the render panel's material library.
// Default: nothing is shown.
class NewerVersionWarningSeam {
public:
    class None;
    using Default = None;
    virtual ~NewerVersionWarningSeam() = default;
    virtual void showNewerVersionWarning() = 0;
};

class NewerVersionWarningSeam::None final : public NewerVersionWarningSeam {
public:
    void showNewerVersionWarning() override { }
};
