#pragma once
// A render panel for the tools' tests (ui/RenderPanel.h): the values a test sets, no engine, and
// a note of each thing it was asked ("settings", "index", "bounces", "low resolution",
// "high resolution", "head shadow", "texture side", "engine", "render", "background") and the
// last background it was given.
#include <set>
#include <string>

#include "core/raytrace/RenderJob.h"
#include "ui/RenderPanel.h"

namespace testing_support {

class FakeRenderPanel : public RenderPanel {
public:
    void fillRenderSettings(RenderJob& job) override
    {
        heard.insert("settings");
        job.refractiveIndex = refractiveIndex;
        job.bounceLimit = bounceLimit;
    }
    float getRefractiveIndex() override { return heard.insert("index"), refractiveIndex; }
    int getBounceLimit() override { return heard.insert("bounces"), bounceLimit; }
    float getLowResolution() override { return heard.insert("low resolution"), 100; }
    float getHighResolution() override { return heard.insert("high resolution"), 200; }
    float getHeadShadowHalfAngle() override { return heard.insert("head shadow"), 10; }
    int getTextureSide() override { return heard.insert("texture side"), textureSide; }
    RenderPanelEngine* panelEngine() override { return heard.insert("engine"), nullptr; }
    void requestRender() override { heard.insert("render"); }
    void setBackgroundColor(const RgbaColor& colour) override
    {
        heard.insert("background");
        background = colour;
    }

    float refractiveIndex = 1.54f;
    int bounceLimit = 6;
    int textureSide = 256;
    RgbaColor background {0, 0, 0, 0};
    std::set<std::string> heard;
};

} // namespace testing_support
