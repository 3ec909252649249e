/*
 * Fills a panel list and a vector from a folder of lighting models, entry for entry. Setup scans
 * first and writes the built-in models just when that scan finds nothing, then scans again; scans
 * append, but the first one added nothing by then, so no entry is doubled.
 */
#include "render/LightingModelList.h"

#include <strings.h>

#include "core/model/AtomicFile.h"
#include "platform/DocumentsRoot.h"
#include "render/BuiltinLightingModels.h"
#include "ui/UIPropertyList.h"

std::string lightingModelFolder() { return documentsPath("LightingModels/"); }

bool scanLightingModels(const std::string& folder, UIPropertyList& list, std::vector<LightingModelFile>& models)
{
    const std::vector<LightingModelFile> found = findLightingModelFiles(folder);
    for (const LightingModelFile& model : found) {
        list.addEntry(model.name.c_str());
        models.push_back(model);
    }
    return !found.empty();
}

bool writeBuiltinLightingModels(const std::string& folder)
{
    bool ok = true;
    for (const BuiltinLightingModel& model : BUILTIN_LIGHTING_MODELS) {
        const std::string bytes(reinterpret_cast<const char*>(model.bytes), model.size);
        // The write stands left of the &&, so one file that fails does not keep the remaining
        // models from being written.
        ok = replaceFileAtomically(folder + model.fileName, bytes) && ok;
    }
    return ok;
}

int setUpLightingModels(const std::string& folder, UIPropertyList& list, std::vector<LightingModelFile>& models)
{
    if (!scanLightingModels(folder, list, models)) {
        writeBuiltinLightingModels(folder);
        scanLightingModels(folder, list, models);
    }
    int selected = models.empty() ? -1 : 0;
    for (size_t i = 0; i < models.size(); ++i)
        if (strcasecmp(models[i].name.c_str(), "Random") == 0) {
            selected = static_cast<int>(i);
            break;
        }
    if (selected >= 0)
        list.selectedIndex = selected;
    return selected;
}
