#pragma once
// The render panel's "Lighting Model" list: the models of the lighting-model folder
// (documentsRoot + "Lapizor/LightingModels/"), each kept with the file it is read from, so that
// "Sky" is loaded from "Sky.PNG" (list index = index into the models).
//
// The panel calls, from:
//   RenderView::RenderView (step 3)  setUpLightingModels, then loadLightingModelFile of the
//                                    selected entry
//   RenderView::onEvent              loadLightingModelFile (core/raytrace/LightingModel.h) of
//                                    the chosen entry's name and file name
// UI thread only.
#include <string>
#include <vector>

#include "core/raytrace/LightingModel.h"

class UIPropertyList;

// documentsRoot + "Lapizor/LightingModels/".
std::string lightingModelFolder();

// Appends every lighting model of the folder (ending in '/') to the list and to `models`, in the
// order of findLightingModelFiles (by name without regard to case). True when one was added.
bool scanLightingModels(const std::string& folder, UIPropertyList& list, std::vector<LightingModelFile>& models);

// Writes the four built-in models into the folder (each file replaced whole). False when one of
// them could not be written.
bool writeBuiltinLightingModels(const std::string& folder);

// The list as the panel starts with it: the folder scanned; when it holds no model, the
// built-in models written and the folder scanned again; the first entry named "Random" (without
// regard to case) selected, else the first. Returns the selected index, -1 when there is none.
int setUpLightingModels(const std::string& folder, UIPropertyList& list, std::vector<LightingModelFile>& models);
