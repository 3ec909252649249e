/*
 * Checks the colour conversion, the two theme tables and the way a theme and an accent hue are
 * combined into the global themePalette. applyTheme fills that palette from the dark or light
 * table and recolours the accent entries; the tests then compare it with the tables, with fixed
 * numbers or with an earlier copy of itself. Because the palette is shared by the whole program,
 * the fixtures put the dark theme and default hue back after each test. The last tests reach the
 * same state through a settings file.
 */
#include "ui/ThemePalette.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr float kTol = 1e-6f;

// Compares each channel on its own. Callers pass a wider tolerance where a colour has been through
// the hue conversion and has gathered more rounding.
void expectColor(const RgbaColor& c, float r, float g, float b, float a, float tol = kTol)
{
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
    EXPECT_NEAR(c.a, a, tol);
}

// Exact comparison, for colours that are copied or computed twice in the same way and so must
// agree to the last bit.
bool sameColor(const RgbaColor& x, const RgbaColor& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

// Hue in degrees, saturation and value from 0 to 1, and the expected colour in the same 0 to 1
// range.
struct HsvCase {
    float h, s, v;
    float r, g, b;
};

TEST(HsvToRgb, SectorsGreyAndWrap)
{
    // The multiples of 60 are the corners of the colour circle, and the others fall between them.
    // Hue 330 is halfway from magenta to red, so blue is 0.5. Hue 30 at value 0.5 has red 0.5 and
    // green half of that, 0.25.
    const HsvCase cases[] = {
        {0, 1, 1, 1, 0, 0},        {60, 1, 1, 1, 1, 0},
        {120, 1, 1, 0, 1, 0},      {180, 1, 1, 0, 1, 1},
        {240, 1, 1, 0, 0, 1},      {300, 1, 1, 1, 0, 1},
        {330, 1, 1, 1, 0, 0.5f},   {30, 1, 0.5f, 0.5f, 0.25f, 0},
        {30, 1, 1, 1, 0.5f, 0},    {200, 0, 0.4f, 0.4f, 0.4f, 0.4f}, // no saturation: grey of the value
        {360.005f, 1, 1, 1, 0, 0},                                   // just past 360 counts as 0
        {360, 1, 1, 1, 0, 0},
    };
    for (const HsvCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hsv " << c.h << " " << c.s << " " << c.v);
        // Starts outside the valid range, so a component the conversion fails to write is noticed;
        // alpha must become 1.
        RgbaColor out {9, 9, 9, 9};
        hsvToRgb(out, c.h, c.s, c.v);
        expectColor(out, c.r, c.g, c.b, 1.0f);
    }
}

TEST(HsvToRgb, HostileHuesStayFinite)
{
    const float hues[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          -1e30f,
                          1e30f,
                          -30.0f};
    for (float h : hues) {
        SCOPED_TRACE(h);
        RgbaColor out;
        // The saturation is not 0, since a grey result would not depend on the hue at all.
        hsvToRgb(out, h, 0.5f, 0.8f);
        for (float x : {out.r, out.g, out.b})
            EXPECT_TRUE(std::isfinite(x));
    }
}

// These tests change the global palette, so each one hands it back as the dark theme with the
// default hue.
class ThemePaletteTest : public testing::Test {
protected:
    void TearDown() override { applyTheme(false, THEME_DEFAULT_HUE); }
};

TEST_F(ThemePaletteTest, TablesHoldTheThemeColours)
{
    // Turns 8-bit channel values into the 0 to 1 range: 250 becomes about 0.98.
    const float k = 1.0f / 255.0f;
    struct Entry {
        int index;
        RgbaColor dark, light;
    } entries[] = {
        {0, {14 * k, 14 * k, 14 * k, 1}, {160 * k, 160 * k, 160 * k, 1}},
        {1, {32 * k, 32 * k, 32 * k, 1}, {240 * k, 240 * k, 240 * k, 1}},
        {5, {250 * k, 250 * k, 152 * k, 1}, {160 * k, 160 * k, 0, 1}},
        {12, {1, 60 * k, 60 * k, 1}, {1, 60 * k, 60 * k, 1}},
        {16, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {19, {0, 0, 0, 0.75f}, {1, 1, 1, 1}},
        {22, {1, 1, 1, 0.15f}, {0, 0, 0, 0.15f}},
        {23, {153 * k, 153 * k, 153 * k, 1}, {0.70f, 0.70f, 0.70f, 1}},
        {26, {1, 1, 1, 1}, {0, 0, 0, 0.8f}},
        {32, {14 * k, 14 * k, 14 * k, 0.5f}, {14 * k, 14 * k, 14 * k, 0.25f}},
        {36, {114 * k, 114 * k, 114 * k, 1}, {32 * k, 32 * k, 32 * k, 0.25f}},
        {37, {0, 0, 0, 0.75f}, {1, 1, 1, 0.75f}},
        {45, {64 * k, 64 * k, 64 * k, 1}, {64 * k, 64 * k, 64 * k, 0.33f}},
        {49, {240 * k, 180 * k, 128 * k, 1}, {240 * k, 110 * k, 0, 1}},
        {52, {0.39f, 0.39f, 0.39f, 1}, {0.39f, 0.39f, 0.39f, 1}},
        {57, {114 * k, 114 * k, 114 * k, 1}, {150 * k, 150 * k, 150 * k, 1}},
        {58, {49 * k, 49 * k, 49 * k, 1}, {200 * k, 200 * k, 200 * k, 1}},
        {59, {32 * k, 32 * k, 32 * k, 1}, {190 * k, 190 * k, 190 * k, 1}},
        {60, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        const RgbaColor& d = darkThemePalette[e.index];
        const RgbaColor& l = lightThemePalette[e.index];
        expectColor(d, e.dark.r, e.dark.g, e.dark.b, e.dark.a);
        expectColor(l, e.light.r, e.light.g, e.light.b, e.light.a);
    }
}

// The tilt curves and their legends read on what they are drawn over, in both themes: each
// at least 2.5 : 1 (relative luminance contrast) on the graph, the tilt dialog's body and the
// optimizer's panel.
TEST_F(ThemePaletteTest, TheTiltCurvesStandOutOnTheGraphAndTheDialogsInBothThemes)
{
    // Relative luminance: each channel is made linear before weighting, so black gives 0 and white
    // 1. Alpha plays no part.
    const auto luminance = [](const RgbaColor& c) {
        const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    for (bool light : {false, true}) {
        const ThemePalette& table = light ? lightThemePalette : darkThemePalette;
        for (int curve : {THEME_CURVE_ISO, THEME_CURVE_COS, THEME_CURVE_WINDOW, THEME_CURVE_HEAD_SHADOW}) {
            for (int ground : {THEME_GRAPH_BACKGROUND, THEME_DIALOG_BODY, THEME_OPTION_PANEL}) {
                SCOPED_TRACE(testing::Message()
                             << (light ? "Light" : "Dark") << " entry " << curve << " on " << ground);
                const float a = luminance(table[curve]), b = luminance(table[ground]);
                // The lighter colour goes on top, so the ratio is at least 1 whichever of the two
                // is lighter. White on black would give 1.05 / 0.05 = 21.
                EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 2.5f);
            }
        }
    }
}

TEST_F(ThemePaletteTest, DefaultHueKeepsTheBaseAccent)
{
    for (bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        applyTheme(light, THEME_DEFAULT_HUE);
        const RgbaColor base = themePalette[THEME_ACCENT_BASE];
        // One alpha for each accent entry in order. The array has four values, so the range from
        // THEME_ACCENT_FIRST to THEME_ACCENT_LAST must not grow without it.
        const float alphas[] = {1.0f, 0.75f, 0.5f, 0.3f};
        for (int i = THEME_ACCENT_FIRST; i <= THEME_ACCENT_LAST; ++i)
            expectColor(themePalette[i], base.r, base.g, base.b, alphas[i - THEME_ACCENT_FIRST]);
    }
}

// Only the hue may move, while saturation and value come from the theme. In the dark theme at hue
// 240 blue gets the high value 250 and red and green the low 152; in the light theme at hue 0 only
// red is left, at 160. The alpha of the 30 percent entry stays too.
TEST_F(ThemePaletteTest, HueReplacesOnlyTheAccentHue)
{
    const float k = 1.0f / 255.0f;
    applyTheme(false, 240);
    expectColor(themePalette[THEME_ACCENT], 152 * k, 152 * k, 250 * k, 1, 1e-5f);
    applyTheme(true, 0);
    expectColor(themePalette[THEME_ACCENT], 160 * k, 0, 0, 1, 1e-5f);
    expectColor(themePalette[THEME_ACCENT_ALPHA30], 160 * k, 0, 0, 0.3f, 1e-5f);
}

TEST_F(ThemePaletteTest, HueChangesEntriesSixToNineAndNothingElse)
{
    for (bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        const ThemePalette& table = light ? lightThemePalette : darkThemePalette;
        // 200 is far from the default hue, so the accent entries must really differ from the
        // table.
        applyTheme(light, 200);
        for (int i = 0; i < THEME_PALETTE_SIZE; ++i) {
            SCOPED_TRACE(i);
            const bool accent = i >= THEME_ACCENT_FIRST && i <= THEME_ACCENT_LAST;
            // Tests both directions at once: an accent entry has to differ from the table, and any
            // other has to equal it.
            EXPECT_EQ(sameColor(themePalette[i], table[i]), !accent);
        }
        // Hue 200 is a blue-cyan: blue is the largest component.
        EXPECT_GT(themePalette[THEME_ACCENT].b, themePalette[THEME_ACCENT].r);
        EXPECT_GT(themePalette[THEME_ACCENT].b, themePalette[THEME_ACCENT].g);
    }
}

// The controls' fixed colours: the same in both themes, and the values those controls drew
// before they became entries.
TEST_F(ThemePaletteTest, FixedControlColoursAreTheSameInBothThemes)
{
    struct Case {
        ThemeEntry entry;
        float r, g, b;
    } cases[] = {
        {THEME_KNOB_FACE, 0.85f, 0.85f, 0.85f}, {THEME_KNOB_OUTLINE, 0.1f, 0.1f, 0.1f},
        {THEME_RANGE_KNOB_FACE, 1, 1, 1},       {THEME_RANGE_KNOB_SHADOW, 0, 0, 0},
        {THEME_LIST_END_LINE, 0, 0, 0},         {THEME_DOP, 0.71f, 0.65f, 0.26f},
        {THEME_LATCH_KNOB, 0.7f, 0, 0},
    };
    // The fixed colours run from THEME_KNOB_FACE to the end of the palette, so an entry added
    // there without a case stops the test.
    ASSERT_EQ(int(std::size(cases)), THEME_PALETTE_SIZE - THEME_KNOB_FACE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Pointers keep the loop from copying both tables.
        for (const ThemePalette* table : {&darkThemePalette, &lightThemePalette}) {
            const RgbaColor& colour = (*table)[c.entry];
            EXPECT_TRUE(sameColor(colour, {c.r, c.g, c.b, 1}));
        }
    }
}

TEST_F(ThemePaletteTest, SwitchingThemesAccumulatesNothing)
{
    applyTheme(false, 123);
    // A copy, since the calls below overwrite themePalette. If a hue were applied to the palette
    // already in use instead of the theme's table, the second round would differ from it.
    const ThemePalette first = themePalette;
    applyTheme(true, 300);
    applyTheme(false, 123);
    for (int i = 0; i < THEME_PALETTE_SIZE; ++i)
        EXPECT_TRUE(sameColor(themePalette[i], first[i])) << i;
}

TEST_F(ThemePaletteTest, HueIsClampedToTheCircle)
{
    // Out of range hues are clamped, not wrapped: 400 must give the red of 360 and not the orange
    // of 40, and -5 must give 0 and not 355. A hue that is not a number counts as 0.
    struct Case {
        float given, used;
    } cases[] = {{400, 360}, {-5, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        applyTheme(false, c.used);
        // Kept by value, because the next applyTheme writes over the entry.
        const RgbaColor expected = themePalette[THEME_ACCENT];
        applyTheme(false, c.given);
        EXPECT_TRUE(sameColor(themePalette[THEME_ACCENT], expected));
    }
}

// The whole name has to match apart from case. A longer or shorter name or a leading space means
// dark, as does an empty one.
TEST(ThemeName, LightInAnyCaseSelectsLight)
{
    struct Case {
        const char* name;
        bool light;
    } cases[] = {{"Light", true}, {"light", true},   {"LIGHT", true}, {"lIgHt", true},  {"Dark", false},
                 {"", false},     {"Lights", false}, {"ligh", false}, {" light", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(themeNameIsLight(c.name), c.light);
    }
}

} // namespace

namespace {

// Runs the settings path from a real file in a temporary directory, and puts the global palette
// back afterwards like the fixture above.
class ThemeSettingsTest : public testing::Test {
protected:
    void TearDown() override { applyTheme(false, THEME_DEFAULT_HUE); }
    // A settings store read from a file holding the given lines.
    ConfigFile settingsWith(const std::string& lines)
    {
        const std::string path = dir_.file("config");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // load() reads it. Opening it also empties the file, so nothing is left from the previous
        // case.
        std::ofstream(path) << lines;
        ConfigFile settings;
        settings.load(path);
        return settings;
    }
    testing_support::TempDir dir_;
};

TEST_F(ThemeSettingsTest, ThemeAndHueComeFromTheSettings)
{
    // A line gives a type letter, a key and a value: S for text, F for a number. The last two
    // columns are what applyTheme should be given to reach the same palette.
    struct Case {
        const char* lines;
        bool light;
        float hue;
    } cases[] = {
        {"", false, 60}, // nothing stored: Dark, hue 60
        {"S THEME light\n", true, 60},
        {"S THEME LIGHT\nF THEME_HL_HUE 200\n", true, 200},
        {"S THEME Dark\nF THEME_HL_HUE 400\n", false, 360}, // clamped
        {"S THEME Sepia\nF THEME_HL_HUE -5\n", false, 0},   // unknown theme: Dark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ConfigFile settings = settingsWith(c.lines);
        applyThemeFromSettings(settings);
        // Copied before applyTheme builds the expected palette in the same global; otherwise the
        // loop would compare the palette with itself.
        const ThemePalette fromSettings = themePalette;
        applyTheme(c.light, c.hue);
        for (int i = 0; i < THEME_PALETTE_SIZE; ++i)
            EXPECT_TRUE(sameColor(fromSettings[i], themePalette[i])) << i;
    }
}

} // namespace
