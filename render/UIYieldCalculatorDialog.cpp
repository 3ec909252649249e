// The size and yield calculator: the weight and its solve, the edits' handling, layout and
// drawing.
#include "render/UIYieldCalculatorDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/draw/Draw2D.h"
#include "render/GemMaterial.h"
#include "ui/BitmapFont.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float START_LENGTH_MM = 10.0f;
constexpr float START_SPECIFIC_GRAVITY = 2.65f;
constexpr double MIN_SPECIFIC_GRAVITY = 0.1;
constexpr double MIN_WEIGHT_CT = 0.01;
// A girdle typed as a share of W: 0.2 .. 20 %; as millimetres: 0.002 .. 0.2 of W.
constexpr double MIN_GIRDLE_PERCENT = 0.2, MAX_GIRDLE_PERCENT = 20;
constexpr double MIN_GIRDLE_RATIO = 0.002, MAX_GIRDLE_RATIO = 0.2;
// The weight solve: passes, and with a girdle in millimetres the steps towards the target.
constexpr int WEIGHT_SOLVE_PASSES = 3;
constexpr int WEIGHT_SOLVE_STEPS = 300;
constexpr double WEIGHT_SOLVE_TOLERANCE_CT = 0.001;

const char* const ROW_LABELS[8] = {
    "Length:", "Width:", "Crown:", "Pavilion:", "Girdle:", "Height:", "Material SG:", "Weight:"};
// The rows' labels in scripted runs (ui/TestRects.h).
const char* const ROW_NAMES[8] = {"Yield:Length", "Yield:Width",  "Yield:Crown", "Yield:Pavilion",
                                  "Yield:Girdle", "Yield:Height", "Yield:SG",    "Yield:Weight"};
enum Row { ROW_LENGTH, ROW_WIDTH, ROW_CROWN, ROW_PAVILION, ROW_GIRDLE, ROW_HEIGHT, ROW_SG, ROW_WEIGHT };

void drawLabelText(float x, float y, float size, const char* text, int alignment)
{
    setFontColour(themePalette[THEME_LABEL]);
    drawText(x, y, size, text, alignment);
    resetFontColour();
}

void addRect(const UIRect& r, const char* label) { addTestRect(r.x1, r.y1, r.x2, r.y2, label); }

} // namespace

double yieldWeightCarats(double widthMm, double specificGravity, double volumeOverW3)
{
    const double widthCm = widthMm * 0.1;
    return 5 * specificGravity * widthCm * widthCm * widthCm * volumeOverW3;
}

double yieldWidthCmForWeight(double carats, double specificGravity, double volumeOverW3)
{
    const double volumeCm3 = carats * 0.2 / specificGravity;
    return std::pow(volumeCm3 / volumeOverW3, 0.3333333);
}

double yieldPOverC(const DesignMetrics& metrics) { return metrics.cOverW != 0 ? metrics.pOverW / metrics.cOverW : 0; }

// ---- Construction ----

UIYieldCalculatorDialog::UIYieldCalculatorDialog(UIControl* listener, RenderPanel& renderPanel)
    : UIWindowedDialog(listener), renderPanel_(renderPanel)
{
    const auto number = [this]() { return new UINumericEdit(this); };
    lengthEdit = number();
    widthEdit = number();
    crownEdit = number();
    pavilionEdit = number();
    girdleEdit = number();
    girdleUnitList = new UIPropertyList(this, "");
    girdleUnitList->addEntry("mm");
    girdleUnitList->addEntry("%W");
    girdleUnitList->selectedIndex = YIELD_GIRDLE_PERCENT;
    heightEdit = number();
    materialList = new UIPropertyList(this, "");
    for (const GemMaterial& material : GEM_MATERIALS)
        materialList->addEntry(material.name);
    sgEdit = number();
    weightEdit = number();
    sgEdit->value = START_SPECIFIC_GRAVITY;
    lengthEdit->value = START_LENGTH_MM;
    for (UIControl* child :
         std::initializer_list<UIControl*> {lengthEdit, widthEdit, crownEdit, pavilionEdit, girdleEdit, girdleUnitList,
                                            heightEdit, materialList, sgEdit, weightEdit})
        addChild(child);
    UINumericEdit* const rows[8] = {lengthEdit, widthEdit,  crownEdit, pavilionEdit,
                                    girdleEdit, heightEdit, sgEdit,    weightEdit};
    for (int row = 0; row < 8; ++row) {
        rowEdits[row] = rows[row];
        writtenValues[row] = rows[row]->value;
    }
}

UIYieldCalculatorDialog::~UIYieldCalculatorDialog()
{
    for (UIControl* child :
         std::initializer_list<UIControl*> {lengthEdit, widthEdit, crownEdit, pavilionEdit, girdleEdit, girdleUnitList,
                                            heightEdit, materialList, sgEdit, weightEdit})
        delete child;
}

// ---- Showing ----

void UIYieldCalculatorDialog::show()
{
    // Made before the window had its size: centred on the canvas it first opens on.
    frame.centreOnce();
    if (currentDesign) {
        MutexGuard guard(currentDesign->lock);
        privateDesign.copyFrom(*currentDesign);
        metrics = currentDesign->metrics;
    }
    girdleUnit = YIELD_GIRDLE_PERCENT;
    girdleUnitList->selectedIndex = YIELD_GIRDLE_PERCENT;
    writeEdit(girdleEdit, metrics.girdleOverW * 100);
    // The stone keeps the length it had at the last show.
    widthFromRatio(lengthEdit, metrics.lOverW, true);
    const int material = findGemMaterial(renderPanel_.getRefractiveIndex());
    if (material >= 0) {
        materialList->selectedIndex = material;
        materialChosen();
    }
    // Showing it again while it is open only refreshes it: it never covers itself.
    if (!open)
        UIDialog::show();
}

// ---- The edits ----

bool UIYieldCalculatorDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (refreshing)
        return true;
    for (int row = 0; row < 8; ++row)
        if (sender == rowEdits[row] && (keepsLastValue(row) || !takesNewValue(rowEdits[row])))
            return true;
    if (sender == closeButton) {
        close();
    } else if (sender == lengthEdit) {
        widthFromRatio(lengthEdit, metrics.lOverW, true);
    } else if (sender == crownEdit) {
        widthFromRatio(crownEdit, metrics.cOverW, true);
    } else if (sender == pavilionEdit) {
        widthFromRatio(pavilionEdit, metrics.pOverW, true);
    } else if (sender == widthEdit) {
        setWidth(std::max(0.0, double(widthEdit->getValue())), true, true);
    } else if (sender == heightEdit) {
        widthFromRatio(heightEdit, metrics.cOverW + metrics.girdleOverW + metrics.pOverW, false);
    } else if (sender == girdleEdit) {
        girdleEdited();
    } else if (sender == girdleUnitList) {
        girdleUnitChosen();
    } else if (sender == materialList) {
        materialChosen();
    } else if (sender == sgEdit) {
        if (sgEdit->getValue() < MIN_SPECIFIC_GRAVITY)
            writeEdit(sgEdit, MIN_SPECIFIC_GRAVITY);
        setWidth(widthEdit->getValue(), true, true);
    } else if (sender == weightEdit) {
        solveWidthForWeight();
    }
    return true;
}

// A ratio of 0 (a stone without crown, an empty design) gives no width: the edit is ignored and
// W kept rather than every value becoming inf or NaN.
bool UIYieldCalculatorDialog::widthFromRatio(UINumericEdit* edit, double ratio, bool refreshHeight)
{
    if (!(ratio > 0))
        return false;
    setWidth(std::max(0.0, edit->getValue() / ratio), refreshHeight, true);
    return true;
}

void UIYieldCalculatorDialog::girdleEdited()
{
    const double typed = girdleEdit->getValue();
    const double widthMm = widthEdit->getValue();
    if (girdleUnit == YIELD_GIRDLE_PERCENT) {
        metrics.girdleOverW = std::clamp(typed, MIN_GIRDLE_PERCENT, MAX_GIRDLE_PERCENT) / 100;
    } else if (widthMm > 0) {
        metrics.girdleOverW = std::clamp(typed / widthMm, MIN_GIRDLE_RATIO, MAX_GIRDLE_RATIO);
        girdleMm = metrics.girdleOverW * widthMm;
    } else {
        // No width to share: the thickness waits for one.
        girdleMm = typed;
    }
    // The ratio is set: taking it again would only repeat the clamp.
    setWidth(widthMm, true, false);
}

void UIYieldCalculatorDialog::girdleUnitChosen()
{
    const int unit = girdleUnitList->selectedIndex;
    if (unit == YIELD_GIRDLE_MM && girdleUnit != YIELD_GIRDLE_MM) {
        girdleMm = widthEdit->getValue() * metrics.girdleOverW;
        writeEdit(girdleEdit, girdleMm);
    }
    girdleUnit = unit;
    setWidth(widthEdit->getValue(), true, true);
}

void UIYieldCalculatorDialog::materialChosen()
{
    const int row = materialList->selectedIndex;
    if (row >= 0 && row < GEM_MATERIAL_COUNT)
        writeEdit(sgEdit, GEM_MATERIALS[row].specificGravity);
    setWidth(widthEdit->getValue(), true, true);
}

double UIYieldCalculatorDialog::specificGravity() { return std::max(MIN_SPECIFIC_GRAVITY, double(sgEdit->getValue())); }

void UIYieldCalculatorDialog::writeEdit(UINumericEdit* edit, double value)
{
    refreshing = 1;
    putValue(edit, value);
    refreshing = 0;
}

void UIYieldCalculatorDialog::putValue(UINumericEdit* edit, double value)
{
    for (int row = 0; row < 8; ++row)
        if (rowEdits[row] == edit)
            writtenValues[row] = float(value);
    edit->setValue(float(value));
}

// Every edit of the dialog shows two decimals (the edit's default format).
bool UIYieldCalculatorDialog::takesNewValue(UINumericEdit* edit)
{
    int row = 0;
    while (row < 8 && rowEdits[row] != edit)
        ++row;
    if (row == 8 || !edit->valid)
        return true;
    char written[NUMERIC_TEXT_CAPACITY], now[NUMERIC_TEXT_CAPACITY];
    std::snprintf(written, sizeof written, "%.02f", double(writtenValues[row]));
    if (edit->editing)
        std::snprintf(now, sizeof now, "%s", edit->typedText);
    else
        std::snprintf(now, sizeof now, "%.02f", double(edit->value));
    if (std::strcmp(written, now) != 0) {
        writtenValues[row] = edit->value;
        return true;
    }
    edit->value = writtenValues[row];
    return false;
}

bool UIYieldCalculatorDialog::keepsLastValue(int row)
{
    UINumericEdit* edit = rowEdits[row];
    if (edit->editing) {
        rowBlank[row] = !edit->valid;
        return rowBlank[row];
    }
    // Editing ended: on an emptied field Enter has made it a valid 0, leaving it keeps it invalid.
    if (!rowBlank[row] && edit->valid)
        return false;
    rowBlank[row] = false;
    edit->value = writtenValues[row];
    edit->valid = true;
    return true;
}

// ---- Width and weight ----

void UIYieldCalculatorDialog::setWidth(double widthMm, bool refreshHeight, bool girdleFromEdit)
{
    // A size is never negative (nor NaN, which would spread to every value).
    if (!(widthMm > 0))
        widthMm = 0;
    if (metrics.girdleOverW > 0) {
        // The girdle keeps its millimetres. Held like a typed one, so that a tiny width cannot
        // rebuild the stone with a huge girdle; at W 0 no share follows, and the last one stays.
        if (girdleUnit == YIELD_GIRDLE_MM && girdleFromEdit && widthMm > 0)
            metrics.girdleOverW = std::clamp(girdleMm / widthMm, MIN_GIRDLE_RATIO, MAX_GIRDLE_RATIO);
        rebuildPrivateDesign();
    }
    const DesignMetrics& m = metrics;
    refreshing = 1;
    putValue(lengthEdit, m.lOverW * widthMm);
    putValue(widthEdit, widthMm);
    putValue(crownEdit, m.cOverW * widthMm);
    putValue(pavilionEdit, m.pOverW * widthMm);
    putValue(girdleEdit, girdleUnit == YIELD_GIRDLE_MM ? m.girdleOverW * widthMm : m.girdleOverW * 100);
    if (refreshHeight)
        putValue(heightEdit, (m.pOverW + m.cOverW + m.girdleOverW) * widthMm);
    weightCarats = yieldWeightCarats(widthMm, specificGravity(), m.volumeOverW3);
    putValue(weightEdit, weightCarats);
    refreshing = 0;
}

void UIYieldCalculatorDialog::rebuildPrivateDesign()
{
    if (!currentDesign)
        return;
    const double ratio = metrics.girdleOverW;
    {
        MutexGuard guard(currentDesign->lock);
        privateDesign.copyFrom(*currentDesign);
    }
    if (privateDesign.hasContinuousGirdle()) {
        privateDesign.previewGirdleThickness(ratio);
        privateDesign.applyPreview();
    }
    // Without a continuous girdle the stone keeps its measured proportions, whatever was typed.
    metrics = privateDesign.metrics;
}

// With the girdle in "%W" the proportions do not depend on the size and one step of the formula
// is exact; in "mm" Volume/W³ follows the width, so the width is stepped by 0.001 mm until the
// weight is within 0.001 ct of the target.
void UIYieldCalculatorDialog::solveWidthForWeight()
{
    for (int pass = 0; pass < WEIGHT_SOLVE_PASSES; ++pass) {
        const double target = std::max(MIN_WEIGHT_CT, double(weightEdit->getValue()));
        // A stone without volume has no width for any weight: the edit is ignored.
        if (!(metrics.volumeOverW3 > 0))
            return;
        double widthCm = yieldWidthCmForWeight(target, specificGravity(), metrics.volumeOverW3);
        setWidth(widthCm * 10, true, true);
        if (girdleUnit != YIELD_GIRDLE_MM)
            continue;
        const auto solved = [&]() {
            if (metrics.volumeOverW3 > 0)
                widthCm = yieldWidthCmForWeight(target, specificGravity(), metrics.volumeOverW3);
        };
        solved();
        setWidth(widthCm * 10, true, true);
        for (int step = 0; step < WEIGHT_SOLVE_STEPS && std::fabs(weightCarats - target) > WEIGHT_SOLVE_TOLERANCE_CT;
             ++step) {
            if (weightCarats > target)
                setWidth((widthCm - 0.0001) * 10, true, true);
            else
                setWidth(widthCm * 10 + 0.001, true, true);
            solved();
        }
        setWidth(widthCm * 10, true, true);
    }
}

// ---- Layout and drawing ----

void UIYieldCalculatorDialog::layout()
{
    const float u = uiRowUnit, m = uiMargin;
    const float h = std::min(virtualHeight, 20 * u), w = std::min(CANVAS_WIDTH, 0.85f * h);
    layoutWindow(w, h);
    const UIRect& d = frame.window;
    const UIRect& t = frame.titleBar;
    const float pitch = (d.y2 - t.y2 - uiTinyTextSize - 3 * u - 2 * m) / 8.5f;
    const float editX = d.x1 + 0.333f * w;
    for (int row = 0; row < 8; ++row) {
        const float top = t.y2 + 4 * u + 2 * m + float(row) * pitch;
        rowTops[row] = top;
        UINumericEdit* edit = rowEdits[row];
        edit->textSize = uiSmallTextSize;
        if (row == ROW_SG)
            edit->rect.set(editX + 6 * u - m, top, editX + 7.8f * u + m, top + u);
        else
            edit->rect.set(editX, top, editX + 3 * u, top + u);
    }
    // The lists place their boxes where they are drawn; their places are known before that.
    const auto placeList = [u](UIPropertyList* list, float x, float top, float width) {
        list->rowRect.set(x, top - u, x + width, top + u);
        list->boxRect.set(x + 0.2f * u, top, x + width - 0.2f * u, top + u);
    };
    placeList(girdleUnitList, girdleEdit->rect.x2 + m, rowTops[ROW_GIRDLE], 3 * u);
    placeList(materialList, editX - m, rowTops[ROW_SG], 6 * u);
}

void UIYieldCalculatorDialog::drawReadouts()
{
    const UIRect& d = frame.window;
    const UIRect& t = frame.titleBar;
    const float u = uiRowUnit, m = uiMargin, s = uiMediumTextSize, w = d.width();
    const float left = d.x1 + 0.05f * w, right = d.x1 + 0.95f * w;
    const DesignMetrics& k = metrics;
    char text[64];
    const auto put = [&](float x, float y, int alignment, const char* format, double v) {
        std::snprintf(text, sizeof text, format, v);
        drawLabelText(x, y, s, text, alignment);
    };
    const float y = t.y2 + 3 * m;
    put(left, y, 0, "L/W: %.03f", k.lOverW);
    put(d.cx, y, 1, "P/W: %.03f", k.pOverW);
    put(right, y, 2, "C/W: %.03f", k.cOverW);
    put(left, y + u, 0, "P/C: %.03f", yieldPOverC(k));
    put(d.cx, y + u, 1, "T/W: %.03f", k.tOverW);
    put(right, y + u, 2, "U/W: %.03f", k.uOverW);
    // 0xB3: the font's superscript 3.
    std::snprintf(text, sizeof text, "Volume / W%c: %.03f", 0xB3, k.volumeOverW3);
    drawLabelText(left, y + 2 * u, s, text, 0);
    put(right, y + 2 * u, 2, "(C+G+P)/W: %.03f", k.hOverW);
    const RgbaColor& o = themePalette[THEME_OUTLINE];
    const float lineY = t.y2 + 4 * u - m;
    drawLine2D(d.x1, lineY, d.x2, lineY, o.r, o.g, o.b, o.a);
}

void UIYieldCalculatorDialog::drawRowTexts()
{
    const UIRect& d = frame.window;
    const float m = uiMargin, s = uiMediumTextSize;
    const float labelX = d.x1 + 0.333f * d.width() - 2 * m;
    for (int row = 0; row < 8; ++row)
        drawLabelText(labelX, rowTops[row] + 2, s, ROW_LABELS[row], 2);
    const auto unit = [&](UINumericEdit* edit, const char* text) {
        drawLabelText(edit->rect.x2 + m, edit->rect.y1 + 2, s, text, 0);
    };
    for (UINumericEdit* edit : {lengthEdit, widthEdit, crownEdit, pavilionEdit})
        unit(edit, "mm");
    unit(heightEdit, "mm   (C+P+G)");
    unit(weightEdit, "ct");
    girdleUnitList->drawAt(girdleUnitList->rowRect.x1, girdleUnitList->rowRect.y1, girdleUnitList->rowRect.width());
}

void UIYieldCalculatorDialog::draw()
{
    layout();
    frame.drawFrame(coveredRoot);
    drawReadouts();
    drawRowTexts();
    UIDialog::draw();
    const UIRect& d = frame.window;
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(d.x1 + 2 * uiMargin, d.y1 + uiTextSize / 2 - uiMargin, uiTextSize, "Size / Yield Calculator", 0);
    resetFontColour();
    // Last, so that its box lies above the rows around it.
    materialList->drawAt(materialList->rowRect.x1, materialList->rowRect.y1, materialList->rowRect.width());
    if (testRectsEnabled())
        addTestRects();
}

void UIYieldCalculatorDialog::addTestRects()
{
    for (int row = 0; row < 8; ++row)
        addRect(rowEdits[row]->rect, ROW_NAMES[row]);
    addRect(girdleUnitList->boxRect, "Yield:girdle unit");
    addRect(materialList->boxRect, "Yield:material");
    addRect(frame.titleBar, "Yield:title");
    const float hw = closeButton->halfWidth, hh = closeButton->halfHeight;
    addTestRect(closeButton->cx - hw, closeButton->cy - hh, closeButton->cx + hw, closeButton->cy + hh, "Yield:close");
}
