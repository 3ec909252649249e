// The cutting assistant: construction, rows and steps, pointer, layout and drawing.
//
// Sections: helpers · construction · rows and steps · preview and reordering · pointer · layout ·
// drawing (window, preview, header, icons, step list)
#include "screens/UICuttingAssistant.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/draw/Draw2D.h"
#include "screens/InstructionsView.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/EditSession.h"
#include "ui/Inset3DScope.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UIVerticalScrollbar.h"
#include "ui/WidgetDrawing.h"

// Indexed by StepButton: onEvent and drawStepIcons cast the same index to that enum, so captions,
// buttons and enum must keep one order.
const char* const STEP_BUTTON_CAPTIONS[6] = {"Begin", "Prev. Tier", "Prev. Facet", "Next Facet", "Next Tier", "End"};

namespace {

// ---- Helpers ----

// A press must move this far (canvas units, either axis) before it drags a row.
constexpr float ROW_DRAG_THRESHOLD = 5.0f;
// Scroll per wheel notch, as a share of the list's range.
constexpr float WHEEL_STEP = 0.05f;
// Degrees of turn per canvas unit of pointer movement.
constexpr float TURN_RATE = 1.5f * 0.5f;
// In canvas units; drawStepRow cuts characters off the end of a longer tier name so that it stays
// clear of the angle column.
constexpr float NAME_WIDTH_LIMIT = 40.0f;
// The model view's distance from the eye and the outlines' shift toward it.
constexpr float VIEW_DISTANCE = 7.5f;
// The preview's view volume on either side of the stone's centre (model units).
constexpr double PREVIEW_DEPTH = 200;
// The outlines are drawn at 7.5 - 0.02 = 7.48 from the eye, so that the depth test lets them win
// over the faces they border.
constexpr float OUTLINE_LIFT = 0.02f;

constexpr ThemeEntry COLOUR_MESH = THEME_SOLID_MESH;
constexpr ThemeEntry COLOUR_CURRENT = THEME_ACCENT;
constexpr ThemeEntry COLOUR_OUTLINES = THEME_WIREFRAME;
constexpr ThemeEntry COLOUR_CURRENT_ROW = THEME_ACCENT_ALPHA30;
constexpr ThemeEntry COLOUR_ROW_TEXT = THEME_LIST_TEXT;
constexpr ThemeEntry COLOUR_LABEL = THEME_LABEL;

// Corrects by one turn at most, which is enough for small pointer steps: -10 gives 350, 365 gives
// 5, and 360 itself stays.
float wrapDegrees(float a)
{
    if (a < 0)
        return a + 360;
    if (a > 360)
        return a - 360;
    return a;
}

// The font colour is global state, so it is put back after each text.
void drawTextIn(float x, float y, float size, const char* text, int alignment, ThemeEntry colour)
{
    setFontColour(themePalette[colour]);
    drawText(x, y, size, text, alignment);
    resetFontColour();
}

// Without a font every width is 0: the columns of drawStepRow then fall together, and its name
// shortening stops at once.
float textWidth(const char* text, float size) { return uiFont ? uiFont->measureText(text, size) : 0; }

// Relies on the three backward buttons having the lowest values of the enum.
bool isBackward(int button) { return button <= int(StepButton::PrevFacet); }

} // namespace

// ---- Construction ----

UICuttingAssistant::UICuttingAssistant(UIControl* listener, EditSession& session, InstructionsView& list)
    : UIWindowedDialog(listener), session_(session), list_(list)
{
    // Must come before rebuildPreview below, which takes this lock.
    lock.init();
    for (UIImageSelector*& b : stepButtons) {
        b = new UIImageSelector(this, 0, 0, 1, 1);
        addChild(b);
    }
    scrollbar = new UIVerticalScrollbar(this);
    // Hidden until drawStepList has measured the rows and knows whether they overflow the list.
    scrollbar->visible = 0;
    addChild(scrollbar);
    buildDop();
    rebuildPreview();
}

UICuttingAssistant::~UICuttingAssistant()
{
    // The step buttons and the scrollbar were made by the constructor and are deleted here. The
    // close button was not, so it is spared. Emptying the list afterwards leaves no dangling
    // pointers for the base destructor.
    for (UIControl* child : children)
        if (child != closeButton)
            delete child;
    children.clear();
    lock.destroy();
}

// Fills the vertex arrays that drawDop hands to OpenGL: a cylinder around the z axis from z = 0
// down to -DOP_LENGTH, closed by a disc at the far end. It depends on constants alone, so the
// constructor runs it once.
void UICuttingAssistant::buildDop()
{
    // The side: vertex pairs (top, bottom) around the axis, the first pair repeated to close it.
    for (int i = 0; i <= DOP_SIDES; ++i) {
        // The remainder makes the last pair use angle 0 again rather than a rounded full turn, so
        // the seam closes exactly.
        const double a = 2 * M_PI * (i % DOP_SIDES) / DOP_SIDES;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        // Each step writes two vertices of three floats, hence the stride of 6; both share one
        // outward normal, as the side is parallel to the axis.
        float* top = dopStrip + 6 * i;
        float* n = dopStripNormals + 6 * i;
        top[0] = top[3] = DOP_RADIUS * c;
        top[1] = top[4] = DOP_RADIUS * s;
        top[2] = 0;
        top[5] = -DOP_LENGTH;
        n[0] = n[3] = c;
        n[1] = n[4] = s;
        n[2] = n[5] = 0;
    }
    // The end disc: its centre and 25 rim points (the first repeated).
    dopFan[0] = dopFan[1] = 0;
    dopFan[2] = -DOP_LENGTH;
    for (int i = 0; i <= DOP_SIDES; ++i) {
        const double a = 2 * M_PI * (i % DOP_SIDES) / DOP_SIDES;
        float* p = dopFan + 3 * (i + 1);
        p[0] = DOP_RADIUS * float(std::cos(a));
        p[1] = DOP_RADIUS * float(std::sin(a));
        p[2] = -DOP_LENGTH;
    }
}

// ---- Rows and steps ----

void UICuttingAssistant::copyRows()
{
    // The rows are copies: drawStepRow writes this window's rectangles into them without
    // disturbing the instruction list. Rows flagged isNew are left out, so a row number here can
    // differ from the list's.
    rows.clear();
    for (const InstructionRow& row : list_.rows)
        if (!row.isNew)
            rows.push_back(row);
    // Remembered so that refreshStaleRows can tell that tiers were added or removed since the
    // copy.
    rowsTierCount_ = currentDesign ? currentDesign->tiers.size() : 0;
}

void UICuttingAssistant::refreshStaleRows()
{
    // Only a changed number of tiers counts as stale here; for other changes onDesignChanged
    // rebuilds the rows.
    if (!currentDesign || currentDesign->tiers.size() == rowsTierCount_)
        return;
    list_.rebuild();
    copyRows();
    // With 9 as the step and 5 rows left the step becomes 5, the state after the last row.
    step = std::min(step, rowCount());
}

// Null without a design, for a row out of range (which includes the steps before the first and
// after the last row) and for a tier index the design no longer has. The pointer aims into the
// design's vector, so it must not be kept across a change of the tiers.
const Tier* UICuttingAssistant::rowTier(int row) const
{
    if (!currentDesign || row < 0 || row >= rowCount())
        return nullptr;
    const int t = rows[size_t(row)].tierIndex;
    return t >= 0 && size_t(t) < currentDesign->tiers.size() ? &currentDesign->tiers[size_t(t)] : nullptr;
}

std::vector<int> UICuttingAssistant::facetCounts() const
{
    std::vector<int> counts;
    for (int r = 0; r < rowCount(); ++r) {
        const Tier* t = rowTier(r);
        // A row without a tier still gets an entry, so that positions in the result stay equal to
        // row numbers for applyStepButton.
        counts.push_back(t ? int(t->facets.size()) : 0);
    }
    return counts;
}

void UICuttingAssistant::show()
{
    // Made before the window has its size: centred on the canvas it first opens on.
    frame.centreOnce();
    step = -1;
    facet = -1;
    // The rows come first, since the preview is built from them.
    copyRows();
    rebuildPreview();
    // Showing an open dialog again only refreshes it: it must never cover itself.
    if (!open)
        UIDialog::show();
}

void UICuttingAssistant::onDesignChanged()
{
    // The list has to be rebuilt before its rows are copied. The step returns to the start because
    // an old row number may now stand for another tier.
    list_.rebuild();
    copyRows();
    gotoStep(-1, -1);
}

// Takes the list's rows as they are and keeps the current step where possible; unlike
// onDesignChanged it neither rebuilds the list nor the preview.
void UICuttingAssistant::replaceRows()
{
    copyRows();
    step = std::min(step, rowCount());
}

void UICuttingAssistant::gotoStep(int s, int f)
{
    // The step runs from -1, nothing cut, through the row numbers to rowCount(), everything cut. A
    // facet of -1 means the whole tier. The facet is not clamped here; rebuildPreview and
    // drawHeader both cope with one that is too large.
    step = std::clamp(s, -1, rowCount());
    facet = f;
    rebuildPreview();
}

bool UICuttingAssistant::pavilionView() const
{
    // After the last step the side of the last row stays in view: with 5 rows, step 5 looks at row
    // 4. Before the first step, or without rows, the pavilion is shown.
    const int r = std::min(step, rowCount() - 1);
    return r < 0 || rows[size_t(r)].side == 0;
}

// ---- Preview and reordering ----

void UICuttingAssistant::rebuildPreview()
{
    // Held for the whole rebuild and also by drawPreview, so no half-built stone is drawn. It is
    // taken before preview.lock.
    MutexGuard guard(lock);
    refreshStaleRows();
    {
        // This scope ends before the branch below because rebuildFromCutsLocked is called without
        // preview.lock held, whereas rebuildFromCuts is called with it.
        MutexGuard previewGuard(preview.lock);
        preview.tiers.clear();
        preview.pendingCuts.clear();
        if (currentDesign)
            preview.gear = currentDesign->gear;
    }
    if (step < 0) {
        preview.rebuildFromCutsLocked(false);
    } else {
        MutexGuard previewGuard(preview.lock);
        // Tiers before the current step are cut into the solid; the current one is only added as
        // pending cuts, so that it can be coloured apart. At step 2, rows 0 and 1 are solid and
        // row 2 is pending.
        for (int r = 0; r < step && r < rowCount(); ++r)
            if (const Tier* t = rowTier(r))
                preview.tiers.push_back(*t);
        preview.rebuildFromCuts(false);
        if (const Tier* t = step < rowCount() ? rowTier(step) : nullptr) {
            const double depth = tierDepth(*t);
            const int n = int(t->facets.size());
            // For a tier of 8 facets, facet -1 gives last = 7 and shows all of them, facet 2 shows
            // the first three, and facet 20 is limited to 7. A tier without facets gives -1, and
            // the loop does not run.
            const int last = facet < 0 ? n - 1 : std::min(facet, n - 1);
            for (int k = 0; k <= last; ++k) {
                const Vec3d& normal = t->facets[size_t(k)].normal;
                CutPlane cut;
                // The normal is stored reversed while the depth keeps its sign: normal (0, 0, 1)
                // at depth 0.5 becomes (0, 0, -1) with d = 0.5. Changing only one of the two would
                // put the plane on the opposite side of the origin.
                cut.a = -normal.x;
                cut.b = -normal.y;
                cut.c = -normal.z;
                cut.d = depth;
                // Only the facet stepped to is marked, which drawPreview paints in the full accent
                // colour; with facet -1 none is.
                cut.flags = k == facet ? CUT_MARK_NEW : 0;
                preview.pendingCuts.push_back(cut);
            }
        }
    }
    // Runs with preview.lock released; the lock is taken again only for the naming that follows.
    preview.previewCuts(false, true);
    MutexGuard previewGuard(preview.lock);
    preview.nameAndOrderTiers();
}

void UICuttingAssistant::reorderTiers()
{
    // Comes before the range checks because a refresh can change the number of rows.
    refreshStaleRows();
    if (!currentDesign || pressedRow < 0 || dropRow < 0 || pressedRow >= rowCount() || dropRow >= rowCount())
        return;
    Design& d = *currentDesign;
    // The rows must name every tier of the design once: otherwise the new list would lose tiers.
    std::vector<uint8_t> seen(d.tiers.size(), 0);
    for (int r = 0; r < rowCount(); ++r) {
        const int t = rows[size_t(r)].tierIndex;
        if (t < 0 || size_t(t) >= d.tiers.size() || seen[size_t(t)])
            return;
        seen[size_t(t)] = 1;
    }
    // No tier was met twice, so equal counts prove that the rows are a full permutation of the
    // tiers.
    if (size_t(rowCount()) != d.tiers.size())
        return;
    // A reference into the old vector, which stays untouched until the swap below.
    const Tier& moved = d.tiers[size_t(rows[size_t(pressedRow)].tierIndex)];
    std::vector<Tier> tiers;
    tiers.reserve(d.tiers.size());
    for (int r = 0; r < rowCount(); ++r) {
        // With rows A B C D, moving A before C gives B A C D, and moving it after D gives B C D A.
        // The drop row must differ from the pressed one, or the moved tier would be skipped
        // altogether; updateDropPlace sees to that.
        if (r == pressedRow)
            continue;
        if (r == dropRow && !dropAfter)
            tiers.push_back(moved);
        tiers.push_back(d.tiers[size_t(rows[size_t(r)].tierIndex)]);
        if (r == dropRow && dropAfter)
            tiers.push_back(moved);
    }
    {
        // Design and scratch are held together while the order changes, so neither can be read
        // with the new order while the other still has the old one.
        DesignAndScratchGuard guard(d);
        d.tiers.swap(tiers);
        guard.scratch().copyFrom(d);
    }
    {
        MutexGuard guard(d.lock);
        d.nameAndOrderTiers();
    }
    const DesignEditContext edit = session_.editContext();
    // Called after both guards above have ended, with the session's edit context passed along.
    d.previewCuts(true, true, &edit);
    // The copied rows still carry tier indices of the former order, so list and rows are renewed
    // before anything uses them again.
    list_.rebuild();
    copyRows();
    gotoStep(-1, -1);
}

// ---- Pointer ----

bool UICuttingAssistant::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == closeButton) {
        close();
        return true;
    }
    for (int i = 0; i < 6; ++i) {
        if (sender == stepButtons[i]) {
            const CuttingStep next = applyStepButton(StepButton(i), {step, facet}, facetCounts());
            gotoStep(next.row, next.facet);
            return true;
        }
    }
    // The scrollbar also reports here but needs no action: drawStepList reads its value at each
    // drawing.
    return true;
}

// Tests the rectangles stored by the last drawing, which already include the scroll offset.
int UICuttingAssistant::rowAtPoint(float x, float y) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (rows[size_t(r)].rect.contains(x, y))
            return r;
    return -1;
}

void UICuttingAssistant::onBodyTouchDown(int pointer, float x, float y)
{
    // A press on the preview starts turning and returns, so one press never both turns the stone
    // and drags a row.
    if (previewRect.contains(x, y)) {
        pointerMode = 1;
        lastTurnX = x;
        lastTurnY = y;
        return;
    }
    // Rows scrolled out of view keep rectangles outside the list; this test stops them from being
    // hit there.
    if (!listRect.contains(x, y))
        return;
    const int r = rowAtPoint(x, y);
    if (r < 0)
        return;
    gotoStep(r, -1);
    pressedRow = r;
    pressedSide = rows[size_t(r)].side;
    pressPointX = x;
    pressPointY = y;
    grabX = x - rows[size_t(r)].rect.x1;
    // Keeps the dragged row at the same place under the pointer: pressed at y 110 on a row
    // starting at 100, the offset is 10, and with the pointer at 150 the row is drawn at 140.
    grabY = y - rows[size_t(r)].rect.y1;
    rowDragStarted = 0;
}

void UICuttingAssistant::startRowDrag()
{
    rowDragStarted = 1;
    // The edit is opened before reorderTiers changes any tier.
    session_.beginDesignEdit();
    dropRow = -1;
    // Steps to the first facet of the dragged tier, where the press had shown the whole tier.
    gotoStep(pressedRow, 0);
}

// Finds the first row of the same side whose centre lies below the pointer and drops before it, or
// else after the last such row. With other rows centred at 30 and 50, y = 35 drops before the
// second and y = 60 after it. A tier alone on its side gets no drop row, and reorderTiers then
// does nothing.
void UICuttingAssistant::updateDropPlace(float y)
{
    dropRow = -1;
    int last = -1;
    for (int r = 0; r < rowCount(); ++r) {
        // Tiers only move within their own side, and the dragged row cannot be its own target.
        if (r == pressedRow || rows[size_t(r)].side != pressedSide)
            continue;
        if (rows[size_t(r)].rect.cy > y) {
            dropRow = r;
            dropAfter = 0;
            return;
        }
        last = r;
    }
    if (last >= 0) {
        dropRow = last;
        dropAfter = 1;
    }
}

void UICuttingAssistant::turnPreview(float x, float y)
{
    // The pavilion view has the model turned upside down, which reverses a turn about its axis on
    // the screen; the opposite sign makes the stone follow the pointer in both views.
    const float zRate = pavilionView() ? -TURN_RATE : TURN_RATE;
    angleX = wrapDegrees(angleX + TURN_RATE * (y - lastTurnY));
    angleZ = wrapDegrees(angleZ + zRate * (x - lastTurnX));
    lastTurnX = x;
    lastTurnY = y;
}

void UICuttingAssistant::onBodyTouchMove(int pointer, float x, float y)
{
    if (pressedRow >= 0 && pressedRow < rowCount()) {
        if (!rowDragStarted &&
            (std::fabs(x - pressPointX) > ROW_DRAG_THRESHOLD || std::fabs(y - pressPointY) > ROW_DRAG_THRESHOLD))
            startRowDrag();
        if (rowDragStarted) {
            // From here on the press point holds the current pointer position, from which
            // drawStepList places the floating row.
            pressPointX = x;
            pressPointY = y;
            updateDropPlace(y);
        }
    }
    if (pointerMode == 1)
        turnPreview(x, y);
}

void UICuttingAssistant::onBodyTouchUp(int pointer, float x, float y)
{
    // The reorder needs the pressed and drop rows, so they are cleared only afterwards. A press
    // without a drag just leaves its tier selected.
    if (rowDragStarted)
        reorderTiers();
    rowDragStarted = 0;
    pressedRow = -1;
    dropRow = -1;
    pointerMode = 0;
}

void UICuttingAssistant::onWheel(int notches, float x, float y)
{
    if (listRect.contains(x, y))
        scrollbar->setValue(scrollbar->value + WHEEL_STEP * float(notches));
}

// ---- Layout ----

void UICuttingAssistant::layout()
{
    const float m = uiMargin, u = uiRowUnit;
    const float h = std::min(virtualHeight, 32 * u), w = std::min(CANVAS_WIDTH, 46 * u);
    layoutWindow(w, h);
    dialogRect = frame.window;
    titleRect = frame.titleBar;
    const UIRect& d = dialogRect;
    // Half the width or 55 percent of the height, whichever is smaller, so that the header and the
    // list keep their room.
    const float p = std::min(d.width() / 2, 0.55f * d.height());
    const float top = titleRect.y2;
    previewRect.set(d.x1 + m, top + m, d.x1 + p, top + m + p);
    headerRect.set(previewRect.x2, top + 3 * m, d.x2, previewRect.y2);
    listRect.set(d.x1, previewRect.y2 + 2 * m, d.x2, d.y2);
    scrollbar->rect.set(listRect.x2 - m - uiSmallButtonSize, listRect.y1, listRect.x2 - m, listRect.y2 - 1);
    scrollbar->trackWidth = uiSmallButtonSize;

    const float hw = headerRect.width(), b = 2.5f * u, y = headerRect.y2 - 3.5f * b;
    struct Place {
        float x, y, width, height;
    };
    // In StepButton order; x and width are shares of the header's width, y and height are canvas
    // units.
    const Place places[6] = {{0.2f, y, 0.2f, b},
                             {0.5f, y, 0.2f, b},
                             {0.8f, y, 0.2f, b},
                             {0.2f, y + 2 * b, 0.25f, 1.25f * b},
                             {0.5f, y + 2 * b, 0.25f, 1.25f * b},
                             {0.8f, y + 2 * b, 0.2f, b}};
    for (int i = 0; i < 6; ++i) {
        UIImageSelector& button = *stepButtons[i];
        button.setGeometry(headerRect.x1 + places[i].x * hw, places[i].y, places[i].width * hw, places[i].height);
        button.tint = themePalette[THEME_BUTTON_FACE];
        button.setCaption(STEP_BUTTON_CAPTIONS[i], uiMediumTextSize, themePalette[COLOUR_ROW_TEXT]);
        // Based on b and not on the button's own height, so the larger buttons get the same
        // caption offset.
        button.captionOffsetY = b / 2 + uiMediumTextSize;
    }
}

// ---- Drawing ----

void UICuttingAssistant::draw()
{
    // Repeated at every drawing, so that window size, metrics and theme colours are current before
    // anything uses the rectangles.
    layout();
    frame.drawFrame(coveredRoot);
    drawTextIn(dialogRect.x1 + 2 * uiMargin, dialogRect.y1 + uiTextSize / 2 - uiMargin, uiTextSize,
               CUTTING_ASSISTANT_TITLE, 0, THEME_DIALOG_TITLE_TEXT);
    drawPreview();
    bindAtlas();
    drawHeader();
    drawStepList();
    bindAtlas();
    UIDialog::draw();
    // After UIDialog::draw, so that the triangles lie on top of the buttons.
    drawStepIcons();
    if (testRectsEnabled()) {
        for (int i = 0; i < 6; ++i) {
            const UIImageSelector& b = *stepButtons[i];
            addTestRect(b.cx - b.halfWidth, b.cy - b.halfHeight, b.cx + b.halfWidth, b.cy + b.halfHeight,
                        STEP_BUTTON_CAPTIONS[i]);
        }
        // Comes after drawStepList, which has just set these rectangles.
        for (int r = 0; r < rowCount(); ++r) {
            const UIRect& rr = rows[size_t(r)].rect;
            addTestRect(rr.x1, rr.y1, rr.x2, rr.y2, "Step row " + std::to_string(r));
        }
    }
}

void UICuttingAssistant::drawPreview()
{
    MutexGuard guard(lock);
    Design& shown = preview.getScratch();
    if (!(previewRect.width() > 0 && previewRect.height() > 0))
        return;
    Inset3DScope inset(previewRect, viewHalfHeight, PREVIEW_DEPTH);
    const bool pavilion = pavilionView();
    // OpenGL applies these calls to a vertex from the last to the first: the shift along the axis
    // sets the turning centre, then come the turn about z, the tilt about x and the move away from
    // the eye. The 180 degrees about x bring the pavilion to face the viewer.
    const auto placeModel = [&](float distance) {
        glLoadIdentity();
        glTranslatef(0, 0, -distance);
        glRotatef((pavilion ? 180.0f : 0.0f) + angleX, 1, 0, 0);
        glRotatef((pavilion ? 180.0f : 0.0f) + angleZ, 0, 0, 1);
        glTranslatef(0, 0, pavilion ? -0.35f : 0.1f);
    };
    placeModel(VIEW_DISTANCE);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Lets glColor4f set the surface colour while lighting is on; without it the three colours
    // below would have no effect.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_NORMALIZE);
    const RgbaColor& mesh = themePalette[COLOUR_MESH];
    const RgbaColor& accent = themePalette[COLOUR_CURRENT];
    glColor4f(mesh.r, mesh.g, mesh.b, mesh.a);
    shown.drawMesh();
    // Pending facets get 35 percent accent over 65 percent mesh colour: a channel of 1.0 over 0.4
    // gives 0.61.
    glColor4f(0.35f * accent.r + 0.65f * mesh.r, 0.35f * accent.g + 0.65f * mesh.g, 0.35f * accent.b + 0.65f * mesh.b,
              0.35f * accent.a + 0.65f * mesh.a);
    shown.drawPreviewFacets();
    glColor4f(accent.r, accent.g, accent.b, accent.a);
    shown.drawMarkedPreviewFacets();
    // Once every row is cut the stone is shown without the dop.
    if (step < rowCount())
        drawDop();

    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    placeModel(VIEW_DISTANCE - OUTLINE_LIFT);
    const RgbaColor& outline = themePalette[COLOUR_OUTLINES];
    glColor4f(outline.r, outline.g, outline.b, outline.a);
    shown.drawOutlines();
    shown.drawPreviewOutlines();
}

void UICuttingAssistant::drawDop()
{
    glPushMatrix();
    // The arrays run toward negative z; the half turn puts the dop on the crown side while the
    // pavilion is cut.
    if (pavilionView())
        glRotatef(180, 1, 0, 0);
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    const RgbaColor& dop = themePalette[THEME_DOP];
    glColor4f(dop.r, dop.g, dop.b, dop.a);
    // The dop has no texture coordinates, and an array left enabled would be read for its vertices
    // too.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, dopStrip);
    glNormalPointer(GL_FLOAT, 0, dopStripNormals);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, DOP_STRIP_VERTICES);
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3f(0, 0, 1);
    glVertexPointer(3, GL_FLOAT, 0, dopFan);
    glDrawArrays(GL_TRIANGLE_FAN, 0, DOP_FAN_VERTICES);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (textured)
        glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void UICuttingAssistant::drawHeader()
{
    // Nothing is current before the first or after the last row.
    if (step < 0 || step >= rowCount())
        return;
    const InstructionRow& row = rows[size_t(step)];
    const UIRect& h = headerRect;
    const float hw = h.width(), caption = uiMediumTextSize, value = 1.5f * uiLargeTextSize;
    const float valueY = h.y1 + caption + uiMargin;
    if (!row.name.empty()) {
        drawTextIn(h.x1 + 0.2f * hw, h.y1, caption, "Tier Name", 1, COLOUR_LABEL);
        drawTextIn(h.x1 + 0.2f * hw, valueY, value, row.name.c_str(), 1, COLOUR_ROW_TEXT);
    }
    drawTextIn(h.cx, h.y1, caption, "Tier Angle", 1, COLOUR_LABEL);
    drawTextIn(h.cx, valueY, value, row.angleText.c_str(), 1, COLOUR_ROW_TEXT);
    // The index appears only when a single facet is stepped to; the size test covers a facet
    // number beyond the row's teeth.
    if (facet >= 0 && size_t(facet) < row.teeth.size()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", row.teeth[size_t(facet)]);
        drawTextIn(h.x1 + 0.8f * hw, h.y1, caption, "Index", 1, COLOUR_LABEL);
        drawTextIn(h.x1 + 0.8f * hw, valueY, value, text, 1, COLOUR_ROW_TEXT);
    }
}

void UICuttingAssistant::drawStepIcons()
{
    // The size comes from the first button, so the icons do not grow with the larger buttons by
    // themselves; the factor in z does that.
    const float b = 2 * stepButtons[0]->halfHeight, q = 0.3f * b;
    const AtlasUV uv = atlasUv(ATLAS_STEP_TRIANGLE);
    bindAtlas();
    for (int i = 0; i < 6; ++i) {
        const UIImageSelector& button = *stepButtons[i];
        const bool backward = isBackward(i);
        // Backward buttons dim at step -1 and forward ones at rowCount(), where a further step
        // leads nowhere.
        const bool live = backward ? step >= 0 : step < rowCount();
        const RgbaColor& colour = themePalette[live ? THEME_BUTTON_CAPTION : THEME_BUTTON_CAPTION_OFF];
        const StepButton kind = StepButton(i);
        const float z = kind == StepButton::NextFacet || kind == StepButton::NextTier ? 1.5f * q : q;
        // Swapping the texture's left and right edges mirrors the forward triangle into a backward
        // one.
        const float u1 = backward ? uv.u2 : uv.u1, u2 = backward ? uv.u1 : uv.u2;
        const auto triangle = [&](float centreX) {
            drawTintedQuad(centreX - z, button.cy - z, centreX + z, button.cy + z, u1, uv.v1, u2, uv.v2, colour);
        };
        if (kind == StepButton::PrevTier || kind == StepButton::NextTier) {
            triangle(button.cx - 0.5f * z);
            triangle(button.cx + 0.5f * z);
        } else {
            triangle(button.cx);
        }
        if (kind == StepButton::Begin || kind == StepButton::End) {
            const float barX = button.cx + (kind == StepButton::Begin ? -0.6f : 0.6f) * q;
            fillRect(barX - 0.02f * b, button.cy - 0.15f * b, barX + 0.02f * b, button.cy + 0.15f * b, colour);
        }
    }
}

void UICuttingAssistant::drawStepList()
{
    // Uses the height measured at the end of the previous drawing; it is not known yet for this
    // one.
    scrollOffset = scrollbar->value * scrollableHeight;
    const float m = uiMargin, u = uiRowUnit;
    ClipScope clip(listRect);
    const float top = listRect.y1 - scrollOffset;
    float y = top;
    if (!rows.empty()) {
        drawTextIn(listRect.x1 + 2 * m, y, uiTextSize, "Pavilion", 0, COLOUR_LABEL);
        y += u;
        bool crownShown = false;
        for (int r = 0; r < rowCount(); ++r) {
            InstructionRow& row = rows[size_t(r)];
            // The heading precedes the first crown row, which relies on the rows listing the
            // pavilion first.
            if (row.side == 1 && !crownShown) {
                drawTextIn(listRect.x1 + 2 * m, y, uiTextSize, "Crown", 0, COLOUR_LABEL);
                y += u;
                crownShown = true;
            }
            // The dragged row leaves its place, so the rows below close up; it is drawn last, over
            // the others.
            if (rowDragStarted && r == pressedRow)
                continue;
            y += drawStepRow(row, r, listRect.x1, y);
        }
        if (!crownShown) {
            drawTextIn(listRect.x1 + 2 * m, y, uiTextSize, "Crown", 0, COLOUR_LABEL);
            y += u;
        }
        if (rowDragStarted && pressedRow >= 0 && pressedRow < rowCount()) {
            drawStepRow(rows[size_t(pressedRow)], pressedRow, listRect.x1, pressPointY - grabY);
            if (dropRow >= 0 && dropRow < rowCount()) {
                const UIRect& target = rows[size_t(dropRow)].rect;
                const float edge = dropAfter ? target.y2 : target.y1;
                bindAtlas();
                fillRect(dialogRect.x1, edge - m / 2, dialogRect.x2, edge + m / 2, themePalette[COLOUR_CURRENT]);
            }
        }
    }
    // The part that does not fit, with one margin to spare: 500 of content in a list 310 high with
    // a margin of 10 leaves 200 to scroll.
    scrollableHeight = std::max(0.0f, (y - top) - (listRect.height() - m));
    scrollbar->visible = scrollableHeight > 0 ? 1 : 0;
}

float UICuttingAssistant::drawStepRow(InstructionRow& row, int index, float x, float y)
{
    const float m = uiMargin, u = uiRowUnit;
    const bool current = index == step;
    const float k = current ? 1.25f : 1.0f, t = k * uiMediumTextSize;
    const size_t lines = std::max<size_t>(1, row.lines.size());
    // Stored for rowAtPoint, the drop place and the drop mark, all of which depend on the latest
    // drawing.
    row.rect.set(x + m, y, dialogRect.x2 - m, y + float(lines) * t + m);
    bindAtlas();
    if (current)
        fillRect(row.rect, themePalette[COLOUR_CURRENT_ROW]);

    // Columns wide enough for digit strings at the current row's size, so that every row aligns.
    const float digitsSize = 1.25f * uiMediumTextSize;
    const float nameX = x + 2 * m;
    const float angleX = nameX + textWidth("000000", digitsSize);
    const float indexX = angleX + textWidth("0000000", digitsSize);
    const float noteMin = indexX + textWidth("000000000000", digitsSize);
    // Keeps a quarter of the space right of the index column for the note, and never falls below
    // noteMin, as std::clamp below requires.
    const float noteMax = std::max(noteMin, dialogRect.x2 - 0.25f * (dialogRect.x2 - indexX));
    float noteX = noteMin;
    if (current) {
        float widest = 0;
        // The current row's larger index text may reach the usual note column, so its note moves
        // right past the widest line, up to noteMax.
        for (const InstructionLine& line : row.lines)
            widest = std::max(widest, textWidth(line.text.c_str(), t));
        noteX = std::clamp(indexX + widest + 2 * m, noteMin, noteMax);
    }

    // A copy, so that shortening leaves the row's full name for the header.
    std::string name = row.name;
    while (!name.empty() && textWidth(name.c_str(), t) > NAME_WIDTH_LIMIT)
        name.pop_back();
    const float textY = y + m / 2;
    drawTextIn(nameX, textY, t, name.c_str(), 0, COLOUR_ROW_TEXT);
    drawTextIn(angleX, textY, t, row.angleText.c_str(), 0, COLOUR_ROW_TEXT);
    for (size_t j = 0; j < row.lines.size(); ++j)
        drawTextIn(indexX, textY + float(j) * t, t, row.lines[j].text.c_str(), 0, COLOUR_ROW_TEXT);
    if (!row.note.empty())
        drawTextIn(noteX, textY, t, row.note.c_str(), 0, COLOUR_ROW_TEXT);
    // The distance to the next row: at normal size with a row unit of 20 and a margin of 4, three
    // lines take 3 * 16 + 4 = 52, and one line takes 20, the same as none.
    return row.lines.empty() ? k * u : float(lines) * (k * u - m) + m;
}
