#pragma once
// The "Light Path Viewer" of the Tools menu: a movable window showing the current stone in 3-D
// (orthographic, lit), into which the user fires rays of light one at a time (Ctrl-click, or
// "Fire|Ray" and a click) and watches each path through the facets (render/LightPath.h): entry,
// internal reflections, exit, with an arrowhead at every surface and, with "Show transmission
// angle", the cone of directions that could leave the stone at each internal surface.
//
//   press in the title strip      the window is dragged (see UIWindowedDialog)
//   press in the 3-D area         a double tap: the top view, no rotation; else, with Fire mode
//                                 off and Ctrl up, a rotation drag; else a ray is fired there
//   move                          the window follows; or the view turns zoom x 0.5 degrees per
//                                 unit (X down, Y across)
//   release                       both drags end
//   wheel over the 3-D area       zoom (the half-height shown) +0.1 a notch, within 0.1..1.5
//   '1' / '2' / '3'               top (0, 0) / front (-90, 0) / side (-90, 90) view
//   Ctrl+D                        clears the paths; the key goes on to the listeners
//   "Fire|Ray" / "Clear|Rays"     Fire mode on and off / clears the paths
//   press elsewhere in the frame  accepted, nothing: the covered screen stays out of reach
//
// The view turns toward its target angles with an easing that depends on the frame time. The
// stone's triangles are those of the moment the dialog opened; the paths are cleared when it
// opens again. The refractive index and the bounce limit are the render panel's ("Refractive
// Index", "# Bounces"), read when a ray is fired. UI thread only; the lock guards the paths.
#include <cstdint>
#include <vector>

#include "core/model/Mutex.h"
#include "render/LightPath.h"
#include "ui/DoubleTapDetector.h"
#include "ui/UIWindowedDialog.h"

class RenderPanel;
class UIImageSelector;
class UIPropertyCheckbox;

constexpr float LIGHT_PATH_ZOOM_MIN = 0.1f;
constexpr float LIGHT_PATH_ZOOM_MAX = 1.5f;

class UILightrayViewer : public UIWindowedDialog {
public:
    // `panel` gives the refractive index and the bounce limit at each show and each ray.
    UILightrayViewer(UIControl* listener, RenderPanel& panel);
    ~UILightrayViewer() override;

    // Clears the paths, takes the current design's scratch triangles at angles 0, 0 and the
    // critical angle at the panel's index, and opens (centred on the canvas the first time).
    void show() override;
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void onWheel(int notches, float x, float y) override;
    bool onKey(KeyCode key) override;
    void draw() override;

    // A ray fired at the canvas point (x, y) of the 3-D area; its path is kept when it met the
    // stone. Fire mode ends.
    void fireRay(float x, float y);
    // traceLightRay with the viewer's triangles, the panel's bounce limit and the critical angle.
    void traceRay(LightPath& path, Vec3f origin, Vec3f direction, int lastTriangle, int depth, float refractiveIndex,
                  bool inside, bool cameraRay, float intensity);
    void buildVertexGlyphs(RayPathVertex& vertex, const Vec3f& direction, const Vec3f& normal);
    void clearPaths();
    // The stone and the paths in the 3-D area; leaves the 2-D state as it found it.
    void drawScene();
    void drawPaths();

    // The frame, the title strip, the 3-D area and the controls for the current centre (every
    // draw does it first).
    void layout();
    // Every current angle a step of the easing toward its target, for a frame of that length; on
    // its target once within a thousandth of a degree of it (viewEasing).
    void easeView(float frameSeconds);
    // The view is still on its way to its target (it asks for the next frame).
    bool viewEasing() const;
    void setTargetView(float xDeg, float yDeg);
    // The 3-D area in window pixels (GL's origin, bottom left): x, y, width, height.
    void areaPixels(int out[4]) const;
    const UIRect& frameRect() const { return frame.window; }
    const UIRect& titleStrip() const { return frame.titleBar; }

    std::vector<LightPath> paths; // under lock
    Mutex lock;
    std::vector<MeshTriangle> triangles;
    float angleXDeg = 0, angleYDeg = 0;
    float targetXDeg = 0, targetYDeg = 0;
    float easing = 0.7f;
    float zoom = LIGHT_PATH_ZOOM_MAX; // half-height of the view (model units)
    float criticalDeg = 0;
    bool rotating = false;
    float lastX = 0, lastY = 0;
    DoubleTapDetector doubleTap;
    bool fireMode = false;
    UIRect area;

    UIImageSelector* fireButton = nullptr;
    UIImageSelector* clearButton = nullptr;
    UIPropertyCheckbox* transmissionBox = nullptr;
    UIImageSelector* topButton = nullptr;
    UIImageSelector* frontButton = nullptr;
    UIImageSelector* sideButton = nullptr;

    // Not owned; it outlives the viewer.
    RenderPanel& renderPanel;

protected:
    // The 3-D area takes presses on the body (anywhere in the window, edges included).
    bool takesBodyPresses() const override { return true; }
    void onBodyTouchDown(int pointer, float x, float y) override;
    void onBodyTouchMove(int pointer, float x, float y) override;
    void onBodyTouchUp(int pointer, float x, float y) override;

private:
    float refractiveIndex() const;
    int bounceLimit() const;
    void placeControls();
    void drawTexts();
    void addTestRects() const;
};
