#pragma once
// The cutting assistant (Tools > "Cutting Assistant"): walks the cutter through the current
// design tier by tier and facet by facet in the order of the instructions. A private copy of the
// design shows the stone after the steps done so far, on a dop for the side being cut; the
// header gives the current tier's name, angle and index; six buttons step (screens/CuttingSteps.h);
// the list below holds every instruction row with the current one highlighted.
//
// Pointer:
//   press in the title bar   drags the window (see DialogWindow)
//   press in the preview     turns it while held: 10 units down add 7.5° about x, 10 units
//                            right take 7.5° about z in the pavilion view, add them otherwise
//   press on a row           that tier shown whole; the row is held for a drag
//   move > 5 units           a held row's drag starts: the modified flag, one undo snapshot; the
//                            drop place follows among the rows of the row's own side
//   release                  a row drag reorders the design's tiers
//   wheel over the list      scrolls 0.05 of its range a notch
// The current design changes only by that reordering. UI thread only.
#include <vector>

#include "core/model/Design.h"
#include "core/model/Mutex.h"
#include "screens/CuttingSteps.h"
#include "screens/InstructionRow.h"
#include "ui/UIWindowedDialog.h"

class UIImageSelector;
class UIVerticalScrollbar;

// The dop's mesh: a cylinder's side as a triangle strip and its end disc as a fan.
constexpr int DOP_SIDES = 24;
constexpr int DOP_STRIP_VERTICES = 2 * DOP_SIDES + 2;
constexpr int DOP_FAN_VERTICES = DOP_SIDES + 2;
constexpr float DOP_RADIUS = 0.4f;
constexpr float DOP_LENGTH = 5.0f;

class EditSession;
class InstructionsView;

class UICuttingAssistant : public UIWindowedDialog {
public:
    // The session holds the undo ring and the re-cut; the list is the main screen's instructions
    // view, whose rows the assistant copies and rebuilds.
    UICuttingAssistant(UIControl* listener, EditSession& session, InstructionsView& list);
    ~UICuttingAssistant() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void onWheel(int notches, float x, float y) override;
    // After an undo, redo or load: the rows built again and the steps back to Begin.
    void onDesignChanged() override;
    void draw() override;
    // Starts at Begin with the instructions' rows.
    void show() override;

    // The rows replaced by the instructions' freshly built ones; the step stays.
    void replaceRows();
    // s clamped to -1..rows, f stored, the preview rebuilt.
    void gotoStep(int s, int f);
    // The private design: the tiers of the rows before the current one, the current tier's
    // facets up to the current one as pending cuts.
    void rebuildPreview();
    // The pressed row's tier moved to the drop place in the current design.
    void reorderTiers();
    // The window, the preview, header and list rectangles and the buttons for the canvas.
    void layout();

    void drawPreview();
    void drawHeader();
    void drawStepList();
    // Draws a row with its top-left at (x, y) and returns how far the list advances.
    float drawStepRow(InstructionRow& row, int index, float x, float y);

    // Whether the preview shows the pavilion side (the current tier, or the first one to come).
    bool pavilionView() const;
    int rowCount() const { return int(rows.size()); }

    int32_t pointerMode = 0; // 1 while turning the preview
    float lastTurnX = 0, lastTurnY = 0;
    float angleX = -90, angleZ = 0; // degrees, 0..360 once turned
    float viewHalfHeight = 1.5f;
    int32_t step = -1, facet = -1;
    float pressPointX = 0, pressPointY = 0;
    UIRect dialogRect, titleRect, previewRect, headerRect, listRect;
    // Row drag.
    uint8_t rowDragStarted = 0;
    int32_t pressedRow = -1;
    float grabX = 0, grabY = 0;
    int32_t pressedSide = 0;
    int32_t dropRow = -1;
    uint8_t dropAfter = 0;
    UIImageSelector* stepButtons[6] = {};
    UIVerticalScrollbar* scrollbar = nullptr;
    float scrollOffset = 0;
    float scrollableHeight = 0;
    std::vector<InstructionRow> rows;
    float dopStrip[DOP_STRIP_VERTICES * 3] = {};
    float dopStripNormals[DOP_STRIP_VERTICES * 3] = {};
    float dopFan[DOP_FAN_VERTICES * 3] = {};
    Design preview;
    Mutex lock;

protected:
    // The preview, the rows and the list take presses on the body.
    bool takesBodyPresses() const override { return true; }
    void onBodyTouchDown(int pointer, float x, float y) override;
    void onBodyTouchMove(int pointer, float x, float y) override;
    void onBodyTouchUp(int pointer, float x, float y) override;

private:
    void buildDop();
    // The rows of the instructions without the tiers that exist only in a preview; the design's
    // tier count they were built for.
    void copyRows();
    // Copies the rows again when the design's tier count is no longer theirs.
    void refreshStaleRows();
    // The row's tier in the current design, or null when the design has no such tier.
    const Tier* rowTier(int row) const;
    std::vector<int> facetCounts() const;
    int rowAtPoint(float x, float y) const;
    void startRowDrag();
    void updateDropPlace(float y);
    void turnPreview(float x, float y);
    void drawStepIcons();
    void drawDop();

    size_t rowsTierCount_ = 0;
    EditSession& session_;
    InstructionsView& list_;
};

// The title and the step buttons' captions.
constexpr const char* CUTTING_ASSISTANT_TITLE = "Cutting Assistant";
extern const char* const STEP_BUTTON_CAPTIONS[6];
