#pragma once
// The mast panel: the right-hand column of the main screen. Like the mast of a faceting machine it
// carries an angle slider and a depth slider that drive the current cut calculator, which previews
// the tier about to be cut on the design's scratch; "CUT" commits the previewed facets as a tier.
// The same panel carries the parameter controls of the edit tools (tool modes 1 to 6), each ended
// by "APPLY" or "CANCEL". One panel exists, made by the main view; the cut calculators reach it
// through `MastPanelSeam`. UI thread only.
//
//   mode 0  cut facet       angle field and slider, depth slider, "fine", "jump", "+meet", RESET
//   mode 1  tangent ratio   pavilion and crown tangent sliders with "fine"
//   mode 2  rotate by index one rotate slider, or with "Split P - C" one per side ("Lock sym.")
//   mode 3  resize girdle   girdle slider in percent of the width
//   mode 5  scale X-Y       scale slider, "Nearest index"
//   mode 6  split, stretch  stretch slider
//
// A tool mode previews on the scratch; it empties the pending cuts on entry so that no cut preview
// is drawn, rendered or copied in by "APPLY". While mode 2, 5 or 6 is open the instruction list
// takes no selections.
#include <string>

#include "core/geometry/GeometrySeams.h"
#include "core/model/Vec3.h"
#include "ui/UIControlCollection.h"
#include "ui/UIRect.h"

struct Design;
class EditSession;
struct ScreenViews;
class UIImageSelector;
class UINumericEdit;
class UIPrecisionSlider;
class UIPropertyCheckbox;

constexpr int MAST_ANGLE_PRECISION_DEFAULT = 2;

// The panel's tool modes (MastView::mode).
enum MastMode : int {
    MAST_MODE_CUT = 0,
    MAST_MODE_TANGENT_RATIO = 1,
    MAST_MODE_ROTATE_BY_INDEX = 2,
    MAST_MODE_RESIZE_GIRDLE = 3,
    MAST_MODE_SCALE_XY = 5,
    MAST_MODE_SPLIT_STRETCH = 6,
};

// The signed ratio convention of the tool sliders: s stands for the factor s + 1 when s >= 0 and
// 1 / (1 - s) when s < 0 (-2 .. 2 covers 1/3 .. 3).
double signedRatioFactor(double s);
// The design's L/W, negated when the design is longer along y (its largest y exceeds its largest x).
double signedLengthWidth(const Design& design);
// The scale slider's value for a typed signed L/W: v >= 1 gives v - 1, v <= -1 gives v + 1. False
// for |v| < 1, which no L/W can be.
bool scaleSliderValueFor(double typed, double& slider);

// The rotation a locked split slider shows: its steps times the teeth per step ("+" before a
// positive count); without a radial symmetry (teethPerStep 0) the steps themselves.
std::string lockedRotationText(double steps, int teethPerStep);

class MastView : public UIControlCollection {
public:
    // Builds the controls (all report to the panel), reads INSTRUCTION_ANGLE_PRECISION, then the
    // reset of resetTool(true). The session holds the re-cut and the undo ring. Of its neighbours
    // (`views`): the instructions list (its selection, and whether it takes selections) and the
    // design view, which shows the lap plane while a slider moves.
    MastView(UIControl* listener, EditSession& session, const ScreenViews& views);
    ~MastView() override;

    // Switches the mode: visibility; on a change the sliders reset (reporting in the new mode) and
    // the mode is prepared; the layout; the flash when asked.
    void setMode(int m, bool flashPanel);
    // Back to cut mode with no meetpoints, the sliders at their defaults (the angle only when
    // resetAngle).
    void resetTool(bool resetAngle);
    void resetSliders(bool resetAngle);
    // Clamped to 0..3; the two formats "%.0Nf|v" and "%.0Nf".
    void setAnglePrecision(int p);
    void layout();

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    void draw() override;

    // What the cut calculators ask of the panel (installed as `MastPanelSeam` while it lives):
    // the slider moves are silent, so that no calculator is called back while it writes.
    void setAngleSliderSilently(double angleDeg);
    void setDepthSliderSilently(double depth);

    class Link final : public MastPanelSeam {
    public:
        explicit Link(MastView& panel) : panel_(panel) { }
        int mode() const override { return panel_.mode; }
        void setAngleSliderSilently(double angleDeg) override { panel_.setAngleSliderSilently(angleDeg); }
        void setDepthSliderSilently(double depth) override { panel_.setDepthSliderSilently(depth); }
        void setCutAngle(double angleDeg) override { panel_.cutAngle = angleDeg; }
        void setCutDepth(double depth) override { panel_.cutDepth = depth; }

    private:
        MastView& panel_;
    };
    Link link {*this};

    // Whether the main button would act: a new facet previewed (mode 0), a change set (tools).
    bool mainButtonEnabled() const;
    // The split sliders' rotation in teeth per step with "Lock sym.": gear / symmetry, 0 when the
    // design has no radial symmetry above 1.
    int lockedTeethPerStep() const;

    int mode = 0; // MastMode
    UIRect panelRect;
    float centreX = 0, centreY = 0;
    double cutAngle = 45;
    double cutDepth = 2;
    float flash = 0;
    int anglePrecision = MAST_ANGLE_PRECISION_DEFAULT;
    char angleFormats[2][16] = {};
    bool jumpPointHeld = false;
    Vec3d jumpPoint {0, 0, 0};

    // Cut mode.
    UIImageSelector* mainButton = nullptr;
    UIImageSelector* pavilionButton = nullptr;
    UIImageSelector* crownButton = nullptr;
    UIImageSelector* angleFineButton = nullptr;
    UIImageSelector* depthFineButton = nullptr;
    UIImageSelector* jumpButton = nullptr;
    UIImageSelector* meetButton = nullptr;
    UIImageSelector* resetButton = nullptr;
    UINumericEdit* angleField = nullptr;
    UIPrecisionSlider* angleSlider = nullptr;
    UIPrecisionSlider* depthSlider = nullptr;

    // Mode 1.
    UIPrecisionSlider* pavilionTangentSlider = nullptr;
    UIPrecisionSlider* crownTangentSlider = nullptr;
    UIImageSelector* pavilionTangentFineButton = nullptr;
    UIImageSelector* crownTangentFineButton = nullptr;
    int pavilionTierIndex = -1;
    int crownTierIndex = -1;
    // Mode 2.
    UIPrecisionSlider* rotateSlider = nullptr;
    UIPrecisionSlider* pavilionRotateSlider = nullptr;
    UIPrecisionSlider* crownRotateSlider = nullptr;
    UINumericEdit* rotateField = nullptr;
    UINumericEdit* pavilionRotateField = nullptr;
    UINumericEdit* crownRotateField = nullptr;
    UIPropertyCheckbox* splitCheckbox = nullptr;
    UIPropertyCheckbox* lockSymmetryCheckbox = nullptr;
    // Mode 3.
    UIPrecisionSlider* girdleSlider = nullptr;
    UINumericEdit* girdleField = nullptr;
    // Mode 5.
    UIPrecisionSlider* scaleSlider = nullptr;
    UINumericEdit* scaleField = nullptr;
    UIPropertyCheckbox* nearestIndexCheckbox = nullptr;
    // Mode 6.
    UIPrecisionSlider* stretchSlider = nullptr;
    UINumericEdit* stretchField = nullptr;

private:
    void applyVisibility();
    void prepareMode(int m);
    void placeCutControls();
    void placeToolFields();
    void styleButtons();
    void drawTexts();
    void drawTangentTexts();
    void drawSplitTexts();
    void addRectsForTests();

    void commitCut();
    void resetCut();
    bool onCutEvent(UIControl* sender);
    bool onToolEvent(UIControl* sender);
    void onRotateEvent(UIControl* sender);
    void onSplitChanged();
    void onLockChanged();
    void setSplitRanges(bool locked);
    void apply();
    void cancel();
    void previewScale();

    float buttonRowBottom() const; // the "Crown" button's bottom edge
    // The tier of the list's selected row; -1 without one.
    int selectedListTier() const;

    // The design view shows the lap plane and fades it out.
    void showLapPlane();
    // The list's selection cleared (nothing without a list).
    void clearListSelection();

    EditSession& session_;
    const ScreenViews& views_;
};

// The main screen's panel (a member of MainView, which sets and clears this); null while no main
// view exists. Read only: for the program's wiring (app/), not for the other screens.
extern MastView* const& mastView;
