#include "ui/ThemePalette.h"

#include "core/model/UiThread.h"
#include "core/settings/ConfigFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr RgbaColor rgb(float r, float g, float b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
// Channels given as fractions, alpha 1.
constexpr RgbaColor opaque(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Entries 6..9 of the tables: the base accent at the alphas applyTheme gives them.
#define ACCENT(r, g, b) rgb(r, g, b), rgb(r, g, b, 0.75f), rgb(r, g, b, 0.5f), rgb(r, g, b, 0.3f)

// Entries 61..67, the fixed colours of a few controls, one list for both tables: the knob face
// and outline of the property slider and the double bar, the min-max slider's knob face and
// shadow, the end line of a list, the cutting assistant's dop and the latch's knob.
#define FIXED_CONTROL_COLOURS                                                                                          \
    opaque(0.85f, 0.85f, 0.85f), opaque(0.1f, 0.1f, 0.1f), rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 0),             \
        opaque(0.71f, 0.65f, 0.26f), opaque(0.7f, 0.0f, 0.0f)

} // namespace

const ThemePalette darkThemePalette = {{
    rgb(14, 14, 14),             // 0 clear colour of every frame
    rgb(32, 32, 32),             // 1 panel colour
    rgb(192, 192, 192),          // 2 close-button tint on a dark panel
    rgb(32, 32, 32),             // 3 close-button tint on a bright panel
    rgb(32, 32, 32),             // 4
    rgb(250, 250, 152),          // 5 accent base
    ACCENT(250, 250, 152),       // 6..9 accent tints
    rgb(80, 80, 80),             // 10
    rgb(80, 80, 80),             // 11
    rgb(255, 60, 60),            // 12
    rgb(80, 80, 80),             // 13
    rgb(132, 132, 132),          // 14
    rgb(54, 54, 54),             // 15
    rgb(0, 0, 0),                // 16 frame lines and outlines
    rgb(80, 80, 80),             // 17
    rgb(210, 210, 210),          // 18
    rgb(0, 0, 0, 0.75f),         // 19
    rgb(210, 210, 210),          // 20
    rgb(210, 210, 210),          // 21
    rgb(255, 255, 255, 0.15f),   // 22
    rgb(153, 153, 153),          // 23
    rgb(0, 0, 0),                // 24
    rgb(192, 192, 192),          // 25
    rgb(255, 255, 255),          // 26 lap planes
    rgb(60, 60, 60),             // 27
    rgb(210, 210, 210),          // 28
    rgb(114, 114, 114),          // 29
    rgb(114, 114, 114),          // 30
    rgb(14, 14, 14),             // 31
    rgb(14, 14, 14, 0.5f),       // 32
    rgb(14, 14, 14),             // 33
    rgb(32, 32, 32),             // 34
    rgb(210, 210, 210),          // 35
    rgb(114, 114, 114),          // 36
    rgb(0, 0, 0, 0.75f),         // 37 shade behind windowed dialogs
    rgb(32, 32, 32),             // 38 dialog title bar
    rgb(192, 192, 192),          // 39 dialog title text
    rgb(54, 54, 54),             // 40 dialog body
    rgb(210, 210, 210),          // 41 dialog message text
    rgb(210, 210, 210),          // 42 message-dialog button tint
    rgb(14, 14, 14),             // 43 message-dialog button caption
    rgb(32, 32, 32),             // 44
    rgb(64, 64, 64),             // 45
    rgb(128, 128, 128),          // 46
    rgb(192, 192, 192),          // 47
    rgb(250, 250, 152),          // 48
    rgb(240, 180, 128),          // 49
    rgb(240, 128, 240),          // 50
    rgb(54, 54, 54),             // 51
    {0.39f, 0.39f, 0.39f, 1.0f}, // 52 (99.45 of 255)
    rgb(160, 160, 160),          // 53
    rgb(0, 0, 0),                // 54
    rgb(34, 34, 34),             // 55
    rgb(160, 160, 160),          // 56
    rgb(114, 114, 114),          // 57
    rgb(49, 49, 49),             // 58
    rgb(32, 32, 32),             // 59
    rgb(0, 0, 0, 0.0f),          // 60 fully transparent
    FIXED_CONTROL_COLOURS,       // 61..67 the same in both themes
}};

const ThemePalette lightThemePalette = {{
    rgb(160, 160, 160),          // 0 clear colour of every frame
    rgb(240, 240, 240),          // 1 panel colour
    rgb(200, 200, 200),          // 2 close-button tint on a dark panel
    rgb(32, 32, 32),             // 3 close-button tint on a bright panel
    rgb(220, 220, 220),          // 4
    rgb(160, 160, 0),            // 5 accent base
    ACCENT(160, 160, 0),         // 6..9 accent tints
    rgb(160, 160, 160),          // 10
    rgb(80, 80, 80),             // 11
    rgb(255, 60, 60),            // 12
    rgb(220, 220, 220),          // 13
    rgb(132, 132, 132),          // 14
    rgb(245, 245, 245),          // 15
    rgb(0, 0, 0),                // 16 frame lines and outlines
    rgb(200, 200, 200),          // 17
    rgb(32, 32, 32),             // 18
    rgb(255, 255, 255),          // 19
    rgb(32, 32, 32),             // 20
    rgb(32, 32, 32),             // 21
    rgb(0, 0, 0, 0.15f),         // 22
    {0.70f, 0.70f, 0.70f, 1.0f}, // 23 (178.5 of 255)
    rgb(0, 0, 0),                // 24
    rgb(192, 192, 192),          // 25
    rgb(0, 0, 0, 0.8f),          // 26 lap planes
    rgb(200, 200, 200),          // 27
    rgb(32, 32, 32),             // 28
    rgb(160, 160, 160),          // 29
    rgb(200, 200, 200),          // 30
    rgb(14, 14, 14),             // 31
    rgb(14, 14, 14, 0.25f),      // 32
    rgb(255, 255, 255),          // 33
    rgb(220, 220, 220),          // 34
    rgb(32, 32, 32),             // 35
    rgb(32, 32, 32, 0.25f),      // 36
    rgb(255, 255, 255, 0.75f),   // 37 shade behind windowed dialogs
    rgb(160, 160, 160),          // 38 dialog title bar
    rgb(32, 32, 32),             // 39 dialog title text
    rgb(240, 240, 240),          // 40 dialog body
    rgb(32, 32, 32),             // 41 dialog message text
    rgb(180, 180, 180),          // 42 message-dialog button tint
    rgb(14, 14, 14),             // 43 message-dialog button caption
    rgb(240, 240, 240),          // 44
    rgb(64, 64, 64, 0.33f),      // 45
    rgb(32, 32, 32),             // 46
    rgb(0, 0, 0),                // 47
    rgb(120, 120, 0),            // 48 the COS curve: dark enough to read on the light graph
    rgb(240, 110, 0),            // 49
    rgb(220, 100, 220),          // 50
    rgb(54, 54, 54),             // 51
    {0.39f, 0.39f, 0.39f, 1.0f}, // 52 (99.45 of 255)
    rgb(160, 160, 160),          // 53
    rgb(0, 0, 0),                // 54
    rgb(34, 34, 34),             // 55
    rgb(160, 160, 160),          // 56
    rgb(150, 150, 150),          // 57
    rgb(200, 200, 200),          // 58
    rgb(190, 190, 190),          // 59
    rgb(0, 0, 0, 0.0f),          // 60 fully transparent
    FIXED_CONTROL_COLOURS,       // 61..67 the same in both themes
}};

ThemePalette themePalette = darkThemePalette;

void applyTheme(bool isLight, float hueDeg)
{
    ASSERT_UI_THREAD();
    themePalette = isLight ? lightThemePalette : darkThemePalette;

    // The accent keeps the base's value (its largest component) and saturation.
    const RgbaColor& base = themePalette[THEME_ACCENT_BASE];
    const float value = std::max({base.r, base.g, base.b});
    const float smallest = std::min({base.r, base.g, base.b});
    const float saturation = value > 0.0f ? (value - smallest) / value : 0.0f;

    const float hue = std::isfinite(hueDeg) ? std::clamp(hueDeg, 0.0f, 360.0f) : 0.0f;
    RgbaColor accent;
    hsvToRgb(accent, hue, saturation, value);
    const float alphas[] = {1.0f, 0.75f, 0.5f, 0.3f};
    for (int i = THEME_ACCENT_FIRST; i <= THEME_ACCENT_LAST; ++i) {
        themePalette[i] = accent;
        themePalette[i].a = alphas[i - THEME_ACCENT_FIRST];
    }
}

bool themeNameIsLight(const std::string& themeName)
{
    static const char light[] = "light";
    if (themeName.size() != sizeof(light) - 1)
        return false;
    for (size_t i = 0; i < themeName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(themeName[i])) != light[i])
            return false;
    return true;
}

void applyThemeFromSettings(const ConfigFile& settings)
{
    const bool light = themeNameIsLight(settings.getString("THEME", "Dark"));
    applyTheme(light, settings.getFloat("THEME_HL_HUE", THEME_DEFAULT_HUE));
}
