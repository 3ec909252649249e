#include "core/files/DesignFileSeams.h"

#include "core/model/Design.h"

namespace {

// Set once by the main screen at start-up (UI thread) and read by the writers and the
// interactive readers, which run on the UI thread too.
std::function<DesignWriteSettings(const Design&)>& settingsSource()
{
    static std::function<DesignWriteSettings(const Design&)> source;
    return source;
}

std::function<void()>& newerVersionHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

DesignWriteSettings designWriteSettingsFromDesign(const Design& design)
{
    DesignWriteSettings settings;
    settings.startIndex = design.base;
    settings.symmetry = design.symmetry;
    settings.mirror = design.mirror;
    settings.material = design.renderInfo.material;
    settings.refractiveIndex = design.renderInfo.refractiveIndex;
    settings.dispersion = design.renderInfo.dispersion;
    settings.clarity = design.renderInfo.clarity;
    settings.density = design.renderInfo.density;
    for (int i = 0; i < 3; ++i) settings.color[i] = design.renderInfo.color[i];
    settings.lightingModel = design.renderInfo.lightingModel;
    return settings;
}

void setDesignWriteSettingsSource(std::function<DesignWriteSettings(const Design&)> source)
{
    settingsSource() = std::move(source);
}

DesignWriteSettings currentDesignWriteSettings(const Design& design)
{
    if (settingsSource()) return settingsSource()(design);
    return designWriteSettingsFromDesign(design);
}

void setNewerVersionWarningHandler(std::function<void()> handler) { newerVersionHandler() = std::move(handler); }

void showNewerVersionWarning()
{
    if (newerVersionHandler()) newerVersionHandler()();
}
