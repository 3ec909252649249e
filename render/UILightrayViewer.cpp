// The light path viewer: opening, input, layout and the 2-D parts of its frame; then the 3-D scene
// (the stone, its outlines, the paths and their glyphs) in OpenGL 1.1's fixed pipeline.
//
// Sections: construction and opening · firing · input · layout · drawing · 3-D scene
//
// GL state: the 2-D state of core/draw/Fixed2DState.h on entry and on exit; the scene sets its
// own viewport, matrices, depth test and lighting and restores the 2-D state when it ends.
#include "render/UILightrayViewer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/Inset3DScope.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float ROTATION_DEG_PER_UNIT = 0.5f; // times the zoom
constexpr float ZOOM_STEP = 0.1f;
constexpr float DOUBLE_TAP_TOLERANCE = 5;

// The camera sits 7.5 units back; the outlines are drawn 0.02 nearer than the faces they edge.
constexpr float CAMERA_DISTANCE = 7.5f;
constexpr float OUTLINE_LIFT = 0.02f;
constexpr double DEPTH_RANGE = 10;
constexpr float VIEW_ARRIVED_DEG = 1e-3f; // an easing view this near its target has arrived

struct View {
    float xDeg, yDeg;
};
constexpr View TOP_VIEW {0, 0};
constexpr View FRONT_VIEW {-90, 0};
constexpr View SIDE_VIEW {-90, 90};

const char* const TITLE = "Light Path Viewer";
const char* const TIP = "Tip: CTRL-click to add rays, CTRL-D to clear.";

bool controlKeyHeld() { return focusManager && focusManager->isKeyDown(KEY_CTRL); }

UIImageSelector* makeButton(UIControl* owner, const char* caption)
{
    auto* button = new UIImageSelector(owner, 0, 0, 1, 1);
    button->setCaption(caption, uiTinyTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return button;
}

void setColour(const RgbaColor& c) { glColor4f(c.r, c.g, c.b, c.a); }

// The scene's model transform, moved `towardViewer` nearer the camera: model point m is drawn at
// Rx(X) Rz(Y) (m + lift) (render/LightPath.h undoes exactly this for a fired ray).
void loadModelMatrix(float angleXDeg, float angleYDeg, float towardViewer)
{
    glLoadIdentity();
    glTranslatef(0, 0, -CAMERA_DISTANCE + towardViewer);
    glRotatef(angleXDeg, 1, 0, 0);
    glRotatef(angleYDeg, 0, 0, 1);
    glTranslatef(0, 0, MODEL_LIFT);
}

void addRect(float x1, float y1, float x2, float y2, const char* label)
{
    addTestRect(x1, y1, x2, y2, std::string("Light Path:") + label);
}

void addButtonRect(const UIImageSelector& b, const char* label)
{
    addRect(b.cx - b.halfWidth, b.cy - b.halfHeight, b.cx + b.halfWidth, b.cy + b.halfHeight, label);
}

} // namespace

// ---- Construction and opening ----

UILightrayViewer::UILightrayViewer(UIControl* listener, RenderPanel& panel)
    : UIWindowedDialog(listener), renderPanel(panel)
{
    doubleTap.tolerance = DOUBLE_TAP_TOLERANCE;
    fireButton = makeButton(this, "Fire|Ray");
    clearButton = makeButton(this, "Clear|Rays");
    transmissionBox = new UIPropertyCheckbox(this, nullptr, "Show transmission angle");
    transmissionBox->colourIndex = THEME_LABEL;
    topButton = makeButton(this, "Top|View");
    frontButton = makeButton(this, "Front|View");
    sideButton = makeButton(this, "Side|View");
    // The controls in their order, the close button last.
    children.clear();
    for (UIControl* child : {static_cast<UIControl*>(fireButton), static_cast<UIControl*>(clearButton),
                             static_cast<UIControl*>(transmissionBox), static_cast<UIControl*>(topButton),
                             static_cast<UIControl*>(frontButton), static_cast<UIControl*>(sideButton),
                             static_cast<UIControl*>(closeButton)})
        addChild(child);
}

UILightrayViewer::~UILightrayViewer()
{
    delete sideButton;
    delete frontButton;
    delete topButton;
    delete transmissionBox;
    delete clearButton;
    delete fireButton;
}

float UILightrayViewer::refractiveIndex() const { return renderPanel.getRefractiveIndex(); }

int UILightrayViewer::bounceLimit() const { return renderPanel.getBounceLimit(); }

void UILightrayViewer::show()
{
    clearPaths();
    triangles.clear();
    if (currentDesign)
        currentDesign->getScratch().rotatedTriangles(0, 0, triangles);
    criticalDeg = criticalAngleDeg(refractiveIndex());
    // The canvas may have had its size only after the viewer was made.
    frame.centreOnce();
    layout();
    UIDialog::show();
}

void UILightrayViewer::clearPaths()
{
    MutexGuard guard(lock);
    paths.clear();
}

// ---- Firing ----

void UILightrayViewer::areaPixels(int out[4]) const { insetPixels(area, out); }

void UILightrayViewer::fireRay(float x, float y)
{
    int pixels[4];
    areaPixels(pixels);
    const float aspect = float(pixels[2]) / float(pixels[3]);
    float u = 0, v = 0;
    viewPlanePoint(x, y, area.cx, area.cy, area.width(), area.height(), aspect, zoom, u, v);
    const LightRay ray = cameraRayThrough(u, v, angleXDeg, angleYDeg);
    const LightTraceScene scene {triangles, bounceLimit(), criticalDeg};
    LightPath path;
    if (traceCameraRay(scene, ray, refractiveIndex(), path)) {
        MutexGuard guard(lock);
        paths.push_back(std::move(path));
    }
    fireMode = false;
}

void UILightrayViewer::traceRay(LightPath& path, Vec3f origin, Vec3f direction, int lastTriangle, int depth,
                                float refractiveIndex, bool inside, bool cameraRay, float intensity)
{
    const LightTraceScene scene {triangles, bounceLimit(), criticalDeg};
    traceLightRay(scene, path, origin, direction, lastTriangle, depth, refractiveIndex, inside, cameraRay, intensity);
}

void UILightrayViewer::buildVertexGlyphs(RayPathVertex& vertex, const Vec3f& direction, const Vec3f& normal)
{
    buildRayVertexGlyphs(vertex, direction, normal, criticalDeg);
}

// ---- Input ----

void UILightrayViewer::onBodyTouchDown(int p, float x, float y)
{
    if (!area.contains(x, y))
        return;
    if (doubleTap.check(p, x, y)) {
        setTargetView(TOP_VIEW.xDeg, TOP_VIEW.yDeg);
        rotating = false;
    } else if (!fireMode && !controlKeyHeld()) {
        rotating = true;
        lastX = x;
        lastY = y;
    } else {
        fireRay(x, y);
    }
}

void UILightrayViewer::onBodyTouchMove(int, float x, float y)
{
    if (rotating) {
        targetYDeg += zoom * ROTATION_DEG_PER_UNIT * (x - lastX);
        targetXDeg += zoom * ROTATION_DEG_PER_UNIT * (y - lastY);
        lastX = x;
        lastY = y;
    }
}

void UILightrayViewer::onBodyTouchUp(int, float, float) { rotating = false; }

void UILightrayViewer::onWheel(int notches, float x, float y)
{
    if (area.contains(x, y))
        zoom = std::clamp(zoom + float(notches) * ZOOM_STEP, LIGHT_PATH_ZOOM_MIN, LIGHT_PATH_ZOOM_MAX);
}

bool UILightrayViewer::onKey(KeyCode key)
{
    switch (key) {
    case '1': setTargetView(TOP_VIEW.xDeg, TOP_VIEW.yDeg); return true;
    case '2': setTargetView(FRONT_VIEW.xDeg, FRONT_VIEW.yDeg); return true;
    case '3': setTargetView(SIDE_VIEW.xDeg, SIDE_VIEW.yDeg); return true;
    case 'D':
    case 'd':
        // Cleared here, and still heard by the screens below.
        if (controlKeyHeld())
            clearPaths();
        return false;
    default: return false;
    }
}

bool UILightrayViewer::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == topButton)
        setTargetView(TOP_VIEW.xDeg, TOP_VIEW.yDeg);
    else if (sender == frontButton)
        setTargetView(FRONT_VIEW.xDeg, FRONT_VIEW.yDeg);
    else if (sender == sideButton)
        setTargetView(SIDE_VIEW.xDeg, SIDE_VIEW.yDeg);
    else if (sender == fireButton)
        fireMode = !fireMode;
    else if (sender == clearButton)
        clearPaths();
    else if (sender == closeButton)
        close();
    return true;
}

void UILightrayViewer::setTargetView(float xDeg, float yDeg)
{
    targetXDeg = xDeg;
    targetYDeg = yDeg;
}

void UILightrayViewer::easeView(float frameSeconds)
{
    easing = viewEasingFactor(frameSeconds);
    angleXDeg = targetXDeg + (angleXDeg - targetXDeg) * easing;
    angleYDeg = targetYDeg + (angleYDeg - targetYDeg) * easing;
    if (viewEasing()) {
        requestNextFrame();
        return;
    }
    // Arrived, the view rests on its target: it asks for no more frames, so whatever draws it
    // next (an input, a ray) draws it where the last eased frame did.
    angleXDeg = targetXDeg;
    angleYDeg = targetYDeg;
}

bool UILightrayViewer::viewEasing() const
{
    // The view eases towards its target frame by frame; a thousandth of a degree is arrived.
    return std::fabs(angleXDeg - targetXDeg) > VIEW_ARRIVED_DEG || std::fabs(angleYDeg - targetYDeg) > VIEW_ARRIVED_DEG;
}

// ---- Layout ----

void UILightrayViewer::layout()
{
    const float width = std::min(38 * uiRowUnit, CANVAS_WIDTH);
    const float height = std::min(30 * uiRowUnit, virtualHeight);
    layoutWindow(width, height);
    const UIRect& f = frame.window;
    const float half = 0.35f * f.width();
    const float centreY = f.cy + frame.titleBar.height() / 2;
    area.set(f.cx - half, centreY - half, f.cx + half, centreY + half);
    placeControls();
}

void UILightrayViewer::placeControls()
{
    const UIRect& f = frame.window;
    const float a = uiButtonHeight, top = f.y1 + uiPanelHeaderHeight, m = uiMargin;
    fireButton->setGeometry(f.x1 + 1.5f * a, top + a, 2.5f * a, a);
    clearButton->setGeometry(f.x1 + 1.5f * a, top + 2.5f * a, 2.5f * a, a);
    const float viewX = f.x2 - m - 1.25f * a;
    topButton->setGeometry(viewX, top + a, 2.5f * a, a);
    frontButton->setGeometry(viewX, top + 2.5f * a, 2.5f * a, a);
    sideButton->setGeometry(viewX, top + 4 * a, 2.5f * a, a);
    for (UIImageSelector* b : {fireButton, clearButton, topButton, frontButton, sideButton}) {
        b->captionSize = uiTinyTextSize;
        b->captionOffsetY = -uiTinyTextSize / 2; // two lines
        b->captionColour = themePalette[THEME_BUTTON_CAPTION];
        b->tint = themePalette[THEME_BUTTON_FACE];
    }
    if (fireMode || controlKeyHeld())
        fireButton->tint = themePalette[THEME_ACCENT_ALPHA75];
}

// ---- Drawing ----

void UILightrayViewer::draw()
{
    easeView(frameDelta);
    layout();
    frame.drawFrame(coveredRoot);
    drawTexts();
    {
        MutexGuard guard(lock);
        drawScene();
    }
    bindAtlas();
    UIDialog::draw();
    const UIRect& f = frame.window;
    transmissionBox->drawAt(f.x1 + uiMargin, f.y2 - 2 * uiRowUnit, 0.33f * f.width());
    setFontColour(themePalette[THEME_DIALOG_TEXT]);
    drawText(f.x2 - 2 * uiMargin, f.y2 - 2 * uiSmallTextSize, uiSmallTextSize, TIP, 2);
    resetFontColour();
    if (testRectsEnabled())
        addTestRects();
}

void UILightrayViewer::drawTexts()
{
    const UIRect& f = frame.window;
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(f.x1 + 2 * uiMargin, f.y1 + uiTextSize / 2 - uiMargin, uiTextSize, TITLE, 0);
    resetFontColour();
}

void UILightrayViewer::addTestRects() const
{
    const UIRect& f = frame.window;
    addRect(f.x1, f.y1, f.x2, f.y2, "frame");
    addRect(frame.titleBar.x1, frame.titleBar.y1, frame.titleBar.x2, frame.titleBar.y2, "title");
    addRect(area.x1, area.y1, area.x2, area.y2, "area");
    addButtonRect(*fireButton, "Fire|Ray");
    addButtonRect(*clearButton, "Clear|Rays");
    addButtonRect(*topButton, "Top|View");
    addButtonRect(*frontButton, "Front|View");
    addButtonRect(*sideButton, "Side|View");
    addButtonRect(*closeButton, "close");
    const UIRect& row = transmissionBox->rowRect;
    addRect(row.x1, row.y1, row.x2, row.y2, "Show transmission angle");
    // The view has eased to its target: the frames from here on are alike until the next input.
    if (!viewEasing())
        addRect(area.x1, area.y1, area.x2, area.y2, "still");
}

// ---- 3-D scene ----

void UILightrayViewer::drawScene()
{
    Inset3DScope inset(area, double(zoom), DEPTH_RANGE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);

    loadModelMatrix(angleXDeg, angleYDeg, 0);
    if (currentDesign) {
        MutexGuard guard(currentDesign->lock);
        Design& scratch = currentDesign->getScratch();
        setColour(themePalette[THEME_SOLID_MESH]);
        scratch.drawMesh();
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        loadModelMatrix(angleXDeg, angleYDeg, OUTLINE_LIFT);
        // Hidden edges show faintly through the stone, the visible ones in full.
        glDisable(GL_DEPTH_TEST);
        setColour(withAlphaScaled(themePalette[THEME_WIREFRAME], 0.25f));
        scratch.drawOutlines();
        glEnable(GL_DEPTH_TEST);
        setColour(themePalette[THEME_WIREFRAME]);
        scratch.drawOutlines();
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    drawPaths();
}

void UILightrayViewer::drawPaths()
{
    glClear(GL_DEPTH_BUFFER_BIT);
    // Positions only: the texture coordinates of the 2-D state would be read past these arrays.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    GLfloat settingWidth = 1;
    glGetFloatv(GL_LINE_WIDTH, &settingWidth);
    const GLsizei stride = GLsizei(sizeof(RayPathVertex));
    for (const LightPath& path : paths) {
        if (path.empty())
            continue;
        glLineWidth(2);
        glDisable(GL_TEXTURE_2D);
        setColour(themePalette[THEME_CURVE_WINDOW]);
        glVertexPointer(3, GL_FLOAT, stride, &path[0].position);
        glDrawArrays(GL_LINE_STRIP, 0, GLsizei(path.size()));
        glLineWidth(settingWidth);
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            setColour(themePalette[THEME_OUTLINE]);
            glVertexPointer(3, GL_FLOAT, 0, path[i].arrowhead);
            glDrawArrays(GL_TRIANGLE_FAN, 0, ARROWHEAD_POINT_COUNT);
            if (transmissionBox->checked && i > 1) {
                glBlendFunc(GL_ONE, GL_ONE);
                glDepthMask(GL_FALSE);
                setColour(themePalette[THEME_GRAPH_GRID]);
                glVertexPointer(3, GL_FLOAT, 0, path[i].escapeCone);
                glDrawArrays(GL_TRIANGLE_FAN, 0, ESCAPE_CONE_POINT_COUNT);
                glDepthMask(GL_TRUE);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        glEnable(GL_TEXTURE_2D);
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
