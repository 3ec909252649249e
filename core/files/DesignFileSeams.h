#pragma once
// What the design file writers and readers take from the screens, as small settable hooks so
// that the core builds and is tested without them:
// - the index settings (start index, symmetry, mirror) of the index wheel and the basic cut
//   calculator, and the render panel's current material values, which the writers store;
// - the newer-version warning that an interactive read of a newer native file shows.
// The main screen installs its hooks at start-up on the UI thread; until then (and in tests)
// the writers take the values the design itself carries, and the warning does nothing.
#include <functional>
#include <string>

struct Design;

struct DesignWriteSettings {
    int startIndex = 0;  // teeth: the basic calculator's rotation, int(gear × rotation / 360 + 0.5)
    int symmetry = 8;    // the index wheel's symmetry
    int mirror = 0;      // the index wheel's mirror offset in teeth
    std::string material;                    // the render panel's material name
    float refractiveIndex = 1.54f;
    float dispersion = 0;
    float clarity = 100;                     // percent
    float density = 1;                       // colour density
    float color[3] = {1, 1, 1};              // stone colour, 0..1
    std::string lightingModel = "Random";    // the ray-trace engine's current lighting model
};

// The values stored in the design itself (its index settings and render values).
DesignWriteSettings designWriteSettingsFromDesign(const Design& design);

// Installs the source of the settings the writers store (empty: back to the design's own).
void setDesignWriteSettingsSource(std::function<DesignWriteSettings(const Design&)> source);

// The settings for writing `design`: from the installed source, else from the design.
DesignWriteSettings currentDesignWriteSettings(const Design& design);

// Installs what an interactive read of a newer native file shows (empty: nothing).
void setNewerVersionWarningHandler(std::function<void()> handler);

// Shows the newer-version warning through the installed handler (UI thread).
void showNewerVersionWarning();
