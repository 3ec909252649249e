/*
 * Shows which gear the current design has, previews what another would do to its facets, and
 * rewrites the design only when OK is pressed. Every path to a tooth count goes through
 * gearForChoice(), so the report, the texts and the change agree on the same held number. A list
 * or field event recounts the off-tooth facets into reportText and wouldRemap; the next draw()
 * lays the window out again and shows or hides the two remap boxes from that flag. OK then applies
 * the gear under the design's lock, rebuilds the stone and writes the settings, before the dialog
 * closes.
 */
#include "screens/UIIndexWheelDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry/CutCalculator.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "ui/BitmapFont.h"
#include "ui/DocumentState.h"
#include "ui/EditSession.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetDrawing.h"

namespace {

// Entry i is the caption of GEAR_TEETH[i], so both arrays must change together: entry 7 reads "96"
// and gives 96 teeth. The last entry, "Custom...", has no tooth count here, hence the second array
// is one shorter.
const char* const GEAR_ENTRIES[GEAR_CHOICE_COUNT] = {"32", "64", "72",  "77",  "80",       "84",
                                                     "88", "96", "120", "360", "Custom..."};
const int GEAR_TEETH[GEAR_CHOICE_COUNT - 1] = {32, 64, 72, 77, 80, 84, 88, 96, 120, 360};

constexpr int MIN_CUSTOM_GEAR = 24;
constexpr int MAX_CUSTOM_GEAR = 360;

// The 1 by 1 size at the origin only lasts until layout() gives the button its place. The caller
// owns the button; the destructor deletes it.
UIImageSelector* makeTextButton(UIControl* owner, const char* caption)
{
    auto* button = new UIImageSelector(owner, 0, 0, 1, 1);
    button->setCaption(caption, uiMediumTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return button;
}

// Gives 0 without a design, which matches no entry because gearForChoice() never returns less than
// 24.
int designGear() { return currentDesign ? currentDesign->gear : 0; }

void addRect(const UIRect& r, const char* label) { addTestRect(r.x1, r.y1, r.x2, r.y2, label); }

} // namespace

UIIndexWheelDialog::UIIndexWheelDialog(UIControl* listener) : UIWindowedDialog(listener)
{
    closeButton->visible = 0;
    gearList = new UIPropertyList(this, "New index gear");
    gearList->colourIndex = THEME_DIALOG_TEXT;
    for (const char* entry : GEAR_ENTRIES)
        gearList->addEntry(entry);
    customField = new UINumericEdit(this);
    customField->flags = 0;
    // Copied through "%s" so that "%.0f" arrives as text; used directly as the format it would ask
    // for a number argument.
    std::snprintf(customField->format, sizeof customField->format, "%s", "%.0f");
    customField->visible = 0;
    // The stored count is not range-checked here; gearForChoice() holds it within 24..360 whenever
    // it is used.
    customField->value = float(appConfig ? appConfig->getInt("CUSTOM_GEAR", CUSTOM_GEAR_DEFAULT) : CUSTOM_GEAR_DEFAULT);
    defaultBox = new UIPropertyCheckbox(this, nullptr, "Set as default for new designs");
    defaultBox->colourIndex = THEME_LABEL;
    // Both boxes join remapGroup as alternatives, with keeping the index as the first choice.
    // show() leaves them alone, so the last choice stays from one opening to the next.
    keepBox = new UIPropertyCheckbox(this, &remapGroup, "Keep fractional index");
    keepBox->checked = 1;
    roundBox = new UIPropertyCheckbox(this, &remapGroup, "Round to nearest index");
    cancelButton = makeTextButton(this, "Cancel");
    okButton = makeTextButton(this, "OK");
    for (UIControl* child :
         {static_cast<UIControl*>(gearList), static_cast<UIControl*>(customField), static_cast<UIControl*>(defaultBox),
          static_cast<UIControl*>(keepBox), static_cast<UIControl*>(roundBox), static_cast<UIControl*>(cancelButton),
          static_cast<UIControl*>(okButton)})
        addChild(child);
}

UIIndexWheelDialog::~UIIndexWheelDialog()
{
    delete okButton;
    delete cancelButton;
    delete roundBox;
    delete keepBox;
    delete defaultBox;
    delete customField;
    delete gearList;
}

int UIIndexWheelDialog::gearForChoice(int entry) const
{
    if (entry >= 0 && entry < GEAR_CHOICE_CUSTOM)
        return GEAR_TEETH[entry];
    // Held within the range as a float first, so that no typed count overflows an int.
    const float v = std::trunc(customField->getValue());
    // Written as a negated comparison so that a NaN also ends at the minimum. The fraction is
    // already cut off: 24.7 gives 24, 23.9 becomes 23 and is raised to 24, and 400 is held at 360
    // by the next line.
    if (!(v > float(MIN_CUSTOM_GEAR - 1)))
        return MIN_CUSTOM_GEAR;
    return v > float(MAX_CUSTOM_GEAR) ? MAX_CUSTOM_GEAR : int(v);
}

void UIIndexWheelDialog::show()
{
    // The canvas may have had its size only after the dialog was made: the first opening
    // centres it on the canvas as it is; later ones keep where it was left.
    frame.centreOnce();
    // Cleared at each opening, so making a gear the default takes a fresh tick every time.
    defaultBox->checked = 0;
    const int current = designGear();
    int match = -1;
    for (int i = 0; i < GEAR_CHOICE_COUNT; ++i) {
        const int g = gearForChoice(i);
        // The loop does not stop at a match, so a later one wins: when the custom field holds the
        // design's own count, "Custom..." is chosen even if that count is also a listed gear.
        if (g == current)
            match = i;
        int32_t count = 0;
        float mean = 0;
        countOffGearFacets(g, count, mean);
        PropertyListEntry& entry = gearList->entries[std::size_t(i)];
        // Set both ways, since a mark from the last opening must go when the gear now fits the
        // facets.
        entry.ownColour = count > 0 ? 1 : 0;
        if (count > 0)
            entry.colourIndex = THEME_WARNING;
    }
    if (match < 0 || match == GEAR_CHOICE_CUSTOM) {
        gearList->selectedIndex = GEAR_CHOICE_CUSTOM;
        customField->value = float(current);
        customField->valid = true;
        // The custom field has just taken the design's own gear, so a warning computed from its
        // earlier value no longer applies to this entry.
        gearList->entries[GEAR_CHOICE_CUSTOM].ownColour = 0;
    } else {
        gearList->selectedIndex = match;
    }
    customField->visible = gearList->selectedIndex == GEAR_CHOICE_CUSTOM ? 1 : 0;
    // The report belongs to this design and this choice, not to the last opening.
    describeConversion();
    layout();
    UIDialog::show();
}

void UIIndexWheelDialog::describeConversion()
{
    const int g = gearForChoice(gearList->selectedIndex);
    int32_t count = 0;
    float mean = 0;
    countOffGearFacets(g, count, mean);
    int facets = 0;
    if (currentDesign) {
        const DesignMetrics& m = currentDesign->metrics;
        facets = m.pavilionFacetCount + m.girdleFacetCount + m.crownFacetCount;
    }
    // The three parts, divided by '|', travel as one string to drawTextLines(). Without a design
    // the facet total is 0.
    std::snprintf(reportText, sizeof reportText,
                  "Conversion to %d index gear|would remap %d of %d facets|with an average index error of %.01f", g,
                  count, facets, double(mean));
    wouldRemap = count != 0;
}

// A custom count is remembered even when it equals the design's gear, while the edit, the rounding
// and the rebuild happen only on a real change, so pressing OK on the same gear adds no undo step.
void UIIndexWheelDialog::applyGear()
{
    const int g = gearForChoice(gearList->selectedIndex);
    if (gearList->selectedIndex == GEAR_CHOICE_CUSTOM && appConfig)
        appConfig->setInt("CUSTOM_GEAR", g);
    if (currentDesign && g != currentDesign->gear) {
        // The edit must begin before the gear is touched, so that it starts from the old design.
        if (session)
            session->beginDesignEdit();
        {
            MutexGuard guard(currentDesign->lock);
            currentDesign->gear = g;
            // The scratch design is refreshed under the same guard as the gear, so it takes over
            // the new count.
            currentDesign->getScratch().copyFrom(*currentDesign);
        }
        if (roundBox->checked) {
            MutexGuard guard(currentDesign->lock);
            const double step = 360.0 / g;
            for (Tier& tier : currentDesign->tiers)
                for (Facet& facet : tier.facets) {
                    // Rounds to the nearest tooth, halves up. From 96 to 64 teeth the step is
                    // 5.625°: a facet at 3.75° gives 0.667 + 0.5 = 1.167, cut to 1, and moves to
                    // 5.625°.
                    facet.indexAngle = std::trunc(facet.indexAngle / step + 0.5) * step;
                    // The normal is derived from both angles and would still point the old way if
                    // only indexAngle changed.
                    anglesToNormal(tier.angle, facet.indexAngle, facet.normal);
                }
        }
        // Both guards have ended by here; the stone is rebuilt from the changed cuts first, then
        // the calculator updates.
        currentDesign->rebuildFromCutsLocked(true);
        if (currentCutCalculator)
            currentCutCalculator->update();
    }
    if (defaultBox->checked && appConfig)
        appConfig->setInt("INDEXGEAR", g);
}

bool UIIndexWheelDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == cancelButton) {
        close();
    } else if (sender == gearList) {
        customField->visible = gearList->selectedIndex == GEAR_CHOICE_CUSTOM ? 1 : 0;
        describeConversion();
    } else if (sender == customField) {
        describeConversion();
    } else if (sender == okButton) {
        applyGear();
        close();
    } else if (sender == closeButton) {
        return UIDialog::onEvent(sender, code, value);
    }
    return true;
}

void UIIndexWheelDialog::layout()
{
    const float rowUnit = uiRowUnit;
    const float w = std::min(12 * rowUnit, CANVAS_WIDTH), h = 16 * rowUnit;
    frame.layout(w / 2, h / 2);
    const UIRect& win = frame.window;
    const float buttonY = win.y1 + 0.92f * h;
    // The width of w / 4 is repeated as w / 8 to each side in draw()'s test rectangles, so change
    // them together.
    cancelButton->setGeometry(win.x1 + uiButtonHeight, buttonY, w / 4, uiButtonHeight);
    okButton->setGeometry(win.x2 - uiButtonHeight, buttonY, w / 4, uiButtonHeight);
    for (UIImageSelector* button : {cancelButton, okButton}) {
        button->tint = themePalette[THEME_BUTTON_FACE];
        button->captionSize = uiMediumTextSize;
        button->captionColour = themePalette[THEME_BUTTON_CAPTION];
    }
    const float rowTop = win.y1 + 0.135f * h;
    customField->rect.set(win.x1 + 0.6f * w, rowTop + rowUnit, win.x2 - 0.05f * w, rowTop + 2 * rowUnit);
    customField->textSize = uiMediumTextSize;
    // The rows place themselves where they are drawn; their places are known before the first draw.
    const float rowX = win.x1 + 0.025f * w;
    // These fractions must match the drawAt() call for the list in draw(), or the places before
    // and after the first draw would differ.
    gearList->rowRect.set(rowX, rowTop, rowX + 0.4f * w, rowTop + 2 * rowUnit);
    gearList->boxRect.set(rowX + 0.2f * rowUnit, rowTop + rowUnit, rowX + 0.4f * w - 0.2f * rowUnit,
                          rowTop + 2 * rowUnit);
    keepBox->visible = roundBox->visible = wouldRemap ? 1 : 0;
}

void UIIndexWheelDialog::drawTexts()
{
    const UIRect& win = frame.window;
    const float w = win.width(), h = win.height(), m = uiMargin, ms = uiMediumTextSize;
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(win.x1 + 2 * m, win.y1 + uiTextSize / 2 - m, uiTextSize, "Change index gear", 0);
    setFontColour(themePalette[THEME_DIALOG_TEXT]);
    drawText(win.x1 + 0.025f * w + m, win.y1 + 0.375f * h + m, ms, "Information", 0);
    resetFontColour();
    fillRect(win.x1 + 0.025f * w + m, win.y1 + 0.435f * h, win.x2 - 0.025f * w - m, win.y1 + 0.61f * h,
             themePalette[THEME_HEADER]);
    // For the gear the design already has there is no conversion to report, so the panel stays
    // empty.
    if (gearForChoice(gearList->selectedIndex) != designGear()) {
        setFontColour(themePalette[THEME_DIALOG_TEXT]);
        if (uiFont)
            uiFont->drawTextLines(win.x1 + 0.025f * w + 2 * m, win.y1 + 0.44f * h + m, ms, reportText, 0);
        resetFontColour();
    }
    if (customField->visible) {
        setFontColour(themePalette[THEME_DIALOG_TEXT]);
        drawText(win.x1 + 0.6f * w, win.y1 + 0.1375f * h + uiRowUnit - ms, ms, "# of teeth", 0);
        resetFontColour();
    }
}

void UIIndexWheelDialog::draw()
{
    // Laid out first because everything below reads frame.window, and because the remap boxes take
    // their visibility from wouldRemap there.
    layout();
    frame.drawFrame(coveredRoot);
    const UIRect& win = frame.window;
    const float w = win.width(), h = win.height();
    const float rowX = win.x1 + 0.025f * w;
    drawTexts();
    defaultBox->drawAt(rowX, win.y1 + 0.26f * h, 0.66f * w);
    if (wouldRemap) {
        keepBox->drawAt(rowX, win.y1 + 0.635f * h, 0.66f * w);
        roundBox->drawAt(rowX, win.y1 + 0.725f * h, 0.66f * w);
    }
    gearList->drawAt(rowX, win.y1 + 0.135f * h, 0.4f * w);
    UIDialog::draw();
    if (testRectsEnabled()) {
        addRect(gearList->boxRect, "New index gear");
        addRect(customField->rect, "# of teeth");
        addRect(defaultBox->rowRect, "Set as default for new designs");
        if (wouldRemap) {
            addRect(keepBox->rowRect, "Keep fractional index");
            addRect(roundBox->rowRect, "Round to nearest index");
        }
        const float hw = w / 8, hh = uiButtonHeight / 2;
        addTestRect(cancelButton->cx - hw, cancelButton->cy - hh, cancelButton->cx + hw, cancelButton->cy + hh,
                    "Cancel");
        addTestRect(okButton->cx - hw, okButton->cy - hh, okButton->cx + hw, okButton->cy + hh, "OK");
    }
}
