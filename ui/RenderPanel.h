#pragma once
// The render panel as the tools over the main screen, the print commands, the notes editor and
// the preferences reach it: the one door to it. `RenderView` (render/RenderView.h) implements it;
// the main screen hands it to every tool it makes (app/MainScreenParts.cpp) and to its own
// dialogs through its views' record (screens/ScreenViews.h), and a test hands a fake. Where a
// screen has no panel, `RenderPanel::CurrentDesign` answers in its place.
//
// Threads: fillRenderSettings and the getters are safe from any thread (the tilt and export
// threads fill their jobs through them; the panel reads its values under its own lock); the rest
// is UI thread only.
#include "core/model/Design.h"
#include "ui/HsvColor.h"

class RenderPanelEngine; // render/RenderPanelEngine.h: the ray-trace engine the panel runs
struct RenderJob;

// The values of a screen without a panel, which are also the panel's own before its settings are
// read.
constexpr float RENDER_PANEL_DEFAULT_BOUNCES = 6;
constexpr float RENDER_PANEL_DEFAULT_LOW_RESOLUTION = 200;
constexpr float RENDER_PANEL_DEFAULT_HIGH_RESOLUTION = 400;
constexpr float RENDER_PANEL_DEFAULT_HEAD_SHADOW_HALF_ANGLE_DEG = 10;
constexpr int RENDER_PANEL_DEFAULT_TEXTURE_SIDE = 1024;

class RenderPanel {
public:
    class CurrentDesign;
    virtual ~RenderPanel() = default;

    // A job from the panel's values: its optics, resolution (the low one), lighting and colours;
    // the stone is the caller's (setJobStone, core/raytrace/RenderJob.h).
    virtual void fillRenderSettings(RenderJob& job) = 0;
    // The refractive index the panel renders with.
    virtual float getRefractiveIndex() = 0;
    // "# Bounces": the surfaces a ray meets before the tracer stops following it.
    virtual int getBounceLimit() = 0;
    // The image sizes of the first and of the refined render (pixels a side).
    virtual float getLowResolution() = 0;
    virtual float getHighResolution() = 0;
    // The half angle of the head's shadow over the stone (degrees).
    virtual float getHeadShadowHalfAngle() = 0;
    // The side of the square texture the panel's images go into; a tool that shows images of the
    // same sizes makes its own texture this large.
    virtual int getTextureSide() = 0;
    // The engine the panel runs, which the tools that render beside it share; null without one.
    virtual RenderPanelEngine* panelEngine() = 0;
    // The panel renders again at its next frame (after a tool took the engine over).
    virtual void requestRender() = 0;
    // The render's background, shown on the panel's "Background Color" picker (the preferences
    // pass the theme's panel colour); a new render follows.
    virtual void setBackgroundColor(const RgbaColor& colour) = 0;
};

// No panel: the current design's own refractive index (1.54 without a design), the default
// bounces and sizes, no engine; a job keeps its own values, and a render request and a background
// go nowhere.
class RenderPanel::CurrentDesign final : public RenderPanel {
public:
    void fillRenderSettings(RenderJob&) override { }
    float getRefractiveIndex() override
    {
        return currentDesign ? currentDesign->renderInfo.refractiveIndex : DesignRenderInfo().refractiveIndex;
    }
    int getBounceLimit() override { return int(RENDER_PANEL_DEFAULT_BOUNCES); }
    float getLowResolution() override { return RENDER_PANEL_DEFAULT_LOW_RESOLUTION; }
    float getHighResolution() override { return RENDER_PANEL_DEFAULT_HIGH_RESOLUTION; }
    float getHeadShadowHalfAngle() override { return RENDER_PANEL_DEFAULT_HEAD_SHADOW_HALF_ANGLE_DEG; }
    int getTextureSide() override { return RENDER_PANEL_DEFAULT_TEXTURE_SIDE; }
    RenderPanelEngine* panelEngine() override { return nullptr; }
    void requestRender() override { }
    void setBackgroundColor(const RgbaColor&) override { }
};
