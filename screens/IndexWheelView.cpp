// The index wheel: its values and their rules, the calculators it drives, input, and the tier
// pattern of a re-cut. The layout and the drawing are in IndexWheelDrawing.cpp.
#include "screens/IndexWheelView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/geometry/CutCalculator.h"
#include "core/model/Design.h"
#include "platform/Beep.h"
#include "screens/DesignView.h"
#include "screens/MastView.h"
#include "screens/ScreenViews.h"
#include "screens/UIIndexWheelDialog.h"
#include "ui/EditSession.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMenu.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"

namespace {

// Running values are rounded with halves going up.
float nearest(float x) { return std::floor(x + 0.5f); }

// A float held within [low, high] and made an int; not-a-number gives low.
int clampToInt(float v, int low, int high)
{
    // The negated comparison is what catches not-a-number, for which every ordering comparison is
    // false. Both limits are tested before the conversion, since converting a float outside the
    // int range is undefined.
    if (!(v >= float(low)))
        return low;
    if (v > float(high))
        return high;
    return int(v);
}

// Tooth of an index angle on a gear, halves up (a facet just below 360° gives the gear).
int toothOf(double indexAngleDeg, int gear) { return int(std::trunc(gear * indexAngleDeg / 360.0 + 0.5)); }

// A tooth brought into [0, gear).
int foldTooth(long long tooth, int gear)
{
    // The remainder takes the sign of the tooth, so -3 on a gear of 96 gives -3 and needs the gear
    // added to become 93.
    long long r = tooth % gear;
    return int(r < 0 ? r + gear : r);
}

UINumericEdit* makeRollerField(UIControl* owner)
{
    auto* field = new UINumericEdit(owner);
    // The format is copied through "%s" so that its own percent sign is taken as plain text.
    std::snprintf(field->format, sizeof field->format, "%s", "%.00f");
    field->flags = 0;
    // Presses are handled by the wheel's onTouchDown, which finds the roller and gives its field
    // the focus, so the field itself is not a target.
    field->hitTestable = false;
    field->backgroundColour = THEME_TOOL_PANEL;
    return field;
}

} // namespace

int IndexWheelLink::startIndex() const { return wheel.startIndex; }
int IndexWheelLink::symmetry() const { return wheel.symmetry; }
int IndexWheelLink::mirror() const { return wheel.mirror; }
// The caller gets its own copy, which later changes of the wheel's list do not touch.
std::vector<int> IndexWheelLink::indexList() const { return wheel.indexList; }

IndexWheelView::IndexWheelView(UIControl* listener, EditSession& session, const ScreenViews& views)
    : UIControlCollection(listener), session_(session), views_(views)
{
    gearButton = new UIClickRect(this);
    modeButton = new UIClickRect(this);
    modeMenu = new UIMenu(this);
    if (modeMenu->closeButton)
        modeMenu->closeButton->visible = 0;
    // The order matters as well as the ids: setMode ticks item 0 for Symmetrical and item 1 for
    // Arbitrary, while onModeChosen reads the id.
    modeMenu->addItem("Symmetrical", INDEX_MODE_SYMMETRICAL);
    modeMenu->addItem("Arbitrary", INDEX_MODE_ARBITRARY);
    startField = makeRollerField(this);
    symmetryField = makeRollerField(this);
    mirrorField = makeRollerField(this);
    listField = new UIEditCtrl(this);
    gearDialog = new UIIndexWheelDialog(this);
    gearDialog->session = &session;
    // The order here is also the order in which draw() goes through the children. The menu and the
    // gear dialog are not among them; they are opened from onEvent.
    for (UIControl* child : {static_cast<UIControl*>(gearButton), static_cast<UIControl*>(modeButton),
                             static_cast<UIControl*>(startField), static_cast<UIControl*>(symmetryField),
                             static_cast<UIControl*>(mirrorField), static_cast<UIControl*>(listField)})
        addChild(child);
    // All controls must exist by now, because reset writes to the fields, the list and the menu.
    // The flag is set afterwards so that the setMode call inside reset leaves the mast panel's
    // tool alone during construction.
    reset();
    constructed = true;
}

IndexWheelView::~IndexWheelView()
{
    // The wheel owns these controls, including those added as children, and deletes them in the
    // reverse order of their creation.
    delete gearDialog;
    delete listField;
    delete mirrorField;
    delete symmetryField;
    delete startField;
    delete modeMenu;
    delete modeButton;
    delete gearButton;
}

std::vector<UIControl*> IndexWheelView::tabFields() const
{
    return {startField, symmetryField, mirrorField, listField};
}

// ---- Values ----

int IndexWheelView::currentGear() const { return safeGearTeeth(currentDesign ? currentDesign->gear : 96); }

float IndexWheelView::wrapIndex(float x) const
{
    const float g = float(currentGear());
    // Infinity has no remainder and not-a-number would pass through every comparison below, so
    // both give the gear's own number.
    if (!std::isfinite(x))
        return g;
    // One fold of the remainder instead of steps of G, so that a huge value ends at once.
    float r = std::fmod(x, g);
    // The remainder has the sign of x. On a gear of 96, 99 gives 3, -3 gives 93, and both 0 and 96
    // give 96.
    if (r <= 0)
        r += g;
    return r > g ? g : r;
}

int IndexWheelView::mirrorLimitFor(int n) const
{
    // Half of one symmetry sector, less one tooth: gear 96 and symmetry 8 give 12 teeth a sector
    // and a limit of 5. The result is above -1 for a positive gear, and the conversion cuts
    // towards zero, so a symmetry larger than half the gear gives 0 and the limit stays usable as
    // an upper bound in clamp.
    const float limit = float(gear) / float(std::max(n, 1)) * 0.5f - 1.0f;
    return int(limit);
}

void IndexWheelView::showValue(UINumericEdit* field, float v)
{
    // Typing is applied at every keystroke, and writing the value back then would disturb what the
    // user is still typing.
    if (field->editing)
        return;
    field->value = v;
    field->valid = true;
}

void IndexWheelView::showSelected(UINumericEdit* field, float v)
{
    // Unlike showValue this also writes while the field is being edited, since a drag begins by
    // giving the field the focus. The typed text must be renewed with the value, and the selection
    // covers its new length.
    field->value = v;
    field->valid = true;
    std::snprintf(field->typedText, sizeof field->typedText, field->format, double(v));
    field->selectionStart = 0;
    field->selectionEnd = field->caret = int(std::strlen(field->typedText));
}

void IndexWheelView::sendRotation()
{
    // Degrees from the start tooth: tooth 12 on a gear of 96 gives 45. The calculator is not
    // updated here; callers do that after sending all they have changed.
    if (basicCutCalculator)
        basicCutCalculator->rotation = 360.0 / gear * startIndex;
}

void IndexWheelView::sendSymmetryAndMirror()
{
    if (!basicCutCalculator)
        return;
    basicCutCalculator->symmetry = std::max(symmetry, 1);
    basicCutCalculator->mirror = mirror;
}

void IndexWheelView::sendAll()
{
    // Everything is sent before the single update, so the calculator does not work with a new
    // rotation and an old symmetry.
    sendRotation();
    sendSymmetryAndMirror();
    if (basicCutCalculator)
        basicCutCalculator->update();
}

void IndexWheelView::changed()
{
    if (basicCutCalculator)
        basicCutCalculator->update();
    showLapPlane();
}

void IndexWheelView::showLapPlane()
{
    if (views_.design)
        views_.design->markerFade = 2;
}

void IndexWheelView::reset()
{
    visible = 1;
    startIndexDrag = 0;
    // The start is stored as 0 although the field shows the gear's number; both name the same
    // position.
    startIndex = 0;
    showValue(startField, wrapIndex(0));
    symmetryDrag = 8;
    symmetry = 8;
    showValue(symmetryField, 8);
    mirrorLimit = mirrorLimitFor(8);
    mirrorDrag = 0;
    mirror = 0;
    showValue(mirrorField, 0);
    sendAll();
    std::fill(std::begin(dragField), std::end(dragField), INDEX_DRAG_NONE);
    // Forced, because the mode is often Symmetrical already and the menu tick, the fields'
    // visibility and the current calculator must still be set.
    setMode(INDEX_MODE_SYMMETRICAL, true);
    listField->setText("");
    listFieldShown.clear();
}

void IndexWheelView::setGear(int teeth)
{
    // The gear is stored first, because the choices and mirrorLimitFor below are worked out from
    // it.
    gear = safeGearTeeth(teeth);
    symmetryChoices.assign(1, 1);
    // A number is a choice when it divides the gear without a remainder. For 96 the choices are 1,
    // 2, 3, 4, 6, 8, 12, 16, 24, 32 and 48; they are found in rising order, so the last one is the
    // maximum.
    for (int i = 2; i < gear - 1; ++i)
        if (float(gear) / float(i) == float(gear / i))
            symmetryChoices.push_back(i);
    maxSymmetry = symmetryChoices.back();
    symmetry = 8;
    symmetryDrag = 8;
    startIndex = 0;
    startIndexDrag = 0;
    mirror = 0;
    mirrorDrag = 0;
    showValue(startField, float(gear));
    showValue(symmetryField, 8);
    showValue(mirrorField, 0);
    mirrorLimit = mirrorLimitFor(8);
    sendAll();
}

void IndexWheelView::setSymmetry(int n)
{
    // The caller sets symmetryDrag, shows the symmetry and sends the values. During a drag
    // symmetryDrag must keep its fraction, which is why it is not touched here.
    symmetry = std::max(n, 1);
    mirrorLimit = mirrorLimitFor(symmetry);
    // A mirror that no longer fits is cut down for good. On a gear of 96, going from symmetry 8 to
    // 16 lowers the limit from 5 to 2, so a mirror of 5 becomes 2 and stays 2 when the symmetry
    // goes back to 8.
    mirrorDrag = std::clamp(mirrorDrag, 0.0f, float(mirrorLimit));
    mirror = int(nearest(mirrorDrag));
    showValue(mirrorField, float(mirror));
}

void IndexWheelView::syncFromDesign()
{
    if (!currentDesign)
        return;
    const Design& design = *currentDesign;
    // The gear comes first, since setGear puts start, symmetry and mirror back to their defaults
    // and would wipe out the design's values if called later.
    if (currentGear() != gear)
        setGear(currentGear());
    startIndex = design.base;
    startIndexDrag = float(design.base);
    showValue(startField, wrapIndex(float(design.base)));
    // A damaged file may hold no symmetry: at least one facet.
    symmetry = std::max(design.symmetry, 1);
    symmetryDrag = float(symmetry);
    showValue(symmetryField, float(symmetry));
    mirrorLimit = mirrorLimitFor(symmetry);
    // A stored mirror above the limit stays as the file has it.
    mirror = design.mirror;
    mirrorDrag = float(design.mirror);
    showValue(mirrorField, float(mirror));
    sendAll();
}

// ---- Mode ----

void IndexWheelView::setMode(int newMode, bool force)
{
    if (newMode == mode && !force)
        return;
    mode = newMode == INDEX_MODE_ARBITRARY ? INDEX_MODE_ARBITRARY : INDEX_MODE_SYMMETRICAL;
    for (MenuItem& item : modeMenu->items)
        item.checked = 0;
    const bool recut = session_.recutting();
    const bool arbitrary = mode == INDEX_MODE_ARBITRARY;
    listField->visible = arbitrary ? 1 : 0;
    for (UINumericEdit* field : {startField, symmetryField, mirrorField})
        field->visible = arbitrary ? 0 : 1;
    // Either calculator may be missing; the target is then null and the current calculator stays
    // as it was.
    CutCalculator* target = arbitrary ? static_cast<CutCalculator*>(arbitraryCutCalculator)
                                      : static_cast<CutCalculator*>(basicCutCalculator);
    if (arbitrary && views_.screen)
        views_.screen->showAllViewsInsteadOfInstructions();
    // setIndexList is used here rather than parseIndexList, which would call setMode again.
    if (arbitrary && recut && session_.tierEditBackup) {
        // The list of the tier being re-cut; an index naming no tier builds none.
        const Design& backup = *session_.tierEditBackup;
        const int t = session_.editedTierIndex;
        if (t >= 0 && std::size_t(t) < backup.tiers.size()) {
            std::vector<int> teeth;
            for (const Facet& facet : backup.tiers[std::size_t(t)].facets)
                teeth.push_back(toothOf(facet.indexAngle, gear));
            setIndexList(teeth);
        }
    }
    // During a re-cut the new calculator carries on with the depth, angle and side of the old one.
    // This must happen before currentCutCalculator is replaced, as that pointer is the source of
    // the copy.
    if (recut && target && currentCutCalculator && target != currentCutCalculator) {
        target->setDepth(currentCutCalculator->getDepth());
        target->setAngle(currentCutCalculator->getAngle());
        target->side = currentCutCalculator->side;
        target->update();
        showLapPlane();
    }
    if (target)
        currentCutCalculator = target;
    modeMenu->items[arbitrary ? 1 : 0].checked = 1;
    // Outside a re-cut nothing is carried over, and the mast panel's tool is reset once the new
    // calculator is current.
    if (!recut && constructed && views_.mast)
        views_.mast->resetTool(false);
}

// ---- Lists ----

void IndexWheelView::parseIndexList(const char* text)
{
    const int g = currentGear();
    std::vector<int> list;
    const char* p = text ? text : "";
    while (*p) {
        // Dashes are skipped one at a time, so leading, doubled and trailing ones add no tooth:
        // "3--5-" gives 3 and 5.
        if (*p == '-') {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, '-');
        if (!end)
            end = p + std::strlen(p);
        const char* q = p;
        while (q < end && std::isspace(static_cast<unsigned char>(*q)))
            ++q;
        if (q < end && *q == '+')
            ++q;
        // The remainder is kept as the digits come, so no count of digits overflows.
        long long value = 0;
        // Dropping whole gears early does not change the final remainder. On a gear of 96, "100"
        // runs through 1 and 10 to 4. Reading stops at the first character that is not a digit.
        for (; q < end && *q >= '0' && *q <= '9'; ++q)
            value = (value * 10 + (*q - '0')) % g;
        const int tooth = int(value);
        // Repeats are compared after folding, and the first one keeps its place. On a gear of 96,
        // "96-3-99" becomes the teeth 0 and 3.
        if (std::find(list.begin(), list.end(), tooth) == list.end())
            list.push_back(tooth);
        p = end;
    }
    // The text may point into indexListText, which setIndexList replaces, so it must not be read
    // after this call. The list is handed over before the mode changes, so that the arbitrary
    // calculator has it when it becomes current.
    setIndexList(list);
    setMode(INDEX_MODE_ARBITRARY, false);
}

void IndexWheelView::setIndexList(const std::vector<int>& list)
{
    const int g = currentGear();
    std::string text;
    char number[16];
    for (int tooth : list) {
        std::snprintf(number, sizeof number, "%d", tooth == 0 ? g : tooth);
        if (!text.empty())
            text += '-';
        text += number;
    }
    indexList = list;
    indexListText = text;
    if (arbitraryCutCalculator)
        arbitraryCutCalculator->setIndexList(indexList);
    showListText();
}

void IndexWheelView::showListText()
{
    // The field holds EDIT_TEXT_CAPACITY - 1 characters: a longer list shows its whole numbers
    // up to there, and the wheel keeps the whole list.
    std::string shown = indexListText;
    const std::size_t room = EDIT_TEXT_CAPACITY - 1;
    if (shown.size() > room) {
        shown.resize(room);
        // When the first character left out is a dash, the cut fell just after a whole number and
        // nothing more is removed. With room for 5, "12-34-56" shows "12-34", while "12-345-6"
        // would end in a broken "34" and shows "12".
        if (indexListText[room] != '-') {
            const std::size_t dash = shown.rfind('-');
            shown.resize(dash == std::string::npos ? 0 : dash);
        }
    }
    listField->setText(shown.c_str());
    // onEvent compares the field with this text to tell a real edit from one that left a shortened
    // list as it was.
    listFieldShown = shown;
}

// ---- Events ----

void IndexWheelView::onStartTyped()
{
    // Rounded first and folded afterwards, so the stored start is a whole tooth from 1 to the
    // gear: 100 on a gear of 96 gives 4, and 0 gives 96.
    const float typed = std::trunc(startField->getValue() + 0.5f);
    const float v = wrapIndex(typed);
    startIndex = int(v);
    startIndexDrag = v;
    showValue(startField, v);
    sendRotation();
}

int IndexWheelView::typedStep(UINumericEdit& field, bool& emptyEdit, int low, int high, int whenEmpty)
{
    // The flag is renewed only while editing, so the report that ends the editing still knows
    // whether the field was empty just before.
    if (field.editing)
        emptyEdit = !field.valid;
    // Enter on an empty field makes it read 0: still the empty field, without a beep.
    if (!field.valid || (emptyEdit && !field.editing && field.getValue() == 0))
        return whenEmpty;
    // Fractions are cut off before the range test. On a gear of 96 a typed symmetry of 7.9 is 7
    // without a beep, while 200 beeps and becomes 48.
    const float typed = std::trunc(field.getValue());
    if (typed < float(low) || typed > float(high))
        MessageBeep(MB_ICONWARNING);
    // Held as a float first, so that no typed number overflows an int.
    return clampToInt(typed, low, high);
}

void IndexWheelView::onSymmetryTyped()
{
    const int v = typedStep(*symmetryField, symmetryEmpty, 1, maxSymmetry, 1);
    showValue(symmetryField, float(v));
    // This may lower the mirror as well, so both values are sent afterwards.
    setSymmetry(v);
    symmetryDrag = float(v);
    sendSymmetryAndMirror();
}

void IndexWheelView::onMirrorTyped()
{
    // The limit is that of the current symmetry: with symmetry 8 on a gear of 96, a typed 9 beeps
    // and becomes 5.
    const int v = typedStep(*mirrorField, mirrorEmpty, 0, mirrorLimit, 0);
    showValue(mirrorField, float(v));
    mirror = v;
    mirrorDrag = float(v);
    sendSymmetryAndMirror();
}

void IndexWheelView::onModeChosen()
{
    const int chosen = modeMenu->selected;
    if (chosen < 0 || std::size_t(chosen) >= modeMenu->items.size() || !currentCutCalculator)
        return;
    // The angle is read before setMode, which may make another calculator current and reset the
    // mast panel's tool, and is then given to whichever calculator is current.
    const double angle = currentCutCalculator->getAngle();
    setMode(modeMenu->items[std::size_t(chosen)].id != 0 ? INDEX_MODE_ARBITRARY : INDEX_MODE_SYMMETRICAL, false);
    currentCutCalculator->setAngle(angle);
}

bool IndexWheelView::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    if (sender == startField || sender == symmetryField || sender == mirrorField) {
        if (code != EVENT_CHANGED)
            return true;
        // A field also reports when it only loses the focus (a dialog shown over the screen):
        // the lap plane shows a value the cutter changed, not that.
        const int before[3] = {startIndex, symmetry, mirror};
        if (sender == startField)
            onStartTyped();
        else if (sender == symmetryField)
            onSymmetryTyped();
        else
            onMirrorTyped();
        // The start index is compared as the field shows it (tooth 0 as the gear's own number).
        const bool moved =
            startIndex != int(wrapIndex(float(before[0]))) || symmetry != before[1] || mirror != before[2];
        // Without a change of value the calculator is still updated, but the lap plane is not
        // shown.
        if (moved)
            changed();
        else if (basicCutCalculator)
            basicCutCalculator->update();
    } else if (sender == listField) {
        // Unlike the rollers, the list is read when editing has ended, since a half-typed number
        // would be taken as a tooth.
        if (code == EVENT_CHANGED && !listField->editing) {
            // An edit that leaves the shown text as it was keeps the whole list.
            if (listFieldShown == listField->getText())
                parseIndexList(indexListText.c_str());
            else
                parseIndexList(listField->getText());
        }
    } else if (sender == gearButton) {
        if (code == EVENT_CHANGED)
            gearDialog->show();
    } else if (sender == modeButton) {
        if (code == EVENT_CHANGED)
            modeMenu->showAt(modeRect.x1, modeRect.y2);
    } else if (sender == modeMenu) {
        // The choice is read when the menu closes; onModeChosen ignores a selection outside the
        // items.
        if (code == EVENT_CLOSED)
            onModeChosen();
    }
    return true;
}

// ---- Pointer and wheel ----

UIControl* IndexWheelView::hitTest(int pointer, float x, float y)
{
    if (!visible)
        return nullptr;
    return UIControlCollection::hitTest(pointer, x, y);
}

bool IndexWheelView::onTouchDown(int pointer, float x, float y)
{
    // The pointer number indexes the arrays of positions and drags, so one outside them is taken
    // without effect.
    if (pointer < 0 || pointer >= INDEX_WHEEL_POINTERS)
        return true;
    lastPointerPos[pointer][0] = x;
    lastPointerPos[pointer][1] = y;
    if (mode != INDEX_MODE_SYMMETRICAL)
        return true;
    // The entries refer to the members themselves, so rounding the running value in the loop
    // changes the wheel's own value.
    struct Roller {
        const UIRect& rect;
        UINumericEdit* field;
        float& running;
        IndexDragField drag;
    } rollers[] = {{startRect, startField, startIndexDrag, INDEX_DRAG_START},
                   {symmetryRect, symmetryField, symmetryDrag, INDEX_DRAG_SYMMETRY},
                   {mirrorRect, mirrorField, mirrorDrag, INDEX_DRAG_MIRROR}};
    for (Roller& r : rollers) {
        if (!r.rect.contains(x, y))
            continue;
        if (focusManager)
            focusManager->setFocus(r.field);
        // A fraction left from the last drag is dropped, so the new drag starts at the number the
        // roller shows: 8.3 starts at 8.
        r.running = nearest(r.running);
        dragField[pointer] = r.drag;
        break;
    }
    return true;
}

bool IndexWheelView::onTouchMove(int pointer, float x, float)
{
    if (pointer < 0 || pointer >= INDEX_WHEEL_POINTERS)
        return true;
    const float dx = lastPointerPos[pointer][0] - x;
    const float g = float(currentGear());
    switch (dragField[pointer]) {
    case INDEX_DRAG_START:
        startIndexDrag += dx * 0.05f;
        // The value is kept above 0 and up to the gear, so the roller turns endlessly: on a gear
        // of 96, 96.5 becomes 0.5.
        if (startIndexDrag > g)
            startIndexDrag -= g;
        else if (startIndexDrag <= 0)
            startIndexDrag += g;
        // A running value below 0.5 rounds to tooth 0, which is stored as it is and shown as the
        // gear's number.
        startIndex = clampToInt(nearest(startIndexDrag), 0, int(g) + 1);
        showSelected(startField, wrapIndex(float(startIndex)));
        sendRotation();
        break;
    case INDEX_DRAG_SYMMETRY:
        symmetryDrag = std::clamp(symmetryDrag + dx / stepSpacing(), 1.0f, float(maxSymmetry));
        // The running value keeps its fraction while the committed one is rounded: 8.4 stays at 8
        // and 8.6 gives 9. Small movements therefore add up instead of being lost.
        setSymmetry(int(nearest(symmetryDrag)));
        showSelected(symmetryField, float(symmetry));
        sendSymmetryAndMirror();
        break;
    case INDEX_DRAG_MIRROR:
        mirrorDrag = std::clamp(mirrorDrag + dx / stepSpacing(), 0.0f, float(mirrorLimit));
        mirror = int(nearest(mirrorDrag));
        showSelected(mirrorField, float(mirror));
        sendSymmetryAndMirror();
        break;
    default: return true;
    }
    changed();
    // The next move is measured from here; without this line the whole distance since the press
    // would be added again each time.
    lastPointerPos[pointer][0] = x;
    return true;
}

bool IndexWheelView::onTouchUp(int pointer, float, float)
{
    // Nothing needs sending on release, because each move has already sent its values. Clearing
    // the entry makes the drawing return to the committed number.
    if (pointer >= 0 && pointer < INDEX_WHEEL_POINTERS)
        dragField[pointer] = INDEX_DRAG_NONE;
    return true;
}

void IndexWheelView::onWheel(int notches, float x, float y)
{
    if (!visible || mode != INDEX_MODE_SYMMETRICAL)
        return;
    // A step is not an emptied edit. With a flag left set, a step down to 0 would be read as an
    // empty field and skip the range check.
    symmetryEmpty = mirrorEmpty = false;
    if (startRect.contains(x, y))
        startField->stepValue(notches);
    else if (symmetryRect.contains(x, y))
        symmetryField->stepValue(notches);
    else if (mirrorRect.contains(x, y))
        mirrorField->stepValue(notches);
}

// ---- Re-cut of a tier ----

void IndexWheelView::setSymmetricalValues(int start, int n, int mirrorTeeth)
{
    startIndex = start;
    startIndexDrag = float(start);
    showValue(startField, wrapIndex(float(start)));
    symmetry = std::max(n, 1);
    symmetryDrag = float(symmetry);
    showValue(symmetryField, float(symmetry));
    mirror = mirrorTeeth;
    mirrorDrag = float(mirrorTeeth);
    showValue(mirrorField, float(mirrorTeeth));
    mirrorLimit = mirrorLimitFor(symmetry);
    // The mode changes before the values are sent: during a re-cut setMode copies depth and angle
    // and updates, and the update in sendAll then works with those and the new index values.
    setMode(INDEX_MODE_SYMMETRICAL, false);
    sendAll();
}

bool IndexWheelView::takeEvenSpacing(const std::vector<int>& t)
{
    const std::size_t n = t.size();
    // The teeth must come in cutting order from the first one, and each is compared after
    // rounding, so a gear that does not divide evenly can still match. On a gear of 96, 3, 27, 51
    // and 75 give start 3 and symmetry 4. A single tooth passes as symmetry 1. The list must not
    // be empty.
    const double spacing = double(gear) / double(n);
    for (std::size_t j = 1; j < n; ++j)
        if (int(std::trunc(double(j) * spacing + t[0] + 0.5)) != t[j])
            return false;
    setSymmetricalValues(t[0], int(n), 0);
    return true;
}

bool IndexWheelView::takeMirroredPairs(const std::vector<int>& t)
{
    if (t.size() % 2 != 0)
        return false;
    // Half the teeth is the symmetry. On a gear of 96 the teeth 5, 1, 29, 25, 53, 49, 77 and 73
    // make 4 pairs with a sector of 24, and the search finds mirror 2 at start 3. Their order
    // plays no part, as each expected tooth is only looked up among those present.
    const int p = int(t.size() / 2);
    const double s = double(gear) / p;
    const int starts = gear / p + 1;
    // Tooth g and tooth 0 are one position.
    std::vector<int> present;
    for (int tooth : t)
        present.push_back(foldTooth(tooth, gear));
    auto holds = [&](double position) {
        return std::find(present.begin(), present.end(), foldTooth((long long)std::trunc(position + 0.5), gear)) !=
               present.end();
    };
    // The smallest mirror wins, then the smallest start.
    for (int l = 1; l <= starts / 2 - 1; ++l) {
        for (int k = 0; k < starts; ++k) {
            bool fits = true;
            for (int m = 0; m < p && fits; ++m)
                fits = holds(k + m * s + l) && holds(gear + k + m * s - l);
            if (fits) {
                setSymmetricalValues(k, p, l);
                return true;
            }
        }
    }
    return false;
}

bool IndexWheelView::detectTierSymmetry(const Tier& tier)
{
    // A tier without facets gives nothing to cut again: the wheel stays as it is.
    if (tier.facets.empty())
        return true;
    // Setting up the pattern may switch calculators or reset the mast panel's tool, so the side is
    // kept here and put back at the end on the calculator that is then current.
    const int side = currentCutCalculator ? currentCutCalculator->side : CUT_SIDE_PAVILION;
    std::vector<int> t;
    for (const Facet& facet : tier.facets)
        t.push_back(toothOf(facet.indexAngle, gear));
    // Even spacing is tried first because some such tiers also fit as mirrored pairs: eight teeth
    // 12 apart on a gear of 96 are symmetry 8, but also symmetry 4 with mirror 6. A test that
    // succeeds has already set the wheel.
    if (!takeEvenSpacing(t) && !takeMirroredPairs(t)) {
        std::string text;
        char number[16];
        for (int tooth : t) {
            std::snprintf(number, sizeof number, "%d", tooth == 0 ? gear : tooth);
            if (!text.empty())
                text += '-';
            text += number;
        }
        parseIndexList(text.c_str());
    }
    if (currentCutCalculator) {
        currentCutCalculator->side = side;
        currentCutCalculator->update();
    }
    showLapPlane();
    return true;
}
