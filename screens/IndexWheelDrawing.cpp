// The index wheel's layout and drawing: the gear button, the Mode button, the three rollers of
// Symmetrical mode and the list field of Arbitrary mode.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry/CutCalculator.h"
#include "core/model/Design.h"
#include "screens/IndexWheelView.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/WidgetDrawing.h"

namespace {

// Canvas units between neighbouring teeth on the start roller.
constexpr float TOOTH_SPACING = 22;
// The spacing of the symmetry and mirror rollers' numbers, as a share of the bar's height.
constexpr float STEP_SPACING_SHARE = 0.7f;
// The plus-minus sign of the UI font.
constexpr int PLUS_MINUS_CHAR = 177;

// Halves go up on both sides of zero: 2.5 gives 3, and -0.5 gives 0.
float nearest(float x) { return std::floor(x + 0.5f); }

UIRect inset(const UIRect& r, float by) { return {r.x1 + by, r.y1 + by, r.x2 - by, r.y2 - by}; }

// Captions of the bar: THEME_CLOSE_TINT_BRIGHT_PANEL on a bright panel colour, else
// THEME_CLOSE_TINT_DARK_PANEL.
const RgbaColor& captionColour()
{
    // The strongest channel alone decides, so a panel of (0.1, 0.1, 0.6) counts as bright although
    // its average is low.
    const RgbaColor& panel = themePalette[THEME_PANEL];
    const float brightest = std::max({panel.r, panel.g, panel.b});
    return themePalette[brightest > 0.5f ? THEME_CLOSE_TINT_BRIGHT_PANEL : THEME_CLOSE_TINT_DARK_PANEL];
}

void drawNumber(float x, float top, float size, const char* text, int entry)
{
    setFontColour(themePalette[entry]);
    drawText(x, top, size, text, 1);
    resetFontColour();
}

void drawImage(float x1, float y1, float x2, float y2, const AtlasPixelRect& region, int entry)
{
    const AtlasUV uv = atlasUv(region);
    drawTintedQuad(x1, y1, x2, y2, uv.u1, uv.v1, uv.u2, uv.v2, themePalette[entry]);
}

// A tooth number brought into 1..gear by one step of the gear.
int foldOnce(int tooth, int gear)
{
    // One step is enough because the start roller passes a start tooth within 0..gear plus or
    // minus less than half the gear. On a gear of 96, 99 becomes 3, -3 becomes 93 and 0 becomes
    // 96.
    if (tooth < 1)
        return tooth + gear;
    if (tooth > gear)
        return tooth - gear;
    return tooth;
}

} // namespace

// The drawing and onTouchMove share this value, which keeps a dragged number under the pointer.
// Changing it for one of them alone would make the numbers slide faster or slower than the drag.
float IndexWheelView::stepSpacing() const { return STEP_SPACING_SHARE * uiIndexBarHeight; }

void IndexWheelView::layout()
{
    // The two buttons are squares of the bar's height, the two step rollers are measured back from
    // the right end, and the start roller takes what is left. With m = 4, h = 50 and e = 800 the
    // start roller runs from 112 to 596, symmetry from 600 to 696 and mirror from 700 to 800. The
    // list covers the whole span of the three rollers, 112 to 800. The roller fields are not
    // placed here, because they move with the values and get their rectangles while drawing.
    const float m = uiMargin, top = uiIndexBarTop, h = uiIndexBarHeight;
    const float e = uiRightColumnLeft - m;
    const float bottom = top + h;
    rect.set(m, top, e, bottom);
    gearRect.set(m, top, m + h, bottom);
    modeRect.set(2 * m + h, top, 2 * m + 2 * h, bottom);
    startRect.set(3 * m + 2 * h, top, e - 4 * h - m, bottom);
    symmetryRect.set(e - 4 * h, top, e - 2 * h - m, bottom);
    mirrorRect.set(e - 2 * h, top, e, bottom);
    listRect.set(3 * m + 2 * h, top, e, bottom);
    gearButton->rect = inset(gearRect, 7);
    modeButton->rect = inset(modeRect, 4);
    listField->rect = inset(listRect, m);
}

void IndexWheelView::drawGearButton()
{
    fillRect(gearRect, themePalette[THEME_TOOL_PANEL]);
    const UIRect image = inset(gearRect, 3);
    drawImage(image.x1, image.y1, image.x2, image.y2, ATLAS_GEAR, THEME_INDEX_WHEEL_COLOUR);
    char text[16];
    std::snprintf(text, sizeof text, "%d", gear);
    const float size = gear < 100 ? uiTextSize : uiMediumTextSize;
    drawNumber(image.cx, image.cy - size / 2, size, text, THEME_ACCENT);
    gearButton->rect = inset(gearRect, 7);
}

void IndexWheelView::drawModeButton()
{
    const UIRect& r = modeRect;
    fillRect(r, themePalette[THEME_TOOL_PANEL]);
    modeButton->rect = inset(r, 4);
    setFontColour(captionColour());
    drawText(r.cx, r.cy - uiMediumTextSize, uiSmallTextSize, "Mode", 1);
    resetFontColour();
    drawImage(r.x1 + 8, r.y1 + 0.33f * r.height() + 5, r.x2 - 8, r.y2 - 5, ATLAS_MODE, THEME_ACCENT);
}

void IndexWheelView::drawStartRoller()
{
    const UIRect& r = startRect;
    const float h = r.height();
    // Ticks keep a width tied to the window's real width rather than to the canvas. The lower
    // bound of 1 avoids a division by zero when the window has no width.
    const float u = uiScale * 1024.0f / float(std::max(clientWidth, 1));
    const float w = 1.5f * u;
    const int g = gear;
    // The offset from the nearest tooth, from -0.5 up to 0.5, is what makes the teeth slide during
    // a drag. At 10.25 the centre lies 5.5 units left of the middle; at 10.5 the nearest tooth is
    // already 11, so the centre jumps to 11 units right of it.
    const float f = dragging(INDEX_DRAG_START) ? startIndexDrag - nearest(startIndexDrag) : 0;
    const float centre = r.cx - TOOTH_SPACING * f;

    fillRect(r, themePalette[THEME_TOOL_PANEL]);
    {
        ClipScope clip(r);
        const int s = int(std::trunc(startIndexDrag + 0.5f));
        const int half = g / 2;
        const float ms = uiMediumTextSize, ts = uiTinyTextSize;
        // Only the ticks that can fall inside the roller.
        const int reach = int((r.width() / 2 + TOOTH_SPACING) / TOOTH_SPACING) + 1;
        // Staying below half the gear on each side keeps a tooth from appearing twice. On a gear
        // of 96 a wide roller shows at most 47 teeth each way, and the tooth opposite the start is
        // left out.
        const int last = std::min(half - 1, reach);
        char text[16];
        for (int side = -1; side <= 1; side += 2) {
            // The left side begins at 1, so that the centre tick is drawn once, by the right side.
            for (int d = side < 0 ? 1 : 0; d <= last; ++d) {
                const float x = centre + float(side) * TOOTH_SPACING * float(d);
                const bool marked = d == mirror || d == 0;
                fillRect(x - w, r.cy, x + w, r.y2, themePalette[marked ? THEME_ACCENT : THEME_INDEX_WHEEL_TEXT]);
                const int tooth = foldOnce(s + side * d, g);
                // The start tooth has no number here because startField shows it. Odd teeth get a
                // tick without a number, unless they are the mirror teeth.
                if (d == 0 || (tooth % 2 != 0 && d != mirror))
                    continue;
                std::snprintf(text, sizeof text, "%d", tooth);
                if (d == mirror) {
                    const float inside = ms / 2 + 1;
                    // The mirror's number stays whole inside the roller even when its tick is at
                    // or just past the edge. In a roller from 112 to 596 with a text size of 16, a
                    // tick at 640 has its number at 587.
                    const float tx = std::clamp(x, r.x1 + inside, r.x2 - inside);
                    drawNumber(tx, r.y1 + 0.16f * h, ms, text, THEME_ACCENT);
                } else {
                    drawNumber(x, r.y1 + 0.2f * h, ts, text, THEME_INDEX_WHEEL_TEXT);
                }
            }
        }
        // A bar along the bottom joins the two mirror teeth; a mirror of 2 makes it 88 units long.
        // It is drawn inside the clip because a large mirror reaches past the roller.
        if (mirror > 0)
            fillRect(centre - TOOTH_SPACING * float(mirror), r.y2 - 4, centre + TOOTH_SPACING * float(mirror), r.y2,
                     themePalette[THEME_ACCENT]);
    }
    // The field follows the sliding centre and keeps to the upper part, above the ticks that start
    // at half the height.
    startField->rect.set(centre - 12, r.y1 + 0.05f * h, centre + 12, r.y1 + 0.55f * h);
    // With a mirror, the teeth cut are those on either side of the start, so the accent goes to
    // them and the start looks like an ordinary number.
    startField->textSize = mirror == 0 ? uiMediumTextSize : uiTinyTextSize;
    startField->textColour = mirror == 0 ? THEME_ACCENT : THEME_INDEX_WHEEL_TEXT;
    startField->editTextColour = THEME_ACCENT;
}

bool IndexWheelView::dragging(IndexDragField field) const
{
    // Each pointer has its own entry, so a roller counts as dragged while at least one pointer
    // holds it.
    return std::find(std::begin(dragField), std::end(dragField), field) != std::end(dragField);
}

void IndexWheelView::drawStepRoller(const UIRect& r, const char* caption, int first, int last, int current,
                                    float running, UINumericEdit* field, bool plusMinus)
{
    fillRect(r, themePalette[THEME_TOOL_PANEL]);
    const float top = r.y2 - uiTextSize - uiMargin, spacing = stepSpacing();
    {
        ClipScope clip(r);
        setFontColour(captionColour());
        drawText(r.x1 + 7, r.y1 + 5, uiSmallTextSize, caption, 0);
        resetFontColour();
        char text[16];
        for (int j = first; j <= last; ++j) {
            // The running value sits in the middle and the numbers move around it. With a spacing
            // of 35 and a running value of 8.2, the 8 is 7 units left of the middle and the 9 is
            // 28 units right.
            const float x = r.cx + spacing * (float(j) - running);
            // The current number is left to the field, which would otherwise be drawn over a
            // second copy. The 20 extra units let a number that is partly outside still show its
            // visible part.
            if (j == current || x <= r.x1 - 20 || x >= r.x2 + 20)
                continue;
            if (plusMinus && j > 0)
                std::snprintf(text, sizeof text, "%c%d", PLUS_MINUS_CHAR, j);
            else
                std::snprintf(text, sizeof text, "%d", j);
            drawNumber(x, top, uiTextSize, text, THEME_INDEX_WHEEL_TEXT);
        }
    }
    const float x = r.cx + spacing * (float(current) - running);
    field->rect.set(x - 12, top, x + 12, r.y2 - uiMargin);
    field->textSize = uiTextSize;
}

void IndexWheelView::drawSymmetryRoller()
{
    // After a drag symmetryDrag may keep a fraction such as 8.3. Using the committed value when no
    // pointer drags makes the roller settle on the whole number.
    const float running = dragging(INDEX_DRAG_SYMMETRY) ? symmetryDrag : float(symmetry);
    drawStepRoller(symmetryRect, "Symmetry", 1, maxSymmetry, symmetry, running, symmetryField, false);
    // A symmetry that is not among the gear's choices is accepted but shown as a warning: on a
    // gear of 96, 8 gets the accent and 7 the warning colour.
    const bool choice = std::find(symmetryChoices.begin(), symmetryChoices.end(), symmetry) != symmetryChoices.end();
    symmetryField->textColour = symmetryField->editTextColour = choice ? THEME_ACCENT : THEME_WARNING;
}

void IndexWheelView::drawMirrorRoller()
{
    const float running = dragging(INDEX_DRAG_MIRROR) ? mirrorDrag : float(mirror);
    drawStepRoller(mirrorRect, "Mirror", 0, mirrorLimit, mirror, running, mirrorField, true);
    mirrorField->textColour = mirrorField->editTextColour = THEME_ACCENT;
}

void IndexWheelView::drawList()
{
    fillRect(listRect, themePalette[THEME_PANEL]);
    listField->textSize = uiTextSize;
    listField->backgroundColour = THEME_SPARE_60;
    listField->rect = inset(listRect, uiMargin);
}

void IndexWheelView::draw()
{
    if (!visible)
        return;
    // This comes before the drawing because setGear replaces the start, symmetry and mirror that
    // the rollers show. Comparing the safe tooth count matters: setGear stores that count, so a
    // design gear below 1 would otherwise reset the wheel at every draw.
    if (currentDesign && safeGearTeeth(currentDesign->gear) != gear)
        setGear(currentDesign->gear);
    bindAtlas();
    drawGearButton();
    drawModeButton();
    if (mode == INDEX_MODE_SYMMETRICAL) {
        drawStartRoller();
        drawSymmetryRoller();
        drawMirrorRoller();
        for (UINumericEdit* field : {startField, symmetryField, mirrorField}) {
            if (!field->editing)
                continue;
            const UIRect& r = field == startField ? startRect : field == symmetryField ? symmetryRect : mirrorRect;
            const RgbaColor& c = themePalette[THEME_ACCENT_ALPHA50];
            fillRect(r.x1, r.y1, r.x2, r.y1 + 1, c);
            fillRect(r.x1, r.y2 - 1, r.x2, r.y2, c);
            fillRect(r.x1, r.y1, r.x1 + 1, r.y2, c);
            fillRect(r.x2 - 1, r.y1, r.x2, r.y2, c);
        }
    } else {
        drawList();
    }
    // The children come after the rollers, which have just filled their backgrounds and set the
    // fields' rectangles for this draw.
    for (UIControl* child : children) {
        // A stored mirror beyond the limit has no place on the roller.
        if (child == mirrorField && mirror > mirrorLimit)
            continue;
        child->draw();
    }
    // The hint gives way as soon as the field is being edited, even while it is still empty.
    if (mode == INDEX_MODE_ARBITRARY && !listField->editing && listField->text[0] == 0) {
        const UIRect& f = listField->rect;
        setFontColour(themePalette[THEME_INDEX_WHEEL_TEXT]);
        drawText(f.cx, f.cy - uiTextSize / 2, uiTextSize, "Type in \"-\" separated index values", 1);
        resetFontColour();
    }
    if (testRectsEnabled()) {
        addTestRect(gearRect.x1, gearRect.y1, gearRect.x2, gearRect.y2, "Index gear");
        addTestRect(modeRect.x1, modeRect.y1, modeRect.x2, modeRect.y2, "Mode");
        addTestRect(startRect.x1, startRect.y1, startRect.x2, startRect.y2, "Start index");
        addTestRect(symmetryRect.x1, symmetryRect.y1, symmetryRect.x2, symmetryRect.y2, "Symmetry");
        addTestRect(mirrorRect.x1, mirrorRect.y1, mirrorRect.x2, mirrorRect.y2, "Mirror");
    }
}
