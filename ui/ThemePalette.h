#pragma once
// The theme palette: the colours every control draws with, filled from the Dark or the Light
// table by applyTheme. Entries are read by name (`ThemeEntry`) or through a colour index that a
// control holds. Entries 0..60 are the themes' own; from THEME_KNOB_FACE on they are the fixed
// colours of a few controls, equal in both tables.
#include <string>

#include "ui/HsvColor.h"

class ConfigFile;

constexpr int THEME_PALETTE_SIZE = 69;

// The entries by role: every draw names the entry it reads (a control may also hold an entry as
// its colour index). The readers named are the ones that take the entry at its fixed place.
enum ThemeEntry : int {
    THEME_CLEAR = 0,                   // clear colour of every frame; backgrounds of views and dialogs
    THEME_PANEL = 1,                   // dialog and browser backgrounds; the render background's default
    THEME_CLOSE_TINT_DARK_PANEL = 2,   // close button and panel titles when the panel colour is dark
    THEME_CLOSE_TINT_BRIGHT_PANEL = 3, // the same when the panel colour is bright
    THEME_TOOL_PANEL = 4,              // the mast panel's and the index wheel's fills
    THEME_ACCENT_BASE = 5,             // its saturation and value stay, its hue is replaced by the user's
    THEME_ACCENT = 6,                  // the accent tint at alpha 1 (computed), then at 0.75, 0.5, 0.3
    THEME_ACCENT_ALPHA75 = 7,
    THEME_ACCENT_ALPHA50 = 8,
    THEME_ACCENT_ALPHA30 = 9,      // also the selected row of a list
    THEME_INDEX_WHEEL_COLOUR = 10, // read by the index wheel
    THEME_INDEX_WHEEL_TEXT = 11,   // the index wheel's small tooth numbers and hints
    THEME_WARNING = 12,            // a value that is not allowed (a typed symmetry)
    THEME_SCROLL_TRACK = 13,
    THEME_SCROLL_THUMB = 14,
    THEME_OPTION_PANEL = 15,        // option and result panels; the mast panel's number fields
    THEME_OUTLINE = 16,             // frame lines of windowed dialogs and outlines
    THEME_HEADER = 17,              // header bands, check box outlines
    THEME_LABEL = 18,               // labels of property rows and headers
    THEME_CATEGORY_TEXT = 19,       // category rows of the browsers
    THEME_LIST_TEXT = 20,           // rows of lists and the instructions
    THEME_CARET = 21,               // the text caret; the selected row's text
    THEME_INSTRUCTIONS_COLOUR = 22, // read by the instructions view
    THEME_SOLID_MESH = 23,          // the stone drawn solid
    THEME_WIREFRAME = 24,           // facet outlines over the stone
    THEME_SPARE_25 = 25,            // 25, 27, 28: only through colour indices
    THEME_LAP_PLANE = 26,           // the symmetric calculator's lap planes
    THEME_SPARE_27 = 27,
    THEME_SPARE_28 = 28,
    THEME_BUTTON_FACE = 29,
    THEME_BUTTON_FACE_OFF = 30, // a disabled or unchosen button
    THEME_BUTTON_CAPTION = 31,
    THEME_BUTTON_CAPTION_OFF = 32, // a disabled button's caption
    THEME_BUTTON_CAPTION_LIT = 33, // the caption on a lit (accent) face
    THEME_FIELD = 34,              // field, drop-down and menu backgrounds
    THEME_TEXT = 35,               // text of enabled rows and fields
    THEME_TEXT_DISABLED = 36,
    THEME_DIALOG_SHADE = 37, // full-canvas shade behind windowed dialogs
    THEME_DIALOG_TITLE_BAR = 38,
    THEME_DIALOG_TITLE_TEXT = 39,
    THEME_DIALOG_BODY = 40,
    THEME_DIALOG_TEXT = 41,   // message text of windowed dialogs
    THEME_DIALOG_BUTTON = 42, // button tint in message dialogs and the latch
    THEME_DIALOG_BUTTON_CAPTION = 43,
    THEME_GRAPH_BACKGROUND = 44, // tilt graph and optimizer
    THEME_GRAPH_GRID = 45,
    THEME_GRAPH_TEXT = 46, // graph text, centre line and outline
    THEME_CURVE_ISO = 47,  // the tilt curves: ISO, COS, WINDOW, HEADSHADOW
    THEME_CURVE_COS = 48,
    THEME_CURVE_WINDOW = 49, // also the light paths
    THEME_CURVE_HEAD_SHADOW = 50,
    THEME_KEYBOARD_BACKGROUND = 51, // the soft keyboard's canvas
    THEME_SPARE_52 = 52,            // 52, 53, 55, 56, 60: only through colour indices
    THEME_SPARE_53 = 53,
    THEME_KEYBOARD_PROMPT = 54,
    THEME_SPARE_55 = 55,
    THEME_SPARE_56 = 56,
    THEME_SLIDER_KNOB = 57,
    THEME_SLIDER_TRACK = 58, // and its tick marks
    THEME_SLIDER_BAR = 59,
    THEME_SPARE_60 = 60,
    THEME_KNOB_FACE = 61,         // the property slider's knob and the double bar's knob
    THEME_KNOB_OUTLINE = 62,      // their outline
    THEME_RANGE_KNOB_FACE = 63,   // the min-max slider's two knobs
    THEME_RANGE_KNOB_SHADOW = 64, // the band around them
    THEME_LIST_END_LINE = 65,     // the line under a drop-down list's last row
    THEME_DOP = 66,               // the cutting assistant's dop
    THEME_LATCH_KNOB = 67,        // the knob of the message dialog's latch
    THEME_BROWSER_LINE = 68,      // the browsers' rule lines: rows, list edges, header bands
};
static_assert(THEME_BROWSER_LINE + 1 == THEME_PALETTE_SIZE, "one name per entry");

// Entries 6..9: the accent tint at alphas 1, 0.75, 0.5 and 0.3.
constexpr int THEME_ACCENT_FIRST = THEME_ACCENT;
constexpr int THEME_ACCENT_LAST = THEME_ACCENT_ALPHA30;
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
