#pragma once
// RGBA colour records and the HSV to RGB conversion used by the theme's accent and the colour controls.

// One colour: red, green, blue, alpha, each 0..1. The entries of themePalette are such records.
struct RgbaColor {
    float r, g, b, a;
};

// Writes the RGB colour of (hue in degrees, saturation 0..1, value 0..1) into out, alpha 1.
// A hue within 0.01 of 360 counts as 0; hues outside 0..360 fall into the last sector
// rather than being wrapped; a hue that is not a number is taken as 0.
void hsvToRgb(RgbaColor& out, float hueDeg, float saturation, float value);

// The hue (degrees 0..360), saturation and value (0..1) of the colour's RGB; alpha is ignored.
// Any out pointer may be null. Black has hue and saturation 0; a grey has hue 0. The maximum is
// looked for red first, then green.
void rgbToHsv(const RgbaColor& colour, float* hueDeg, float* saturation, float* value);
