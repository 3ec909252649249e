// The design view's state, camera, input, picks and button actions; its drawing is in
// DesignViewDrawing.cpp.
//
// Sections: helpers · construction · layout · camera and rays · picks · pointer input · buttons
#include "screens/DesignView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry/Blanks.h"
#include "core/geometry/CutCalculator.h"
#include "core/geometry/GeometrySeams.h"
#include "core/geometry/Picking.h"
#include "core/geometry/TierEdits.h"
#include "core/model/AngleUnits.h"
#include "core/model/GeometryPrimitives.h"
#include "core/settings/ConfigFile.h"
#include "screens/InstructionsView.h"
#include "screens/MastView.h"
#include "screens/ScreenViews.h"
#include "screens/UISelectEdgeMeetpointDialog.h"
#include "ui/AtlasLayout.h"
#include "ui/EditSession.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"
#include "ui/UIPropertySlider.h"

namespace {

// A drag whose movement adds up to this (canvas units) is no tap.
constexpr float TAP_MOVEMENT_LIMIT = 5.0f;
// A mouse release in meet mode picks only this close to its press (squared canvas units).
constexpr float MEET_RELEASE_LIMIT_SQUARED = 100.0f;
// Smallest block ratio the starting-ratio fields shape.
constexpr float MIN_BLOCK_RATIO = 0.1f;

// The camera's inverse turn: by -rotationX about X, then by -rotationZ about Z (degrees).
Vec3f unrotate(const Vec3f& v, float rotationXDeg, float rotationZDeg)
{
    float p[3] = {v.x, v.y, v.z};
    // The turn undone here is Z first, then X. X has to be taken back first, since rotations about
    // different axes do not commute.
    rotateAboutX(p, -rotationXDeg * DEG_TO_RAD_F);
    rotateAboutZ(p, -rotationZDeg * DEG_TO_RAD_F);
    return {p[0], p[1], p[2]};
}

// An angle brought into [0, 360) by one step of 360, as a drag moves it by little each time.
float wrapOnce(float angleDeg)
{
    // One step is enough while a single change stays under 360. The start value -90 is brought in
    // by the first drag: at zoom 1.4 a dy of 1 adds 0.7, and -89.3 becomes 270.7.
    if (angleDeg < 0)
        return angleDeg + 360;
    if (angleDeg >= 360)
        return angleDeg - 360;
    return angleDeg;
}

bool cuttingCrown() { return currentCutCalculator && currentCutCalculator->side == CUT_SIDE_CROWN; }

} // namespace

float minZoomFromRatio(float maxZoomRatio)
{
    // NaN compares false with everything, so `<= 1` alone would let it through into the zoom
    // limit; hence the finite test. A ratio of 10 gives 0.1.
    if (!std::isfinite(maxZoomRatio) || maxZoomRatio <= 1)
        maxZoomRatio = DEFAULT_MAX_ZOOM_RATIO;
    return 1 / maxZoomRatio;
}

int indexRingDivisions(int gear)
{
    // Counting down makes the first hit the largest divisor: 96 gives 16, 77 gives 11, the prime
    // 97 gives 1. Without gear > 0 a gear of 0, which leaves no remainder, would give 16.
    for (int n = 16; n >= 2; --n)
        if (gear > 0 && gear % n == 0)
            return n;
    return 1;
}

float indexRingFade(float offAxisDeg)
{
    if (offAxisDeg < 10)
        return 1;
    // Linear from 1 at 10 degrees to 0 at 15; 12 degrees gives 0.6.
    if (offAxisDeg < 15)
        return 1 - (offAxisDeg - 10) * 0.2f;
    return 0;
}

std::string indexRingLabel(int gear, int n, int j)
{
    char text[32];
    // The division is exact when n comes from indexRingDivisions: gear 96 with n 16 steps by 6, so
    // j 3 reads 18. The max keeps an n of 0 from dividing by zero.
    if (j == 0)
        std::snprintf(text, sizeof text, "<%d>", gear);
    else
        std::snprintf(text, sizeof text, "%d", j * (gear / std::max(n, 1)));
    return text;
}

float stepMarkerFade(float fade, float dt, bool meetMode)
{
    if (meetMode)
        return 2;
    // From 2 the value takes 3 s to reach 1 and 6 s to reach 0, where it is held.
    return std::max(0.0f, fade - dt / 3);
}

std::vector<std::string> designMeasurementLines(const DesignMetrics& d, bool expanded)
{
    // The font's superscript three.
    constexpr char SUPERSCRIPT_THREE = char(179);
    // Girdle facets count only in the total: 57 on pavilion and crown with 16 on the girdle read
    // "57 + 16 girdles = 73 facets", or just "73 facets" when not expanded.
    const int sides = d.pavilionFacetCount + d.crownFacetCount, all = sides + d.girdleFacetCount;
    char line[96];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "L/W = %0.3f", d.lOverW);
    lines.push_back(line);
    if (expanded) {
        std::snprintf(line, sizeof line, "Vol/W%c = %0.3f", SUPERSCRIPT_THREE, d.volumeOverW3);
        lines.push_back(line);
        std::snprintf(line, sizeof line, "%d + %d girdles = %d facets", sides, d.girdleFacetCount, all);
    } else {
        std::snprintf(line, sizeof line, "%d facets", all);
    }
    lines.push_back(line);
    return lines;
}

UIControl* UIProxyRect::hitTest(int pointer, float x, float y)
{
    if (!enabled || !target || !rect.contains(x, y))
        return nullptr;
    return target->hitTest(pointer, x, y);
}

// ---- Construction ----

UIImageSelector* DesignView::makeButton(const char* caption)
{
    // The button starts without a size and gets its place later. Being a child, it is deleted by
    // the destructor.
    auto* button = new UIImageSelector(this, 0, 0, 0, 0);
    if (caption)
        button->setCaption(caption, uiTinyTextSize, themePalette[THEME_BUTTON_CAPTION]);
    addChild(button);
    return button;
}

DesignView::DesignView(UIControl* listener, EditSession& session, const ScreenViews& views)
    : UIControlCollection(listener), session_(session), views_(views)
{
    // hitTest asks the children in the order they are added, so the proxy, being first, gets a
    // point before a button that overlaps it.
    proxy = new UIProxyRect(this);
    addChild(proxy);
    expandButton = makeButton(nullptr);
    expandButton->setImage(ATLAS_EXPAND);
    solidButton = makeButton("Solid");
    wireframeButton = makeButton("Wireframe");
    hiddenLinesButton = makeButton("Hidden|Lines");
    hiddenLinesButton->disabledAlpha = 0.25f;
    addMeetButton = makeButton("Add Meet");
    clearMeetsButton = makeButton("Clear 0 meet");
    addButton = makeButton("Add");
    deleteFacetButton = makeButton("Delete|Facet");
    frostFacetButton = makeButton("Frost|Facet");
    startingRatiosButton = makeButton("Set Starting Ratios...");
    // Not added as a child, so hitTest does not offer it points and the destructor has to delete
    // it apart.
    edgeDialog = new UISelectEdgeMeetpointDialog(this, this);
    cancelButton = makeButton("X");
    okButton = makeButton("OK");
    for (UINumericEdit** field : {&widthField, &lengthField, &heightField}) {
        *field = new UINumericEdit(this);
        // Copied through "%s" so that the percent sign of the number format is taken as text, and
        // cut to the buffer's size.
        std::snprintf((*field)->format, sizeof(*field)->format, "%s", "%.02f");
        (*field)->flags = NUMERIC_ALLOW_POINT;
        (*field)->visible = 0;
        addChild(*field);
    }
    minZoom = minZoomFromRatio(appConfig ? appConfig->getFloat("MAX_ZOOM_RATIO", DEFAULT_MAX_ZOOM_RATIO)
                                         : DEFAULT_MAX_ZOOM_RATIO);
    // Comes last because it ends in layoutButtons, which uses the buttons made above.
    resetView();
}

DesignView::~DesignView()
{
    for (UIControl* child : children)
        delete child;
    children.clear();
    delete edgeDialog;
}

std::vector<UIControl*> DesignView::tabFields() const { return {widthField, lengthField, heightField}; }

// ---- Layout ----

void DesignView::resetView()
{
    visible = 1;
    markerFade = 0;
    dragMode = 0;
    rotationX = -90;
    rotationZ = 0;
    zoom = 1.4f;
    pinchScale = 1;
    expanded = false;
    startingRatiosMode = false;
    pinching = false;
    for (PointerSlot& slot : pointers)
        slot = PointerSlot();
    pointerCount = 0;
    // Must follow the reset of `expanded`, from which layout takes the rectangle.
    layout();
}

UIRect DesignView::targetRect(bool expand) const
{
    const float m = uiMargin;
    if (expand)
        return UIRect(m, uiContentTop, uiRightColumnLeft - m, uiContentBottom);
    return UIRect(uiLeftColumnWidth, uiContentTop, uiRightColumnLeft - m, uiSplitY - m);
}

void DesignView::layout()
{
    rect = targetRect(expanded);
    layoutChange.rest(rect);
    layoutButtons();
}

void DesignView::startLayoutTransition(bool expand)
{
    // The flag changes at once but `rect` does not: the transition starts from where the rectangle
    // is now, so a change reversed halfway runs back from there.
    expanded = expand;
    layoutChange.start(rect, targetRect(expand));
}

void DesignView::layoutButtons()
{
    const float h = uiPanelHeaderHeight, m = uiMargin;
    expandButton->setGeometry(rect.x2 - h / 2 - m / 2, rect.y1 + h / 2 + m / 2, h, h);
    for (UIImageSelector* b : {solidButton, wireframeButton, hiddenLinesButton, deleteFacetButton, frostFacetButton})
        b->visible = expanded ? 1 : 0;
    // A smaller rectangle could leave the crosshair outside, and Add picks from this point; it is
    // pulled to the nearest edge.
    hoverPoint[0] = std::clamp(hoverPoint[0], rect.x1, rect.x2);
    hoverPoint[1] = std::clamp(hoverPoint[1], rect.y1, rect.y2);
}

// ---- Camera and rays ----

UIRect DesignView::viewportRect() const
{
    return UIRect(rect.x1, rect.y1 + uiPanelHeaderHeight, rect.x2, rect.y2 - uiButtonHeightSmall - uiMargin);
}

void DesignView::screenToRay(float x, float y, Vec3f& origin, Vec3f& direction) const
{
    rayThrough(x, y, zoom, origin, direction);
}

void DesignView::rayThrough(float x, float y, float halfHeight, Vec3f& origin, Vec3f& direction) const
{
    const UIRect v = viewportRect();
    const float w = v.width(), hv = v.height();
    if (w <= 0 || hv <= 0) {
        // A viewport without area would divide by zero below; the ray then goes through the middle
        // of the view.
        origin = {0, 0, 10};
        direction = {0, 0, -1};
    } else {
        // Canvas units are first scaled to the window on each axis, as the two scales can differ;
        // the aspect is that of the viewport as seen.
        const float aspect = (w * float(clientWidth) / CANVAS_WIDTH) / (hv * float(clientHeight) / virtualHeight);
        // The projection is orthographic, so the point moves only the origin, and the direction is
        // shared. At zoom 1.4 the viewport's top edge gives y = 1.4 and its centre 0.
        origin = {aspect * 2 * halfHeight * (x - v.cx) / w, (v.cy - y) / hv * 2 * halfHeight, 10};
        direction = {0, 0, -1};
    }
    // The ray is turned back instead of the stone forward, so picks work on the design's own
    // coordinates and hits come out in them.
    origin = unrotate(origin, rotationX, rotationZ);
    direction = unrotate(direction, rotationX, rotationZ);
}

// ---- Picks ----

void DesignView::selectListRowsOfTier(int tierId)
{
    if (!views_.instructions || !currentDesign)
        return;
    InstructionsView& list = *views_.instructions;
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const int t = list.rows[r].tierIndex;
        // Tiers are matched by id. A row's index is range-checked before use, and the loop goes on
        // after a match, since one tier can have several rows.
        if (t >= 0 && std::size_t(t) < currentDesign->tiers.size() && currentDesign->tiers[std::size_t(t)].id == tierId)
            list.selectRow(int(r));
    }
}

int DesignView::selectedListTier() const { return views_.instructions ? views_.instructions->selectedTierIndex() : -1; }

void DesignView::pickFacetAt(float x, float y)
{
    if (!currentDesign)
        return;
    Vec3f origin, direction;
    screenToRay(x, y, origin, direction);
    Design& design = *currentDesign;
    int tierIndex = -1, facetIndex = -1;
    if (!design.pickFacet(origin, direction, tierIndex, facetIndex))
        return;
    selectListRowsOfTier(design.tiers[std::size_t(tierIndex)].id);
    Design& scratch = design.getScratch();
    design.clearFacetMarks();
    scratch.clearFacetMarks();
    design.tiers[std::size_t(tierIndex)].facets[std::size_t(facetIndex)].mark = FACET_MARK_SELECTED;
    // The scratch copy can have other tiers and facets than the design, so it is picked again with
    // the same ray instead of reusing the indexes. The call writes to both, which is why the
    // design's facet is marked first.
    if (scratch.pickFacet(origin, direction, tierIndex, facetIndex))
        scratch.tiers[std::size_t(tierIndex)].facets[std::size_t(facetIndex)].mark = FACET_MARK_SELECTED;
}

void DesignView::pickMeetpoint(float x, float y)
{
    // Cleared before anything can fail: a pick that hits nothing ends meet mode too.
    meetMode = false;
    if (!currentDesign)
        return;
    Vec3f origin, direction;
    screenToRay(x, y, origin, direction);
    // Growing with the zoom, the pick radius keeps its size on screen: 0.028 model units at zoom
    // 1.4, 0.002 at 0.1.
    const float radius = zoom * 0.02f;
    Vec3f ends[2];
    int kind = 1;
    if (!pickVertexOrEdge(origin, direction, ends, kind, showSolid && !showHiddenLines, radius))
        return;
    // Kind 1 is a vertex, held in ends[0], and is added at once. Otherwise the ends span an edge,
    // and the point on it is left to the dialog, whose closing comes back through onEvent.
    if (kind == 1) {
        addCutPoint(toVec3d(ends[0]));
        return;
    }
    float t = 0;
    Vec3f hit;
    if (!rayCapsuleIntersect(origin, direction, ends[0], ends[1], t, hit, radius))
        return;
    const float length = std::sqrt(dot(ends[1] - ends[0], ends[1] - ends[0]));
    // A hit 0.2 from the start of an edge 0.8 long gives 0.25. An edge without length gives 0, and
    // the clamp below catches a hit on the capsule's round end, beyond the edge.
    const float fraction = length > 0 ? std::sqrt(dot(hit - ends[0], hit - ends[0])) / length : 0;
    edgeDialog->edgeStart = ends[0];
    edgeDialog->edgeEnd = ends[1];
    edgeDialog->fractionSlider->setValue(std::clamp(fraction, 0.0f, 1.0f));
    edgeDialog->show();
}

// ---- Pointer input ----

UIControl* DesignView::hitTest(int pointer, float x, float y)
{
    if (!visible)
        return nullptr;
    // Set at each hit test, so a render control that is replaced or filled in after construction
    // is still found.
    proxy->target = views_.renderControl;
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return rect.contains(x, y) ? this : nullptr;
}

void DesignView::onHoverEnter(float, float) { hovering = true; }

void DesignView::onHoverMove(float x, float y)
{
    hoverPoint[0] = x;
    hoverPoint[1] = y;
}

void DesignView::onHoverLeave(float, float) { hovering = false; }

int DesignView::freeSlot(int pointer) const
{
    // A pointer that already has a slot keeps it, so a repeated press cannot take both.
    for (int i = 0; i < 2; ++i)
        if (pointers[i].id == pointer)
            return i;
    for (int i = 0; i < 2; ++i)
        if (pointers[i].id == -1)
            return i;
    return -1;
}

void DesignView::doubleTap()
{
    const float angle = cuttingCrown() ? 0.0f : 180.0f;
    rotationX = rotationZ = angle;
    // Without a drag mode the release that ends the double tap does not count as a facet pick.
    dragMode = 0;
}

bool DesignView::onTouchDown(int pointer, float x, float y)
{
    if (!rect.contains(x, y))
        return true;
    // Checked before a slot is taken: the second press of a double tap neither drags nor counts as
    // a pointer.
    if (tapDetector.check(pointer, x, y)) {
        doubleTap();
        return true;
    }
    const int slot = freeSlot(pointer);
    if (slot < 0)
        return true; // a third pointer is ignored
    pointers[slot] = {pointer, x, y};
    pointerCount = int(pointers[0].id != -1) + int(pointers[1].id != -1);
    if (pinching)
        return true;
    if (pointerCount == 2) {
        tapAllowed = false;
        pinching = true;
        pinchScale = 1;
        // Both pointers at one place give 0, and onTouchMove then leaves the scale at 1.
        pinchStartDistance = std::hypot(pointers[0].x - pointers[1].x, pointers[0].y - pointers[1].y);
        return true;
    }
    if (touchMode && meetMode && handleRect.contains(x, y)) {
        dragMode = 2;
        return true;
    }
    dragMode = 1;
    pressPoint[0] = lastDragPoint[0] = x;
    pressPoint[1] = lastDragPoint[1] = y;
    dragDistance = 0;
    return true;
}

bool DesignView::onTouchMove(int pointer, float x, float y)
{
    for (PointerSlot& slot : pointers)
        if (slot.id == pointer) {
            slot.x = x;
            slot.y = y;
        }
    if (pinching) {
        // A distance of zero (both pointers at one place) keeps the last scale.
        const float distance = std::hypot(pointers[0].x - pointers[1].x, pointers[0].y - pointers[1].y);
        // Fingers moving apart shrink the scale: from 100 to 200 units it is 0.5, a view volume
        // half as high, so the stone looks twice as large. `zoom` itself waits for the release.
        if (distance > 0 && pinchStartDistance > 0)
            pinchScale = pinchStartDistance / distance;
        return true;
    }
    if (dragMode == 1) {
        const float dx = x - lastDragPoint[0], dy = y - lastDragPoint[1];
        // The path is added up, not the distance from the press, so a drag that returns to its
        // start is still no tap.
        dragDistance += std::fabs(dx) + std::fabs(dy);
        // The turn shrinks with the zoom, which keeps it fine close up: 10 units turn 7 degrees at
        // zoom 1.4 but 0.5 at 0.1.
        rotationX = wrapOnce(rotationX + 0.5f * zoom * dy);
        rotationZ = wrapOnce(rotationZ + 0.5f * zoom * dx);
        lastDragPoint[0] = x;
        lastDragPoint[1] = y;
    } else if (dragMode == 2) {
        // The finger holds the handle; taking the offset off gives the crosshair's own point, from
        // which Add picks.
        hoverPoint[0] = x - handleOffset[0];
        hoverPoint[1] = y - handleOffset[1];
    }
    return true;
}

bool DesignView::onTouchUp(int pointer, float x, float y)
{
    for (PointerSlot& slot : pointers)
        if (slot.id == pointer)
            slot = PointerSlot();
    const bool slotFree = pointers[0].id == -1 || pointers[1].id == -1;
    // The first finger lifted folds the scale into the zoom and sets it back to 1, so the second
    // cannot apply it again. Zoom 1.4 with scale 0.5 becomes 0.7.
    if (pinching && slotFree) {
        zoom = std::clamp(zoom * pinchScale, minZoom, DESIGN_VIEW_MAX_ZOOM);
        pinchScale = 1;
    }
    pointerCount = int(pointers[0].id != -1) + int(pointers[1].id != -1);
    pinching = pointerCount > 1;
    if (tapAllowed) {
        if (meetMode) {
            // Squared distances are compared: 6 and 7 units off give 85 and pick, 10 and 0 give
            // 100 and do not. On touch the Add button picks instead.
            const float dx = x - pressPoint[0], dy = y - pressPoint[1];
            if (!touchMode && dx * dx + dy * dy < MEET_RELEASE_LIMIT_SQUARED)
                pickMeetpoint(x, y);
        } else if (dragMode == 1 && dragDistance < TAP_MOVEMENT_LIMIT) {
            pickFacetAt(x, y);
        }
    }
    // Done on each release, so after a pinch the finger still down does not go on turning the
    // stone from an old drag point.
    dragMode = 0;
    if (pointerCount == 0)
        tapAllowed = true;
    return true;
}

void DesignView::onWheel(int notches, float x, float y)
{
    if (!visible || !rect.contains(x, y))
        return;
    // A positive notch makes the view volume higher, so the stone looks smaller.
    zoom = std::clamp(zoom + 0.1f * float(notches), minZoom, DESIGN_VIEW_MAX_ZOOM);
}

// ---- Buttons ----

bool DesignView::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    if (sender == edgeDialog) {
        if (code == EVENT_CLOSED && edgeDialog->added)
            addCutPoint(toVec3d(edgeDialog->pointAt()));
        return true;
    }
    if (sender == widthField || sender == lengthField || sender == heightField) {
        if (code == EVENT_CHANGED)
            applyBlockRatios();
        return true;
    }
    if (code == EVENT_CHANGED)
        handleButton(sender);
    return true;
}

void DesignView::handleButton(UIControl* sender)
{
    if (sender == expandButton) {
        // The view only reports the press; its rectangle changes when startLayoutTransition or
        // layout is called.
        if (listener)
            listener->onEvent(this, EVENT_TOGGLE_EXPAND, 0);
    } else if (sender == solidButton) {
        // A press that would turn off both solid and wireframe is ignored, so one of the two stays
        // on; the next branch keeps the same rule.
        if (!showSolid || showWireframe)
            showSolid = !showSolid;
    } else if (sender == wireframeButton) {
        if (!showWireframe || showSolid)
            showWireframe = !showWireframe;
    } else if (sender == hiddenLinesButton) {
        showHiddenLines = !showHiddenLines;
    } else if (sender == addMeetButton) {
        enterMeetMode();
    } else if (sender == clearMeetsButton) {
        clearMeets();
    } else if (sender == addButton) {
        pickMeetpoint(hoverPoint[0], hoverPoint[1]);
    } else if (sender == deleteFacetButton || sender == frostFacetButton) {
        editSelectedFacet(sender == frostFacetButton);
    } else if (sender == startingRatiosButton) {
        enterStartingRatios();
    } else if (sender == okButton) {
        acceptStartingRatios();
    } else if (sender == cancelButton) {
        cancelButtonPressed();
    }
}

void DesignView::enterMeetMode()
{
    meetMode = true;
    if (currentDesign) {
        // Pending cuts are dropped first, so that the preview is made without them.
        currentDesign->pendingCuts.clear();
        currentDesign->previewCuts(true, true);
    }
    if (touchMode) {
        // A finger does not hover before it touches, so the crosshair is put in the middle and the
        // hover state set by hand.
        hoverPoint[0] = rect.cx;
        hoverPoint[1] = rect.cy;
        hovering = true;
    }
}

void DesignView::clearMeets()
{
    if (currentCutCalculator) {
        // The count goes to 0 before update, which has to work without the picked points.
        currentCutCalculator->pickedCount = 0;
        currentCutCalculator->update();
    }
    // The depth slider's listener, the mast, hears the change.
    if (views_.mast && views_.mast->depthSlider)
        views_.mast->depthSlider->setValue(2.0f);
}

void DesignView::editSelectedFacet(bool frost)
{
    // Called before the change, so that undo gets the design as it was; the render request waits
    // until the edit is done.
    session_.beginDesignEdit();
    if (frost)
        toggleSelectedFacetFrosting();
    else
        deleteSelectedFacet();
    seam<RenderRequestSeam>().requestRender();
}

void DesignView::enterStartingRatios()
{
    if (views_.mast) {
        views_.mast->setMode(MAST_MODE_CUT, false);
        views_.mast->resetTool(false);
    }
    startingRatiosMode = true;
    for (UINumericEdit* field : {widthField, lengthField, heightField})
        field->setValue(1.0f);
    // Only the scratch copy becomes a block. The design stays as it was until OK, which is what
    // lets X bring it back.
    if (currentDesign)
        currentDesign->getScratch().resetToBlock(1, 1, 1);
}

void DesignView::applyBlockRatios()
{
    if (!currentDesign)
        return;
    // A field at 0 or below counts as 0.1, so no side of the block vanishes.
    const float w = std::max(widthField->getValue(), MIN_BLOCK_RATIO);
    const float l = std::max(lengthField->getValue(), MIN_BLOCK_RATIO);
    const float h = std::max(heightField->getValue(), MIN_BLOCK_RATIO);
    // Length goes first here, unlike the order of the fields.
    currentDesign->getScratch().resetToBlock(l, w, h);
}

// The block becomes the design as it stands: it is still the start of a design, so neither an
// undo snapshot nor the unsaved-changes mark is taken.
void DesignView::acceptStartingRatios()
{
    startingRatiosMode = false;
    if (!currentDesign)
        return;
    Design& design = *currentDesign;
    {
        // The braces release the lock before the second guard takes it again, so it is not held
        // twice at once.
        MutexGuard guard(design.lock);
        design.copyFrom(design.getScratch());
    }
    MutexGuard guard(design.lock);
    design.buildMesh();
}

void DesignView::cancelButtonPressed()
{
    // In touch meet mode a press only leaves that mode, and the starting ratios stay open if they
    // were. Otherwise the scratch copy is overwritten from the design, which discards the block
    // shaped by the fields.
    if (touchMode && meetMode) {
        meetMode = false;
        hovering = false;
        return;
    }
    startingRatiosMode = false;
    if (!currentDesign)
        return;
    Design& scratch = currentDesign->getScratch();
    scratch.copyFrom(*currentDesign);
    MutexGuard guard(scratch.lock);
    scratch.buildMesh();
}
