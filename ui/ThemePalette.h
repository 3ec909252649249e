#pragma once
// The theme palette: the 61 colours every control draws with, filled from the Dark or the Light
// table by applyTheme. Entries are read at fixed places (0 the clear colour, 1 the panel colour,
// 16 outlines, 26 the lap planes, 37..41 the windowed dialogs, ...) or through a colour index that
// a control holds.
#include <string>

#include "ui/HsvColor.h"

class ConfigFile;

constexpr int THEME_PALETTE_SIZE = 61;
// The accent base: its saturation and value stay, its hue is replaced by the user's.
constexpr int THEME_ACCENT_BASE = 5;
// Entries 6..9: the accent tint at alphas 1, 0.75, 0.5 and 0.3.
constexpr int THEME_ACCENT_FIRST = 6;
constexpr int THEME_ACCENT_LAST = 9;
constexpr float THEME_DEFAULT_HUE = 60.0f;

struct ThemePalette {
    RgbaColor entries[THEME_PALETTE_SIZE];

    RgbaColor& operator[](int i) { return entries[i]; }
    const RgbaColor& operator[](int i) const { return entries[i]; }
};

// The two built-in source tables (entries 6..9 hold the untinted accent; applyTheme replaces them).
extern const ThemePalette darkThemePalette;
extern const ThemePalette lightThemePalette;

// The active palette that every draw reads. Filled by applyTheme (the preferences at start-up and
// on every change of theme or hue); UI thread only. Holds the Dark table until then.
extern ThemePalette themePalette;

// Copies the Light (isLight) or Dark table whole into themePalette, then tints entries 6..9 with
// the hue (degrees; clamped to 0..360, a hue that is not a number counts as 0).
void applyTheme(bool isLight, float hueDeg);

// Whether a THEME setting names the Light theme: "Light" compared without regard to case.
bool themeNameIsLight(const std::string& themeName);

// applyTheme from the settings: THEME (text, default "Dark"; Light when it is "Light" in any case)
// and THEME_HL_HUE (degrees, default 60, clamped to 0..360).
void applyThemeFromSettings(const ConfigFile& settings);
