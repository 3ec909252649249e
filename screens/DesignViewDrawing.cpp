// How the design view draws itself each frame: its buttons, the panel and its texts, the 3-D
// scene of the scratch copy with its markers, the index ring, the lap plane and the touch
// crosshair.
//
// Sections: button table · panel and texts · 3-D scene · index ring · crosshair
//
// GL state: the 2-D state of core/draw/Fixed2DState.h on entry and on exit; the scene sets its
// own viewport, matrices, depth test and lighting and restores the 2-D state when it ends.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/draw/Draw2D.h"
#include "core/draw/Fixed2DState.h"
#include "core/geometry/Blanks.h"
#include "core/geometry/CutCalculator.h"
#include "core/geometry/Picking.h"
#include "core/model/AngleUnits.h"
#include "core/model/GeometryPrimitives.h"
#include "screens/DesignView.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/Inset3DScope.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

RgbaColor paletteWithAlpha(int entry, float alpha)
{
    RgbaColor c = themePalette[entry];
    c.a = alpha;
    return c;
}

void setColour(const RgbaColor& c) { glColor4f(c.r, c.g, c.b, c.a); }

void toFloats(const RgbaColor& c, float out[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// A unit octahedron (vertices at ±1 on each axis) at p, scaled by s.
void drawOctahedron(const Vec3f& p, float s, const RgbaColor& colour)
{
    // The first four rows go round the equator, so entry (i + 1) % 4 is the neighbouring corner;
    // the last two are the poles. Four triangles to each pole make the eight faces.
    static const float axes[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    setColour(colour);
    glBegin(GL_TRIANGLES);
    for (int pole = 4; pole < 6; ++pole)
        for (int i = 0; i < 4; ++i) {
            const float* a = axes[i];
            const float* b = axes[(i + 1) % 4];
            const float* c = axes[pole];
            for (const float* v : {a, b, c})
                glVertex3f(p.x + s * v[0], p.y + s * v[1], p.z + s * v[2]);
        }
    glEnd();
}

// The caption and face of a two-state button.
void styleButton(UIImageSelector& b, bool lit, int litFace)
{
    b.tint = themePalette[lit ? litFace : THEME_BUTTON_FACE];
    b.captionColour = themePalette[lit ? THEME_BUTTON_CAPTION_LIT : THEME_BUTTON_CAPTION];
}

bool holdsPreviewFacets()
{
    return currentDesign && currentDesign->scratch && !currentDesign->scratch->newFacets.empty();
}

// The initial blank block untouched: no measurements, and the starting ratios are offered.
bool stillInitialBlank() { return currentDesign && isInitialBlank() && !holdsPreviewFacets(); }

} // namespace

// ---- Button table ----

void DesignView::stepTransition()
{
    // A view at rest returns here and keeps its rectangle, asking for no further frame. While
    // moving, the time is advanced first, so the rectangle read afterwards is the one for this
    // frame.
    if (!layoutChange.moving())
        return;
    layoutChange.advance(frameDelta);
    requestNextFrame(); // the view moves to its new rectangle frame by frame
    rect = layoutChange.current();
    layoutButtons();
}

void DesignView::placeButtons()
{
    // Positions derive from the current rectangle, so this runs on each draw, after stepTransition
    // has moved it. H also sizes the square proxy in the bottom-left corner (0.3 * H a side); the
    // expanded layout starts its meet buttons to the right of that square.
    const float x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2, H = rect.height();
    const float m = uiMargin, h = uiPanelHeaderHeight, b = uiButtonHeight, s = uiButtonHeightSmall - 2 * m;
    const float tiny = uiTinyTextSize;
    layoutButtons();

    solidButton->setGeometry(x1 + 1.5f * b, y1 + h + b, 2.5f * b, b);
    wireframeButton->setGeometry(x1 + 1.5f * b, y1 + h + 2.5f * b, 2.5f * b, b);
    hiddenLinesButton->setGeometry(x1 + 1.5f * b, y1 + h + 4 * b, 2.5f * b, b);
    deleteFacetButton->setGeometry(x2 - 1.5f * b, y1 + h + 2.5f * b, 2.5f * b, b);
    frostFacetButton->setGeometry(x2 - 1.5f * b, y1 + h + 4 * b, 2.5f * b, b);
    if (expanded) {
        addMeetButton->setGeometry(x1 + 0.3f * H + m + 1.5f * b, y2 - 0.5f * b - m, 2.5f * b, b);
        clearMeetsButton->setGeometry(x1 + 0.3f * H + 4.5f * b, y2 - 0.5f * b - m, 2.5f * b, b);
        startingRatiosButton->setGeometry(x2 - m - 1.25f * b, y2 - 0.5f * b - m, 2.5f * b, b);
    } else {
        addMeetButton->setGeometry(x1 + m + 1.5f * s, y2 - 0.5f * s - m, 3 * s, s);
        clearMeetsButton->setGeometry(x1 + 2 * m + 5 * s, y2 - 0.5f * s - m, 3.75f * s, s);
        startingRatiosButton->setGeometry(x2 - m - 2.75f * s, y2 - 0.5f * s - m, 5.5f * s, s);
    }
    // Add and OK take the same place beside Cancel. They belong to different modes: the meet
    // button is not offered in startingRatiosMode, nor the ratios button in meetMode.
    addButton->setGeometry(x2 - m - 2.5f * s, y2 - 0.5f * s - m, 1.5f * s, s);
    okButton->setGeometry(x2 - m - 2.5f * s, y2 - 0.5f * s - m, 1.5f * s, s);
    cancelButton->setGeometry(x2 - m - 0.75f * s, y2 - 0.5f * s - m, 1.5f * s, s);
    const float fieldX[3] = {10, 7.5f, 5};
    UINumericEdit* fields[3] = {widthField, lengthField, heightField};
    for (int i = 0; i < 3; ++i) {
        // Each field is 1.5 * s wide with a gap of s before the next, where drawTexts puts the
        // letter. With s = 20 the width field runs from 200 to 170 left of x2 - m, and the length
        // field starts at 150.
        fields[i]->rect.set(x2 - m - fieldX[i] * s, y2 - m - s, x2 - m - (fieldX[i] - 1.5f) * s, y2 - m);
        fields[i]->backgroundColour = THEME_SPARE_27;
        fields[i]->textSize = tiny;
        fields[i]->visible = startingRatiosMode ? 1 : 0;
    }
    proxy->rect.set(x1, y2 - 0.3f * H, x1 + 0.3f * H, y2);

    // Visibility and captions.
    const int picked = currentCutCalculator ? currentCutCalculator->pickedCount : 0;
    const bool blank = stillInitialBlank();
    // A further meet is offered only below two picks. Without a cut calculator the count is 0,
    // which offers the add button and hides the clear button.
    addMeetButton->visible = !meetMode && picked < 2 && !startingRatiosMode;
    clearMeetsButton->visible = picked >= 1 && !meetMode;
    startingRatiosButton->visible = blank && !startingRatiosMode && !meetMode;
    addButton->visible = meetMode && touchMode;
    okButton->visible = startingRatiosMode;
    cancelButton->visible = startingRatiosMode || (meetMode && touchMode);
    char clearCaption[32];
    // One pick gives "Clear 1 meet", two give "Clear 2 meets". The singular form for 0 is not
    // seen, since the button is hidden then.
    std::snprintf(clearCaption, sizeof clearCaption, "Clear %d meet%s", picked, picked < 2 ? "" : "s");
    clearMeetsButton->caption = clearCaption;
    startingRatiosButton->caption = expanded ? "Set Starting|Ratios..." : "Set Starting Ratios...";

    for (UIImageSelector* button :
         {solidButton, wireframeButton, hiddenLinesButton, addMeetButton, clearMeetsButton, addButton,
          deleteFacetButton, frostFacetButton, startingRatiosButton, cancelButton, okButton}) {
        button->captionSize = tiny;
        const bool twoLines = button->caption.find('|') != std::string::npos;
        // A '|' in the caption stands for a line break, so a two-line caption is raised by half a
        // text height to stay centred.
        button->captionOffsetY = twoLines ? -tiny / 2 : 0;
        styleButton(*button, false, THEME_ACCENT);
    }
    // The loop above has set every button to its unlit look, so the lit states must be applied
    // after it or they would be overwritten.
    styleButton(*solidButton, showSolid, THEME_ACCENT_ALPHA75);
    styleButton(*wireframeButton, showWireframe, THEME_ACCENT_ALPHA75);
    styleButton(*hiddenLinesButton, showHiddenLines, THEME_ACCENT_ALPHA75);
    // Hidden lines matter only when there are wires to draw and a solid to cover them. Disabling
    // the button leaves the showHiddenLines flag as it was.
    hiddenLinesButton->setEnabled(showSolid && showWireframe);
    const bool selected = currentDesign && currentDesign->scratch && currentDesign->scratch->findSelectedFacet();
    for (UIImageSelector* button : {deleteFacetButton, frostFacetButton}) {
        button->setEnabled(selected);
        styleButton(*button, selected, THEME_ACCENT);
    }
}

// ---- Panel and texts ----

void DesignView::draw()
{
    // A hidden view returns before stepTransition, so a running layout change does not advance
    // while it is out of sight.
    if (!visible)
        return;
    // This must come before placeButtons and drawTexts, which both read the mode: once the block
    // has been cut or has preview facets, the ratio fields, OK and the letters go in the same
    // frame.
    if (!stillInitialBlank())
        startingRatiosMode = false;
    const RgbaColor& panel = themePalette[THEME_PANEL];
    // The strongest channel decides whether the panel counts as bright: (0.2, 0.6, 0.1) has a
    // maximum of 0.6, above 0.5, and takes the bright-panel text colour.
    const RgbaColor textColour =
        themePalette[std::max({panel.r, panel.g, panel.b}) > 0.5f ? THEME_CLOSE_TINT_BRIGHT_PANEL
                                                                  : THEME_CLOSE_TINT_DARK_PANEL];
    // The rectangle has to be settled first, because the buttons, background, texts and scene are
    // all laid out from it.
    stepTransition();
    placeButtons();
    drawBackground(textColour);
    drawTexts(textColour);
    drawScene(textColour);
    drawCrosshair();
    bindAtlas();
    // The controls are drawn last, so the buttons stay on top of the scene and of the crosshair's
    // handle.
    UIControlCollection::draw();
    if (testRectsEnabled()) {
        // Scripted runs read the camera from the label: its turn about X and Z (degrees) and zoom.
        char label[96];
        std::snprintf(label, sizeof label, "Design view %.3f %.3f %.4f", rotationX, rotationZ, zoom);
        addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, label);
        if (atRest())
            addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, "Design View:still");
    }
}

void DesignView::drawBackground(const RgbaColor& textColour)
{
    bindAtlas();
    fillRect(rect, themePalette[THEME_PANEL]);
    setFontColour(textColour);
    drawText(rect.x1 + 8, rect.y1 + 5, uiTextSize, "Design", 0);
    resetFontColour();
    // Only the tint is set here; the button itself is drawn later with the other controls.
    expandButton->tint = withAlphaScaled(textColour, 0.5f);
}

void DesignView::drawTexts(const RgbaColor& textColour)
{
    const float m = uiMargin, t = uiTinyTextSize, s = uiButtonHeightSmall - 2 * m;
    const float x2 = rect.x2, y2 = rect.y2;
    setFontColour(textColour);
    if (startingRatiosMode) {
        const char* names[3] = {"W", "L", "H"};
        UINumericEdit* fields[3] = {widthField, lengthField, heightField};
        for (int i = 0; i < 3; ++i)
            drawText(fields[i]->rect.x1 - 3 * m, y2 - m - 0.5f * s - 0.5f * t, t, names[i], 0);
    }
    // In the small view the measurements give way during touch meet mode, when Add and Cancel
    // occupy the same bottom-right corner.
    if (currentDesign && !stillInitialBlank() && (expanded || !(meetMode && touchMode))) {
        const std::vector<std::string> lines = designMeasurementLines(currentDesign->getScratch().metrics, expanded);
        const float count = float(lines.size());
        // The lines stack upward from the bottom edge: of three, the first starts 3 * t above y2 -
        // m / 2 and the last one t above it, so the block grows upward as lines are added.
        for (std::size_t i = 0; i < lines.size(); ++i)
            drawText(x2 - m, y2 - (count - float(i)) * t - m / 2, t, lines[i].c_str(), 2);
    }
    if (meetMode) {
        RgbaColor hint = themePalette[THEME_ACCENT_ALPHA30];
        // The palette colour is translucent; five times its alpha makes the hint readable. An
        // alpha of 0.1 becomes 0.5, and anything from 0.2 up becomes 1.
        hint.a = std::min(1.0f, hint.a * 5);
        setFontColour(hint);
        const float st = uiSmallTextSize;
        drawText(expanded ? rect.x1 + 0.3f * rect.height() + m : rect.x1 + m, y2 - st / 2 - 2 * m, st,
                 "Select point or edge", 0);
    }
    resetFontColour();
}

// ---- 3-D scene ----

namespace {

// The depth of the view volume on either side of the stone's centre (model units).
constexpr double SCENE_DEPTH = 20;

// The stone's rotation, the model first shifted toward the viewer by `towardViewer`.
void loadStoneMatrix(float rotationXDeg, float rotationZDeg, float towardViewer)
{
    // OpenGL applies these to a vertex in reverse: the turn about Z, then about X, then the shift.
    // The shift therefore runs along the line of sight whatever the rotation. Starting from
    // identity, each call replaces the previous matrix, so shifts do not add up.
    glLoadIdentity();
    glTranslatef(0, 0, -7.5f + towardViewer);
    glRotatef(rotationXDeg, 1, 0, 0);
    glRotatef(rotationZDeg, 0, 0, 1);
}

// With colour material on, the current glColor supplies the ambient and diffuse material, so
// callers tint the lit solid with setColour alone. The small emission keeps faces turned away from
// the light from going fully black.
void enableSolidLighting()
{
    static const float emission[4] = {0.05f, 0.05f, 0.05f, 1};
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

void disableLighting()
{
    // Light 0 stays enabled, which has no effect while GL_LIGHTING is off. The wires and markers
    // that follow need their plain colours.
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
}

} // namespace

void DesignView::drawScene(const RgbaColor& textColour)
{
    if (!currentDesign)
        return;
    Design& design = *currentDesign;
    {
        Inset3DScope inset(viewportRect(), double(zoom) * double(pinchScale), SCENE_DEPTH);
        // The lock is held for the whole scene, as the passes walk the scratch copy's facets and
        // tiers. Being declared after the inset, the guard is released first, and the 2-D state
        // returns after that.
        MutexGuard guard(design.lock);
        drawSceneContent(design, textColour);
    }
    bindAtlas();
}

void DesignView::drawSceneContent(Design& design, const RgbaColor& textColour)
{
    glEnable(GL_DEPTH_TEST);
    // With GL_LEQUAL a later pass may paint over an earlier one at equal depth; under the default
    // GL_LESS the first one drawn would win.
    glDepthFunc(GL_LEQUAL);
    loadStoneMatrix(rotationX, rotationZ, 0);
    Design* scratch = design.scratch.get();
    // The marker size in model units follows the zoom and shrinks as the view grows taller. With
    // uiScale 1, zoom 1, a height of 400 and a client width of 1024 it is 0.05; a height of 800
    // gives 0.025. The maximum guards against a zero height while the view changes size.
    const float k = 0.05f * uiScale * zoom * 400 / std::max(rect.height(), 1.0f) / float(clientWidth) * 1024;
    if (scratch) {
        // The fade is stepped once per drawn frame, and only here; the markers and the lap plane
        // below use the new value.
        markerFade = stepMarkerFade(markerFade, frameDelta, meetMode);
        // The lap plane and the nearest-vertex marker fade out frame by frame; held in meet mode.
        if (markerFade > 0 && !meetMode)
            requestNextFrame();
        if (showSolid) {
            enableSolidLighting();
            setColour(themePalette[THEME_SOLID_MESH]);
            scratch->drawMesh();
            float mesh[4], accent[4], preview[4];
            toFloats(themePalette[THEME_SOLID_MESH], mesh);
            toFloats(themePalette[THEME_ACCENT], accent);
            // Preview facets take a colour 35 % of the way from the mesh to the accent: channels
            // of 0.6 and 1.0 give 0.74. That sets them apart from both the finished mesh and the
            // marked previews in full accent.
            lerp4(mesh, accent, 0.35f, preview);
            glColor4fv(preview);
            scratch->drawPreviewFacets();
            setColour(themePalette[THEME_ACCENT]);
            scratch->drawMarkedPreviewFacets();
            disableLighting();

            // Overlays lying on the stone's faces are moved toward the viewer in growing steps:
            // frosted facets 0.005, the selected tier 0.01, wires 0.015. At the same depth they
            // would flicker against the mesh, and the steps also fix which overlay lies on top.
            loadStoneMatrix(rotationX, rotationZ, 0.005f);
            enableSolidLighting();
            setColour(themePalette[THEME_SOLID_MESH]);
            scratch->drawFrostedFacets();
            disableLighting();
            const int tier = selectedListTier();
            // The tier comes from the list, not from the scratch copy, so it is checked against
            // the copy's tiers before use; a negative value means there is none.
            if (tier >= 0 && std::size_t(tier) < scratch->tiers.size()) {
                loadStoneMatrix(rotationX, rotationZ, 0.01f);
                float flat[4], selected[4];
                toFloats(themePalette[THEME_ACCENT_ALPHA30], flat);
                toFloats(themePalette[THEME_ACCENT_ALPHA30], selected);
                // The selected facet is drawn stronger than the rest of its tier, but the cap
                // keeps it translucent: an alpha of 0.1 becomes 0.5 and 0.3 becomes 0.8.
                selected[3] = std::min(5 * selected[3], 0.8f);
                scratch->drawTierFlat(tier, flat, selected);
            }
        }
        // Lines and markers have no texture coordinates of their own and would be coloured by a
        // texel of the bound texture. Texturing returns below for the ring's labels.
        glDisable(GL_TEXTURE_2D);
        if (showWireframe) {
            loadStoneMatrix(rotationX, rotationZ, 0.015f);
            const RgbaColor& wire = themePalette[THEME_WIREFRAME];
            if (showHiddenLines) {
                // The first pass draws every edge faintly, through the stone; the second draws the
                // visible ones at full strength over it. With the depth test off OpenGL writes no
                // depth either, so the faint pass cannot affect the second.
                glDisable(GL_DEPTH_TEST);
                setColour(withAlphaScaled(wire, 0.25f));
                scratch->drawOutlines();
                scratch->drawPreviewOutlines();
                glEnable(GL_DEPTH_TEST);
            }
            setColour(wire);
            scratch->drawOutlines();
            scratch->drawPreviewOutlines();
        }
        // Markers and ring belong at true model positions, so the shift left by the tier or wire
        // pass is dropped.
        loadStoneMatrix(rotationX, rotationZ, 0);
        drawMarkers(k);
        drawHoverPick(k);
        drawIndexRing(textColour, false);
        glEnable(GL_TEXTURE_2D);
        loadStoneMatrix(rotationX, rotationZ, 0);
        drawIndexRing(textColour, true);
    }
    // This stands outside the scratch branch: without a scratch copy the fade is not stepped, and
    // the plane is drawn at its last strength.
    if (markerFade > 0 && currentCutCalculator) {
        loadStoneMatrix(rotationX, rotationZ, 0);
        float lap[4];
        toFloats(themePalette[THEME_LAP_PLANE], lap);
        currentCutCalculator->draw(markerFade, lap);
    }
}

void DesignView::drawMarkers(float k)
{
    if (const CutCalculator* calc = currentCutCalculator) {
        const Vec3f nearest = toVec3f(calc->nearestVertex);
        // The smaller core is drawn before the half-transparent shell around it; in the other
        // order the shell's depth would hide the core. A fade above 1 counts as 1, and 0.4 gives a
        // core alpha of 0.4 and a shell alpha of 0.2.
        drawOctahedron(nearest, 0.8f * k, paletteWithAlpha(THEME_SOLID_MESH, std::min(markerFade, 1.0f)));
        drawOctahedron(nearest, k, paletteWithAlpha(THEME_WIREFRAME, std::min(markerFade, 1.0f) * 0.5f));
        // The clamp limits the loop to three points whatever the count holds, and a negative count
        // draws none.
        for (int i = 0; i < std::clamp(calc->pickedCount, 0, 3); ++i)
            drawOctahedron(toVec3f(calc->pickedPoints[i]), k, paletteWithAlpha(THEME_ACCENT_ALPHA30, 0.5f));
    }
    if (edgePointShown) {
        const Vec3f p {edgePoint[0], edgePoint[1], edgePoint[2]};
        drawOctahedron(p, 0.3f * k, themePalette[THEME_WIREFRAME]);
        drawOctahedron(p, k, paletteWithAlpha(THEME_ACCENT_ALPHA30, 0.4f));
    }
}

void DesignView::drawHoverPick(float k)
{
    if (!hovering || !meetMode || dragMode == 1)
        return;
    // The ray through the drawn picture: the zoom with the pinch factor.
    Vec3f origin, direction;
    rayThrough(hoverPoint[0], hoverPoint[1], zoom * pinchScale, origin, direction);
    Vec3f ends[2];
    int kind = 1;
    // The flag is set only when the solid covers its far side and hidden lines are not shown. The
    // tolerance grows with the zoom value, as the marker size does.
    if (!pickVertexOrEdge(origin, direction, ends, kind, showSolid && !showHiddenLines, zoom * 0.02f))
        return;
    const RgbaColor colour = paletteWithAlpha(THEME_ACCENT_ALPHA30, 1);
    // Kind 1 is a vertex, with only ends[0] in use; otherwise both ends describe an edge, drawn as
    // a line below.
    if (kind == 1) {
        drawOctahedron(ends[0], 1.1f * k, colour);
        return;
    }
    GLfloat settingWidth = 1;
    // The width is read back and restored because the index ring's ticks are drawn next and would
    // otherwise come out 3 wide.
    glGetFloatv(GL_LINE_WIDTH, &settingWidth);
    // The edge is drawn through the stone so that it shows in full. The test must come back on for
    // the ring and the lap plane.
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3);
    setColour(colour);
    glBegin(GL_LINES);
    glVertex3f(ends[0].x, ends[0].y, ends[0].z);
    glVertex3f(ends[1].x, ends[1].y, ends[1].z);
    glEnd();
    glLineWidth(settingWidth);
    glEnable(GL_DEPTH_TEST);
}

// ---- Index ring ----

void DesignView::drawIndexRing(const RgbaColor& textColour, bool labels)
{
    if (!showIndexRing || !currentDesign)
        return;
    const bool crown = currentCutCalculator && currentCutCalculator->side == CUT_SIDE_CROWN;
    float e;
    if (crown) {
        // For the crown, e is the distance from an X turn of 0 or 360, for the other side from
        // 180. The half turn avoids a jump at the wrap: 350 becomes 170 and 10 becomes 190, both
        // giving e = 10.
        const float r = rotationX >= 180 ? rotationX - 180 : rotationX + 180;
        e = std::fabs(r - 180);
    } else {
        e = std::fabs(rotationX - 180);
    }
    const float f = indexRingFade(e);
    if (f <= 0)
        return;
    const int gear = currentDesign->gear;
    const int n = indexRingDivisions(gear);
    RgbaColor colour = textColour;
    colour.a *= f;
    setColour(colour);
    if (!labels) {
        for (int j = 0; j < n; ++j) {
            // Tick 0 lies at (0, -1.12) and the angle grows toward +x, so a quarter of the way
            // round is (1.12, 0). Being evenly spaced, the ticks look the same counted either way
            // and need no sign for the side.
            const float a = float(j) * 360.0f / float(n) * DEG_TO_RAD_F;
            const float c = std::cos(a), s = std::sin(a);
            glBegin(GL_LINES);
            glVertex3f(1.12f * s, -1.12f * c, 0);
            glVertex3f(1.17f * s, -1.17f * c, 0);
            glEnd();
        }
        return;
    }
    // The sign reverses the numbering for the side seen from the other end: a quarter of the way
    // round, the label lies at +1.25 on x for the crown and at -1.25 otherwise.
    const float sigma = crown ? 1.0f : -1.0f;
    // The size is negative for the crown: with uiScale 1, a height of 400 and a client width of
    // 1024 it is -0.1, otherwise 0.1. It works together with the x scale of -sigma below; changing
    // one sign without the other mirrors the text.
    const float size = -40 * sigma * uiScale / std::max(rect.height(), 1.0f) / float(clientWidth) * 1024;
    setFontColour(colour);
    for (int j = 0; j < n; ++j) {
        const std::string text = indexRingLabel(gear, n, j);
        const float a = sigma * float(j) * 360.0f / float(n) * DEG_TO_RAD_F;
        glPushMatrix();
        glTranslatef(1.25f * std::sin(a), -1.25f * std::cos(a), 0);
        // This undoes the stone's turn about Z at the label's place, so the text stays level while
        // the ring turns with the stone.
        glRotatef(-rotationZ, 0, 0, 1);
        glScalef(-sigma, 1, 1);
        drawText(0, -size / 2, size, text.c_str(), 1);
        glPopMatrix();
    }
    resetFontColour();
}

// ---- Crosshair ----

void DesignView::drawCrosshair()
{
    if (!touchMode || !hovering || !meetMode || dragMode == 1)
        return;
    const float px = hoverPoint[0], py = hoverPoint[1];
    const RgbaColor& outline = themePalette[THEME_OUTLINE];
    const RgbaColor halfOutline = withAlphaScaled(outline, 0.5f);
    glDisable(GL_TEXTURE_2D);
    setColour(themePalette[THEME_ACCENT_ALPHA30]);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(px, py);
    // The fan needs the first rim point again at i = 16 to close the disc; the line loop below
    // closes itself and stops at 15.
    for (int i = 0; i <= 16; ++i) {
        const float a = float(i) * 6.2831853f / 16;
        glVertex2f(px + 10 * std::cos(a), py + 10 * std::sin(a));
    }
    glEnd();
    setColour(halfOutline);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * 6.2831853f / 16;
        glVertex2f(px + 10 * std::cos(a), py + 10 * std::sin(a));
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    // Each tick runs from 3.3 to 10 pixels from the centre, leaving the exact point uncovered.
    const float ticks[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& t : ticks)
        drawLine2D(px + 3.3f * t[0], py + 3.3f * t[1], px + 10 * t[0], py + 10 * t[1], halfOutline.r, halfOutline.g,
                   halfOutline.b, halfOutline.a);

    // The handle, offset toward the middle of the view by the third the crosshair is in.
    float hx = px + handleOffset[0], hy = py + handleOffset[1];
    // In drag mode 2 the stored offset is kept, so the handle does not jump when the crosshair
    // crosses into another third. In other modes the offset is chosen afresh.
    if (dragMode != 2) {
        // With 0.707 * d on both axes a diagonal offset is also about d long. A view 300 wide and
        // a row unit of 20 give d = min(60, 80) = 60 and e = 42.4.
        const float d = std::min(0.2f * rect.width(), 4 * uiRowUnit), e = 0.707f * d;
        const int col = px < rect.x1 + 0.33f * rect.width() ? 0 : px < rect.x1 + 0.67f * rect.width() ? 1 : 2;
        const int row = py < rect.y1 + 0.33f * rect.height() ? 0 : py < rect.y1 + 0.67f * rect.height() ? 1 : 2;
        // Indexed by column, then row: the top-left third moves the handle right and down, the
        // bottom-right one left and up. The centre has no direction to prefer and uses right and
        // down.
        const float offsets[3][3][2] = {
            {{e, e}, {d, 0}, {e, -e}}, {{0, d}, {e, e}, {0, -d}}, {{-e, e}, {-d, 0}, {-e, -e}}};
        hx = px + offsets[col][row][0];
        hy = py + offsets[col][row][1];
    }
    const float r = uiRowUnit;
    handleRect.set(hx - r, hy - r, hx + r, hy + r);
    handleOffset[0] = hx - px;
    handleOffset[1] = hy - py;
    const float len = std::hypot(handleOffset[0], handleOffset[1]);
    // The connecting line starts on the disc's rim, 10 pixels from the centre toward the handle. A
    // zero offset has no direction, so the centre is used and the division avoided.
    const float sx = len > 0 ? px + 10 * handleOffset[0] / len : px,
                sy = len > 0 ? py + 10 * handleOffset[1] / len : py;
    glLineWidth(2);
    drawLine2D(sx, sy, hx, hy, outline.r, outline.g, outline.b, outline.a);
    glLineWidth(1);
    bindAtlas();
    fillRect(handleRect, themePalette[THEME_BUTTON_FACE]);
    drawRectFrame2D(handleRect.x1, handleRect.y1, handleRect.x2, handleRect.y2, halfOutline.r, halfOutline.g,
                    halfOutline.b, halfOutline.a);
    const RgbaColor& grip = themePalette[THEME_BUTTON_CAPTION];
    const float S = handleRect.width();
    for (float dy : {-0.15f * S, 0.0f, 0.15f * S})
        drawLine2D(hx - 0.25f * S, hy + dy, hx + 0.25f * S, hy + dy, grip.r, grip.g, grip.b, grip.a);
    // Texturing, line width and colour were changed above; the controls drawn next expect the
    // fixed 2-D state.
    restoreFixed2DState();
}
