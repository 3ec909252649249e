#pragma once
// Where each image lies in the 512 x 512 "controls" atlas, in pixels from its top-left corner.
//
// The resource generator paints these rectangles and the controls draw them; a control turns a
// rectangle into texture coordinates with atlasUv (u = x / 512, v = y / 512). Images that are drawn
// into squares on screen occupy rectangles twice as tall as wide here: they are painted stretched
// to twice their height, so they look right on screen. The nine-patch frames follow the same rule
// (a corner of cornerW x cornerH atlas units is cornerW pixels wide and 2 * cornerH pixels high).
//
// The strips are full-width rows: the colour picker and sliders draw them with u 0..1.

struct AtlasPixelRect {
    float x1, y1, x2, y2;
};

constexpr int ATLAS_SIZE = 512;

// Plain opaque white; every solid rectangle is drawn from the middle of it (atlasWhitePatch,
// x 12..18, y 24..36, and the image selectors' default strip of 12-pixel frames from y 24 on).
constexpr AtlasPixelRect ATLAS_WHITE_AREA = {0, 0, 32, 64};
// Check mark of menus and check boxes.
constexpr AtlasPixelRect ATLAS_CHECK_MARK = {32.5f, 0, 64, 64};
// Expand button of the views (one frame).
constexpr AtlasPixelRect ATLAS_EXPAND = {64, 0, 128, 128};
// Nine-patch frames, corners 16 x 16 (16 x 32 pixels): a filled rounded button and a rounded outline.
constexpr AtlasPixelRect ATLAS_BUTTON_FRAME = {128, 0, 192, 128};
constexpr AtlasPixelRect ATLAS_OUTLINE_FRAME = {192, 0, 256, 128};
constexpr float ATLAS_FRAME_CORNER = 16;
// "[parent]": an arrow pointing up.
constexpr AtlasPixelRect ATLAS_PARENT = {256, 0, 320, 128};
// Drop-down arrow of property rows; the same picture is the mast panel's mode image (321, 2)-(383, 126).
constexpr AtlasPixelRect ATLAS_DROP_DOWN = {320, 0, 384, 128};
constexpr AtlasPixelRect ATLAS_MODE = {321, 2, 383, 126};
// Close button of dialogs: a cross.
constexpr AtlasPixelRect ATLAS_CLOSE = {448, 0, 512, 128};
// "Save material as...": a floppy disk.
constexpr AtlasPixelRect ATLAS_SAVE = {0, 64, 32, 128};
// "[home]": a house.
constexpr AtlasPixelRect ATLAS_HOME = {32, 64, 64, 128};
// Index gear of the mast panel's gear button; its hole leaves room for the tooth count.
constexpr AtlasPixelRect ATLAS_GEAR = {1, 130, 127, 382};
// Folder of the browsers' category rows.
constexpr AtlasPixelRect ATLAS_FOLDER = {320, 128, 384, 256};
// Pause icon of the results player.
constexpr AtlasPixelRect ATLAS_PAUSE = {384, 128, 448, 256};
// A triangle pointing right: the play icon, the latch's chevrons and (inset, mirrored for the
// backward ones) the cutting assistant's step buttons.
constexpr AtlasPixelRect ATLAS_PLAY = {448, 256, 512, 384};
constexpr AtlasPixelRect ATLAS_STEP_TRIANGLE = {448, 258, 512, 382};
// Full-width strips (rows y1..y2).
constexpr AtlasPixelRect ATLAS_HUE_STRIP = {0, 388, 512, 410};        // hues 0..360, opaque
constexpr AtlasPixelRect ATLAS_SATURATION_STRIP = {0, 420, 512, 442}; // white fading to clear
constexpr AtlasPixelRect ATLAS_RAMP_STRIP = {0, 452, 512, 474};       // black to white, opaque
constexpr AtlasPixelRect ATLAS_CLARITY_STRIP = {0, 484, 512, 506};    // cloudy (left) to clear (right)

// A rectangle of texture coordinates (0..1, v from the top of the picture).
struct AtlasUV {
    float u1, v1, u2, v2;
};

constexpr AtlasUV atlasUv(const AtlasPixelRect& r)
{
    return {r.x1 / ATLAS_SIZE, r.y1 / ATLAS_SIZE, r.x2 / ATLAS_SIZE, r.y2 / ATLAS_SIZE};
}
