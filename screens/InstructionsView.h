#pragma once
// The instructions list on the left of the main screen: the cutting instructions under the
// headings "Pavilion" and "Crown", with a tier's selection, reordering by dragging or buttons,
// re-cut, hide, delete, frost, preform and the tier's note. A tap on a heading chooses the side
// the next cut goes to. While a newer version is known, a banner under the list offers it.
//
// Pointer (the list itself; its buttons, note field and scrollbar take their own presses):
//   press on a heading    the cut calculator's side becomes that heading's
//   press on a row        selects it, or deselects the selected one; a double tap re-cuts the tier;
//                         the row is held for a drag (not while the list is read-only or a cut
//                         preview holds new facets)
//   move > 5 units        the drag begins: one undo snapshot, the held row selected; the drop
//                         place follows the pointer among the rows of the held row's side
//   release               a drag drops the tier there
// The list is read-only (no selection, command or drag) in the mast panel's modes 2, 5 and 6,
// whose rows come from the tool's preview. UI thread only.
#include <memory>

#include "screens/InstructionBuilder.h"
#include "ui/DoubleTapDetector.h"
#include "ui/RectTransition.h"
#include "ui/UIControlCollection.h"

class EditSession;
struct ScreenViews;
class UIClickRect;
class UIEditCtrl;
class UIImageSelector;
class UIPropertySlider;
class UIVerticalScrollbar;

enum TierButton : int {
    TIER_BUTTON_EDIT = 0,
    TIER_BUTTON_MOVE_UP = 1,
    TIER_BUTTON_MOVE_DOWN = 2,
    TIER_BUTTON_SHOW_HIDE = 3,
    TIER_BUTTON_DELETE = 4,
    TIER_BUTTON_PREFORM = 5,
    TIER_BUTTON_FROSTED = 6,
    TIER_BUTTON_MORE = 7,
    TIER_BUTTON_COUNT = 8,
};

// The setting that puts a frost slider (0..100 %) in place of the "Frosted" button; read when the
// list is built.
constexpr const char* ENABLE_FROSTING_SLIDER = "ENABLE_FROSTING_SLIDER";

// The texts that open the game when committed as a note (compared without regard to case).
constexpr const char* NOTE_GAME_WORDS[2] = {"homehomeenterentertabalttabaltqz", "hheetataqz"};

class InstructionsView : public UIControlCollection, public InstructionBuilder {
public:
    // The listener is the main screen, which hears the expand button's EVENT_TOGGLE_EXPAND.
    // The session holds the undo ring and the re-cut the list's tier commands begin. Of its
    // neighbours (`views`): the mast panel (its mode, and the sliders a re-cut sets), the index
    // wheel (set up for a re-cut tier) and the main view (the game's words).
    InstructionsView(UIControl* listener, EditSession& session, const ScreenViews& views);
    ~InstructionsView() override;

    // The rows of currentDesign for the mast panel's mode, for the list as it is now.
    void rebuild();
    // Back to the start: visible, not scrolled, not expanded, interactive, no rows, no selection.
    void reset();
    // The list rectangle from the metrics (and the banner's row while a newer version is known).
    void layout();
    // Starts the animated change to the expanded (or normal) list.
    void startLayoutTransition(bool expand);

    void selectTier(int tierIndex);
    void selectRow(int row);
    void editTier();
    void moveTierUp();
    void moveTierDown();
    void dropRow();
    void deleteTier();

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    void draw() override;
    // Draws one row with its top-left at (x, y) and returns its height; stores its rect.
    float drawRow(InstructionRow& row, float x, float y, float alpha);

    // The selected row's tier in currentDesign, or -1 (none selected, or an index the design no
    // longer has).
    int selectedTierIndex() const;
    // The heading bands' height and a row's, from the metrics.
    static float headingHeight();

    UIImageSelector* expandButton = nullptr;
    bool expanded = false;
    // The change between the normal and the expanded rectangle.
    RectTransition layoutChange;
    int selectedRow = -1;
    bool interactive = true;
    UIEditCtrl* noteField = nullptr;
    UIVerticalScrollbar* scrollbar = nullptr;
    float scrollOffset = 0;
    float maxScroll = 0;
    UIClickRect* tierButtons[TIER_BUTTON_COUNT] = {};
    float buttonPanelOffset = 0;
    // Where the button panel slides to: in while a row is selected, out otherwise (canvas units).
    float buttonPanelTarget() const;
    UIClickRect* updateBanner = nullptr;
    // Only with ENABLE_FROSTING_SLIDER: drawn over the seventh button, which then has no caption
    // and is disabled. Null otherwise.
    UIPropertySlider* frostSlider = nullptr;
    UIRect pavilionHeadingRect, crownHeadingRect;

    // Drag state.
    int pressedRow = -1;
    int pressedSide = 0;
    bool dragging = false;
    int dropTarget = -1;
    bool dropAfter = false;
    float lastX = 0, lastY = 0;
    float grabX = 0, grabY = 0;
    DoubleTapDetector doubleTap;

private:
    // The mast panel's mode (`MastMode`); the cut mode while there is no panel.
    int mastMode() const;
    void clearSelection();
    // interactive from the mast panel's mode; entering a tool mode clears the selection.
    void followMastMode();
    bool previewHoldsNewFacets() const;
    bool updateShown() const;
    int rowAt(float x, float y) const;
    void beginDrag();
    void updateDropTarget(float y);
    void moveTier(int direction);
    void toggleVisible();
    void togglePreform();
    void toggleFrosted();
    void setTierFrosting(float frosting);
    void drawFrostSlider();
    void commitNote();
    void placeChildren();
    void drawHeading(const char* text, UIRect& band, float y, bool accent);
    void drawRows(float top);
    void drawButtons();
    void writeTestRects() const;

    int lastMastMode_ = 0;
    EditSession& session_;
    const ScreenViews& views_;
};

// The main screen's list (a member of MainView, which sets and clears this); null until then.
// Read only: for the program's wiring (app/), not for the other screens. UI thread only.
extern InstructionsView* const& instructionsView;
