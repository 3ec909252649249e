// The render panel: construction, the values and their accessors, option events, layout,
// pointer input, the drag recording and its GIF export, "Save Image" and "Save material as...".
// The frame routine is in RenderViewDrawing.cpp.
//
// Sections: helpers · construction · values · events · layout · input · recording · saving
#include "render/RenderView.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <lodepng.h>

#include "core/model/AngleUnits.h"
#include "core/model/AtomicFile.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/DebugLog.h"
#include "platform/DocumentsRoot.h"
#include "render/LightingModelList.h"
#include "render/PanelRows.h"
#include "render/RenderImage.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderViewSeams.h"
#include "ui/AtlasLayout.h"
#include "ui/DocumentState.h"
#include "ui/FileDialogWindow.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIColorPicker.h"
#include "ui/UIColorSliders.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertyListHeader.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/UISoftKB.h"
#include "ui/UIVerticalScrollbar.h"

namespace {

constexpr float SPACER_HEIGHT = 20;
// A drag of 100 units turns the stone by 50 degrees.
constexpr float DRAG_DEG_PER_UNIT = 0.5f;
// The scrollbar's value is a fraction of scrollRange, so one wheel notch moves the rows by a
// twentieth of the whole range, however long the list is.
constexpr float WHEEL_STEP = 0.05f;
constexpr float DOUBLE_TAP_TOLERANCE = 5;
constexpr int SEPARATE_WINDOW_LABEL_COLOUR = 18;
constexpr float FALLBACK_REFRACTIVE_INDEX = 1.54f;
constexpr const char* SAVE_MATERIAL_PROMPT = "Save material as...";
constexpr const char* SAVING_ANIMATION_TITLE = "Saving animation...";
// The destructor's wait for the recording's export (the engine stops after it).
constexpr int EXPORT_STOP_WAIT_MS = 2000;

const char DEGREE_SUFFIX[] = "\xB0";

void copyColour(float out[4], const RgbaColor& colour)
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

RgbaColor colourOf(const ConfigColor& c) { return {c[0], c[1], c[2], c[3]}; }
ConfigColor configColourOf(const float c[4]) { return {c[0], c[1], c[2], c[3]}; }
ConfigColor configColourOf(const RgbaColor& c) { return {c.r, c.g, c.b, c.a}; }

// These readers return the fallback while there is no appConfig, so the panel can be built without
// a configuration.
int intSetting(const char* key, int fallback) { return appConfig ? appConfig->getInt(key, fallback) : fallback; }
float floatSetting(const char* key, float fallback)
{
    return appConfig ? appConfig->getFloat(key, fallback) : fallback;
}
bool boolSetting(const char* key, bool fallback) { return appConfig ? appConfig->getBool(key, fallback) : fallback; }
RgbaColor colourSetting(const char* key, const RgbaColor& fallback)
{
    return appConfig ? colourOf(appConfig->getColor(key, configColourOf(fallback))) : fallback;
}

} // namespace

// ---- Construction ----

RenderView::RenderView(UIControl* listener, RenderPanelEngine* scriptedEngine, RecordingClock* clock)
    : UIControlCollection(listener)
{
    // 1. The lock and the cached values (RenderPanelValues starts white, clarity 1, dispersion 0).
    lock.init();
    // A given engine is only borrowed. Without one the panel makes its own and ownEngine_ holds
    // it, while the rest of the code uses the plain pointer in both cases.
    engine = scriptedEngine;
    if (!engine) {
        ownEngine_ = std::make_unique<RayTraceRenderPanelEngine>();
        engine = ownEngine_.get();
    }
    doubleTap.tolerance = DOUBLE_TAP_TOLERANCE;

    // 2. The expand button, the rotation rows, the scrollbar.
    expandButton = new UIImageSelector(this, 0, 0, 0, 0);
    expandButton->setImage(ATLAS_EXPAND);
    addChild(expandButton);
    xRotationSlider = makeSlider(this, "X Rotation", -180, 180, 10, false);
    yRotationSlider = makeSlider(this, "Y Rotation", -180, 180, 10, false);
    for (UIPropertySlider* slider : {xRotationSlider, yRotationSlider}) {
        std::snprintf(slider->field->suffix, sizeof slider->field->suffix, "%s", DEGREE_SUFFIX);
        setSilently(slider, 0);
        rotationRows.push_back(slider);
    }
    scrollbar = new UIVerticalScrollbar(this);
    addChild(scrollbar);

    // 3 and 4. The option rows.
    highResolutionMax = clampHighResolutionMax(intSetting(RENDER_HIGH_RES_MAX, 720));
    // The order matters: the option rows need highResolutionMax as their limit, the colour rows
    // are appended after them, and takeControlValues reads controls from both groups.
    buildOptionRows();
    buildColourRows();
    takeControlValues();

    // 5. The engine, the lighting model, the materials.
    workerCount = intSetting(NUM_RAYTRACER_WORKERS, 6);
    engine->start(workerCount);
    // Loads the model that buildOptionRows has already selected in the list, so it cannot run
    // before the rows exist.
    chooseLightingModel();
    loadMaterials();

    // 6. The image buffer's side (the texture is made by the first draw).
    textureSide = renderTextureSide(highResolutionMax);

    // 7. The buttons; the progress dialog of the GIF export; the recording rate (0 would divide
    // by zero: at least one sample a second).
    buildButtons();
    progressDialog = new UIProgressDialog(this, this);
    progressDialog->title = SAVING_ANIMATION_TITLE;
    recordingFps = recordingRate(intSetting(RENDERVIEW_RECORDING_FPS, 20));
    dragRecording = std::make_unique<DragRecording>(clock ? *clock : platformRecordingClock(), recordingFps);
    fileDialogWindow = new FileDialogWindow(this, fileDialog);
    if (uiSkin)
        skinListener_ = uiSkin->addReloadListener([this] { onSkinReloaded(); });

    // 8.
    reset();
}

// Makes the gem and render rows, gives them their starting values and puts them in optionRows.
// That vector sets their order and also owns them: the destructor deletes the rows through it.
void RenderView::buildOptionRows()
{
    gemHeader = new UIPropertyListHeader("Gem Properties");
    materialList = new UIPropertyList(this, "Material");
    refractiveIndexSlider = makeSlider(this, "Refractive Index", 1.4f, 2.85f, 100, false);
    dispersionSlider = makeSlider(this, "Dispersion", 0, 0.28f, 1000, false);
    stoneColorPicker = new UIColorPicker(this, "Stone color");
    claritySlider = new UIClaritySlider(this);
    // The slider works in percent while values.clarity is a fraction: 80 here is 0.8 there. Each
    // crossing between the two multiplies or divides by 100.
    claritySlider->minimum = 50;
    claritySlider->maximum = 100;
    claritySlider->value = 100;
    // The doubled percent signs are escapes for snprintf: the field receives the format "%.0f"
    // and, on the next line, a single "%" as its suffix.
    std::snprintf(claritySlider->field->format, sizeof claritySlider->field->format, "%%.0f");
    std::snprintf(claritySlider->field->suffix, sizeof claritySlider->field->suffix, "%%");
    densitySlider = makeSlider(this, "Color Density", 0.5f, 4.0f, 0, false);
    spacer = new UIPropertyListSpacer(SPACER_HEIGHT);
    renderHeader = new UIPropertyListHeader("Render Options");
    lowResolutionSlider = makeSlider(this, "Low Resolution", 60, RENDER_LOW_RES_TOP, 0, true);
    // The upper limit is the clamped setting that also sizes the texture, so the largest image the
    // slider can ask for still fits in it.
    highResolutionSlider = makeSlider(this, "High Resolution", 60, float(highResolutionMax), 0, true);
    bouncesSlider = makeSlider(this, "# Bounces", 6, 16, 0, true);
    lightingModelList = new UIPropertyList(this, "Lighting Model");

    // Set silently because a report would arrive in onEvent while the panel is half built. The
    // resolution and bounce sliders' branch there reads the colour rows, which do not exist yet.
    setSilently(refractiveIndexSlider, FALLBACK_REFRACTIVE_INDEX);
    setSilently(dispersionSlider, 0);
    setSilently(densitySlider, 1);
    setSilently(lowResolutionSlider, floatSetting(RENDER_LOW_RES, 200));
    setSilently(highResolutionSlider, floatSetting(RENDER_HIGH_RES, 400));
    setSilently(bouncesSlider, float(intSetting(RENDER_NUM_BOUNCES, 6)));
    const int model = setUpLightingModels(lightingModelFolder(), *lightingModelList, lightingModels);
    // A negative answer becomes row 0. With an empty list that index is still out of range, which
    // chooseLightingModel checks before using it.
    lightingModelList->selectedIndex = std::max(model, 0);

    optionRows = {gemHeader,        materialList,        refractiveIndexSlider, dispersionSlider,
                  stoneColorPicker, claritySlider,       densitySlider,         spacer,
                  renderHeader,     lowResolutionSlider, highResolutionSlider,  bouncesSlider,
                  lightingModelList};
}

void RenderView::buildColourRows()
{
    // The theme's panel colour is the fallback for both the background and the window, so without
    // saved settings the two match.
    const RgbaColor panel = themePalette[THEME_PANEL];
    backgroundPicker = new UIColorPicker(this, "Background Color");
    backgroundPicker->setColor(colourSetting(RENDER_BG_COLOR, panel));
    separateWindowCheckbox = new UIPropertyCheckbox(this, nullptr, "Use Separate Window Color");
    separateWindowCheckbox->colourIndex = SEPARATE_WINDOW_LABEL_COLOUR;
    separateWindowCheckbox->checked = boolSetting(RENDER_SEPARATE_WINDOW_COLOR, false) ? 1 : 0;
    windowPicker = new UIColorPicker(this, "Window Color");
    windowPicker->setColor(colourSetting(RENDER_WINDOW_COLOR, panel));
    // The window colour row takes part in layout and hit testing only while visible, so its first
    // state has to agree with the checkbox just read.
    windowPicker->visible = separateWindowCheckbox->checked;
    headShadowAngleSlider = makeSlider(this, "Head Shadow Half-Angle", 0, 45, 0, true);
    std::snprintf(headShadowAngleSlider->field->suffix, sizeof headShadowAngleSlider->field->suffix, "%s",
                  DEGREE_SUFFIX);
    setSilently(headShadowAngleSlider, floatSetting(RENDER_HEADSHADOW_HALFANGLE, 10));
    headShadowPicker = new UIColorPicker(this, "Head Shadow Color");
    headShadowPicker->setColor(colourSetting(RENDER_HEADSHADOW_COLOR, {0, 0, 0, 1}));
    // Appended after the rows of buildOptionRows, whose assignment to optionRows replaces the
    // whole vector; run in the other order, these rows would be dropped from it.
    for (UIStackableControl* row : std::initializer_list<UIStackableControl*> {
             backgroundPicker, separateWindowCheckbox, windowPicker, headShadowAngleSlider, headShadowPicker})
        optionRows.push_back(row);
}

void RenderView::buildButtons()
{
    const char* captions[2] = {"Save Image", "Record Animation"};
    // Addresses of the member pointers, in the order of the captions, so that one loop can build
    // both buttons and store each in its own member.
    UIImageSelector** buttons[2] = {&saveImageButton, &recordButton};
    for (int i = 0; i < 2; ++i) {
        auto* button = new UIImageSelector(this, 0, 0, 0, 0);
        button->setImage(ATLAS_BUTTON_FRAME);
        button->cornerW = button->cornerH = ATLAS_FRAME_CORNER;
        button->setCaption(captions[i], uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
        button->tint = themePalette[THEME_BUTTON_FACE];
        button->disabledAlpha = 0.4f;
        addChild(button);
        *buttons[i] = button;
    }
    // Not added to the children: hitTest asks it separately, under its own conditions, and the
    // destructor has to delete it by name.
    saveMaterialButton = new UIImageSelector(this, 0, 0, 0, 0);
    saveMaterialButton->setImage(ATLAS_SAVE);
}

RenderView::~RenderView()
{
    // Both threads read the panel and the writer uses the engine: they end first (the GIF keeps
    // the frames written).
    dragRecording->abandonRecording();
    // Asked before the stop, since afterwards the export no longer counts as running and the log
    // line would be lost.
    const bool exporting = animationExport.running();
    const auto stopStart = std::chrono::steady_clock::now();
    animationExport.stopAndWait(EXPORT_STOP_WAIT_MS);
    // The exit's account of the export it cut short, in the program's own clock: a script tells a
    // stopped export from one waited out by the frames, not by its own timing of the exit.
    if (exporting)
        debugLog("Exit: the recording's export stopped after %d of %d frames, in %lld ms",
                 animationExport.framesWritten(), animationExport.framesToWrite(),
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopStart)
                         .count()));
    // Copies the values under the lock, so it has to come before lock.destroy at the end.
    saveSettings();
    engine->stop();
    // The reload callback captures this panel; left registered, a later skin reload would call
    // into a deleted object.
    if (uiSkin && skinListener_)
        uiSkin->removeReloadListener(skinListener_);
    if (texture)
        deleteTexture(texture);
    delete fileDialogWindow;
    delete progressDialog;
    // Option rows, rotation rows and the save-material icon are not children, so each group is
    // deleted by its own statement and nothing is deleted twice.
    for (UIControl* child : children)
        delete child;
    children.clear();
    for (UIStackableControl* row : optionRows)
        delete row;
    for (UIStackableControl* row : rotationRows)
        delete row;
    delete saveMaterialButton;
    lock.destroy();
}

// ---- Values ----

void RenderView::takeControlValues()
{
    // takeRenderOptionValues takes the same lock again while it is held here, so the lock must be
    // one that its owning thread may enter twice. Holding it throughout lets readers see the gem
    // and render values change together.
    MutexGuard guard(lock);
    values.refractiveIndex = refractiveIndexSlider->shownValue;
    values.dispersion = dispersionSlider->shownValue;
    copyColour(values.stoneColor, stoneColorPicker->colour);
    values.clarity = claritySlider->value / 100;
    values.colorDensity = densitySlider->value;
    takeRenderOptionValues();
}

void RenderView::selectMaterial(int index)
{
    // An index outside the list leaves controls and values as they were and asks for no image. The
    // callers pass on looked-up indices without checking the upper end themselves.
    if (index < 0 || size_t(index) >= materials.materials.size())
        return;
    const Material& m = materials.materials[size_t(index)];
    materialList->selectedIndex = index;
    // The controls are set without reports, so the change does not come back through onEvent one
    // slider at a time; the values are written together further down.
    setSilently(refractiveIndexSlider, m.refractiveIndex);
    setSilently(dispersionSlider, m.dispersion);
    stoneColorPicker->setColor({m.color[0], m.color[1], m.color[2], m.color[3]});
    claritySlider->value = std::clamp(m.clarity, claritySlider->minimum, claritySlider->maximum);
    setSilently(densitySlider, m.density);
    {
        // The values come from the material itself and not from the sliders. An index of 1.7654
        // stays whole for the rays although its slider shows only hundredths.
        MutexGuard guard(lock);
        values.materialName = m.name;
        values.refractiveIndex = m.refractiveIndex;
        values.dispersion = m.dispersion;
        std::copy(m.color, m.color + 4, values.stoneColor);
        values.clarity = m.clarity / 100;
        values.colorDensity = m.density;
    }
    requestRender();
}

bool RenderView::loadMaterials() { return materials.loadMaterials(*materialList); }

void RenderView::selectDesignMaterial(const DesignRenderInfo& info)
{
    selectMaterial(materials.selectDesignMaterial(info, *materialList));
}

void RenderView::fillRenderSettings(RenderJob& job)
{
    // Runs on the UI thread and, through renderRecordedSample, on the export's writer thread; the
    // lock gives each job one consistent set of values. The stone's triangles are not filled in
    // here.
    MutexGuard guard(lock);
    const RenderPanelValues& v = values;
    job.owner = RENDER_OWNER_RENDER_PANEL;
    job.item = 0;
    job.clarity = v.clarity;
    job.colorDensity = v.colorDensity;
    // The half-angle is kept in degrees but handed over as a cosine: 10 degrees gives about 0.985,
    // and 0 degrees gives 1.
    job.headShadowCosine = std::cos(v.headShadowHalfAngleDeg * PI_F / 180.0f);
    job.dispersion = v.dispersion;
    job.refractiveIndex = v.refractiveIndex;
    // setChannelIndices gets nothing but the job, so the dispersion and the refractive index have
    // to be in it by now. Without dispersion the step is skipped.
    if (v.dispersion > 0)
        setChannelIndices(job);
    // The low resolution is the default size; a caller that wants another overwrites it
    // afterwards, as renderRecordedSample does.
    job.size = int32_t(v.lowResolution);
    job.bounceLimit = int32_t(v.bounces);
    // Without a separate window colour the window takes the background's, whatever colour the
    // hidden window picker still holds.
    const float* window = v.separateWindow ? v.window : v.background;
    for (int c = 0; c < 3; ++c) {
        job.backgroundColor[c] = v.background[c];
        job.windowColor[c] = window[c];
        job.stoneColor[c] = v.stoneColor[c];
        job.headShadowColor[c] = v.headShadow[c];
    }
    // The eye stays on the z axis at 65. The view angles are not part of these settings: for a
    // recorded sample it is the triangles that are turned.
    job.eye = Vec3f {0, 0, 65};
}

float RenderView::getRefractiveIndex()
{
    MutexGuard guard(lock);
    return values.refractiveIndex;
}

int RenderView::getBounceLimit()
{
    MutexGuard guard(lock);
    return int32_t(values.bounces);
}

RenderMaterialValues RenderView::getMaterialValues()
{
    // Everything is copied under one lock, so the name and the numbers belong to the same moment.
    // Clarity goes out in percent: 0.8 becomes 80.
    MutexGuard guard(lock);
    RenderMaterialValues out;
    out.name = values.materialName;
    out.refractiveIndex = values.refractiveIndex;
    out.dispersion = values.dispersion;
    out.clarityPercent = values.clarity * 100;
    out.colorDensity = values.colorDensity;
    std::copy(values.stoneColor, values.stoneColor + 4, out.color);
    return out;
}

float RenderView::getLowResolution()
{
    MutexGuard guard(lock);
    return values.lowResolution;
}

float RenderView::getHighResolution()
{
    MutexGuard guard(lock);
    return values.highResolution;
}

float RenderView::getHeadShadowHalfAngle()
{
    MutexGuard guard(lock);
    return values.headShadowHalfAngleDeg;
}

void RenderView::setBackgroundColor(const RgbaColor& colour)
{
    // The picker and the values are both updated, because jobs and saveSettings read the values
    // and not the control.
    backgroundPicker->setColor(colour);
    {
        MutexGuard guard(lock);
        copyColour(values.background, colour);
    }
    requestRender();
}

void RenderView::onSkinReloaded()
{
    // The theme's panel colour stands behind the image until something else sets it, with its
    // alpha forced to opaque. The job's own background in the values is not changed by a new skin.
    copyColour(imageBackground, themePalette[THEME_PANEL]);
    imageBackground[3] = 1;
    // Only a flag is set here; the texture itself is not touched in this callback.
    recreateTexture = true;
    requestRender();
}

void RenderView::fillMaterialWriteSettings(DesignWriteSettings& settings)
{
    const RenderMaterialValues m = getMaterialValues();
    settings.material = m.name;
    settings.refractiveIndex = m.refractiveIndex;
    settings.dispersion = m.dispersion;
    settings.clarity = m.clarityPercent;
    settings.density = m.colorDensity;
    std::copy(m.color, m.color + 3, settings.color);
    const std::string model = currentLightingModelName();
    // With no model name to give, the settings keep whatever lighting model they already had.
    if (!model.empty())
        settings.lightingModel = model;
}

DesignWriteSettings RenderView::WriteSettings::settingsFor(const Design& design) const
{
    DesignWriteSettings settings = indexHalf_.settingsFor(design);
    // The panel shows the material of the current design only. Any other design keeps what
    // indexHalf_ supplied, so saving it does not stamp it with the wrong stone.
    if (&design == currentDesign)
        panel_.fillMaterialWriteSettings(settings);
    return settings;
}

void RenderView::saveSettings()
{
    if (!appConfig)
        return;
    // Copies the values under the lock and writes the configuration after releasing it, so a
    // thread that needs the values does not wait for those calls. Only the render options are kept
    // here; the material's values are not among them.
    RenderPanelValues v;
    {
        MutexGuard guard(lock);
        v = values;
    }
    appConfig->setFloat(RENDER_LOW_RES, v.lowResolution);
    appConfig->setFloat(RENDER_HIGH_RES, v.highResolution);
    appConfig->setInt(RENDER_NUM_BOUNCES, int(v.bounces));
    appConfig->setColor(RENDER_BG_COLOR, configColourOf(v.background));
    appConfig->setBool(RENDER_SEPARATE_WINDOW_COLOR, v.separateWindow);
    appConfig->setColor(RENDER_WINDOW_COLOR, configColourOf(v.window));
    appConfig->setFloat(RENDER_HEADSHADOW_HALFANGLE, v.headShadowHalfAngleDeg);
    appConfig->setColor(RENDER_HEADSHADOW_COLOR, configColourOf(v.headShadow));
}

void RenderView::reset()
{
    visible = 1;
    angleXDeg = angleYDeg = 0;
    setSilently(xRotationSlider, 0);
    setSilently(yRotationSlider, 0);
    lastDragX = lastDragY = 0;
    dragging = false;
    // Cleared before layout(), which picks the panel's rectangle by this flag.
    fullLayout = false;
    requestRender();
    layout();
    // A negative index means there is no material to return to. The fallback below then sets both
    // the controls and the values by hand, since the sliders set silently report nothing.
    const int index = materials.resetMaterialIndex();
    if (index >= 0) {
        selectMaterial(index);
        return;
    }
    setSilently(refractiveIndexSlider, FALLBACK_REFRACTIVE_INDEX);
    setSilently(dispersionSlider, 0);
    claritySlider->value = 100;
    setSilently(densitySlider, 1);
    stoneColorPicker->setColor({1, 1, 1, 1});
    MutexGuard guard(lock);
    // An empty name marks values that come from no listed material.
    values.materialName.clear();
    values.refractiveIndex = FALLBACK_REFRACTIVE_INDEX;
    values.dispersion = 0;
    std::fill(values.stoneColor, values.stoneColor + 4, 1.0f);
    values.clarity = 1;
    values.colorDensity = 1;
}

// ---- Events ----

void RenderView::markDesignModified() { seam<DocumentStateSeam>().setDesignModified(true); }

void RenderView::chooseLightingModel()
{
    const int index = lightingModelList->selectedIndex;
    // Covers an empty model list as well, where the stored index 0 points at nothing; the model
    // already loaded then stays in use.
    if (index < 0 || size_t(index) >= lightingModels.size())
        return;
    const LightingModelFile& model = lightingModels[size_t(index)];
    loadLightingModelFile(documentsRoot, model.name, model.fileName);
}

void RenderView::selectLightingModelNamed(const std::string& name)
{
    // Two passes, so that an exact name wins over one that differs only in case: with "Ring" and
    // "ring" in the list, "ring" finds the second. Among equal names the first is taken.
    int found = -1;
    for (size_t i = 0; i < lightingModels.size() && found < 0; ++i)
        if (lightingModels[i].name == name)
            found = int(i);
    for (size_t i = 0; i < lightingModels.size() && found < 0; ++i)
        if (strcasecmp(lightingModels[i].name.c_str(), name.c_str()) == 0)
            found = int(i);
    // An unknown name keeps the present model, and one already selected is not loaded again or
    // rendered anew.
    if (found < 0 || found == lightingModelList->selectedIndex)
        return;
    lightingModelList->selectedIndex = found;
    chooseLightingModel();
    requestRender();
}

void RenderView::showWindowColorRow(bool show)
{
    MutexGuard guard(lock);
    if (bool(windowPicker->visible) == show)
        return;
    // The scrollbar holds a fraction, so the distance scrolled is remembered and turned back into
    // a fraction of the new range. At 0.5 of 200 the rows are 100 up; if the range grows to 250,
    // the value becomes 0.4 and they stay in place. A range of 0 is tested to avoid dividing by
    // it.
    const float scrolled = scrollbar->value * scrollRange;
    windowPicker->visible = show ? 1 : 0;
    updateScrollRange();
    scrollbar->setValue(scrollRange > 0 ? scrolled / scrollRange : 0);
}

bool RenderView::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == fileDialogWindow && code == EVENT_CLOSED) {
        // The purpose is taken and cleared before the answer is looked at, so a cancelled dialog
        // leaves nothing pending and the work started below begins with a clean state.
        const FileDialogPurpose purpose = fileDialogPurpose;
        fileDialogPurpose = FileDialogPurpose::NONE;
        if (!fileDialogWindow->answered || fileDialogWindow->answer.empty())
            return true;
        if (purpose == FileDialogPurpose::SAVE_IMAGE)
            writeSavedImage(fileDialogWindow->answer);
        else if (purpose == FileDialogPurpose::SAVE_ANIMATION)
            startAnimationExport(fileDialogWindow->answer);
        return true;
    }
    if (sender == progressDialog && code == EVENT_CLOSED)
        return true; // the draw watches the export's end

    if (softKeyboard && sender == softKeyboard && code == EVENT_CLOSED) {
        // Closing the keyboard without text counts as giving up, and no material is saved.
        if (softKeyboard->hasText())
            saveMaterialNamed(softKeyboard->getText());
        return true;
    }
    if (code != EVENT_CHANGED)
        return UIControl::onEvent(sender, code, value);

    if (sender == expandButton) {
        // The press is passed to the base class as the panel's own toggle event, with the panel as
        // sender instead of the button.
        UIControl::onEvent(this, EVENT_TOGGLE_EXPAND, 0);
    } else if (sender == xRotationSlider) {
        // The X slider runs against the angle: 30 on the slider is -30 here, and onTouchMove
        // negates it again on the way back. Subtracting from 0 instead of using a minus sign keeps
        // 0 from becoming a negative zero.
        angleXDeg = 0.0f - xRotationSlider->value;
        requestRender();
    } else if (sender == yRotationSlider) {
        angleYDeg = yRotationSlider->value;
        requestRender();
    } else if (sender == materialList) {
        // The design is marked here and not in selectMaterial, so a material chosen by reset or
        // for a design does not count as a user's edit.
        markDesignModified();
        selectMaterial(materialList->selectedIndex);
    } else if (sender == refractiveIndexSlider || sender == dispersionSlider || sender == stoneColorPicker ||
               sender == claritySlider || sender == densitySlider) {
        // Only the control that moved is read. The others may show a rounded figure of the chosen
        // material, and reading them all would replace its exact numbers.
        MutexGuard guard(lock);
        if (sender == refractiveIndexSlider)
            values.refractiveIndex = refractiveIndexSlider->shownValue;
        else if (sender == dispersionSlider)
            values.dispersion = dispersionSlider->shownValue;
        else if (sender == stoneColorPicker)
            copyColour(values.stoneColor, stoneColorPicker->colour);
        else if (sender == claritySlider)
            values.clarity = claritySlider->value / 100;
        else
            values.colorDensity = densitySlider->value;
        markDesignModified();
        requestRender();
    } else if (sender == lightingModelList) {
        chooseLightingModel();
        requestRender();
    } else if (sender == separateWindowCheckbox) {
        // The row is shown or hidden first, with the scroll position kept, and then the values
        // follow the checkbox.
        showWindowColorRow(separateWindowCheckbox->checked != 0);
        takeRenderOptionValues();
        requestRender();
    } else if (sender == lowResolutionSlider || sender == highResolutionSlider || sender == bouncesSlider ||
               sender == backgroundPicker || sender == windowPicker || sender == headShadowAngleSlider ||
               sender == headShadowPicker) {
        takeRenderOptionValues();
        requestRender();
    } else if (sender == saveMaterialButton) {
        beginSaveMaterial();
    } else if (sender == recordButton) {
        armRecording();
    } else if (sender == saveImageButton) {
        beginSaveImage();
    }
    return true;
}

void RenderView::takeRenderOptionValues()
{
    // Takes the shown values, so a job uses the very number the user reads. All of these are read
    // together, whichever control reported, as they have no more exact source than their rows.
    MutexGuard guard(lock);
    values.lowResolution = lowResolutionSlider->shownValue;
    values.highResolution = highResolutionSlider->shownValue;
    values.bounces = bouncesSlider->shownValue;
    values.headShadowHalfAngleDeg = headShadowAngleSlider->shownValue;
    copyColour(values.background, backgroundPicker->colour);
    values.separateWindow = separateWindowCheckbox->checked != 0;
    copyColour(values.window, windowPicker->colour);
    copyColour(values.headShadow, headShadowPicker->colour);
}

// ---- Layout ----

UIRect RenderView::layoutRect(bool full) const
{
    // The full layout starts at the left margin and the top of the content; the small one starts
    // right of the left column and below the split. Both share their right and bottom edges.
    if (full)
        return UIRect(uiMargin, uiContentTop, uiRightColumnLeft - uiMargin, uiContentBottom);
    return UIRect(uiLeftColumnWidth, uiSplitY, uiRightColumnLeft - uiMargin, uiContentBottom);
}

void RenderView::layout()
{
    rect = layoutRect(fullLayout);
    // Puts the layout change at rest on the new rectangle, so the panel takes its place at once;
    // setFullLayout starts a gradual change instead.
    layoutChange.rest(rect);
    layoutButtons();
}

void RenderView::setFullLayout(bool full)
{
    // The flag switches at once while rect still holds the old rectangle, which is the starting
    // point handed to layoutChange.
    fullLayout = full;
    layoutChange.start(rect, layoutRect(full));
}

void RenderView::layoutButtons()
{
    const float m = uiMargin, h = uiPanelHeaderHeight;
    const UIRect& r = rect;
    scrollbar->rect.set(r.x2 - uiSmallButtonSize - m, r.y1 + h + m, r.x2 - m, r.y2 - m);
    scrollbar->trackWidth = uiSmallButtonSize;
    // The option rows fill the right half of the panel, less the scrollbar's strip. It is set
    // before the calls below because placeFullLayoutParts needs its left edge and
    // updateScrollRange its height.
    optionPanel.set(r.x2 - r.width() / 2, r.y1 + h + m, r.x2 - uiSmallButtonSize - m, r.y2 - m);
    expandButton->setGeometry(r.x2 - h / 2 - m / 2, r.y1 + h / 2 + m / 2, h, h);
    scrollbar->visible = saveImageButton->visible = recordButton->visible = fullLayout ? 1 : 0;
    computeImageSquare();
    placeFullLayoutParts();
    updateScrollRange();
}

void RenderView::updateScrollRange()
{
    MutexGuard guard(lock);
    float total = 0;
    for (UIStackableControl* row : optionRows)
        if (row->visible)
            total += row->getHeight();
    setScrollRange(total);
}

// One row unit of slack is added below the last row: rows of 700 in a panel of 500 with a row unit
// of 30 give a range of 230.
void RenderView::setScrollRange(float rowsHeight)
{
    // A window taller than the rows leaves nothing to scroll (never a negative range).
    scrollRange = std::max(0.0f, rowsHeight - optionPanel.height() + uiRowUnit);
    // With nothing to scroll, a fraction left over from a longer list is reset, so the rows start
    // at the top again.
    if (scrollRange == 0)
        scrollbar->setValue(0);
}

void RenderView::computeImageSquare()
{
    // The inset has no title or margins, so the image takes the whole rectangle.
    if (inset) {
        imageSquare = rect;
        return;
    }
    const float w = rect.width(), h = rect.height();
    float side, left;
    if (fullLayout) {
        // Bounded by half the width and most of the height, then reduced to leave room around the
        // image. A panel of 1000 x 800 with a header of 30 gives min(500, 680) - 120 = 380,
        // centred a quarter of the way across.
        side = std::min(0.5f * w, 0.85f * h) - 4 * uiPanelHeaderHeight;
        left = rect.x1 + 0.25f * w - side / 2;
    } else {
        side = h - uiPanelHeaderHeight;
        // Centred on the same quarter line, but in a narrow panel the square would pass the left
        // edge, so it stops at the margin.
        left = std::max(rect.x1 + 0.25f * w - side / 2, rect.x1 + uiMargin);
    }
    const float top = rect.y1 + uiTextSize + uiMargin;
    imageSquare.set(left, top, left + side, top + side);
}

void RenderView::placeFullLayoutParts()
{
    const float m = uiMargin, bh = uiButtonHeightSmall;
    rotationPanel.set(rect.x1 + m, rect.y2 - 4 * uiRowUnit - 2 * m, optionPanel.x1 - uiPanelHeaderHeight / 2,
                      rect.y2 - m);
    // The buttons stand just above the rotation rows. The x values are centres: at four button
    // heights wide, the first button ends 4 * bh from the panel's left, and the second begins one
    // margin after it.
    const float cy = rotationPanel.y1 - 2 * m - bh / 2;
    saveImageButton->setGeometry(rotationPanel.x1 + 2 * bh, cy, 4 * bh, bh);
    recordButton->setGeometry(rotationPanel.x1 + m + 6 * bh, cy, 4 * bh, bh);
}

// ---- Input ----

bool RenderView::controlKeyHeld() { return focusManager && focusManager->isKeyDown(KEY_CTRL); }

UIControl* RenderView::hitTest(int p, float x, float y)
{
    if (!visible)
        return nullptr;
    // The inset is the image alone: its buttons are neither drawn nor pressed.
    if (inset)
        return rect.contains(x, y) ? this : nullptr;
    // The children come before the rows and the panel itself, since the panel's own rectangle
    // covers them and would otherwise take their presses.
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(p, x, y))
            return hit;
    if (fullLayout) {
        // The icon is drawn only in the full layout, so only there is it pressed.
        if (controlKeyHeld())
            if (UIControl* hit = saveMaterialButton->hitTest(p, x, y))
                return hit;
        // The panel's bounds are tested before the rows, so a row scrolled out of view cannot
        // catch a press outside the visible list. Hidden rows are skipped.
        if (optionPanel.contains(x, y))
            for (UIStackableControl* row : optionRows)
                if (UIControl* hit = row->visible ? row->hitTest(p, x, y) : nullptr)
                    return hit;
        if (rotationPanel.contains(x, y))
            for (UIStackableControl* row : rotationRows)
                if (UIControl* hit = row->hitTest(p, x, y))
                    return hit;
    }
    return rect.contains(x, y) ? this : nullptr;
}

bool RenderView::onTouchDown(int p, float x, float y)
{
    // A press beside the image is still consumed, but it starts neither a drag nor a recording.
    if (!imageSquare.contains(x, y))
        return true;
    // Only the first press after arming records; another pointer's press starts no second
    // sampler on the same samples.
    if (dragRecording->startRecording(angleXDeg, angleYDeg))
        recordingPointer = p;
    // A double tap turns the stone back to the front. These setValue calls do report, and onEvent
    // then sets both angles to 0; the second press must not begin a drag as well.
    if (doubleTap.check(p, x, y)) {
        xRotationSlider->setValue(0);
        yRotationSlider->setValue(0);
        dragging = false;
        requestRender();
        return true;
    }
    dragging = true;
    lastDragX = x;
    lastDragY = y;
    return true;
}

bool RenderView::onTouchMove(int, float x, float y)
{
    if (!dragging)
        return true;
    // Vertical movement turns about X and horizontal movement about Y. From 175 degrees, 20 units
    // add 10, and the wrap makes 185 into -175.
    angleXDeg = wrapDragAngle(angleXDeg + DRAG_DEG_PER_UNIT * (y - lastDragY));
    angleYDeg = wrapDragAngle(angleYDeg + DRAG_DEG_PER_UNIT * (x - lastDragX));
    // Each move is measured from the previous one and not from the press, so a wrapped angle does
    // not jump on the next step.
    lastDragX = x;
    lastDragY = y;
    // The sliders only mirror the drag. A report would run onEvent and set the same angles a
    // second time.
    setSilently(xRotationSlider, 0.0f - angleXDeg);
    setSilently(yRotationSlider, angleYDeg);
    requestRender();
    return true;
}

bool RenderView::onTouchUp(int p, float, float)
{
    // The drag ends with any pointer's release, while endRecordingPress checks by itself that it
    // was the recording one.
    dragging = false;
    endRecordingPress(p);
    return true;
}

void RenderView::onWheel(int notches, float x, float y)
{
    if (fullLayout && optionPanel.contains(x, y))
        scrollbar->setValue(scrollbar->value + float(notches) * WHEEL_STEP);
}

// ---- Recording ----

void RenderView::armRecording()
{
    // Two writers would share one stop flag and owner tag: none is armed while one runs (also
    // after its dialog's "Cancel", while it ends its frame).
    if (!animationExport.running())
        dragRecording->arm();
}

// The recording's pointer let go: the sampler ends, and the samples go to the save dialog. A
// pointer lost without its release (a new input root, a cancel) drops them and asks nothing.
void RenderView::endRecordingPress(int p)
{
    // Releases of other pointers, or with no sampler running, leave the recording as it is.
    if (p != recordingPointer || !dragRecording->recording())
        return;
    // Forgotten before the branches below, so a later release of a pointer with the same number is
    // not taken for the recording's end.
    recordingPointer = -1;
    if (inputManager && inputManager->endingPointers) {
        dragRecording->abandonRecording();
        return;
    }
    dragRecording->stopRecording();
    gifPath.clear();
    beginSaveAnimation();
}

FileDialogRequest RenderView::animationSaveRequest() const
{
    FileDialogRequest request;
    request.save = true;
    request.folder = std::string(documentsRoot) + "Lapizor/Animations/";
    // The design's name becomes the proposed file name, "Oval" giving "Oval.gif"; with no design
    // or an empty name it is "Untitled".
    const char* name = currentDesign ? currentDesign->name : "";
    request.defaultName = name[0] ? std::string(name) + ".gif" : std::string("Untitled");
    request.filters = {{"GIF files (*.gif)", "*.gif"}};
    request.defaultExtension = "gif";
    return request;
}

void RenderView::beginSaveAnimation()
{
    // Noted before the dialog opens, because onEvent learns only from it what an accepted name is
    // for; "Save Image" uses the same dialog window.
    fileDialogPurpose = FileDialogPurpose::SAVE_ANIMATION;
    fileDialogWindow->begin(animationSaveRequest());
}

// An accepted name: the writer renders every sample at the "High Resolution" size under the
// progress dialog; the draw closes the dialog when the writer has ended.
void RenderView::startAnimationExport(const std::string& path)
{
    gifPath = path;
    // Read once, so all frames of the GIF have the same size even if the slider moves during the
    // export.
    const int size = int(getHighResolution());
    // The lambda captures the panel and runs on the writer's thread, which is why the destructor
    // stops the export before it takes anything apart.
    auto render = [this](const RecordingSample& sample, int n, std::vector<uint8_t>& rgba,
                         const std::atomic<bool>& stop) { return renderRecordedSample(sample, n, rgba, stop); };
    // If the writer does not start, no progress dialog opens and exportWatched stays unset.
    if (!animationExport.start(gifPath, dragRecording->samples(), recordingFps, size, render))
        return;
    exportWatched = true;
    progressDialog->show();
}

// On the writer's thread: the panel's optics as they are now, the scratch's triangles (any
// previewed tier included) turned by the sample's angles under the design's locks.
bool RenderView::renderRecordedSample(const RecordingSample& sample, int size, std::vector<uint8_t>& rgba,
                                      const std::atomic<bool>& stop)
{
    RenderJob job;
    fillRenderSettings(job);
    // Owner and size are overwritten after fillRenderSettings, which writes the panel's own. The
    // separate tag keeps the panel's search for its finished jobs from picking up a recorded
    // frame.
    job.owner = RENDER_OWNER_RECORDED_ANIMATION;
    job.size = size;
    takeTurnedTriangles(sample.angleXDeg, sample.angleYDeg, job);
    return engine->renderRecordedFrame(job, stop, rgba);
}

// ---- Saving ----

void RenderView::beginSaveImage()
{
    // Until an image has been collected there are no pixels to write, so the dialog does not open.
    if (!saveImageButton->enabled || imageSize <= 0)
        return;
    fileDialogPurpose = FileDialogPurpose::SAVE_IMAGE;
    FileDialogRequest request;
    request.save = true;
    request.title = "Save image as...";
    request.folder = std::string(documentsRoot) + "Lapizor/Designs/";
    const char* name = currentDesign ? currentDesign->name : "";
    request.defaultName = name[0] ? std::string(name) + ".png" : std::string("Untitled");
    request.filters = {{"PNG files (*.png)", "*.png"}};
    request.defaultExtension = "png";
    fileDialogWindow->begin(request);
}

void RenderView::writeSavedImage(const std::string& path)
{
    // Writes the bytes of the last collected image without rendering again, so the file has that
    // image's size and not the slider's. Missed pixels take imageBackground, not the colour in the
    // values.
    const std::vector<uint8_t> rgb = saveImageBytes(imageBytes, imageSize, imageBackground);
    const bool saved = writeRgbPng(path, rgb, imageSize, imageSize);
    if (!saved)
        seam<RenderPanelErrorSeam>().showError("Error", "Could not save file");
}

void RenderView::beginSaveMaterial()
{
    if (!softKeyboard)
        return;
    // The keyboard may hold text and a listener from an earlier use. Both are replaced before it
    // is shown, so that its closing event comes to this panel's onEvent.
    softKeyboard->clear();
    softKeyboard->prompt = SAVE_MATERIAL_PROMPT;
    softKeyboard->limit = PROPERTY_LIST_TEXT_LIMIT;
    softKeyboard->listener = this;
    softKeyboard->show();
}

void RenderView::saveMaterialNamed(const char* name)
{
    // Built from the current values and not from the selected material, so edits made since the
    // choice are saved too. Clarity is turned back into percent, the unit of the material list.
    Material m;
    {
        MutexGuard guard(lock);
        m.refractiveIndex = values.refractiveIndex;
        m.dispersion = values.dispersion;
        std::copy(values.stoneColor, values.stoneColor + 4, m.color);
        m.clarity = values.clarity * 100;
        m.density = values.colorDensity;
    }
    // When saving fails, the panel keeps the material name it had.
    if (!materials.saveMaterial(name ? name : "", m, *materialList))
        return;
    const int index = materialList->selectedIndex;
    if (index >= 0 && size_t(index) < materials.materials.size()) {
        MutexGuard guard(lock);
        // The name is taken from the list's selected entry and not from the typed text, so the
        // values agree with what the list holds.
        values.materialName = materials.materials[size_t(index)].name;
    }
}
