#pragma once
// The render panel: the current design ray-traced, with every optical and render option. Two
// layouts: beside the design view (the image alone, the angles and optics written over it) and
// full (View > "Render": the image in the left half, the option list in the right half, the two
// rotation sliders and "Save Image", "Record Animation" below the image). While the design view
// is expanded the panel is a small inset in its bottom-left corner. Rendering is progressive:
// a change shows first at "Low Resolution", then refined at "High Resolution"
// (RenderViewDrawing.cpp).
//
// Input (in the view rectangle):
//   press off the image      accepted, ignored
//   press on the image       armed and not recording: the recording starts (with the drag);
//                            a double tap puts both angles to 0; otherwise a drag begins
//   move while dragging      X grows 0.5 deg per unit down, Y 0.5 deg per unit right
//   release                  the drag ends; the recording's pointer: its save dialog, then the
//                            export under "Saving animation..."
//   pointer lost (cancel,    the recording ends, its samples dropped, no dialog
//   new input root)
//   wheel (full layout)      over the option list: scrollbar value + notches × 0.05
// Ctrl held (full layout): the "Save material as..." icon beside "Material" is shown and hit.
//
// One panel, made by the main screen (`renderView`, screens/MainView.h), which also answers its
// EVENT_TOGGLE_EXPAND. Its constructor starts the ray-trace engine, its destructor ends the
// recording's two threads (2 s at most), saves the render settings and then stops the engine.
// Everything runs on the UI thread except the accessors and fillRenderSettings, which tool
// threads call too: they read the panel's values under its lock, which the UI thread holds
// whenever it changes them. The drag recording's sampler reads the two angles (atomics); the
// export's writer renders through fillRenderSettings and the current design's lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "core/model/Mutex.h"
#include "core/raytrace/LightingModel.h"
#include "platform/FileDialog.h"
#include "render/AnimationExport.h"
#include "render/DragRecording.h"
#include "render/MaterialLibrary.h"
#include "ui/DoubleTapDetector.h"
#include "ui/HsvColor.h"
#include "ui/ProgressMonitorable.h"
#include "ui/RectTransition.h"
#include "ui/RenderPanel.h"
#include "ui/UIControlCollection.h"
#include "ui/UIRect.h"

class FileDialogWindow;
class RenderPanelEngine;
class UIClaritySlider;
class UIColorPicker;
class UIImageSelector;
class UIPropertyCheckbox;
class UIPropertyList;
class UIPropertyListHeader;
class UIPropertyListSpacer;
class UIProgressDialog;
class UIPropertySlider;
class UIStackableControl;
class UIVerticalScrollbar;
struct RenderJob;

// Settings keys, read once by the constructor; the first eight of saveSettings's are written back.
constexpr const char* NUM_RAYTRACER_WORKERS = "NUM_RAYTRACER_WORKERS";
constexpr const char* RENDER_LOW_RES = "RENDER_LOW_RES";
constexpr const char* RENDER_HIGH_RES = "RENDER_HIGH_RES";
constexpr const char* RENDER_HIGH_RES_MAX = "RENDER_HIGH_RES_MAX";
constexpr const char* RENDER_NUM_BOUNCES = "RENDER_NUM_BOUNCES";
constexpr const char* RENDER_BG_COLOR = "RENDER_BG_COLOR";
constexpr const char* RENDER_SEPARATE_WINDOW_COLOR = "RENDER_SEPARATE_WINDOW_COLOR";
constexpr const char* RENDER_WINDOW_COLOR = "RENDER_WINDOW_COLOR";
constexpr const char* RENDER_HEADSHADOW_HALFANGLE = "RENDER_HEADSHADOW_HALFANGLE";
constexpr const char* RENDER_HEADSHADOW_COLOR = "RENDER_HEADSHADOW_COLOR";
constexpr const char* RENDERVIEW_RECORDING_FPS = "RENDERVIEW_RECORDING_FPS";

// The render values the jobs use, as the controls last set them (guarded by the panel's lock).
struct RenderPanelValues {
    std::string materialName;
    float refractiveIndex = 1.54f;
    float dispersion = 0;
    float stoneColor[4] = {1, 1, 1, 1};
    float clarity = 1; // fraction 0.5..1
    float colorDensity = 1;
    float lowResolution = RENDER_PANEL_DEFAULT_LOW_RESOLUTION;
    float highResolution = RENDER_PANEL_DEFAULT_HIGH_RESOLUTION;
    float bounces = RENDER_PANEL_DEFAULT_BOUNCES;
    float headShadowHalfAngleDeg = RENDER_PANEL_DEFAULT_HEAD_SHADOW_HALF_ANGLE_DEG;
    float background[4] = {1, 1, 1, 1};
    bool separateWindow = false;
    float window[4] = {1, 1, 1, 1};
    float headShadow[4] = {0, 0, 0, 1};
};

// What getMaterialValues hands out.
struct RenderMaterialValues {
    std::string name;
    float refractiveIndex = 1.54f;
    float dispersion = 0;
    float clarityPercent = 100;
    float colorDensity = 1;
    float color[4] = {1, 1, 1, 1};
};

class RenderView : public UIControlCollection, public ProgressMonitorable, public RenderPanel {
public:
    // The 8 construction steps; `engine` null takes the program's ray-trace engine, `clock` null
    // the platform clock for the recording's sampler (tests pass scripted ones, which the panel
    // does not own).
    explicit RenderView(UIControl* listener, RenderPanelEngine* engine = nullptr, RecordingClock* clock = nullptr);
    // The recording and the export stopped (2 s at most), saveSettings, then the engine stopped,
    // then the controls freed.
    ~RenderView() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    // One frame (RenderViewDrawing.cpp).
    void draw() override;

    // The GIF export of a recorded drag, as its progress dialog sees it: the fraction of the
    // frames written, -1 once it has ended (or none runs); "Cancel" ends it before its next frame.
    float getProgress() override { return animationExport.getProgress(); }
    void cancel() override { animationExport.cancel(); }
    // The save dialog a recorded drag opens: "Lapizor/Animations/" of the documents root, the
    // design's name as a GIF (or "Untitled").
    FileDialogRequest animationSaveRequest() const;

    // Visible, angles 0, beside the design view, a render requested, the layout; then "Default",
    // else "Quartz", else the fallback optics.
    void reset();
    // The view rectangle of the current layout at once, then layoutButtons.
    void layout();
    // The rectangles inside the view rectangle: scrollbar, option panel, expand button, image
    // square, rotation panel and the two buttons; visibility of the full layout's children.
    void layoutButtons();
    // Starts the change to the full layout or back (0.05 s).
    void setFullLayout(bool full);
    // The view rectangle of a layout (canvas units, from the UI metrics).
    UIRect layoutRect(bool full) const;
    // Takes over material `index` of the library (nothing outside it); a render is requested.
    void selectMaterial(int index);
    // Reads "materials.xml" into the library and the "Material" list.
    bool loadMaterials();
    // The entry a loaded design's render values select (MainViewParts::designLoaded), taken over.
    void selectDesignMaterial(const DesignRenderInfo& info);
    // The "Lighting Model" entry called `name` (a loaded design's), exactly or else without regard
    // to case, selected and loaded; a name the list does not hold changes nothing.
    void selectLightingModelNamed(const std::string& name);
    // ---- What the tools, the print commands and the main screen's dialogs ask of the panel
    // (ui/RenderPanel.h) ----
    // A RenderJob from the panel's values: owner 0, item 0, N the low resolution.
    void fillRenderSettings(RenderJob& job) override;
    // Any thread: the next pass of the frame loop draws the panel, which hands the job out.
    void requestRender() override;
    float getRefractiveIndex() override;
    int getBounceLimit() override;
    float getLowResolution() override;
    float getHighResolution() override;
    float getHeadShadowHalfAngle() override;
    int getTextureSide() override { return textureSide; }
    RenderPanelEngine* panelEngine() override { return engine; }
    // The "Background Color" picker (the preferences pass theme palette entry 1); a render.
    void setBackgroundColor(const RgbaColor& colour) override;

    void saveSettings();
    RenderMaterialValues getMaterialValues();
    void onSkinReloaded();
    // The material half of what the design writers store for the current design.
    void fillMaterialWriteSettings(DesignWriteSettings& settings);

    // What the core and the screens ask of the panel through a seam (installed by the program
    // while it lives): a new render.
    class Link final : public RenderRequestSeam {
    public:
        explicit Link(RenderView& panel) : panel_(panel) { }
        void requestRender() override { panel_.requestRender(); }

    private:
        RenderView& panel_;
    };
    Link link {*this};

    // The design writers' settings: those of `indexHalf` (the index wheel's), with the panel's
    // material values for the current design.
    class WriteSettings final : public DesignWriteSettingsSeam {
    public:
        WriteSettings(RenderView& panel, const DesignWriteSettingsSeam& indexHalf)
            : panel_(panel), indexHalf_(indexHalf)
        {
        }
        DesignWriteSettings settingsFor(const Design& design) const override;

    private:
        RenderView& panel_;
        const DesignWriteSettingsSeam& indexHalf_;
    };

    // ---- Children and rows ----
    UIImageSelector* expandButton = nullptr;
    UIVerticalScrollbar* scrollbar = nullptr;
    UIImageSelector* saveImageButton = nullptr;
    UIImageSelector* recordButton = nullptr;
    UIImageSelector* saveMaterialButton = nullptr; // not a child: Ctrl and the full layout only
    UIPropertySlider* xRotationSlider = nullptr;
    UIPropertySlider* yRotationSlider = nullptr;
    UIPropertyListHeader* gemHeader = nullptr;
    UIPropertyList* materialList = nullptr;
    UIPropertySlider* refractiveIndexSlider = nullptr;
    UIPropertySlider* dispersionSlider = nullptr;
    UIColorPicker* stoneColorPicker = nullptr;
    UIClaritySlider* claritySlider = nullptr;
    UIPropertySlider* densitySlider = nullptr;
    UIPropertyListSpacer* spacer = nullptr;
    UIPropertyListHeader* renderHeader = nullptr;
    UIPropertySlider* lowResolutionSlider = nullptr;
    UIPropertySlider* highResolutionSlider = nullptr;
    UIPropertySlider* bouncesSlider = nullptr;
    UIPropertyList* lightingModelList = nullptr;
    UIColorPicker* backgroundPicker = nullptr;
    UIPropertyCheckbox* separateWindowCheckbox = nullptr;
    UIColorPicker* windowPicker = nullptr;
    UIPropertySlider* headShadowAngleSlider = nullptr;
    UIColorPicker* headShadowPicker = nullptr;
    std::vector<UIStackableControl*> optionRows;
    std::vector<UIStackableControl*> rotationRows;
    FileDialog fileDialog;
    FileDialogWindow* fileDialogWindow = nullptr;
    // What the open file dialog was asked for.
    enum class FileDialogPurpose { NONE, SAVE_IMAGE, SAVE_ANIMATION };
    FileDialogPurpose fileDialogPurpose = FileDialogPurpose::NONE;
    UIProgressDialog* progressDialog = nullptr; // "Saving animation..." over the export

    MaterialLibrary materials;
    std::vector<LightingModelFile> lightingModels;

    // ---- Values ----
    RenderPanelValues values;                        // under `lock`
    std::atomic<float> angleXDeg {0}, angleYDeg {0}; // -180..180; the sampler reads them
    bool dragging = false;
    float lastDragX = 0, lastDragY = 0;
    DoubleTapDetector doubleTap;
    int workerCount = 6;
    int highResolutionMax = 720; // the setting, clamped
    int recordingFps = 20;       // RENDERVIEW_RECORDING_FPS as read, at least 1
    std::unique_ptr<DragRecording> dragRecording;
    int recordingPointer = -1; // the pointer whose press started the recording
    AnimationExport animationExport;
    std::string gifPath;        // the export's file (cleared at each release)
    bool exportWatched = false; // an export started whose end the draw has not handled yet

    // ---- Layout ----
    bool fullLayout = false;
    RectTransition layoutChange; // between the layouts
    UIRect imageSquare, optionPanel, rotationPanel;
    float scrollRange = 0;
    bool inset = false;
    // The design view's rectangle while it is expanded, when its layout takes the panel as an
    // inset in its bottom-left corner, and nothing while it is not; set by whoever builds the
    // screen (render/ does not reach the design view itself). Empty: never an inset.
    std::function<std::optional<UIRect>()> expandedDesignViewRect;

    // ---- Display ----
    RenderPanelEngine* engine = nullptr;
    unsigned texture = 0;
    bool recreateTexture = true;
    std::atomic<bool> renderRequested {true}; // any thread may ask; the frame clears it
    int textureSide = RENDER_PANEL_DEFAULT_TEXTURE_SIDE;
    int imageSize = 0;                       // N of the last image collected
    float imageBackground[4] = {1, 1, 1, 1}; // its background (alpha 1)
    std::vector<uint8_t> imageBytes;         // its N x N RGBA bytes
    float recordingBlink = 0;
    // The angles of the render last submitted, and those of the image shown; whether the image
    // shown is the last of its request (refined, or low and high the same size) and how many such
    // images have been shown. Scripted runs read them in the "Render:refined" rectangle.
    float submittedAngleXDeg = 0, submittedAngleYDeg = 0;
    float shownAngleXDeg = 0, shownAngleYDeg = 0;
    bool shownFinal = false;
    int finalImagesShown = 0;

    Mutex lock;

private:
    // Ctrl shows the "Save material as..." icon.
    static bool controlKeyHeld();
    void buildOptionRows();
    void buildColourRows();
    void buildButtons();
    // Reads the controls into `values` (under the lock): all of them, or the render options'.
    void takeControlValues();
    void takeRenderOptionValues();
    void showWindowColorRow(bool show);
    // The option list's scroll range: from the visible rows' heights, or from their given total.
    void updateScrollRange();
    void setScrollRange(float rowsHeight);
    void placeFullLayoutParts();
    void computeImageSquare();
    void setAnglesFromDrag();
    void armRecording();
    void endRecordingPress(int pointer);
    void beginSaveAnimation();
    void startAnimationExport(const std::string& path);
    // The current design's scratch triangles turned by the angles (degrees), under both locks.
    void takeTurnedTriangles(float angleXDegrees, float angleYDegrees, RenderJob& job);
    bool renderRecordedSample(const RecordingSample& sample, int size, std::vector<uint8_t>& rgba,
                              const std::atomic<bool>& stop);
    void beginSaveImage();
    void writeSavedImage(const std::string& path);
    void beginSaveMaterial();
    void saveMaterialNamed(const char* name);
    void chooseLightingModel();
    void markDesignModified();

    // Drawing steps (RenderViewDrawing.cpp).
    void finishAnimationExport();
    void makeTexture();
    void advanceTransition();
    void placeInset();
    void drawBackgroundAndRecording();
    void drawOptionRows();
    void collectFinishedImage();
    void drawImage();
    void drawOverlays(const RgbaColor& textColour);
    void submitNewRender();
    void lookAtWorkOut();
    void addTestRects();
    void addImageStateTestRect();

    std::unique_ptr<RenderPanelEngine> ownEngine_;
    int skinListener_ = 0;
};
