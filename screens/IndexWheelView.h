#pragma once
// The index wheel: the bar across the top of the main screen that says at which teeth of the
// index gear the next tier is cut. From left to right: the gear button (opens the index gear
// dialog), the Mode button (a menu "Symmetrical" / "Arbitrary"), then either three rollers
// (start index, "Symmetry", "Mirror") or, in Arbitrary mode, one text field of "-" separated
// teeth. It feeds the basic calculator (rotation, symmetry, mirror) or the arbitrary one (the
// list) and answers the calculators' and writers' questions through `IndexWheelSeam`.
//
// Rollers:
//   press         the roller's field takes the focus; the pointer drags that roller
//   drag          20 units a tooth (start), stepSpacing() a step (symmetry, mirror), leftward adds
//   wheel notch   the field under the pointer steps by one (away from the user adds)
//   typing        applied at every keystroke; symmetry and mirror beep and clamp when out of
//                 range; the start index folds into 1..G
//
// G is the current design's gear (a gear below 1 counts as `safeGearTeeth`). The wheel follows it
// at every draw. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry/GeometrySeams.h"
#include "ui/UIControlCollection.h"

class EditSession;
struct ScreenViews;
class UIClickRect;
class UIEditCtrl;
class UIIndexWheelDialog;
class UIMenu;
class UINumericEdit;
struct Tier;

enum IndexMode : int32_t { INDEX_MODE_SYMMETRICAL = 0, INDEX_MODE_ARBITRARY = 1 };

enum IndexDragField : int32_t {
    INDEX_DRAG_NONE = 0,
    INDEX_DRAG_START = 1,
    INDEX_DRAG_SYMMETRY = 2,
    INDEX_DRAG_MIRROR = 3,
};

constexpr int INDEX_WHEEL_POINTERS = 32;

class IndexWheelView;

// The wheel as the calculators and the design writers see it (`IndexWheelSeam`): its committed
// start index, symmetry and mirror and its arbitrary list.
class IndexWheelLink final : public IndexWheelSeam {
public:
    explicit IndexWheelLink(const IndexWheelView& wheel) : wheel(wheel) { }
    int startIndex() const override;
    int symmetry() const override;
    int mirror() const override;
    std::vector<int> indexList() const override;

private:
    const IndexWheelView& wheel;
};

class IndexWheelView : public UIControlCollection {
public:
    // The session holds the re-cut that the wheel's mode change follows; its gear dialog begins
    // its edits there. Of its neighbours (`views`) a change shows the lap plane in the design
    // view, a reset resets the mast panel's tool, and the arbitrary list asks the main view for
    // all the views.
    IndexWheelView(UIControl* listener, EditSession& session, const ScreenViews& views);
    ~IndexWheelView() override;

    // Back to a new design's settings: start G, symmetry 8, mirror 0, Symmetrical, empty list.
    void reset();
    // Symmetrical or Arbitrary; nothing when unchanged unless forced.
    void setMode(int newMode, bool force);
    // Sets the wheel up for a gear: its symmetry choices, then start G, symmetry 8, mirror 0.
    void setGear(int teeth);
    // Symmetry n (at least 1), its mirror limit, the mirror held within it.
    void setSymmetry(int n);
    // Gear, start index, symmetry and mirror of the current design (after a design is opened).
    void syncFromDesign();
    // Sets the wheel up to cut the tier again at its teeth: a symmetrical pattern when the
    // tier has one, else the list of its teeth. Always true; a tier without facets changes nothing.
    bool detectTierSymmetry(const Tier& tier);
    // Reads a "-" separated list of teeth and switches to Arbitrary mode.
    void parseIndexList(const char* text);
    // Shows the list (tooth 0 as G) and hands it to the arbitrary calculator.
    void setIndexList(const std::vector<int>& list);
    // x folded by whole multiples of G into (0, G]; 0 gives G.
    float wrapIndex(float x) const;
    // The rectangles of the bar (MainView::layout).
    void layout();
    // Its fields in the main screen's tab order: start, symmetry, mirror, list.
    std::vector<UIControl*> tabFields() const;
    // Canvas units between the numbers of the symmetry and mirror rollers, and of a drag that
    // steps them by one: 0.7 of the bar's height (34 pixels at UI scale 1, whatever the window's
    // width), so that the mirror's "±1" beside a current 0 stands whole inside its roller, which is
    // two bar heights wide.
    float stepSpacing() const;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    void draw() override;

    int32_t mode = INDEX_MODE_SYMMETRICAL;
    int32_t dragField[INDEX_WHEEL_POINTERS] = {};
    float lastPointerPos[INDEX_WHEEL_POINTERS][2] = {};
    int32_t gear = 1;
    // Running values while a pointer drags (f32) and the committed values (teeth).
    float startIndexDrag = 0;
    int32_t startIndex = 0;
    float symmetryDrag = 8;
    int32_t symmetry = 8;
    float mirrorDrag = 0;
    int32_t mirror = 0;
    std::vector<int32_t> symmetryChoices {1};
    int32_t maxSymmetry = 1;
    int32_t mirrorLimit = 0;
    // The arbitrary list as the calculator has it (tooth 0 as 0) and its whole text.
    std::vector<int> indexList;
    std::string indexListText;

    UIRect gearRect, modeRect, startRect, symmetryRect, mirrorRect, listRect;
    UIClickRect* gearButton = nullptr;
    UIClickRect* modeButton = nullptr;
    UIMenu* modeMenu = nullptr;
    UINumericEdit* startField = nullptr;
    UINumericEdit* symmetryField = nullptr;
    UINumericEdit* mirrorField = nullptr;
    UIEditCtrl* listField = nullptr;
    UIIndexWheelDialog* gearDialog = nullptr;
    // Installed as `IndexWheelSeam` while the wheel lives (app/AppSeams.cpp).
    IndexWheelLink link {*this};

private:
    int currentGear() const;
    // The mirror limit of the wheel's gear for a symmetry.
    int mirrorLimitFor(int n) const;
    // The field shows v (unless the user is editing it); `selected` shows it with all of it
    // selected, as during a drag of the roller.
    static void showValue(UINumericEdit* field, float v);
    static void showSelected(UINumericEdit* field, float v);
    // The basic calculator gets the wheel's rotation, symmetry and mirror, then one update.
    void sendAll();
    void sendRotation();
    void sendSymmetryAndMirror();
    void changed();
    void onStartTyped();
    // The whole number a symmetry or mirror field holds, beeping and held within [low, high]
    // when it lies outside; an empty field gives whenEmpty.
    static int typedStep(UINumericEdit& field, bool& emptyEdit, int low, int high, int whenEmpty);
    void onSymmetryTyped();
    void onMirrorTyped();
    void onModeChosen();
    // The list field's text for a list text: whole numbers only, within the field's capacity.
    void showListText();
    // The evenly spaced and mirrored-pair tests of detectTierSymmetry.
    bool takeEvenSpacing(const std::vector<int>& teeth);
    bool takeMirroredPairs(const std::vector<int>& teeth);
    void setSymmetricalValues(int start, int n, int mirrorTeeth);
    // The design view shows the lap plane and fades it out (after every change of an index value).
    void showLapPlane();

    void drawGearButton();
    void drawModeButton();
    void drawStartRoller();
    bool dragging(IndexDragField field) const;
    // The symmetry or mirror roller: the caption, the numbers first..last around the running
    // value, and the field at the current one.
    void drawStepRoller(const UIRect& r, const char* caption, int first, int last, int current, float running,
                        UINumericEdit* field, bool plusMinus);
    void drawSymmetryRoller();
    void drawMirrorRoller();
    void drawList();

    bool constructed = false;
    // A field whose last report left its text empty: the end of that editing counts as empty.
    bool symmetryEmpty = false, mirrorEmpty = false;
    // The text last put in the list field, so that an edit that leaves it as it is keeps the
    // whole list even when the field could not hold all of it.
    std::string listFieldShown;
    EditSession& session_;
    const ScreenViews& views_;
};

// The main screen's wheel (a member of MainView, which sets and clears this); null while no main
// view exists. Read only: for the program's wiring (app/), not for the other screens.
extern IndexWheelView* const& indexWheelView;
