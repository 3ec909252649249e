#pragma once
// The 3-D view of the current design on the main screen: the scratch copy of currentDesign (the
// stone as cut so far with the preview of the next tier) drawn solid and as outlines in an
// orthographic projection. Dragging turns it, the wheel or a pinch zooms, a tap selects a facet
// and its tier, meet mode picks a vertex or a point on an edge for the current cut calculator;
// the buttons delete or frost the selected facet and, while the design is still the initial
// blank block, shape that block from width, length and height ratios. The drawing is in
// DesignViewDrawing.cpp. UI thread only; the view holds no lock of its own and starts no thread.
//
// Frames: canvas units (800 wide, y down) for the rectangle and the pointer; model units for rays
// (the stone's axis along z, crown toward +z). Angles in degrees.
//
// Pointer input (onTouchDown / onTouchMove / onTouchUp; every press is taken):
//   press outside the rectangle   nothing more
//   double tap (0.33 s, 5 units)  both rotations 0 (crown being cut) or 180 (pavilion)
//   first pointer                 drag mode 1: the drag turns the stone by 0.5 x zoom per unit;
//                                 in touch meet mode on the crosshair's handle: drag mode 2, the
//                                 handle moves the crosshair
//   second pointer                a pinch: the scale follows the distance, taps are off until
//                                 every pointer is up; the zoom takes the scale on release
//   release                       meet mode (mouse, within 10 units of the press): meetpoint pick;
//                                 otherwise after less than 5 units of movement: facet pick
//   wheel notch inside            zoom + 0.1 per notch, held within [minZoom, 1.5]
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/Design.h"
#include "core/model/Vec3.h"
#include "ui/DoubleTapDetector.h"
#include "ui/RectTransition.h"
#include "ui/UIControlCollection.h"

class EditSession;
struct ScreenViews;
class UIImageSelector;
class UINumericEdit;
class UISelectEdgeMeetpointDialog;

// Passes pointer input in its rectangle to a target control (the render panel's small image).
class UIProxyRect : public UIControl {
public:
    explicit UIProxyRect(UIControl* listener) : UIControl(listener) { }
    // Enabled, with a target and the point inside (edges included): the target's own hit test.
    UIControl* hitTest(int pointer, float x, float y) override;
    void draw() override { }

    UIRect rect;
    UIControl* target = nullptr; // not owned
    bool enabled = true;
};

// The zoom limits: `zoom` is half the height of the view volume in model units.
constexpr float DESIGN_VIEW_MAX_ZOOM = 1.5f;
// `MAX_ZOOM_RATIO` when the setting is not usable.
constexpr float DEFAULT_MAX_ZOOM_RATIO = 10.0f;

// 1 / the ratio; a ratio that is not finite or at most 1 (no lower limit, or one above the upper
// limit) is read as DEFAULT_MAX_ZOOM_RATIO.
float minZoomFromRatio(float maxZoomRatio);

// The number of index-ring ticks: the largest divisor of the gear in 2..16, else 1.
int indexRingDivisions(int gear);
// The ring's fade from e, the angle between the view and the cut side's axis (degrees).
float indexRingFade(float offAxisDeg);
// Label j of n: the gear in angle brackets first, then the tooth j x (gear / n).
std::string indexRingLabel(int gear, int n, int j);
// The marker fade after dt seconds: falls by 1 every 3 s to 0; held at 2 in meet mode.
float stepMarkerFade(float fade, float dt, bool meetMode);
// The measurement lines of the panel's corner, top to bottom: L/W, volume and counts while
// expanded, L/W and the facet count otherwise.
std::vector<std::string> designMeasurementLines(const DesignMetrics& metrics, bool expanded);

class DesignView : public UIControlCollection {
public:
    // The session holds the undo ring that the facet edits push to. Of its neighbours (`views`):
    // a picked facet selects its tier's rows in the instructions list, whose selected tier the
    // view draws; "+meet" and the starting ratios reset the mast panel; the render panel takes the
    // input of the corner while the view is expanded.
    DesignView(UIControl* listener, EditSession& session, const ScreenViews& views);
    ~DesignView() override;
    // The width, length and height fields of the starting ratios, for the screen's tab order.
    std::vector<UIControl*> tabFields() const;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    void onHoverEnter(float x, float y) override;
    void onHoverMove(float x, float y) override;
    void onHoverLeave(float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    void draw() override;

    void resetView();
    // Starts the animated change between the normal and the expanded rectangle (0.05 s).
    void startLayoutTransition(bool expand);
    // The rectangle at once for `expanded`, then the buttons.
    void layout();
    void layoutButtons();
    // The normal or the expanded rectangle from the metrics.
    UIRect targetRect(bool expand) const;
    // The 3-D viewport in canvas units: below the header, above the button row.
    UIRect viewportRect() const;
    // The ray through a canvas point (zoom without the pinch factor).
    void screenToRay(float x, float y, Vec3f& origin, Vec3f& direction) const;
    // The same for a view volume of the given half height (model units).
    void rayThrough(float x, float y, float halfHeight, Vec3f& origin, Vec3f& direction) const;
    void pickMeetpoint(float x, float y);
    // Selects the facet under the canvas point and its tier's rows; a miss changes nothing.
    void pickFacetAt(float x, float y);
    void drawCrosshair();
    // Every draw: the buttons' places, captions, colours and visibility, and the proxy's square.
    void placeButtons();

    // Camera.
    float rotationX = -90, rotationZ = 0;
    float zoom = 1.4f;
    float minZoom = 0.1f;
    float pinchScale = 1;

    // Layout: the change between the normal and the expanded rectangle.
    RectTransition layoutChange;
    bool expanded = false;

    // Pointers.
    struct PointerSlot {
        int id = -1; // -1 free
        float x = 0, y = 0;
    };
    PointerSlot pointers[2];
    int pointerCount = 0;
    bool pinching = false;
    bool tapAllowed = true;
    float pinchStartDistance = 0;
    int dragMode = 0; // 0 none, 1 rotating, 2 dragging the crosshair's handle
    float pressPoint[2] = {0, 0};
    float lastDragPoint[2] = {0, 0};
    float dragDistance = 0;
    DoubleTapDetector tapDetector;

    // Hover and the touch crosshair.
    bool hovering = false;
    float hoverPoint[2] = {0, 0};
    UIRect handleRect;
    float handleOffset[2] = {0, 0};

    // Modes and display toggles.
    bool meetMode = false;
    bool startingRatiosMode = false;
    bool showSolid = true;
    bool showWireframe = true;
    bool showHiddenLines = false;
    bool showIndexRing = true;

    // Markers: the fade of the nearest-vertex marker and the lap plane (2 after an index or mast
    // change, falling by 1 every 3 s); the live point of the edge dialog.
    float markerFade = 0;
    bool edgePointShown = false;
    float edgePoint[3] = {0, 0, 0};

    // Children, in hit-test and draw order.
    UIProxyRect* proxy = nullptr;
    UIImageSelector* expandButton = nullptr;
    UIImageSelector* solidButton = nullptr;
    UIImageSelector* wireframeButton = nullptr;
    UIImageSelector* hiddenLinesButton = nullptr;
    UIImageSelector* addMeetButton = nullptr;
    UIImageSelector* clearMeetsButton = nullptr;
    UIImageSelector* addButton = nullptr;
    UIImageSelector* deleteFacetButton = nullptr;
    UIImageSelector* frostFacetButton = nullptr;
    UIImageSelector* startingRatiosButton = nullptr;
    UIImageSelector* cancelButton = nullptr; // "X"
    UIImageSelector* okButton = nullptr;
    UINumericEdit* widthField = nullptr;
    UINumericEdit* lengthField = nullptr;
    UINumericEdit* heightField = nullptr;
    UISelectEdgeMeetpointDialog* edgeDialog = nullptr; // owned, not a child

    // One frame of the layout transition, frameDelta seconds long (the draw's first step).
    void stepTransition();
    // Nothing moves by itself: the rectangle has arrived and the lap plane's and the nearest
    // vertex's fade is over or held (meet mode). Scripted runs see it as "Design View:still".
    bool atRest() const { return !layoutChange.moving() && (meetMode || markerFade <= 0); }

private:
    UIImageSelector* makeButton(const char* caption);
    void handleButton(UIControl* sender);
    void enterMeetMode();
    void clearMeets();
    void editSelectedFacet(bool frost);
    void enterStartingRatios();
    void applyBlockRatios();
    void acceptStartingRatios();
    void cancelButtonPressed();
    void doubleTap();
    int freeSlot(int pointer) const;
    // The list's rows of the tier with this id selected; the list's selected tier (-1: none).
    void selectListRowsOfTier(int tierId);
    int selectedListTier() const;
    void zoomBy(float factor, float add);

    // Drawing steps (DesignViewDrawing.cpp).
    void drawBackground(const struct RgbaColor& textColour);
    void drawTexts(const struct RgbaColor& textColour);
    void drawScene(const struct RgbaColor& textColour);
    // The stone, its outlines, the markers, the ring and the lap plane inside the 3-D inset, under
    // the design's lock.
    void drawSceneContent(Design& design, const struct RgbaColor& textColour);
    void drawMarkers(float k);
    void drawHoverPick(float k);
    void drawIndexRing(const struct RgbaColor& textColour, bool labels);

    EditSession& session_;
    const ScreenViews& views_;
};

// The main screen's design view (a member of MainView, which sets and clears this); null until
// then. Read only: for the program's wiring (app/), not for the other screens. UI thread only.
extern DesignView* const& designView;
