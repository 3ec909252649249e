#pragma once
// The size and yield calculator ("Size / Yield Calculator", Tools menu): the current design's
// proportions turned into millimetres and a weight in carats. Every value follows from the width
// W and the design's ratios to it (DesignMetrics) and the specific gravity of a chosen material.
//
//   Length, Crown, Pavilion   W = value / (L/W, C/W or P/W); ignored while that ratio is 0
//   Width                     W = value
//   Height                    W = value / ((C+G+P)/W); ignored while that sum is 0
//   Girdle                    "%W": 0.2..20 % of W; "mm": that thickness, 0.002..0.2 of W
//   girdle unit list          "mm" shows the girdle's millimetres, "%W" its share of W
//   material list             the row's SG
//   Material SG               at least 0.1
//   Weight                    the width whose weight it is (at least 0.01 ct)
//   title bar                 drags the window (see UIWindowedDialog)
// An edit whose text still reads what the dialog wrote (a copy with Ctrl+C, a field entered and
// left) changes nothing: the stone is not re-sized from the rounded text. Neither does a field
// emptied or left with text that is no number: it shows its last value again once left (Enter on
// an empty field included), and every other field keeps its value meanwhile.
// A width below 0 counts as 0. A girdle in millimetres keeps its thickness while the size changes
// (girdleMm, as the user gave it; the Girdle edit shows the share a width allows, so a length
// typed digit by digit passes through widths that would clamp it), so the proportions change: the
// dialog then measures its private copy of the design rebuilt with that girdle. The current design is never changed. All lengths are millimetres.
// UI thread only.
#include <cstdint>

#include "core/model/Design.h"
#include "ui/UIWindowedDialog.h"

class RenderPanel;
class UINumericEdit;
class UIPropertyList;

// Entries of the girdle unit list.
constexpr int YIELD_GIRDLE_MM = 0;
constexpr int YIELD_GIRDLE_PERCENT = 1;

// Carats of a stone W millimetres wide: W x 0.1 is its width in centimetres, so that
// (W x 0.1)³ x Volume/W³ is its volume in cm³, times SG grams, times 5 carats.
double yieldWeightCarats(double widthMm, double specificGravity, double volumeOverW3);
// The width in centimetres of a stone of `carats` (the weight's formula solved, with the cube
// root of a pow by 0.3333333). Volume/W³ and SG must be above 0.
double yieldWidthCmForWeight(double carats, double specificGravity, double volumeOverW3);

// P/W over C/W; 0 for a stone without crown.
double yieldPOverC(const DesignMetrics& metrics);

class UIYieldCalculatorDialog : public UIWindowedDialog {
public:
    // `renderPanel` gives the refractive index that picks the material at each show.
    UIYieldCalculatorDialog(UIControl* listener, RenderPanel& renderPanel);
    ~UIYieldCalculatorDialog() override;

    // Takes the current design's measurements, the girdle in "%W", the length kept from the last
    // show (as if typed again) and the material of the render panel's index; then opens.
    void show() override;
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;

    // The private design rebuilt for the girdle (in "mm" and with girdleFromEdit: girdleMm at this
    // width), then every edit and the weight written for width W (mm); the
    // Height edit only with refreshHeight.
    void setWidth(double widthMm, bool refreshHeight, bool girdleFromEdit);
    // The Weight edit's carats (at least 0.01) turned into a width, in 3 passes.
    void solveWidthForWeight();

    // The window, the title bar and the rows for the current centre (every draw does it first).
    void layout();

    // The material's specific gravity as the weight uses it (the SG edit, at least 0.1).
    double specificGravity();

    UINumericEdit* lengthEdit = nullptr;
    UINumericEdit* widthEdit = nullptr;
    UINumericEdit* crownEdit = nullptr;
    UINumericEdit* pavilionEdit = nullptr;
    UINumericEdit* girdleEdit = nullptr;
    UIPropertyList* girdleUnitList = nullptr;
    UINumericEdit* heightEdit = nullptr;
    UIPropertyList* materialList = nullptr;
    UINumericEdit* sgEdit = nullptr;
    UINumericEdit* weightEdit = nullptr;

    // Set while the dialog writes its own edits, whose events it then ignores.
    uint8_t refreshing = 0;
    // YIELD_GIRDLE_MM or YIELD_GIRDLE_PERCENT, as last seen in the unit list.
    int32_t girdleUnit = YIELD_GIRDLE_PERCENT;
    // In "mm": the girdle's thickness (mm) as typed (held within 0.002..0.2 of the width it was
    // typed at) or as it stood when "mm" was chosen. Every width takes its share from it.
    double girdleMm = 0;
    // The current design as last rebuilt for a girdle; never drawn.
    Design privateDesign;
    // The ratios every value follows: the current design's at show, the private design's after
    // a girdle rebuild.
    DesignMetrics metrics;
    // The weight last computed (ct): the Weight edit keeps what the user types while editing.
    double weightCarats = 0;

    // The tops of the eight rows (canvas units), from the last layout.
    float rowTops[8] = {};
    // The edit of each row, top to bottom, and the value the dialog last wrote into it.
    UINumericEdit* rowEdits[8] = {};
    float writtenValues[8] = {};
    // Set while the row's edit is being typed into and holds no number; its end puts the written
    // value back.
    bool rowBlank[8] = {};

private:
    // W from a typed value and its ratio; false (the edit ignored) when the ratio is 0.
    bool widthFromRatio(UINumericEdit* edit, double ratio, bool refreshHeight);
    void girdleEdited();
    void girdleUnitChosen();
    void materialChosen();
    // The private design copied from the current one and, with a continuous girdle, rebuilt at
    // metrics.girdleOverW; its measurements then become the dialog's.
    void rebuildPrivateDesign();
    void writeEdit(UINumericEdit* edit, double value);
    // Records the value as written, then sets it (ignored by an edit being typed into).
    void putValue(UINumericEdit* edit, double value);
    // False when the edit still reads the text of the value last written (a Ctrl+C re-reads the
    // rounded text and reports it): its value is put back to the written one. Otherwise the new
    // value counts as written (the field shows it) and true.
    bool takesNewValue(UINumericEdit* edit);
    // True when the report of the row's edit is to be ignored because its text holds no number:
    // while typed into, nothing changes; when left (or entered empty, which the edit reads as 0)
    // it shows the value last written again.
    bool keepsLastValue(int row);
    void drawReadouts();
    void drawRowTexts();
    void addTestRects();

    RenderPanel& renderPanel_;
};
