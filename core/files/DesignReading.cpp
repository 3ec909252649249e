/*
 * A read runs in two stages: a callback fills a private Design, then the finished result replaces
 * the caller's design. The path version loads the bytes and names the private design before
 * delegating to that same routine. The other helpers work on the design being filled: defaults
 * come first, because they overwrite the index settings, clamping needs the gear to be set, and
 * welding, sorting and measuring close the read.
 */
#include "core/files/DesignReading.h"

#include <algorithm>

#include "core/files/FileSupport.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"

namespace lapizor_files {

bool readIntoDesign(Design& target, const std::function<bool(Design&)>& fill)
{
    Design work(false);
    {
        // The lock covers only these copies and is released before fill runs, so a slow parse does
        // not hold it. Tiers changed in the target meanwhile are overwritten on success.
        MutexGuard guard(target.lock);
        work.gear = target.gear;
        copyText(work.name, target.name);
        copyText(work.renderInfo.material, target.renderInfo.material);
    }
    if (!fill(work))
        return false;

    DesignAndScratchGuard guard(target);
    target.copyFrom(work);
    target.base = work.base;
    target.symmetry = work.symmetry;
    target.mirror = work.mirror;
    target.mirrorSymmetric = work.mirrorSymmetric;
    target.renderInfo = work.renderInfo;
    target.pendingCuts.clear();
    target.buildMesh();
    // The scratch is what previews start from and what the render panel draws.
    Design& scratch = guard.scratch();
    scratch.copyFrom(target);
    scratch.clearPreview();
    scratch.buildMesh();
    target.loaded = 1;
    return true;
}

void resetReaderDefaults(Design& design)
{
    design.loaded = 0;
    design.base = 0;
    design.symmetry = 8;
    design.mirror = 0;
    design.mirrorSymmetric = 0;
    design.renderInfo.resetKeepingMaterial();
    design.info.clear();
}

void clampIndexSettings(Design& design)
{
    const int gear = design.gear;
    // The inner max keeps the upper bound at 1 for gear 1, where gear / 2 is 0 and std::clamp
    // would be undefined with its bounds reversed. With gear 96, a symmetry of 200 becomes 48.
    design.symmetry = std::clamp(design.symmetry, 1, std::max(1, gear / 2));
    design.mirror = std::clamp(design.mirror, 0, gear);
    design.base = std::clamp(design.base, 0, gear);
}

void sortFacetsByIndex(Design& design)
{
    for (Tier& tier : design.tiers)
        std::sort(tier.facets.begin(), tier.facets.end(),
                  [](const Facet& a, const Facet& b) { return compareFacetsByIndex(a, b) < 0; });
}

bool readFileIntoDesign(Design& target, const char* path,
                        const std::function<bool(Design&, const std::vector<std::uint8_t>&)>& fill)
{
    std::vector<std::uint8_t> bytes;
    // The null test comes first because building a std::string from a null pointer is undefined.
    if (!path || !readWholeFile(path, bytes))
        return false;
    const std::string title = fileTitleOf(path);
    return readIntoDesign(target, [&](Design& work) {
        work.setName(title.c_str());
        return fill(work, bytes);
    });
}

void finishReadDesign(Design& design, bool interactive)
{
    if (interactive) {
        design.weldVertices();
        sortFacetsByIndex(design);
    }
    design.normaliseAndMeasure();
}

std::string fileTitleOf(const std::string& path)
{
    char title[256];
    fileTitle(path.c_str(), title, sizeof title);
    return title;
}

} // namespace lapizor_files
