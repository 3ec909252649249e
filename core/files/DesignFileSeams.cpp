/*
 * Supplies the values the design writers store, either copied straight from the design or through
 * the installed seam, whose default makes that same copy.
 */
#include "core/files/DesignFileSeams.h"

#include "core/model/Design.h"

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
    for (int i = 0; i < 3; ++i)
        settings.color[i] = design.renderInfo.color[i];
    settings.lightingModel = design.renderInfo.lightingModel;
    return settings;
}

DesignWriteSettings currentDesignWriteSettings(const Design& design)
{
    // The seam is looked up at each call, so an implementation installed later takes effect from
    // the next write.
    return seam<DesignWriteSettingsSeam>().settingsFor(design);
}
