// The instructions list: layout, selection, dragging, the tier commands, the note and the drawing.
//
// Sections: helpers; construction and layout; selection; pointer; tier commands; events; drawing.
#include "screens/InstructionsView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/geometry/CutCalculator.h"
#include "core/geometry/GeometrySeams.h"
#include "core/geometry/TierEdits.h"
#include "core/model/AngleConvention.h"
#include "core/model/StringUtil.h"
#include "core/settings/ConfigFile.h"
#include "platform/ShellRequests.h"
#include "platform/UpdateCheck.h"
#include "screens/IndexWheelView.h"
#include "screens/MastView.h"
#include "screens/ScreenViews.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/DocumentState.h"
#include "ui/EditSession.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertySlider.h"
#include "ui/UIVerticalScrollbar.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// ---- Helpers ----

const char* const TIER_BUTTON_CAPTIONS[TIER_BUTTON_COUNT] = {"Edit|Tier",   "Move|Up", "Move|Down", "Show/|Hide",
                                                             "Delete|Tier", "Preform", "Frosted",   "More..."};

// A press must move this far (canvas units, either axis) before it drags a row.
constexpr float DRAG_THRESHOLD = 5.0f;
// Handed to `doubleTap` in the constructor; onTouchDown asks that object about each press on a
// row.
constexpr float DOUBLE_TAP_TOLERANCE = 5.0f;
// Scroll per wheel notch, as a share of the whole scroll range.
constexpr float WHEEL_STEP = 0.05f;
// The button panel's animation speed: canvas units per second.
constexpr float BUTTON_PANEL_SPEED = 2000.0f;
// Put into a tier's id while a rebuild runs, so that the tier is found again.
constexpr int32_t REBUILD_MARK = 1 << 24;
// Upper bound in canvas units for a drawn name. drawRow takes the smaller of this and the room
// before the angle column, so a wide column does not lengthen the names.
constexpr float NAME_WIDTH_LIMIT = 40.0f;

// Palette entries of the list.
constexpr ThemeEntry COLOUR_PANEL = THEME_PANEL;
constexpr ThemeEntry COLOUR_ACCENT = THEME_ACCENT;
constexpr ThemeEntry COLOUR_FROST_MARK = THEME_ACCENT_ALPHA50;
constexpr ThemeEntry COLOUR_SELECTION = THEME_ACCENT_ALPHA30;
constexpr ThemeEntry COLOUR_ROW_AREA = THEME_OPTION_PANEL;
constexpr ThemeEntry COLOUR_FRAME = THEME_OUTLINE;
constexpr ThemeEntry COLOUR_HEADING = THEME_HEADER;
constexpr ThemeEntry COLOUR_HEADING_TEXT = THEME_LABEL;
constexpr ThemeEntry COLOUR_ROW_TEXT = THEME_LIST_TEXT;
constexpr ThemeEntry COLOUR_COLUMN_LINE = THEME_INSTRUCTIONS_COLOUR;
constexpr ThemeEntry COLOUR_BUTTON = THEME_BUTTON_FACE;
constexpr ThemeEntry COLOUR_BUTTON_CAPTION = THEME_BUTTON_CAPTION;
constexpr ThemeEntry COLOUR_BUTTON_CAPTION_LIT = THEME_BUTTON_CAPTION_LIT;

// Weighted luma of a colour with channels in 0..1. The weights add up to 1, so white gives 1, pure
// green 0.587 (bright) and pure red 0.299 (dark).
bool isBright(const RgbaColor& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.5f; }

// Looks at the panel colour on each call, so the title and the expand button's tint keep their
// contrast when the palette changes.
RgbaColor titleColour()
{
    return themePalette[isBright(themePalette[COLOUR_PANEL]) ? THEME_CLOSE_TINT_BRIGHT_PANEL
                                                             : THEME_CLOSE_TINT_DARK_PANEL];
}

// The colour is state of the shared font, so it is reset after the line; otherwise later text
// would inherit it. Without a font nothing is drawn.
void drawTextIn(float x, float y, float size, const char* text, const RgbaColor& colour)
{
    if (!uiFont)
        return;
    setFontColour(colour);
    uiFont->drawTextLine(x, y, text, size);
    resetFontColour();
}

// The text as it fits `room` units at uiSmallTextSize: whole, or cut at a character and ended with
// "..." (the font has no one-character ellipsis); empty where not even the dots fit.
std::string fittedText(const std::string& text, float room)
{
    const float s = uiSmallTextSize;
    if (!uiFont || uiFont->measureText(text.c_str(), s) <= room)
        return text;
    std::string cut = text;
    // Drops one character at a time and measures the rest together with the dots, so the longest
    // prefix that fits wins. The last round tries the dots alone, with `cut` already empty. If
    // even they are too wide, the loop ends and the empty string is returned.
    while (!cut.empty()) {
        cut.pop_back();
        if (uiFont->measureText((cut + "...").c_str(), s) <= room)
            return cut + "...";
    }
    return std::string();
}

// A text of a row fitted to its room, drawn with its top-left at (x, y).
ShownText drawShownText(float x, float y, const std::string& text, float room, const RgbaColor& colour)
{
    // The box returned belongs to the text as cut, not to the full text or its column: its width
    // is measured again after fitting, and its height is one uiSmallTextSize.
    ShownText shown;
    shown.text = fittedText(text, room);
    drawTextIn(x, y, uiSmallTextSize, shown.text.c_str(), colour);
    const float width = uiFont ? uiFont->measureText(shown.text.c_str(), uiSmallTextSize) : 0;
    shown.rect = UIRect(x, y, x + width, y + uiSmallTextSize);
    return shown;
}

// Uses the same numbers as InstructionRow::side: 0 for the pavilion side, 1 for the crown side.
int sideOfAngle(double tierAngleDeg) { return isPavilionSide(tierAngleDeg) ? 0 : 1; }

// Compares the whole text without regard to case, so a note that merely contains one of the words
// is still stored as a note.
bool isGameWord(const char* text)
{
    for (const char* word : NOTE_GAME_WORDS)
        if (strcasecmp(text, word) == 0)
            return true;
    return false;
}

void setModified() { seam<DocumentStateSeam>().setDesignModified(true); }

void requestRender() { seam<RenderRequestSeam>().requestRender(); }

// Null when the scratch has no tier at `index`; a negative index turns into a huge size_t and is
// refused by the same test. Needs a current design. The pointer goes stale as soon as the
// scratch's tier vector is changed.
Tier* scratchTier(int index)
{
    Design& s = currentDesign->getScratch();
    return size_t(index) < s.tiers.size() ? &s.tiers[size_t(index)] : nullptr;
}

} // namespace

// ---- Construction and layout ----

InstructionsView::InstructionsView(UIControl* listener, EditSession& session, const ScreenViews& views)
    : UIControlCollection(listener), session_(session), views_(views)
{
    // The order of the addChild calls matters: hitTest asks the children in this order and the
    // first hit takes the press. The destructor deletes every child, so each must be allocated
    // with new and added once.
    expandButton = new UIImageSelector(this, 0, 0, uiPanelHeaderHeight, uiPanelHeaderHeight);
    expandButton->setImage(ATLAS_EXPAND);
    addChild(expandButton);
    noteField = new UIEditCtrl(this);
    noteField->alignment = 1;
    noteField->visible = 0;
    addChild(noteField);
    scrollbar = new UIVerticalScrollbar(this);
    scrollbar->visible = 0;
    addChild(scrollbar);
    for (int j = 0; j < TIER_BUTTON_COUNT; ++j) {
        tierButtons[j] = new UIClickRect(this);
        tierButtons[j]->label = TIER_BUTTON_CAPTIONS[j];
        tierButtons[j]->visible = 0;
        addChild(tierButtons[j]);
    }
    // With the slider switched on, the seventh button stays as a face without caption and
    // drawFrostSlider lays the slider over its rectangle. The slider counts in whole percent from
    // 0 to 100, while facets hold a share from 0 to 1; onEvent and drawFrostSlider convert between
    // the two.
    if (appConfig && appConfig->getBool(ENABLE_FROSTING_SLIDER, false)) {
        UIClickRect* frosted = tierButtons[TIER_BUTTON_FROSTED];
        frosted->label = "";
        frosted->enabled = 0;
        frostSlider = new UIPropertySlider(this, "");
        frostSlider->maximum = 100;
        frostSlider->integerMode = 1; // shown as "%.0f"
        copyText(frostSlider->field->suffix, "%");
        frostSlider->visible = 0;
        addChild(frostSlider);
    }
    updateBanner = new UIClickRect(this);
    addChild(updateBanner);

    setAnglePrecision(appConfig ? appConfig->getInt(INSTRUCTION_ANGLE_PRECISION, DEFAULT_INSTRUCTION_ANGLE_PRECISION)
                                : DEFAULT_INSTRUCTION_ANGLE_PRECISION);
    doubleTap.tolerance = DOUBLE_TAP_TOLERANCE;
    // Must come after all children exist, because layout and placeChildren use the banner, the
    // expand button, the scrollbar and the tier buttons without a null test.
    layout();
}

InstructionsView::~InstructionsView()
{
    // The list owns its children. Clearing the vector afterwards leaves no dangling pointers for
    // the base class destructor, which runs next.
    for (UIControl* child : children)
        delete child;
    children.clear();
}

// Hands the list's present geometry to buildRows. Afterwards the rows' rectangles are zero until
// the next draw places them, so code that runs between the two can look rows up by tier index but
// not by position.
void InstructionsView::rebuild()
{
    InstructionListGeometry list;
    list.left = rect.x1;
    list.right = rect.x2;
    list.expanded = expanded;
    // This is the state drawRows left in the previous frame, so a scrollbar that appears or goes
    // away reaches the wrap width one frame later.
    list.scrollbarVisible = scrollbar->visible != 0;
    const DesignEditContext edit = session_.editContext();
    if (currentDesign)
        buildRows(*currentDesign, mastMode(), &edit, list, uiFont);
}

void InstructionsView::reset()
{
    visible = 1;
    scrollbar->setValue(0);
    scrollOffset = 0;
    expanded = false;
    interactive = true;
    layout();
    clearRows();
    selectedRow = -1;
    noteField->visible = 0;
}

bool InstructionsView::updateShown() const { return updateAvailable.load() != 0; }

// Jumps straight to the final rectangle, without animation; startLayoutTransition is the moving
// counterpart. While the update banner is shown, the list ends one uiRowUnit higher and the banner
// takes exactly that strip.
void InstructionsView::layout()
{
    const float x2 = (expanded ? uiRightColumnLeft : uiLeftColumnWidth) - uiMargin;
    float y2 = uiContentBottom;
    if (updateShown()) {
        y2 -= uiRowUnit;
        updateBanner->rect.set(uiMargin, y2, x2, y2 + uiRowUnit);
        updateBanner->visible = 1;
    } else {
        updateBanner->rect = UIRect();
        updateBanner->visible = 0;
    }
    rect.set(uiMargin, uiContentTop, x2, y2);
    // draw overwrites `rect` with layoutChange.current() in every frame, so the new rectangle has
    // to be handed over here too, or it would not last beyond the next draw.
    layoutChange.rest(rect);
    placeChildren();
}

void InstructionsView::startLayoutTransition(bool expand)
{
    // The flag changes at once while the rectangle follows frame by frame. From the next rebuild
    // on, the wrap width is therefore halved or restored, although the list is still on its way to
    // the new size.
    expanded = expand;
    // The bottom stays where layout put it, above the banner's row while there is one.
    const float y2 = uiContentBottom - (updateShown() ? uiRowUnit : 0);
    layoutChange.start(rect,
                       UIRect(uiMargin, uiContentTop, (expand ? uiRightColumnLeft : uiLeftColumnWidth) - uiMargin, y2));
}

void InstructionsView::placeChildren()
{
    const float h = uiPanelHeaderHeight;
    expandButton->setGeometry(rect.x2 - h / 2 - uiMargin / 2, rect.y1 + h / 2 + uiMargin / 2, h, h);
    scrollbar->rect.set(rect.x2 - uiSmallButtonSize - uiMargin, rect.y1 + h + 2 * uiMargin, rect.x2 - uiMargin,
                        rect.y2 - buttonPanelOffset - 1);
    scrollbar->trackWidth = uiSmallButtonSize;
    const float w = rect.width();
    const float top = rect.y2 - buttonPanelOffset;
    // Two rows of four buttons that fill the panel's width. With w = 400, button 5 is in column 1
    // of the second row: x from x1 + 100 to x1 + 200, y one uiButtonHeight below the panel's top.
    // The top rises with buttonPanelOffset, which makes the panel slide in from the list's lower
    // edge.
    for (int j = 0; j < TIER_BUTTON_COUNT; ++j) {
        UIClickRect* b = tierButtons[j];
        const float x = rect.x1 + float(j % 4) * w / 4;
        const float y = top + float(j / 4) * uiButtonHeight;
        b->rect.set(x, y, x + w / 4, y + uiButtonHeight);
        // With the panel away the buttons have no area.
        b->visible = buttonPanelOffset > 0 ? 1 : 0;
    }
    if (frostSlider)
        frostSlider->visible = buttonPanelOffset > 0 ? 1 : 0;
    // Keeps the banner attached to the list's lower edge and as wide as the list while the
    // rectangle is moving.
    if (updateShown())
        updateBanner->rect.set(rect.x1, rect.y2, rect.x2, rect.y2 + uiRowUnit);
}

float InstructionsView::headingHeight() { return uiMediumTextSize + uiMargin; }

// ---- Selection ----

int InstructionsView::mastMode() const { return views_.mast ? views_.mast->mode : int(MAST_MODE_CUT); }

// Has to run before `interactive` is relied on, which is why draw, onTouchDown and onEvent call it
// first or before their tests: the mast can change mode between two frames.
void InstructionsView::followMastMode()
{
    const int mode = mastMode();
    if (mode != lastMastMode_) {
        lastMastMode_ = mode;
        if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
            // clearSelection does nothing while `interactive` is false, so the flag is raised
            // first. Without this a change from mode 2 to mode 5 would keep the old selection. The
            // last line of the method then sets the flag the new mode calls for; mode 1 drops the
            // selection but stays interactive.
            interactive = true;
            clearSelection();
        }
    }
    interactive = !(mode == 2 || mode == 5 || mode == 6);
}

bool InstructionsView::previewHoldsNewFacets() const
{
    // Looks at the scratch pointer directly, so a design that has no scratch simply answers false.
    return currentDesign && currentDesign->scratch && !currentDesign->scratch->newFacets.empty();
}

void InstructionsView::clearSelection()
{
    if (!interactive)
        return;
    selectedRow = -1;
    noteField->visible = 0;
}

// Translates the selected row into an index that is valid in the current design, or -1. Rows can
// come from the preview copy or the scratch, whose tier count may differ, so the range is tested
// again here. The tier commands rely on this: a result of 0 or more also means that currentDesign
// is not null.
int InstructionsView::selectedTierIndex() const
{
    if (!currentDesign || selectedRow < 0 || size_t(selectedRow) >= rows.size())
        return -1;
    const int t = rows[size_t(selectedRow)].tierIndex;
    return t >= 0 && size_t(t) < currentDesign->tiers.size() ? t : -1;
}

void InstructionsView::selectRow(int r)
{
    // Rows flagged as new are refused because their tier exists only in the preview copy, so the
    // current design has nothing that a command could act on.
    if (!interactive || r >= int(rows.size()) || (r >= 0 && rows[size_t(r)].isNew))
        return;
    if (r < 0) {
        clearSelection();
        return;
    }
    selectedRow = r;
    // selectedTierIndex reads `selectedRow`, so the assignment above must come first.
    const int t = selectedTierIndex();
    if (t >= 0)
        for (Facet& facet : currentDesign->tiers[size_t(t)].facets)
            facet.mark = FACET_MARK_NONE;
    // The text comes from the row, not from the tier. Callers that have just changed the tiers
    // rebuild the rows before they select, or the field would show the note of the earlier list.
    noteField->setText(rows[size_t(r)].note.c_str());
    noteField->visible = 1;
}

void InstructionsView::selectTier(int tierIndex)
{
    if (!interactive)
        return;
    if (tierIndex < 0) {
        clearSelection();
        return;
    }
    // Row numbers and tier indices differ as soon as pavilion and crown tiers are mixed in the
    // design, because the rows are grouped by side. buildRows makes one row per tier, so at most
    // one row matches; without a match the selection stays as it was.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].tierIndex == tierIndex)
            selectRow(int(i));
}

// ---- Pointer ----

int InstructionsView::rowAt(float x, float y) const
{
    // Works on the rectangles of the last draw; rows that have not been placed since a rebuild
    // still have a zero rectangle.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rect.contains(x, y))
            return int(i);
    return -1;
}

UIControl* InstructionsView::hitTest(int pointer, float x, float y)
{
    if (!visible)
        return nullptr;
    // Children lie on top of the list and are asked first. The list itself gets the press where no
    // child claims it, and then handles headings and rows in onTouchDown.
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return rect.contains(x, y) ? this : nullptr;
}

bool InstructionsView::onTouchDown(int pointer, float x, float y)
{
    followMastMode();
    const float band = headingHeight();
    auto inBand = [&](const UIRect& r) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y1 + band; };
    // The headings are tested before the interactive check below, so the side can also be switched
    // in modes where rows cannot be selected. A zero width means that the heading was not drawn,
    // as with an empty list.
    if (currentCutCalculator && pavilionHeadingRect.width() > 0 && inBand(pavilionHeadingRect))
        currentCutCalculator->setSide(CUT_SIDE_PAVILION);
    else if (currentCutCalculator && crownHeadingRect.width() > 0 && inBand(crownHeadingRect))
        currentCutCalculator->setSide(CUT_SIDE_CROWN);

    if (!interactive || previewHoldsNewFacets())
        return true;
    const int r = rowAt(x, y);
    if (r < 0)
        return true;
    // Asked before the toggle below. The first tap of a pair selects the row, so the second one
    // would otherwise find it selected and deselect it instead of opening the tier for editing.
    if (doubleTap.check(pointer, x, y)) {
        selectRow(r);
        editTier();
    } else if (r != selectedRow) {
        selectRow(r);
    } else {
        selectRow(-1);
    }
    pressedRow = r;
    pressedSide = rows[size_t(r)].side;
    lastX = pressX = x;
    lastY = pressY = y;
    // Where inside the row it was grabbed. drawRows subtracts these offsets from the pointer
    // position, so the row does not jump when the drag starts.
    grabX = x - rows[size_t(r)].rect.x1;
    grabY = y - rows[size_t(r)].rect.y1;
    return true;
}

void InstructionsView::beginDrag()
{
    // The edit is opened before dropRow changes the order of the tiers.
    session_.beginDesignEdit();
    dragging = true;
    dropTarget = -1;
    // Pressing a row that was already selected has just deselected it in onTouchDown; this selects
    // it again so that the dragged row is the selected one.
    selectRow(pressedRow);
}

void InstructionsView::updateDropTarget(float y)
{
    // Finds the first other row of the same side whose centre lies below the pointer and inserts
    // before it; below all of them it inserts after the last. With remaining centres at 120 and
    // 140, y = 130 gives the spot before the second row and y = 150 the one after it. Rows of the
    // other side are skipped, so a tier cannot change sides. A row that is alone on its side has
    // no target, and the drop does nothing.
    dropTarget = -1;
    int last = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (int(i) == pressedRow || rows[i].side != pressedSide)
            continue;
        if (rows[i].rect.cy > y) {
            dropTarget = int(i);
            dropAfter = false;
            return;
        }
        last = int(i);
    }
    if (last >= 0) {
        dropTarget = last;
        dropAfter = true;
    }
}

bool InstructionsView::onTouchMove(int pointer, float x, float y)
{
    // The rows may have been rebuilt since the press, so the index is checked against the present
    // count before it is used.
    if (pressedRow < 0 || size_t(pressedRow) >= rows.size())
        return true;
    // The distance is measured from the press, not from the last move, and must exceed the
    // threshold: 5 units still count as a tap, 5.5 start a drag. Once `dragging` is set, moving
    // back does not end it.
    if (!dragging && (std::fabs(x - pressX) > DRAG_THRESHOLD || std::fabs(y - pressY) > DRAG_THRESHOLD)) {
        if (!interactive)
            return true;
        beginDrag();
    }
    if (dragging) {
        lastX = x;
        lastY = y;
        updateDropTarget(y);
    }
    return true;
}

bool InstructionsView::onTouchUp(int pointer, float x, float y)
{
    // dropRow reads `pressedRow` and `dropTarget`, so it has to run before they are reset. A press
    // that never became a drag just clears them.
    if (dragging)
        dropRow();
    dragging = false;
    pressedRow = -1;
    dropTarget = -1;
    return true;
}

void InstructionsView::onWheel(int notches, float x, float y)
{
    UIControlCollection::onWheel(notches, x, y);
    // Three notches move the value by 0.15, that is 15 percent of `maxScroll`. The offset itself
    // follows in the next draw.
    if (visible && rect.contains(x, y))
        scrollbar->setValue(scrollbar->value + float(notches) * WHEEL_STEP);
}

void InstructionsView::dropRow()
{
    if (dropTarget < 0 || pressedRow < 0 || !currentDesign || size_t(dropTarget) >= rows.size() ||
        size_t(pressedRow) >= rows.size())
        return;
    Design& d = *currentDesign;
    const int moved = rows[size_t(pressedRow)].tierIndex;
    if (size_t(moved) >= d.tiers.size())
        return;
    // The rows' order puts every pavilion-side tier before every crown-side one.
    std::vector<int> order;
    // Lists the tier indices in their new order, with the moved one put before or after the
    // target. For rows holding tiers 0, 1, 2, 3, dragging row 0 to just before row 2 gives 1, 0,
    // 2, 3. The pressed row is skipped at its old place, so the moved tier enters once, beside the
    // target.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (int(i) == pressedRow)
            continue;
        const int t = rows[i].tierIndex;
        if (int(i) == dropTarget && !dropAfter)
            order.push_back(moved);
        order.push_back(t);
        if (int(i) == dropTarget && dropAfter)
            order.push_back(moved);
    }
    for (int t : order)
        if (t < 0 || size_t(t) >= d.tiers.size())
            return; // rows of another design than the current one: nothing to reorder
    // The tiers are copied rather than moved, so the design stays complete until the finished
    // vector is swapped in under the guard. `newPlace` records where the moved tier ends up, 1 in
    // the example above.
    std::vector<Tier> tiers;
    tiers.reserve(order.size());
    int newPlace = -1;
    for (int t : order) {
        if (t == moved)
            newPlace = int(tiers.size());
        tiers.push_back(d.tiers[size_t(t)]);
    }
    {
        // Order and scratch change within one guarded scope, so both hold the same sequence of
        // tiers when the guard is released. The scope closes before the design's lock is taken
        // again below.
        DesignAndScratchGuard guard(d);
        d.tiers.swap(tiers);
        guard.scratch().copyFrom(d);
    }
    {
        MutexGuard guard(d.lock);
        d.nameAndOrderTiers();
    }
    const DesignEditContext edit = session_.editContext();
    d.previewCuts(true, true, &edit);
    // selectTier searches `rows`, so the rows must reflect the new order first.
    rebuild();
    selectTier(newPlace);
}

// ---- Tier commands ----

void InstructionsView::editTier()
{
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    // The edit session is told the tier's index while the tier is still in the design; further
    // down it is removed.
    session_.beginRecutEdit(t);
    // A copy on purpose: the global deleteTier below takes the tier out of the vector, and a
    // reference would no longer be valid when the angle and depth are read afterwards.
    const Tier tier = currentDesign->tiers[size_t(t)];
    const int side = sideOfAngle(tier.angle);
    if (currentCutCalculator)
        currentCutCalculator->setSide(side);
    if (views_.indexWheel)
        views_.indexWheel->detectTierSymmetry(tier);
    ::deleteTier(t, false);
    // The selected row still stands for the tier that was just removed, so the selection cannot be
    // kept.
    clearSelection();
    // Converts the stored angle to the mast's reading: 137 degrees on the pavilion side becomes
    // 43, while 35 on the crown side stays 35. Unlike mastReading in the row builder, values near
    // 90 are not snapped.
    const double mastAngle = side == 0 ? 180.0 - tier.angle : tier.angle;
    if (MastView* mast = views_.mast) {
        // The sliders go through their silent setters and the cut values are assigned beside them.
        // The cut calculator gets the same two numbers below, so the mast and the calculator agree
        // on the cut to repeat.
        mast->setAngleSliderSilently(mastAngle);
        mast->cutAngle = mastAngle;
        mast->setDepthSliderSilently(tier.depth);
        mast->cutDepth = tier.depth;
    }
    if (currentCutCalculator) {
        currentCutCalculator->setAngle(mastAngle);
        currentCutCalculator->setDepth(tier.depth);
    }
    requestRender();
}

void InstructionsView::moveTierUp() { moveTier(-1); }
void InstructionsView::moveTierDown() { moveTier(+1); }

void InstructionsView::moveTier(int direction)
{
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    session_.beginDesignEdit();
    Design& d = *currentDesign;
    const int side = sideOfAngle(d.tiers[size_t(t)].angle);
    int other = -1;
    // Walks past tiers of the other side to the nearest one of the same side. With sides pavilion,
    // crown, pavilion, moving tier 2 up skips tier 1 and finds tier 0. The test for i >= 0 comes
    // before the cast, so running off the front ends the loop.
    for (int i = t + direction; i >= 0 && size_t(i) < d.tiers.size(); i += direction)
        if (sideOfAngle(d.tiers[size_t(i)].angle) == side) {
            other = i;
            break;
        }
    // Stays at the tier's own index when there is no neighbour in that direction, so the same tier
    // is selected again at the end.
    int place = t;
    {
        MutexGuard guard(d.lock);
        if (other >= 0) {
            std::swap(d.tiers[size_t(t)], d.tiers[size_t(other)]);
            place = other;
        }
        d.nameAndOrderTiers();
    }
    rebuild();
    selectTier(place);
    DesignAndScratchGuard guard(d);
    // The copy comes first, because the scratch's mesh is built from the tiers it has just
    // received.
    guard.scratch().copyFrom(d);
    guard.scratch().buildMesh();
}

void InstructionsView::toggleVisible()
{
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    setModified();
    if (isBlankFaceTier(t))
        return;
    Design& d = *currentDesign;
    {
        MutexGuard guard(d.lock);
        Tier& tier = d.tiers[size_t(t)];
        tier.visible = tier.visible ? 0 : 1;
        // The rebuild may leave the tier at another index, so it is recognised by its id instead.
        // An id of 7 becomes 16777223; every id of at least 1 << 24 counts as marked, which
        // requires ordinary ids to stay below that.
        tier.id += REBUILD_MARK;
    }
    d.rebuildFromCutsLocked(false);
    const DesignEditContext edit = session_.editContext();
    d.previewCuts(true, true, &edit);
    int found = -1;
    {
        DesignAndScratchGuard guard(d);
        for (size_t i = 0; i < d.tiers.size(); ++i)
            if (d.tiers[i].id >= REBUILD_MARK) {
                d.tiers[i].id -= REBUILD_MARK;
                found = int(i);
            }
        // previewCuts ran while the mark was set, so the scratch can hold marked ids as well; they
        // are restored in the same guarded scope as those of the design.
        for (Tier& tier : guard.scratch().tiers)
            if (tier.id >= REBUILD_MARK)
                tier.id -= REBUILD_MARK;
    }
    rebuild();
    // If no marked tier was left after the rebuild, `found` is -1 and the selection is cleared.
    selectTier(found);
    requestRender();
}

void InstructionsView::deleteTier()
{
    const int t = selectedTierIndex();
    // The blank's own face tiers cannot be deleted; drawButtons shows the button dimmed for them
    // by the same test.
    if (t < 0 || isBlankFaceTier(t))
        return;
    session_.beginDesignEdit();
    ::deleteTier(t, true);
    requestRender();
    clearSelection();
}

void InstructionsView::togglePreform()
{
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    setModified();
    Design& d = *currentDesign;
    DesignAndScratchGuard guard(d);
    Tier& tier = d.tiers[size_t(t)];
    tier.guide = tier.guide ? 0 : 1;
    // The scratch receives the new value instead of being toggled itself, so both agree even if
    // they differed before. The braces around the row's index text follow with the next rebuild,
    // since the unchanged check compares `guide`.
    if (Tier* st = scratchTier(t))
        st->guide = tier.guide;
    d.nameAndOrderTiers();
}

void InstructionsView::toggleFrosted()
{
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    session_.beginDesignEdit();
    Design& d = *currentDesign;
    {
        DesignAndScratchGuard guard(d);
        Tier& tier = d.tiers[size_t(t)];
        size_t frosted = 0;
        for (const Facet& facet : tier.facets)
            frosted += facet.frosting > 0 ? 1 : 0;
        // Half or more frosted clears the tier, otherwise all facets become frosted. Of 8 facets,
        // 4 frosted give 8 >= 8 and the value 0; 3 give 6 < 8 and the value 0.5. The button lights
        // up by a stricter rule, in drawButtons: every facet must be frosted.
        const float value = 2 * frosted >= tier.facets.size() ? 0.0f : 0.5f;
        for (Facet& facet : tier.facets)
            facet.frosting = value;
        // The mesh is built after the facets have their new value, here and for the scratch below,
        // so that both meshes are made from the changed frosting.
        d.buildMesh();
        if (Tier* st = scratchTier(t))
            for (Facet& facet : st->facets)
                facet.frosting = value;
        guard.scratch().buildMesh();
    }
    requestRender();
}

// The frost slider's share (0..1) for every facet of the tier, in the design and in its scratch,
// each under its own lock. No undo snapshot: a drag sets it at every step.
void InstructionsView::setTierFrosting(float frosting)
{
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    setModified();
    Design& d = *currentDesign;
    {
        MutexGuard guard(d.lock);
        for (Facet& facet : d.tiers[size_t(t)].facets)
            facet.frosting = frosting;
        d.buildMesh();
    }
    Design& scratch = d.getScratch();
    {
        MutexGuard guard(scratch.lock);
        if (Tier* st = scratchTier(t))
            for (Facet& facet : st->facets)
                facet.frosting = frosting;
        scratch.buildMesh();
    }
    requestRender();
}

void InstructionsView::commitNote()
{
    // The edit buffer holds every key typed, also those since the field last drew.
    char text[EDIT_TEXT_CAPACITY];
    {
        // The lock covers just the copy of the buffer; everything after it works on the local
        // text.
        MutexGuard guard(noteField->lock);
        copyText(text, noteField->editBuffer);
    }
    // Checked before the tier is looked up, so such a word starts the game even without a selected
    // tier and is not stored as a note.
    if (isGameWord(text)) {
        if (views_.screen)
            views_.screen->showFallingGemGame();
        return;
    }
    const int t = selectedTierIndex();
    if (t < 0)
        return;
    // The tier keeps at most NOTE_LIMIT characters of it.
    currentDesign->tiers[size_t(t)].setInstructions(text);
    setModified();
}

// ---- Events ----

bool InstructionsView::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // Passed on with the list as the sender, so the receiver sees an event of the list and not of
    // its inner button.
    if (sender == expandButton)
        return UIControl::onEvent(this, EVENT_TOGGLE_EXPAND, 0);
    if (sender == updateBanner) {
        // Sets one bit and leaves other requests that are still waiting untouched.
        shellRequests |= SHELL_OPEN_UPDATE_PAGE;
        return true;
    }
    if (sender == scrollbar)
        return true;
    // The mode may have changed since the last frame, and the branches below decide by
    // `interactive`.
    followMastMode();
    if (frostSlider && sender == frostSlider) {
        if (code == EVENT_CHANGED && interactive)
            setTierFrosting(frostSlider->getValue() / 100.0f);
        return true;
    }
    if (sender == noteField) {
        // Changes reported while the field is still being edited are ignored; the note is stored
        // once editing has ended.
        if (code == EVENT_CHANGED && !noteField->editing)
            commitNote();
        return true;
    }
    int button = -1;
    for (int j = 0; j < TIER_BUTTON_COUNT; ++j)
        if (sender == tierButtons[j])
            button = j;
    if (button < 0)
        return UIControl::onEvent(sender, code, value);
    if (!interactive)
        return true;
    switch (button) {
    case TIER_BUTTON_EDIT: editTier(); break;
    case TIER_BUTTON_MOVE_UP: moveTierUp(); break;
    case TIER_BUTTON_MOVE_DOWN: moveTierDown(); break;
    case TIER_BUTTON_SHOW_HIDE: toggleVisible(); break;
    case TIER_BUTTON_DELETE: deleteTier(); break;
    case TIER_BUTTON_PREFORM: togglePreform(); break;
    case TIER_BUTTON_FROSTED: toggleFrosted(); break;
    default: break; // "More..." has no action
    }
    return true;
}

// ---- Drawing ----

void InstructionsView::draw()
{
    if (!visible)
        return;
    // 1. The rows, and the list's change of size.
    followMastMode();
    // Runs before `rect` takes this frame's step, so during an expansion the wrapping is based on
    // the previous frame's rectangle. The row rectangles are zero from here until drawRows sets
    // them.
    rebuild();
    layoutChange.advance(frameDelta);
    rect = layoutChange.current();

    // 2. No selection while a cut preview holds new facets.
    if (previewHoldsNewFacets())
        clearSelection();

    // 3. The button panel slides in while a row is selected.
    const float panelTarget = buttonPanelTarget();
    // At 60 frames per second this is about 33 units a frame. The min and max below stop exactly
    // at the target, which the inequality test relies on to stop asking for further frames.
    const float step = BUTTON_PANEL_SPEED * frameDelta;
    // The list's rectangle and the button panel move frame by frame until they arrive.
    if (layoutChange.moving() || buttonPanelOffset != panelTarget)
        requestNextFrame();
    if (buttonPanelOffset < panelTarget)
        buttonPanelOffset = std::min(panelTarget, buttonPanelOffset + step);
    else
        buttonPanelOffset = std::max(panelTarget, buttonPanelOffset - step);

    // 4. The scrollbar and the buttons follow the rectangle.
    placeChildren();

    // 5. Background, title and the expand button's tint.
    bindAtlas();
    fillRect(rect, themePalette[COLOUR_PANEL]);
    const RgbaColor title = titleColour();
    drawTextIn(rect.x1 + 8, rect.y1 + 5, uiTextSize, "Instructions", title);
    expandButton->tint = withAlphaScaled(title, 0.5f);

    // 6. The row area, clipped.
    const UIRect area(rect.x1 + uiMargin, rect.y1 + uiPanelHeaderHeight + 2 * uiMargin, rect.x2 - uiMargin,
                      rect.y2 - uiMargin);
    bindAtlas();
    fillRect(area, themePalette[COLOUR_ROW_AREA]);
    // `maxScroll` is still that of the previous frame, because drawRows works it out while laying
    // out the rows.
    scrollOffset = scrollbar->value * maxScroll;

    // 7 and 8. Columns and rows.
    if (selectedRow < 0)
        noteField->visible = 0;
    {
        ClipScope clip(area);
        drawRows(area.y1);
    }

    // 10. Tier buttons.
    drawButtons();

    // 11. The children, the frame of the row area and the banner.
    UIControlCollection::draw();
    bindAtlas();
    const RgbaColor frame = themePalette[COLOUR_FRAME];
    fillRect(area.x1, area.y1, area.x2, area.y1 + 1, frame);
    fillRect(area.x1, area.y2 - 1, area.x2, area.y2, frame);
    fillRect(area.x1, area.y1, area.x1 + 1, area.y2, frame);
    fillRect(area.x2 - 1, area.y1, area.x2, area.y2, frame);
    if (updateShown()) {
        fillRect(updateBanner->rect, themePalette[COLOUR_ACCENT]);
        drawTextIn(rect.x1 + 2 * uiMargin, updateBanner->rect.y1 + (uiRowUnit - uiMediumTextSize) / 2, uiMediumTextSize,
                   "A new version is available, click here to update...", themePalette[COLOUR_PANEL]);
    }
    writeTestRects();
}

void InstructionsView::drawHeading(const char* text, UIRect& band, float y, bool accent)
{
    // The band is kept in the caller's member rectangle and is what onTouchDown tests for taps on
    // the heading.
    band.set(rect.x1, y, rect.x2, y + headingHeight());
    bindAtlas();
    fillRect(band, themePalette[accent ? COLOUR_ACCENT : COLOUR_HEADING]);
    drawTextIn(rect.x1 + 2 * uiMargin, y + uiMargin / 2, uiMediumTextSize, text,
               themePalette[accent ? COLOUR_PANEL : COLOUR_HEADING_TEXT]);
}

void InstructionsView::drawRows(float top)
{
    float y = top - scrollOffset;
    const int side = currentCutCalculator ? currentCutCalculator->side : CUT_SIDE_PAVILION;
    if (rows.empty()) {
        pavilionHeadingRect = UIRect();
        crownHeadingRect = UIRect();
        maxScroll = 0;
        scrollbar->visible = 0;
        return;
    }
    drawHeading("Pavilion", pavilionHeadingRect, y, side == CUT_SIDE_PAVILION);
    y += headingHeight();
    bool crownDrawn = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows come pavilion side first, so the first row of side 1 marks the boundary. The test
        // stands before the skip of the dragged row, so the heading also appears in place when
        // that row is the first of the crown.
        if (rows[i].side == 1 && !crownDrawn) {
            drawHeading("Crown", crownHeadingRect, y, side == CUT_SIDE_CROWN);
            y += headingHeight();
            crownDrawn = true;
        }
        // The dragged row takes no space here: the others close up, and it is drawn later on top
        // of them.
        if (dragging && int(i) == pressedRow)
            continue;
        y += drawRow(rows[i], rect.x1, y, 1.0f);
    }
    // Without crown rows the heading still follows the pavilion rows, so the crown side can be
    // chosen by a tap.
    if (!crownDrawn) {
        drawHeading("Crown", crownHeadingRect, y, side == CUT_SIDE_CROWN);
        y += headingHeight();
    }
    // Subtracting the starting y removes the scroll offset, so the content height does not depend
    // on the scroll position. A row being dragged is not included.
    const float total = y - (top - scrollOffset);

    if (dragging && pressedRow >= 0 && size_t(pressedRow) < rows.size()) {
        // drawRow places the row's box one uiMargin to the right of the x it is given, so the
        // margin is taken off. Grabbed 12 units in, with the pointer at 100, the box starts at 88
        // again.
        drawRow(rows[size_t(pressedRow)], lastX - grabX - uiMargin, lastY - grabY, 0.5f);
        if (dropTarget >= 0 && size_t(dropTarget) < rows.size()) {
            const UIRect& target = rows[size_t(dropTarget)].rect;
            const float edge = dropAfter ? target.y2 : target.y1;
            bindAtlas();
            fillRect(rect.x1 + uiMargin, edge - uiMargin / 2, rect.x2 - uiMargin, edge + uiMargin / 2,
                     themePalette[COLOUR_ACCENT]);
        }
    }

    // 9. The scroll range.
    maxScroll = std::max(0.0f, total - (rect.y2 - buttonPanelOffset - uiMargin - top));
    scrollbar->visible = maxScroll > 0 ? 1 : 0;
}

float InstructionsView::drawRow(InstructionRow& row, float x, float y, float alpha)
{
    const float s = uiSmallTextSize;
    const float lineHeight = s + uiMargin;
    // A row without index lines is still one line high. Three lines need 3 * s plus one uiMargin,
    // half of it above the first line.
    const float height = s * float(std::max<size_t>(1, row.lines.size())) + uiMargin;
    const float width = rect.width();
    row.rect.set(x + uiMargin, y, x + width - uiMargin, y + height);
    // Derived from the address, so `row` must be an element of `rows` and not a copy.
    const int index = int(&row - rows.data());
    const bool selected = index == selectedRow;

    // Visibility is read from the current design, while the row may come from another source
    // design; an index outside the current design counts as visible. A hidden row is drawn at half
    // strength, and at a quarter while it is dragged.
    bool hidden = false;
    if (currentDesign && row.tierIndex >= 0 && size_t(row.tierIndex) < currentDesign->tiers.size())
        hidden = currentDesign->tiers[size_t(row.tierIndex)].visible == 0;
    const float a = alpha * (hidden ? 0.5f : 1.0f);
    const InstructionColumns columns = instructionColumns(uiFont, mastMode(), anglePrecision);
    const RgbaColor text = withAlphaScaled(themePalette[row.isNew ? COLOUR_ACCENT : COLOUR_ROW_TEXT], a);

    bindAtlas();
    if (selected)
        fillRect(row.rect, withAlphaScaled(themePalette[COLOUR_SELECTION], alpha));
    const RgbaColor line = withAlphaScaled(themePalette[COLOUR_COLUMN_LINE], alpha);
    const float contentRight = x + contentWidth;
    for (float lx : {x + uiMargin, x + columns.angleColumn, x + columns.indexColumn})
        fillRect(lx, y, lx + 1, y + height, line);
    if (contentRight < rect.x2)
        fillRect(contentRight, y, contentRight + 1, y + height, line);

    const float indexX = x + columns.indexColumn + uiMargin;
    const RgbaColor frost = withAlphaScaled(themePalette[COLOUR_FROST_MARK], a);
    // Painted before the texts so that the digits stay on top. Offsets and widths were measured
    // from the start of the wrapped line at uiSmallTextSize, so the text must be drawn from the
    // same `indexX` and at the same size. Each mark reaches one unit beyond its digits on both
    // sides.
    for (size_t k = 0; k < row.lines.size(); ++k)
        for (const auto& mark : row.lines[k].frostMarks) {
            const float ly = y + uiMargin / 2 + float(k) * s;
            fillRect(indexX + mark.first - 1, ly, indexX + mark.first + mark.second + 1, ly + s, frost);
        }

    // Each text stays in its own column: the name a margin short of the angle column's line (and
    // within NAME_WIDTH_LIMIT), the angle text short of the index column's line, the note short
    // of the row area's frame. A text too long is cut and ended with "...".
    const float textY = y + uiMargin / 2;
    const float nameX = x + 2 * uiMargin;
    const float angleX = x + columns.angleColumn + uiMargin;
    const float nameRoom = std::min(NAME_WIDTH_LIMIT, x + columns.angleColumn - uiMargin - nameX);
    row.shownName = drawShownText(nameX, textY, row.name, nameRoom, text);
    row.shownAngle = drawShownText(angleX, textY, row.angleText, x + columns.indexColumn - uiMargin / 2 - angleX, text);
    {
        // The index lines are cut at the list's width less the index column and the scrollbar
        // (half of that while the list is expanded, where the notes stand beside them).
        float cut = width - columns.indexColumn - uiSmallButtonSize;
        if (expanded)
            cut *= 0.5f;
        const UIRect box(indexX, y, indexX + std::max(0.0f, cut), y + height);
        ClipScope clip(box);
        for (size_t k = 0; k < row.lines.size(); ++k)
            drawTextIn(indexX, textY + float(k) * s, s, row.lines[k].text.c_str(), text);
        row.shownIndex = {row.lines.empty() ? std::string() : row.lines[0].text, box};
    }

    const float noteX = x + contentWidth + uiMargin;
    row.shownNote = ShownText();
    // An unselected row shows its note as plain text; for the selected one the edit field is moved
    // into the same place. The copy under the pointer during a drag is drawn with alpha 0.5 and so
    // does not move the field.
    if (!selected) {
        if (noteX < rect.x2 && !row.note.empty())
            row.shownNote = drawShownText(noteX, textY, row.note, rect.x2 - 2 * uiMargin - noteX, text);
    } else if (alpha >= 1.0f) {
        noteField->rect.set(noteX - 2, y + 1, rect.x2 - 2 * uiMargin, y + lineHeight - 1);
        noteField->textSize = s;
        // Shown where there is room for it and while its row is in view.
        const float areaTop = rect.y1 + uiPanelHeaderHeight + 2 * uiMargin;
        noteField->visible =
            noteField->rect.x2 > noteField->rect.x1 && y >= areaTop - 1 && y + lineHeight <= rect.y2 - uiMargin + 1;
    }
    return height;
}

void InstructionsView::drawButtons()
{
    if (buttonPanelOffset <= 0)
        return;
    const float top = rect.y2 - buttonPanelOffset;
    bindAtlas();
    fillRect(rect.x1, top, rect.x2, top + 2 * uiButtonHeight, themePalette[COLOUR_PANEL]);
    const int t = selectedTierIndex();
    const Tier* tier = t >= 0 ? &currentDesign->tiers[size_t(t)] : nullptr;
    const bool blank = t >= 0 && isBlankFaceTier(t);
    // Starts as false for a tier without facets, which the loop below would otherwise leave
    // counted as fully frosted.
    bool allFrosted = tier && !tier->facets.empty();
    if (tier)
        for (const Facet& facet : tier->facets)
            allFrosted = allFrosted && facet.frosting > 0;
    for (int j = 0; j < TIER_BUTTON_COUNT; ++j) {
        const UIClickRect* b = tierButtons[j];
        // The same two commands return early for a face of the blank, in toggleVisible and
        // deleteTier.
        const bool dimmed = blank && (j == TIER_BUTTON_SHOW_HIDE || j == TIER_BUTTON_DELETE);
        const bool latched = (j == TIER_BUTTON_PREFORM && tier && tier->guide) ||
                             (j == TIER_BUTTON_FROSTED && allFrosted && !frostSlider);
        const float a = dimmed ? 0.4f : 1.0f;
        const UIRect face(b->rect.x1 + 1, b->rect.y1 + 1, b->rect.x2 - 1, b->rect.y2 - 1);
        bindAtlas();
        fillRect(face, withAlphaScaled(themePalette[latched ? COLOUR_ACCENT : COLOUR_BUTTON], a));
        // A flash value of 1.5 gives an overlay at a quarter of the accent colour's strength; from
        // 2 upwards it stays at one half.
        if (b->flashValue > UIClickRect::FLASH_REST)
            fillRect(face, withAlphaScaled(themePalette[COLOUR_ACCENT], std::min(1.0f, b->flashValue - 1.0f) * 0.5f));
        if (!uiFont)
            continue;
        const bool twoLines = std::strchr(b->label, '|') != nullptr;
        // Centres the caption vertically: two lines are 2 * uiSmallTextSize high and start one
        // size above the middle, a single line starts half a size above it.
        const float textTop = face.cy - (twoLines ? uiSmallTextSize : uiSmallTextSize / 2);
        setFontColour(withAlphaScaled(themePalette[latched ? COLOUR_BUTTON_CAPTION_LIT : COLOUR_BUTTON_CAPTION], a));
        uiFont->drawTextLines(face.cx, textTop, uiSmallTextSize, b->label, 1);
        resetFontColour();
    }
    drawFrostSlider();
}

// Over the seventh button: the slider's track and field row centred on the button, its empty
// label row above; it answers presses only inside the button, so the button above keeps its own.
void InstructionsView::drawFrostSlider()
{
    if (!frostSlider)
        return;
    const int t = selectedTierIndex();
    if (t >= 0 && !frostSlider->dragging) {
        // The knob follows the tier, also after an undo or a load.
        const std::vector<Facet>& facets = currentDesign->tiers[size_t(t)].facets;
        float sum = 0;
        for (const Facet& facet : facets)
            sum += facet.frosting;
        // Reporting is off while the value is set from the tier. A reported change would come back
        // through onEvent to setTierFrosting, which marks the design as modified and gives all
        // facets the average. Facets of 0.5, 0.5, 0 and 0 show as 25 percent.
        frostSlider->reportOnSet = 0;
        frostSlider->setValue(facets.empty() ? 0.0f : 100.0f * sum / float(facets.size()));
        frostSlider->reportOnSet = 1;
    }
    const UIRect& b = tierButtons[TIER_BUTTON_FROSTED]->rect;
    frostSlider->drawAt(b.x1, b.cy - 1.5f * uiRowUnit, b.width());
    frostSlider->rowRect = b;
}

// Two button rows high, or 0 without a selection. draw moves `buttonPanelOffset` towards this
// value, and writeTestRects compares with it to tell whether the panel has arrived.
float InstructionsView::buttonPanelTarget() const { return selectedRow >= 0 ? 2 * uiButtonHeight : 0; }

void InstructionsView::writeTestRects() const
{
    if (!testRectsEnabled())
        return;
    // Each row the list drew ("TierRow<i>" in row order), so that scripts see a list with rows.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UIRect& r = rows[i].rect;
        // A row that has not been placed since it was built has a zero rectangle and is left out,
        // but the numbering still follows the row order.
        if (r.width() > 0 && r.height() > 0)
            addTestRect(r.x1, r.y1, r.x2, r.y2, "TierRow" + std::to_string(i));
    }
    // The list's rectangle and the button panel have arrived: the frames from here on are alike
    // until the next input.
    if (!layoutChange.moving() && buttonPanelOffset == buttonPanelTarget())
        addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, "Instructions:still");
    if (!noteField->visible)
        return;
    const UIRect& r = noteField->rect;
    addTestRect(r.x1, r.y1, r.x2, r.y2, "Note");
}
