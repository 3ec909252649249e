// The mast panel: construction, modes and their preparation, events of the cut tool and of the
// edit tools, layout and drawing.
//
// Sections: helpers · construction · modes · events (cut tool, edit tools) · layout · drawing
#include "screens/MastView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/draw/Draw2D.h"
#include "core/geometry/CutCalculator.h"
#include "core/geometry/Transforms.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "screens/DesignView.h"
#include "screens/InstructionsView.h"
#include "screens/ScreenViews.h"
#include "ui/BitmapFont.h"
#include "ui/EditSession.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// Button looks: face tint and caption colour.
struct ButtonLook {
    // Palette entries, not colours: setLook looks them up each time it runs, so a changed theme
    // shows at the next frame without these tables being rebuilt.
    ThemeEntry tint, caption;
};
constexpr ButtonLook LOOK_ENABLED = {THEME_ACCENT, THEME_BUTTON_CAPTION_LIT};
constexpr ButtonLook LOOK_DISABLED = {THEME_BUTTON_FACE_OFF, THEME_BUTTON_CAPTION_OFF};
constexpr ButtonLook LOOK_ON = {THEME_ACCENT_ALPHA75, THEME_BUTTON_CAPTION_LIT};
constexpr ButtonLook LOOK_OFF = {THEME_BUTTON_FACE, THEME_BUTTON_CAPTION};

// A distance the cut calculator reports when it found no vertex below the plane.
constexpr double NO_NEAREST_VERTEX = 1e6;
// The slider holds a float percentage and the metrics a double ratio, so an untouched slider
// rarely matches exactly. At the top of the range, 20, a float is off by at most about 9.5e-7,
// which times 0.01 is 9.5e-9: still under this limit, so APPLY stays disabled until the slider
// really moves.
constexpr double GIRDLE_CHANGE_MIN = 1e-8;
// The L/W fields print three decimals, so a smaller difference than this would not show in the
// number the user reads.
constexpr double LENGTH_WIDTH_CHANGE_MIN = 0.001;
constexpr double ANGLE_FINE_STEP = 0.1;
constexpr double ANGLE_STEP = 0.5;

// One row of the slider table. The slider is named by a pointer to member, so the constant table
// holds no object and the constructor can apply it to the panel being built.
struct SliderSetup {
    UIPrecisionSlider* MastView::*slider;
    float bottom, top, step, fineBottom, fineTop, defaultValue;
};

// The sliders: range (low end first), step, fine range, default.
const SliderSetup SLIDERS[] = {
    {&MastView::angleSlider, 90, 0, 0.5f, -0.5f, 0.5f, 45},
    {&MastView::depthSlider, 0, 2, 0, -0.05f, 0.05f, 2},
    {&MastView::pavilionTangentSlider, -2, 2, 0, -0.1f, 0.1f, 0},
    {&MastView::crownTangentSlider, -2, 2, 0, -0.1f, 0.1f, 0},
    {&MastView::rotateSlider, -48, 48, 1, 0, 0, 0},
    {&MastView::pavilionRotateSlider, -48, 48, 1, 0, 0, 0},
    {&MastView::crownRotateSlider, -48, 48, 1, 0, 0, 0},
    {&MastView::girdleSlider, 0.2f, 20, 0, 0, 0, 2.5f},
    {&MastView::scaleSlider, -2, 2, 0, 0, 0, 0},
    {&MastView::stretchSlider, -1, 1, 0, -0.05f, 0.05f, 0},
};

// The sliders that resetSliders returns to their defaults after the angle slider (the girdle
// slider is not among them).
UIPrecisionSlider* MastView::*const RESET_SLIDERS[] = {
    &MastView::depthSlider,  &MastView::pavilionTangentSlider, &MastView::crownTangentSlider,
    &MastView::rotateSlider, &MastView::pavilionRotateSlider,  &MastView::crownRotateSlider,
    &MastView::scaleSlider,  &MastView::stretchSlider,
};

bool isToolMode(int m) { return m != MAST_MODE_CUT; }

// The instruction list takes no selections in these modes.
bool listFrozenIn(int m)
{
    return m == MAST_MODE_ROTATE_BY_INDEX || m == MAST_MODE_SCALE_XY || m == MAST_MODE_SPLIT_STRETCH;
}

void setShown(UIControl* control, bool shown) { control->visible = shown ? 1 : 0; }

// Callers give the centre and half sizes, while setGeometry takes full ones, hence the doubling.
// Half sizes of 40 and 10 make a button 80 wide and 20 high.
void placeButton(UIImageSelector* b, float x, float y, float halfWidth, float halfHeight)
{
    b->setGeometry(x, y, 2 * halfWidth, 2 * halfHeight);
}

// The field is two row units wide and one high, centred on centreX: with a unit of 20 and a centre
// of 100 it spans 80 to 120.
void placeField(UINumericEdit* field, float centreX, float top)
{
    field->rect.set(centreX - uiRowUnit, top, centreX + uiRowUnit, top + uiRowUnit);
    field->textSize = uiSmallTextSize;
}

// The reset button's caption: RESET in the cut mode, CANCEL while a tier is re-cut and in a tool
// mode.
const char* resetCaption(int mode, bool recutting) { return mode == MAST_MODE_CUT && !recutting ? "RESET" : "CANCEL"; }

// Called for the buttons at each draw, so a look is derived from the present state and no handler
// has to keep tints or captions up to date.
void setLook(UIImageSelector* b, const ButtonLook& look, const char* caption)
{
    b->tint = themePalette[look.tint];
    b->setCaption(caption, uiSmallTextSize, themePalette[look.caption]);
}

void requestRender() { seam<RenderRequestSeam>().requestRender(); }

// The palette's text colour: dark text on a light background.
const RgbaColor& panelTextColour()
{
    // Brightness is judged by the strongest channel, not by an average: a panel of 0.2, 0.2, 0.6
    // counts as bright because its blue exceeds 0.5.
    const RgbaColor& b = themePalette[THEME_PANEL];
    return themePalette[std::max({b.r, b.g, b.b}) > 0.5f ? THEME_CLOSE_TINT_BRIGHT_PANEL : THEME_CLOSE_TINT_DARK_PANEL];
}

void drawCentredLines(float x, float y, const char* text)
{
    if (uiFont)
        uiFont->drawTextLines(x, y, uiSmallTextSize, text, 1);
}

// The single test for whether there is something to cut. commitCut and mainButtonEnabled both use
// it, so the CUT button's look and its effect agree.
bool previewHoldsNewFacet()
{
    return currentDesign && currentDesign->scratch && !currentDesign->scratch->newFacets.empty();
}

} // namespace

// Turns a slider position around 0 into a ratio around 1, with opposite positions giving
// reciprocal factors: 0 gives 1, 0.5 gives 1.5 and -0.5 gives 1 / 1.5 = 0.667. The divisor is
// above 1 for a negative s, so it cannot reach zero.
double signedRatioFactor(double s) { return s >= 0 ? s + 1 : 1 / (1 - s); }

// The sign carries the direction and the size the ratio: a ratio of 1.5 stays 1.5 when maxX is at
// least maxY, and becomes -1.5 when maxY is larger. The L/W field, the scale slider's start and
// the APPLY test rely on this convention.
double signedLengthWidth(const Design& design)
{
    const double r = design.metrics.lOverW;
    return design.metrics.maxY > design.metrics.maxX ? -r : r;
}

// Shows whole symmetry steps as gear teeth. With 12 teeth per step, a slider at 2.7 is cut to 2
// and reads "+24", and -2.7 reads "-24". When there is no usable step size the steps themselves
// are printed.
std::string lockedRotationText(double steps, int teethPerStep)
{
    const double teeth = std::trunc(steps) * (teethPerStep > 0 ? teethPerStep : 1);
    char text[32];
    std::snprintf(text, sizeof text, "%s%.0f", teeth > 0 ? "+" : "", teeth);
    return text;
}

// Turns a typed L/W into the slider position that stands for it, closing the gap between -1 and 1:
// 1.5 gives 0.5 and -1.5 gives -0.5. A number inside the gap is no valid signed ratio; the result
// is false and slider keeps its value.
bool scaleSliderValueFor(double typed, double& slider)
{
    if (typed >= 1)
        slider = typed - 1;
    else if (typed <= -1)
        slider = typed + 1;
    else
        return false;
    return true;
}

// ---- Construction ----

MastView::MastView(UIControl* owner, EditSession& session, const ScreenViews& views)
    : UIControlCollection(owner), session_(session), views_(views)
{
    // These helpers hand each new control to the children list, which is what the destructor
    // deletes. The member pointers filled from them are plain references into that list and must
    // not be deleted separately.
    const auto button = [this] {
        auto* b = new UIImageSelector(this, 0, 0, 0, 0);
        addChild(b);
        return b;
    };
    const auto slider = [this] {
        auto* s = new UIPrecisionSlider(this);
        addChild(s);
        return s;
    };
    const auto field = [this](const char* format, int32_t flags) {
        auto* f = new UINumericEdit(this);
        std::snprintf(f->format, sizeof f->format, "%s", format);
        f->flags = flags;
        f->backgroundColour = THEME_OPTION_PANEL;
        addChild(f);
        return f;
    };
    const auto checkbox = [this](const char* text) {
        auto* c = new UIPropertyCheckbox(this, nullptr, text);
        addChild(c);
        return c;
    };
    mainButton = button();
    pavilionButton = button();
    crownButton = button();
    angleFineButton = button();
    depthFineButton = button();
    jumpButton = button();
    meetButton = button();
    resetButton = button();
    angleField = field("%.02f", NUMERIC_ALLOW_POINT | NUMERIC_ALLOW_MINUS);
    angleField->step = float(ANGLE_STEP);
    angleSlider = slider();
    depthSlider = slider();

    pavilionTangentSlider = slider();
    crownTangentSlider = slider();
    pavilionTangentFineButton = button();
    crownTangentFineButton = button();

    rotateSlider = slider();
    pavilionRotateSlider = slider();
    crownRotateSlider = slider();
    rotateField = field("%.0f", NUMERIC_ALLOW_MINUS);
    pavilionRotateField = field("%.0f", NUMERIC_ALLOW_MINUS);
    crownRotateField = field("%.0f", NUMERIC_ALLOW_MINUS);
    splitCheckbox = checkbox("Split P - C");
    lockSymmetryCheckbox = checkbox("Lock sym.");

    girdleSlider = slider();
    girdleField = field("%.1f", NUMERIC_ALLOW_POINT);

    scaleSlider = slider();
    scaleField = field("%0.3f", NUMERIC_ALLOW_POINT | NUMERIC_ALLOW_MINUS);
    nearestIndexCheckbox = checkbox("Nearest index");

    stretchSlider = slider();
    // This field is a display for the stretch slider: it accepts no characters by its flags and no
    // clicks, which is why onToolEvent has no branch for it.
    stretchField = field("%0.3f", 0);
    stretchField->hitTestable = false;

    // The start value is written straight into the slider instead of going through setValue, so
    // nothing is reported while the panel is half built. The ranges have to be in place before
    // resetTool below moves the sliders.
    for (const SliderSetup& s : SLIDERS) {
        UIPrecisionSlider* sl = this->*s.slider;
        sl->rangeBottom = s.bottom;
        sl->rangeTop = s.top;
        sl->step = s.step;
        sl->fineBottom = s.fineBottom;
        sl->fineTop = s.fineTop;
        sl->defaultValue = s.defaultValue;
        sl->coarse = s.defaultValue;
    }
    // The owner's tab order gets a raw pointer to the angle field. The destructor takes it out
    // again, so the two places must be changed together.
    if (auto* root = dynamic_cast<UIControlCollection*>(owner))
        root->tabOrder.push_back(angleField);

    setAnglePrecision(appConfig ? appConfig->getInt("INSTRUCTION_ANGLE_PRECISION", MAST_ANGLE_PRECISION_DEFAULT)
                                : MAST_ANGLE_PRECISION_DEFAULT);
    // Comes last because it walks through visibility, layout and slider resets, which touch the
    // controls created above.
    resetTool(true);
}

MastView::~MastView()
{
    // The owner can outlive this panel, so the angle field leaves its tab order and its current
    // tab item before the field is deleted. Otherwise the next Tab key would follow a dangling
    // pointer.
    if (auto* root = dynamic_cast<UIControlCollection*>(listener)) {
        auto& order = root->tabOrder;
        order.erase(std::remove(order.begin(), order.end(), static_cast<UIControl*>(angleField)), order.end());
        if (root->currentTabItem == angleField)
            root->currentTabItem = nullptr;
    }
    for (UIControl* child : children)
        delete child;
    // Emptied after the deletes so that whatever still runs, the base destructor included, meets
    // no deleted child.
    children.clear();
}

void MastView::setAnglePrecision(int p)
{
    // Limiting the precision to 0 to 3 keeps the produced formats short enough for their buffers
    // and the printed angles readable, whatever number the settings file holds.
    anglePrecision = std::clamp(p, 0, 3);
    char pattern[2][16];
    // The format is made in two passes. Copied through "%s" the pattern stays as written; the
    // second snprintf then turns "%%" into "%" and "%d" into the precision, so 2 gives "%.02f|v"
    // for the first format and "%.02f" for the second.
    std::snprintf(pattern[0], sizeof pattern[0], "%s", "%%.0%df|v");
    std::snprintf(pattern[1], sizeof pattern[1], "%s", "%%.0%df");
    for (int i = 0; i < 2; ++i)
        std::snprintf(angleFormats[i], sizeof angleFormats[i], pattern[i], anglePrecision);
}

// Moves the slider without its change event, so onEvent does not run: cutAngle, the calculator and
// the lap plane are left as they are. A caller that needs them to agree with the slider must set
// them itself. Reporting is switched on afterwards whatever it was before.
void MastView::setAngleSliderSilently(double angleDeg)
{
    angleSlider->report = 0;
    angleSlider->setValue(float(angleDeg));
    angleSlider->report = 1;
}

// The depth's counterpart of setAngleSliderSilently. As onEvent is bypassed, a held jump point
// also survives this move, while a reported move of the depth slider drops it.
void MastView::setDepthSliderSilently(double depth)
{
    depthSlider->report = 0;
    depthSlider->setValue(float(depth));
    depthSlider->report = 1;
}

// ---- Modes ----

void MastView::setMode(int m, bool flashPanel)
{
    // The old mode is remembered because the new one must be stored first: applyVisibility and the
    // slider events raised further down both read mode, and those events have to be handled by the
    // new mode, not the one being left.
    const int previous = mode;
    mode = m;
    applyVisibility();
    if (m != previous) {
        if (isToolMode(m) && currentDesign) {
            // A tool previews on the scratch: no pending cut may stay drawn, rendered or copied in.
            currentDesign->pendingCuts.clear();
            const DesignEditContext edit = session_.editContext();
            currentDesign->previewCuts(true, true, &edit);
        }
        // The reset must precede prepareMode. The scale slider is among those reset, so in the
        // other order the L/W position that prepareMode gives it would be lost at once.
        resetSliders(true);
        prepareMode(m);
    }
    // Whatever led here (undo, a menu, the wheel), the list takes selections exactly outside
    // modes 2, 5 and 6.
    if (views_.instructions)
        views_.instructions->interactive = !listFrozenIn(m);
    // Runs even when the mode did not change, since the cut controls' places also depend on
    // whether points are picked.
    layout();
    if (flashPanel)
        flash = 1;
}

// Derives the visibility of the mode's controls from the mode and the two rotation checkboxes
// alone, so it can be called again after either changes. In the cut mode it shows the depth
// controls too; placeCutControls then hides them while points are picked.
void MastView::applyVisibility()
{
    const bool cut = mode == MAST_MODE_CUT;
    for (UIControl* c :
         std::initializer_list<UIControl*> {pavilionButton, crownButton, angleField, angleSlider, depthSlider,
                                            angleFineButton, depthFineButton, jumpButton, meetButton})
        setShown(c, cut);
    const bool tangent = mode == MAST_MODE_TANGENT_RATIO;
    for (UIControl* c : std::initializer_list<UIControl*> {pavilionTangentSlider, crownTangentSlider,
                                                           pavilionTangentFineButton, crownTangentFineButton})
        setShown(c, tangent);
    const bool rotate = mode == MAST_MODE_ROTATE_BY_INDEX;
    // Tied to the rotation mode, so a box left checked from an earlier visit cannot bring the
    // split controls into another mode.
    const bool split = rotate && splitCheckbox->checked;
    setShown(splitCheckbox, rotate);
    setShown(rotateSlider, rotate && !split);
    setShown(rotateField, rotate && !split);
    setShown(pavilionRotateSlider, split);
    setShown(crownRotateSlider, split);
    setShown(lockSymmetryCheckbox, split);
    // With the lock on and a usable symmetry the fields give way to the tooth counts that
    // drawSplitTexts writes in their place.
    const bool splitFields = split && (!lockSymmetryCheckbox->checked || lockedTeethPerStep() == 0);
    setShown(pavilionRotateField, splitFields);
    setShown(crownRotateField, splitFields);
    setShown(girdleSlider, mode == MAST_MODE_RESIZE_GIRDLE);
    setShown(girdleField, mode == MAST_MODE_RESIZE_GIRDLE);
    setShown(scaleSlider, mode == MAST_MODE_SCALE_XY);
    setShown(scaleField, mode == MAST_MODE_SCALE_XY);
    setShown(nearestIndexCheckbox, mode == MAST_MODE_SCALE_XY);
    setShown(stretchSlider, mode == MAST_MODE_SPLIT_STRETCH);
    setShown(stretchField, mode == MAST_MODE_SPLIT_STRETCH);
    mainButton->visible = 1;
    resetButton->visible = 1;
}

// Runs once on entering a mode, after setMode has reset the sliders, and gives the tool its
// starting values from the current design. Without a design the defaults stand.
void MastView::prepareMode(int m)
{
    Design* design = currentDesign;
    if (!design)
        return;
    switch (m) {
    // Finds the two tiers whose angles the panel displays, the steepest stored angle within each
    // limit. For tiers at 180, 138, 90, 35 and 0 the pavilion index becomes 1 (180 fails the
    // limit, 138 beats the rest) and the crown index 3 (35). On equal angles the first tier wins,
    // as the comparison is strict; with no match the index stays -1.
    case MAST_MODE_TANGENT_RATIO: {
        // A flat bottom (180) has no tangent to scale: the pavilion's own tier is shown instead.
        pavilionTierIndex = crownTierIndex = -1;
        double pavilionAngle = 0, crownAngle = 0;
        for (int i = 0; i < int(design->tiers.size()); ++i) {
            const double a = design->tiers[std::size_t(i)].angle;
            if (a > 0 && a < 179.99 && a > pavilionAngle) {
                pavilionAngle = a;
                pavilionTierIndex = i;
            }
            if (a > 0 && a < 89.99 && a > crownAngle) {
                crownAngle = a;
                crownTierIndex = i;
            }
        }
        break;
    }
    case MAST_MODE_ROTATE_BY_INDEX: {
        // The count is taken on entry, before lockedTeethPerStep and setSplitRanges read
        // girdleSymmetryCount. The lock covers just this step and is released before the widgets
        // are touched.
        MutexGuard guard(design->lock);
        design->countSymmetry();
    }
        // The tool starts unsplit. setMode has already applied the visibility with the old check
        // marks, so it has to be applied again once they are cleared.
        splitCheckbox->checked = 0;
        lockSymmetryCheckbox->checked = 0;
        applyVisibility();
        break;
    case MAST_MODE_RESIZE_GIRDLE: {
        // The thickness shown and compared below comes from the metrics, so they are recomputed
        // first, under the design's lock.
        MutexGuard guard(design->lock);
        design->computeMetrics();
    }
        girdleSlider->setFineMode(false);
        // The design's own thickness becomes the slider's default, as a percentage: a ratio of
        // 0.025 gives 2.5. Reporting is off for the move because showing the present thickness is
        // no change, and a report would start a preview and a render.
        girdleSlider->defaultValue = float(design->metrics.girdleOverW * 100);
        girdleSlider->report = 0;
        girdleSlider->setValue(girdleSlider->defaultValue);
        girdleSlider->report = 1;
        break;
    case MAST_MODE_SCALE_XY: {
        clearListSelection();
        // The slider starts where it means the present shape: an L/W of 1.5 gives 0.5, and -1.5
        // gives -0.5. previewScale works out a stretch factor of 1 at that position, so a report
        // from this move alters nothing.
        const double r = signedLengthWidth(*design);
        scaleSlider->setValue(float(r >= 1 ? r - 1 : r + 1));
        break;
    }
    case MAST_MODE_SPLIT_STRETCH: clearListSelection(); break;
    default: break;
    }
}

// The way back to the cut mode after a cut, an applied or cancelled tool, a load or an undo.
// Picked points are cleared before setMode, because its layout decides from them whether the depth
// controls are shown.
void MastView::resetTool(bool resetAngle)
{
    jumpPointHeld = false;
    if (currentCutCalculator)
        currentCutCalculator->clearPickedPoints();
    visible = 1;
    setMode(MAST_MODE_CUT, false);
    // setMode resets the sliders just when the mode changes. This call serves the case where the
    // panel was in the cut mode already, and there resetAngle decides whether the angle survives;
    // coming from a tool, the angle has been reset in either case.
    resetSliders(resetAngle);
    // The sliders' return to their defaults is no move of the cutter's, and the cut or the tool the
    // lap plane showed has ended (cut, applied or cancelled): nothing of it stays drawn.
    if (views_.design)
        views_.design->markerFade = 0;
}

void MastView::resetSliders(bool resetAngle)
{
    // Fine mode is left before the value is reset, so the slider returns to its default on the
    // full range and not inside a fine one.
    const auto reset = [](UIPrecisionSlider* s) {
        s->setFineMode(false);
        s->resetToDefault();
    };
    if (resetAngle) {
        // The field's step belongs to the slider's precision: with fine mode off it must go back
        // from 0.1 to 0.5 degrees.
        reset(angleSlider);
        angleField->step = float(ANGLE_STEP);
    }
    for (UIPrecisionSlider* MastView::*s : RESET_SLIDERS)
        reset(this->*s);
}

// The teeth in one symmetry step: a gear of 96 with 8-fold symmetry gives 12. A result of 0 means
// there is no design or no symmetry above 1; callers treat it as no locked rotation and do not
// divide by it.
int MastView::lockedTeethPerStep() const
{
    if (!currentDesign)
        return 0;
    const int n = currentDesign->girdleSymmetryCount;
    return n > 1 ? safeGearTeeth(currentDesign->gear) / n : 0;
}

// ---- Events ----

bool MastView::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // Beyond this point a change report is certain. Anything else a child sends is left to the
    // base class.
    if (code != EVENT_CHANGED)
        return UIControl::onEvent(sender, code, value);
    // The angle and depth follow their sliders in every mode, so that a reset in a tool mode
    // reaches the calculator (which previews only in cut mode).
    // Either slider shows the lap plane in the design view, which then fades it out.
    if (sender == angleSlider) {
        showLapPlane();
        cutAngle = angleSlider->getValue();
        if (currentCutCalculator)
            currentCutCalculator->setAngle(cutAngle);
        return true;
    }
    if (sender == depthSlider) {
        showLapPlane();
        // A moved depth no longer sits on the vertex that jump found, so "+meet" loses its point.
        // The jump button's own move passes through here too, which is why onCutEvent marks the
        // point as held after moving the slider.
        jumpPointHeld = false;
        cutDepth = depthSlider->getValue();
        if (currentCutCalculator)
            currentCutCalculator->setDepth(cutDepth);
        return true;
    }
    if (sender == mainButton) {
        // One button serves as CUT and APPLY, and the reset button as RESET and CANCEL; the mode
        // at the time of the click decides which.
        mode == MAST_MODE_CUT ? commitCut() : apply();
        return true;
    }
    if (sender == resetButton) {
        mode == MAST_MODE_CUT ? resetCut() : cancel();
        return true;
    }
    // The mode's handler returns false for a sender it does not know. Such a sender is swallowed
    // below when it is a child of this panel, and passed on when it is not.
    if (mode == MAST_MODE_CUT ? onCutEvent(sender) : onToolEvent(sender))
        return true;
    // A control of another mode (a slider's reset): nothing more to do.
    if (std::find(children.begin(), children.end(), sender) != children.end())
        return true;
    return UIControl::onEvent(sender, code, value);
}

// "CUT": only with a new facet previewed; the angle stays, the depth returns to 2.
void MastView::commitCut()
{
    if (!previewHoldsNewFacet())
        return;
    // The session is told before the design changes, the same order apply keeps. The backup
    // follows the commit so that it holds the new facets.
    session_.beginDesignEdit();
    const DesignEditContext edit = session_.editContext();
    currentDesign->commitPreviewFacets(true, true, &edit);
    session_.takeBackupWithoutRecut();
    // The panel is in the cut mode here, so passing false really keeps the angle: the next tier
    // can be cut at it while the depth starts anew.
    resetTool(false);
}

// "CANCEL" of a re-cut brings the design back as it was before the re-cut began, at any depth (its
// flag and the undo ring too: nothing is left to redo); "RESET" waits for a depth other than its
// default.
void MastView::resetCut()
{
    const bool recut = session_.recutting();
    // The exact comparison works because a reset slider holds the default itself. styleButtons
    // uses the same condition for the button's look, so a change here belongs there as well.
    if (!recut && depthSlider->getValue() == depthSlider->defaultValue)
        return;
    if (recut)
        session_.cancelTierRecut();
    resetTool(true);
    requestRender();
}

bool MastView::onCutEvent(UIControl* sender)
{
    if (sender == pavilionButton || sender == crownButton) {
        if (currentCutCalculator)
            currentCutCalculator->setSide(sender == pavilionButton ? CUT_SIDE_PAVILION : CUT_SIDE_CROWN);
    } else if (sender == angleField) {
        // Once per edit: when the typing ends.
        if (!angleField->editing)
            angleSlider->setValue(angleField->getValue());
    } else if (sender == angleFineButton) {
        // The slider and its field change precision together: fine mode also cuts the field's step
        // from 0.5 to 0.1 degrees.
        angleSlider->setFineMode(!angleSlider->fineMode);
        angleField->step = float(angleSlider->fineMode ? ANGLE_FINE_STEP : ANGLE_STEP);
    } else if (sender == depthFineButton) {
        depthSlider->setFineMode(!depthSlider->fineMode);
    } else if (sender == jumpButton) {
        if (!currentCutCalculator)
            return true;
        const CutCalculator& calc = *currentCutCalculator;
        const bool found = calc.nearestDistance < NO_NEAREST_VERTEX;
        // The vertex is copied before the slider moves, because the move sends a new depth to the
        // calculator that calc refers to, and its nearest vertex may then be another.
        jumpPoint = calc.nearestVertex;
        // Lowers the plane by the reported distance so that it meets the vertex: a depth of 1.8
        // with the vertex 0.3 below gives 1.5. With none found the depth goes to the low end of
        // the slider, 0.
        depthSlider->setValue(found ? float(cutDepth - calc.nearestDistance) : depthSlider->rangeBottom);
        // Without a vertex below the plane there is nothing to meet.
        jumpPointHeld = found;
    } else if (sender == meetButton) {
        // A held point can be used once. After it is added, "+meet" does nothing until another
        // jump finds a vertex.
        if (jumpPointHeld) {
            addCutPoint(jumpPoint);
            jumpPointHeld = false;
        }
    } else {
        return false;
    }
    return true;
}

bool MastView::onToolEvent(UIControl* sender)
{
    switch (mode) {
    case MAST_MODE_TANGENT_RATIO:
        if (sender == pavilionTangentSlider || sender == crownTangentSlider) {
            // Both ratios go in together, whichever slider moved, so that the preview keeps the
            // other side's setting.
            currentDesign->previewTangentRatios(signedRatioFactor(pavilionTangentSlider->getValue()),
                                                signedRatioFactor(crownTangentSlider->getValue()));
        } else if (sender == pavilionTangentFineButton) {
            pavilionTangentSlider->setFineMode(!pavilionTangentSlider->fineMode);
        } else if (sender == crownTangentFineButton) {
            crownTangentSlider->setFineMode(!crownTangentSlider->fineMode);
        } else {
            return false;
        }
        return true;
    // The remaining tools report a sender as handled even when they ignore it, so stray changes in
    // these modes end here.
    case MAST_MODE_ROTATE_BY_INDEX: onRotateEvent(sender); return true;
    case MAST_MODE_RESIZE_GIRDLE:
        if (sender == girdleSlider) {
            // The slider and the field work in percent of the width, the design in a plain ratio:
            // 2.5 becomes 0.025.
            currentDesign->previewGirdleThickness(double(girdleSlider->getValue()) * 0.01);
            requestRender();
        } else if (sender == girdleField && !girdleField->editing) {
            // A typed thickness goes to the slider, whose own report makes the preview, so both
            // kinds of input share one path.
            girdleSlider->setValue(girdleField->getValue());
        }
        return true;
    case MAST_MODE_SCALE_XY:
        if (sender == scaleSlider || sender == nearestIndexCheckbox) {
            previewScale();
        } else if (sender == scaleField && !scaleField->editing) {
            // A rejected number leaves the slider alone, and the next draw writes the previewed
            // ratio back over what was typed.
            double s = 0;
            if (scaleSliderValueFor(scaleField->getValue(), s))
                scaleSlider->setValue(float(s));
        }
        return true;
    case MAST_MODE_SPLIT_STRETCH:
        if (sender == stretchSlider)
            previewElongate(*currentDesign, stretchSlider->getValue());
        return true;
    default: return false;
    }
}

// The slider names the wanted ratio while previewStretch takes a factor on the present shape, so
// the wanted ratio is divided by the present one. A stone with L/W 1.5 along Y has r = 0.667; the
// slider at -0.5 asks for 0.667 and gives a factor of 1, at 0.5 it asks for 1.5 and gives 2.25. A
// ratio that is not positive counts as 1, which keeps the division defined.
void MastView::previewScale()
{
    const Design& d = *currentDesign;
    const double f = signedRatioFactor(scaleSlider->getValue());
    double r = d.metrics.lOverW;
    if (d.metrics.maxY > d.metrics.maxX && r != 0)
        r = 1 / r;
    if (r <= 0)
        r = 1;
    previewStretch(*currentDesign, f / r, nearestIndexCheckbox->checked != 0);
}

void MastView::onRotateEvent(UIControl* sender)
{
    if (sender == rotateSlider) {
        // Rotation goes by whole teeth, cut toward zero: -3.6 turns both halves by -3.
        const double v = std::trunc(rotateSlider->getValue());
        previewRotateCrownPavilion(*currentDesign, v, v);
    } else if (sender == pavilionRotateSlider || sender == crownRotateSlider) {
        // The sliders are read pavilion first, but previewRotateCrownPavilion is called with the
        // crown first. Mind the order when editing these calls.
        const double p = std::trunc(pavilionRotateSlider->getValue());
        const double c = std::trunc(crownRotateSlider->getValue());
        if (lockSymmetryCheckbox->checked) {
            // When locked, the sliders count symmetry steps: 2 steps of 12 teeth turn that half by
            // 24. With a step size of 0 nothing is previewed.
            const int k = lockedTeethPerStep();
            if (k > 0)
                previewRotateCrownPavilion(*currentDesign, c * k, p * k);
        } else {
            previewRotateCrownPavilion(*currentDesign, c, p);
        }
    } else if (sender == rotateField && !rotateField->editing) {
        rotateSlider->setValue(rotateField->getValue());
    } else if (sender == pavilionRotateField && !pavilionRotateField->editing) {
        pavilionRotateSlider->setValue(pavilionRotateField->getValue());
    } else if (sender == crownRotateField && !crownRotateField->editing) {
        crownRotateSlider->setValue(crownRotateField->getValue());
    } else if (sender == splitCheckbox) {
        onSplitChanged();
    } else if (sender == lockSymmetryCheckbox) {
        onLockChanged();
    }
}

// Sets what the split sliders count and how far they go, half a turn either way. Unlocked, a gear
// of 96 gives -48 to 48 teeth. Locked with 8-fold symmetry it gives -4 to 4 steps, and 4 steps of
// 12 teeth are again 48. Locked without a symmetry above 1 both ends are 0.
void MastView::setSplitRanges(bool locked)
{
    const int n = currentDesign ? currentDesign->girdleSymmetryCount : 0;
    const int half = locked ? (n > 1 ? n / 2 : 0) : safeGearTeeth(currentDesign ? currentDesign->gear : 96) / 2;
    for (UIPrecisionSlider* s : {pavilionRotateSlider, crownRotateSlider}) {
        s->rangeBottom = float(-half);
        s->rangeTop = float(half);
        s->showTicks = locked && half > 0 ? 1 : 0;
        // A value chosen under the old range would mean something else now, teeth instead of steps
        // or the reverse, so the sliders start again from their default.
        s->resetToDefault();
    }
    for (UINumericEdit* f : {pavilionRotateField, crownRotateField})
        f->setValue(0);
}

void MastView::onSplitChanged()
{
    rotateField->setValue(0);
    // The hidden slider goes back to 0 too, so that no rotation stays previewed or looks applicable.
    rotateSlider->resetToDefault();
    if (splitCheckbox->checked)
        lockSymmetryCheckbox->checked = 1;
    // Splitting always begins locked, so the new split state also serves as the lock state for the
    // ranges. Turning the split off resets the split sliders through the same call, leaving no
    // hidden rotation behind.
    setSplitRanges(splitCheckbox->checked != 0);
    applyVisibility();
}

void MastView::onLockChanged()
{
    // Steps and teeth are different units, so the ranges are rebuilt and the sliders reset before
    // the fields appear or go.
    setSplitRanges(lockSymmetryCheckbox->checked != 0);
    const bool fields = !lockSymmetryCheckbox->checked;
    setShown(pavilionRotateField, fields);
    setShown(crownRotateField, fields);
}

// The edit is announced to the session before the design is changed. The apply functions receive
// no amounts: they work from what the last preview left. The switch must run before resetTool,
// which sets the mode back to the cut mode.
void MastView::apply()
{
    session_.beginDesignEdit();
    switch (mode) {
    case MAST_MODE_TANGENT_RATIO:
    case MAST_MODE_RESIZE_GIRDLE: currentDesign->applyPreview(); break;
    case MAST_MODE_ROTATE_BY_INDEX: applyRotateCrownPavilion(*currentDesign); break;
    case MAST_MODE_SCALE_XY: applyStretch(*currentDesign); break;
    case MAST_MODE_SPLIT_STRETCH: applyElongate(*currentDesign); break;
    default: break;
    }
    resetTool(true);
}

// The tool's preview is ended while mode still names the tool; resetTool then returns to the cut
// mode. The render is asked for last, when the previewed shape is gone.
void MastView::cancel()
{
    switch (mode) {
    case MAST_MODE_TANGENT_RATIO:
    case MAST_MODE_RESIZE_GIRDLE: currentDesign->beginPreview(); break;
    case MAST_MODE_SCALE_XY: cancelStretch(*currentDesign); break;
    case MAST_MODE_SPLIT_STRETCH: cancelElongate(*currentDesign); break;
    default: break;
    }
    resetTool(true);
    requestRender();
}

// Decides how the main button looks, from whether the tool's controls differ from their neutral
// state. It is evaluated anew at each draw.
bool MastView::mainButtonEnabled() const
{
    switch (mode) {
    case MAST_MODE_CUT: return previewHoldsNewFacet();
    case MAST_MODE_TANGENT_RATIO: return pavilionTangentSlider->getValue() != 0 || crownTangentSlider->getValue() != 0;
    case MAST_MODE_ROTATE_BY_INDEX:
        if (splitCheckbox->checked)
            return pavilionRotateSlider->getValue() != 0 || crownRotateSlider->getValue() != 0;
        return rotateSlider->getValue() != 0;
    case MAST_MODE_RESIZE_GIRDLE:
        return currentDesign && std::fabs(double(girdleSlider->getValue()) * 0.01 -
                                          currentDesign->metrics.girdleOverW) >= GIRDLE_CHANGE_MIN;
    case MAST_MODE_SCALE_XY:
    case MAST_MODE_SPLIT_STRETCH: {
        if (!currentDesign)
            return false;
        const UINumericEdit* field = mode == MAST_MODE_SCALE_XY ? scaleField : stretchField;
        // The field holds the previewed ratio that draw wrote into it. Against a design at 1.5, a
        // field of 1.502 enables APPLY and one of 1.5004 does not. Being signed, a change from 1.5
        // to -1.5 counts as well.
        return std::fabs(double(field->value) - signedLengthWidth(*currentDesign)) >= LENGTH_WIDTH_CHANGE_MIN;
    }
    default: return false;
    }
}

// ---- Layout ----

int MastView::selectedListTier() const
{
    if (!views_.instructions)
        return -1;
    // A list row is not a tier number: the row carries its tier's index. A missing list, no
    // selection or a row beyond the end gives -1.
    const int r = views_.instructions->selectedRow;
    const auto& rows = views_.instructions->rows;
    return r >= 0 && r < int(rows.size()) ? rows[std::size_t(r)].tierIndex : -1;
}

void MastView::clearListSelection()
{
    if (views_.instructions)
        views_.instructions->selectRow(-1);
}

// Restarts the fade from its full value at each reported slider move, so the plane stays visible
// while the user drags. resetTool ends it with 0.
void MastView::showLapPlane()
{
    if (views_.design)
        views_.design->markerFade = 2;
}

// The common reference for the fields and texts below the side buttons. It reads the crown
// button's geometry, so that button has to be placed first.
float MastView::buttonRowBottom() const { return crownButton->cy + crownButton->halfHeight; }

// Places the panel from the shared column measures. The shared buttons come before
// placeCutControls and placeToolFields, which measure from the crown button and the depth's fine
// button.
void MastView::layout()
{
    const float m = uiMargin, B = uiButtonHeight, H = uiPanelHeaderHeight;
    const float x1 = uiRightColumnLeft, y1 = uiIndexBarTop, x2 = CANVAS_WIDTH - m, y2 = uiContentBottom;
    panelRect.set(x1, y1, x2, y2);
    rect = panelRect;
    const float w = x2 - x1, h = y2 - y1;
    centreX = (x1 + x2) / 2;
    centreY = (y1 + y2) / 2;
    const float cx = centreX, b = 0.9f * uiButtonHeightSmall;
    const float left = x1 + w / 4, right = x1 + 3 * w / 4;

    placeButton(mainButton, cx, y1 + B / 2, (w - 2 * m) / 2, uiButtonHeightSmall / 2);
    const float sideY = mainButton->cy + mainButton->halfHeight + 2 * m + b / 2;
    // The two side buttons share the row with a margin outside and two between. For a width of 200
    // and a margin of 10 the half width is 40 and the centres are 50 and 150, so they span 10 to
    // 90 and 110 to 190.
    placeButton(pavilionButton, left, sideY, (w - 4 * m) / 4, b / 2);
    placeButton(crownButton, right, sideY, (w - 4 * m) / 4, b / 2);
    placeButton(depthFineButton, right, y2 - 3.33f * b, b, b / 2);
    placeButton(resetButton, cx, y2 - B / 2, (w - 2 * m) / 2, b / 2);

    // The tool modes' sliders.
    const float f = centreY + 0.55f * uiButtonHeightSmall;
    pavilionTangentSlider->setGeometry(left, f, w / 4, h - (6 * H + B));
    crownTangentSlider->setGeometry(right, f, w / 4, h - (6 * H + B));
    rotateSlider->setGeometry(cx, f, w / 4, h - (5 * H + B));
    pavilionRotateSlider->setGeometry(left, f - uiRowUnit, w / 4, h - (6 * H + B));
    crownRotateSlider->setGeometry(right, f - uiRowUnit, w / 4, h - (6 * H + B));
    girdleSlider->setGeometry(cx, f, w / 4, h - (4 * H + B));
    scaleSlider->setGeometry(cx, f - H / 4, w / 4, h - (5 * H + B));
    stretchSlider->setGeometry(cx, f - H / 4, w / 4, h - (5 * H + B));
    placeButton(pavilionTangentFineButton, left, y2 - 2 * b, b, b / 2);
    placeButton(crownTangentFineButton, right, y2 - 2 * b, b, b / 2);

    placeCutControls();
    placeToolFields();
}

// Called by draw as well as layout, because picking can begin or end without a layout. While
// points are picked the angle controls move to the centre and the depth controls disappear;
// otherwise the two stand side by side.
void MastView::placeCutControls()
{
    const float m = uiMargin, H = uiPanelHeaderHeight;
    const float x1 = panelRect.x1, y2 = panelRect.y2, w = panelRect.x2 - panelRect.x1;
    const float h = panelRect.y2 - panelRect.y1, cx = centreX, b = 0.9f * uiButtonHeightSmall;
    const float e = centreY - 0.1f * H, length = h - (6.5f * H + uiButtonHeight);
    const float fieldTop = buttonRowBottom() + 2 * m;
    const bool picking = mode == MAST_MODE_CUT && currentCutCalculator && currentCutCalculator->pickedCount > 0;
    const bool cut = mode == MAST_MODE_CUT;
    if (picking) {
        placeField(angleField, cx, fieldTop);
        angleSlider->setGeometry(cx, e, w / 4, length);
        placeButton(angleFineButton, cx, y2 - 2 * b, 0.825f * b, b / 2);
    } else {
        const float left = x1 + w / 4, right = x1 + 3 * w / 4;
        placeField(angleField, left, fieldTop);
        angleSlider->setGeometry(left, e, w / 4, length);
        depthSlider->setGeometry(right, e, w / 4, length);
        placeButton(angleFineButton, left, y2 - 3.33f * b, b, b / 2);
        // Placed from the depth's fine button, which layout has set. The line below uses the
        // angle's fine button in the same way, so that one must be placed before it.
        placeButton(jumpButton, right, depthFineButton->cy + 2 * m + b, b, b / 2);
        placeButton(meetButton, left, angleFineButton->cy + 2 * m + b, b, b / 2);
    }
    for (UIControl* c : std::initializer_list<UIControl*> {depthSlider, depthFineButton, jumpButton, meetButton})
        setShown(c, cut && !picking);
}

void MastView::placeToolFields()
{
    const float x1 = panelRect.x1, w = panelRect.x2 - panelRect.x1;
    const float top = buttonRowBottom() - 2 * uiMargin;
    // These four can share one place because each belongs to a different mode and no two are
    // visible together.
    for (UINumericEdit* f : {rotateField, girdleField, scaleField, stretchField})
        placeField(f, centreX, top);
    placeField(pavilionRotateField, x1 + w / 4, top);
    placeField(crownRotateField, x1 + 3 * w / 4, top);
}

// Children are asked first, in the order they were added, and the first that answers wins. What
// they leave inside the panel goes to the panel itself, so a click on its empty area does not fall
// through to a view behind it.
UIControl* MastView::hitTest(int pointer, float x, float y)
{
    if (!visible)
        return nullptr;
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    const bool inside = x >= panelRect.x1 && x <= panelRect.x2 && y >= panelRect.y1 && y <= panelRect.y2;
    return inside ? this : nullptr;
}

// ---- Drawing ----

void MastView::styleButtons()
{
    const bool cut = mode == MAST_MODE_CUT;
    setLook(mainButton, mainButtonEnabled() ? LOOK_ENABLED : LOOK_DISABLED, cut ? "CUT" : "APPLY");
    const int side = currentCutCalculator ? currentCutCalculator->side : CUT_SIDE_PAVILION;
    setLook(pavilionButton, side == CUT_SIDE_PAVILION ? LOOK_ON : LOOK_OFF, "Pavilion");
    setLook(crownButton, side == CUT_SIDE_CROWN ? LOOK_ON : LOOK_OFF, "Crown");
    setLook(angleFineButton, angleSlider->fineMode ? LOOK_ON : LOOK_OFF, "fine");
    setLook(depthFineButton, depthSlider->fineMode ? LOOK_ON : LOOK_OFF, "fine");
    setLook(jumpButton, LOOK_OFF, "jump");
    setLook(meetButton, jumpPointHeld ? LOOK_ENABLED : LOOK_DISABLED, "+meet");
    setLook(pavilionTangentFineButton, pavilionTangentSlider->fineMode ? LOOK_ON : LOOK_OFF, "fine");
    setLook(crownTangentFineButton, crownTangentSlider->fineMode ? LOOK_ON : LOOK_OFF, "fine");
    const bool recut = session_.recutting();
    const bool resetEnabled = !cut || recut || depthSlider->getValue() != depthSlider->defaultValue;
    setLook(resetButton, resetEnabled ? LOOK_ENABLED : LOOK_DISABLED, resetCaption(mode, recut));
}

// Positions and looks are refreshed before anything is painted, then come the background, the
// field values, the children and the texts, so that later parts lie on top of earlier ones.
void MastView::draw()
{
    if (!visible)
        return;
    placeCutControls();
    placeToolFields();
    styleButtons();

    bindAtlas();
    fillRect(panelRect, themePalette[THEME_TOOL_PANEL]);
    if (flash > 0) {
        // Cubing makes the flash drop quickly and fade out gently: halfway, at 0.5, its strength
        // is 0.125. It ends when the frame times add up to 1.
        fillRect(panelRect, withAlphaScaled(themePalette[THEME_ACCENT_ALPHA50], flash * flash * flash));
        flash = std::max(0.0f, flash - frameDelta);
        requestNextFrame(); // the flash fades frame by frame
    }

    // The fields show their values unless the user is typing in them.
    angleField->setValue(float(cutAngle));
    rotateField->setValue(rotateSlider->getValue());
    pavilionRotateField->setValue(pavilionRotateSlider->getValue());
    crownRotateField->setValue(crownRotateSlider->getValue());
    girdleField->setValue(girdleSlider->getValue());
    // The ratio is taken from the previewed shape, so the number follows the slider before
    // anything is applied. A preview 2 wide in X and 3 in Y with a ratio of 1.5 shows -1.500.
    if (currentDesign && currentDesign->scratch) {
        const Design& preview = *currentDesign->scratch;
        const DesignMetrics& pm = preview.metrics;
        const bool alongY = pm.maxY - pm.minY > pm.maxX - pm.minX;
        const float shown = float(alongY ? -pm.lOverW : pm.lOverW);
        scaleField->setValue(shown);
        stretchField->setValue(shown);
    }

    UIControlCollection::draw();
    const float x1 = panelRect.x1, w = panelRect.x2 - panelRect.x1, y2 = panelRect.y2;
    // The checkboxes get their places here, not in layout. The split and nearest-index boxes may
    // share a row because they belong to different modes.
    lockSymmetryCheckbox->drawAt(x1, y2 - 4.75f * uiRowUnit, w);
    splitCheckbox->drawAt(x1, y2 - 3.5f * uiRowUnit, w);
    nearestIndexCheckbox->drawAt(x1, y2 - 3.5f * uiRowUnit, w);

    drawTexts();
    if (angleField->editing && angleField->visible) {
        const RgbaColor& c = themePalette[THEME_ACCENT_ALPHA50];
        drawRectFrame2D(panelRect.x1, panelRect.y1, panelRect.x2, panelRect.y2, c.r, c.g, c.b, c.a);
    }
    // The texts leave the panel's colour set in the font, so it is restored for whatever is drawn
    // next.
    resetFontColour();
    addRectsForTests();
}

void MastView::drawTexts()
{
    setFontColour(panelTextColour());
    const float x1 = panelRect.x1, w = panelRect.x2 - panelRect.x1, m = uiMargin, s = uiSmallTextSize;
    const float rowBottom = buttonRowBottom();
    switch (mode) {
    case MAST_MODE_CUT:
        // The caption follows the slider, which is hidden while points are picked and the angle
        // controls take the centre.
        if (depthSlider->visible)
            drawText(x1 + 3 * w / 4, rowBottom + 2 * m, s, "Depth", 1);
        break;
    case MAST_MODE_TANGENT_RATIO: drawTangentTexts(); break;
    case MAST_MODE_ROTATE_BY_INDEX: drawSplitTexts(); break;
    case MAST_MODE_RESIZE_GIRDLE: drawText(centreX + uiRowUnit + m, rowBottom - m, s, "%W", 0); break;
    case MAST_MODE_SCALE_XY:
    case MAST_MODE_SPLIT_STRETCH: drawText(centreX - uiRowUnit - m, rowBottom - m, s, "L/W:", 2); break;
    default: break;
    }
    setFontColour(panelTextColour());
}

void MastView::drawTangentTexts()
{
    const float x1 = panelRect.x1, y1 = panelRect.y1, w = panelRect.x2 - panelRect.x1;
    const float m = uiMargin, s = uiSmallTextSize, B = uiButtonHeight;
    // Besides drawing, this lets a tier selected in the list replace the one shown for its half.
    // The index is kept, so the tier stays displayed after the selection is gone.
    const int selected = selectedListTier();
    if (currentDesign && selected >= 0 && selected < int(currentDesign->tiers.size())) {
        const double a = currentDesign->tiers[std::size_t(selected)].angle;
        // Tiers at 0, 90 and 180 degrees are skipped, since scaling a tangent cannot tilt them. Of
        // the others, 138 goes to the pavilion column and 35 to the crown column.
        const bool flat = std::fabs(a) < 0.01 || std::fabs(a - 90) < 0.01 || std::fabs(a - 180) < 0.01;
        if (!flat)
            (a >= 89.99 ? pavilionTierIndex : crownTierIndex) = selected;
    }
    drawText(x1 + w / 4, y1 + B + m, s, "Pavilion", 1);
    drawText(x1 + 3 * w / 4, y1 + B + m, s, "Crown", 1);
    if (!currentDesign)
        return;
    const Design& design = *currentDesign;
    const Design* preview = design.scratch.get();
    char text[64];
    // Writes the tier's angle before and after the preview. Pavilion angles are stored from the
    // other side, so 138 is shown as 42. The tier is checked against each design separately, as
    // the preview need not hold the same number of tiers; an index of -1 draws nothing.
    const auto show = [&](int tier, float x, bool pavilion) {
        if (tier < 0 || tier >= int(design.tiers.size()))
            return;
        const double before = design.tiers[std::size_t(tier)].angle;
        std::snprintf(text, sizeof text, angleFormats[0], pavilion ? 180 - before : before);
        drawCentredLines(x, y1 + B + s + 3 * m, text);
        if (preview && tier < int(preview->tiers.size())) {
            const double after = preview->tiers[std::size_t(tier)].angle;
            std::snprintf(text, sizeof text, angleFormats[1], pavilion ? 180 - after : after);
            drawText(x, y1 + B + 3 * s + 3 * m, s, text, 1);
        }
    };
    show(pavilionTierIndex, x1 + w / 4, true);
    show(crownTierIndex, x1 + 3 * w / 4, false);
}

void MastView::drawSplitTexts()
{
    if (!splitCheckbox->checked)
        return;
    const float x1 = panelRect.x1, y1 = panelRect.y1, w = panelRect.x2 - panelRect.x1;
    const float m = uiMargin, s = uiSmallTextSize, B = uiButtonHeight;
    drawText(x1 + w / 4, y1 + B + m, s, "Pavilion", 1);
    drawText(x1 + 3 * w / 4, y1 + B + m, s, "Crown", 1);
    // Unlocked, the edit fields show the teeth themselves and no text is needed in their place.
    if (!lockSymmetryCheckbox->checked)
        return;
    // Without a radial symmetry above 1 the sliders cannot move: their steps (0) are shown.
    const int k = lockedTeethPerStep();
    UIPrecisionSlider* sliders[2] = {pavilionRotateSlider, crownRotateSlider};
    for (int i = 0; i < 2; ++i)
        drawText(x1 + (i == 0 ? 1 : 3) * w / 4, buttonRowBottom() - m, s,
                 lockedRotationText(sliders[i]->getValue(), k).c_str(), 1);
}

// Reports the visible buttons, checkboxes and angle field under labels of their own. Four buttons
// share the caption "fine", so their labels name the slider they belong to.
void MastView::addRectsForTests()
{
    if (!testRectsEnabled())
        return;
    const auto add = [](const UIImageSelector* b, const char* label) {
        if (b->visible)
            addTestRect(b->cx - b->halfWidth, b->cy - b->halfHeight, b->cx + b->halfWidth, b->cy + b->halfHeight,
                        label);
    };
    add(mainButton, mode == MAST_MODE_CUT ? "CUT" : "APPLY");
    add(pavilionButton, "Pavilion");
    add(crownButton, "Crown");
    add(angleFineButton, "angle fine");
    add(depthFineButton, "depth fine");
    add(jumpButton, "jump");
    add(meetButton, "+meet");
    add(resetButton, resetCaption(mode, session_.recutting()));
    add(pavilionTangentFineButton, "pavilion fine");
    add(crownTangentFineButton, "crown fine");
    for (const auto& [c, label] : {std::pair<const UIPropertyCheckbox*, const char*> {splitCheckbox, "Split P - C"},
                                   {lockSymmetryCheckbox, "Lock sym."},
                                   {nearestIndexCheckbox, "Nearest index"}})
        if (c->visible)
            addTestRect(c->rowRect.x1, c->rowRect.y1, c->rowRect.x2, c->rowRect.y2, label);
    if (angleField->visible) {
        const UIRect& r = angleField->rect;
        addTestRect(r.x1, r.y1, r.x2, r.y2, "angle field");
    }
}
