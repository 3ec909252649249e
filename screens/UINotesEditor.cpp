// The design notes editor: controls, loading and storing the design's texts,
// layout and drawing.
#include "screens/UINotesEditor.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/model/Design.h"
#include "core/model/StringUtil.h"
#include "core/settings/ConfigFile.h"
#include "screens/ScreenViews.h"
#include "ui/BitmapFont.h"
#include "ui/DocumentState.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetDrawing.h"

// The position is the shape list's selectedIndex, but a design stores the name itself. Renaming an
// entry therefore makes designs saved with the old name load as "Other" with that name in the text
// field. The first entry must stay "not set" and the last "Other", as loading and storing treat
// those two apart.
const char* const NOTES_SHAPES[NOTES_SHAPE_COUNT] = {"<not set>", "Round",    "Oval",     "Triangle", "Square",
                                                     "Rectangle", "Pentagon", "Hexagon",  "Octagon",  "Pear",
                                                     "Cushion",   "Heart",    "Marquise", "Other"};

namespace {

constexpr int OTHER_SHAPE = NOTES_SHAPE_COUNT - 1;
// The lengths of the DesignInfo texts: author, date and shape, and all the others.
constexpr size_t SHORT_TEXT_LIMIT = 63;
constexpr size_t LONG_TEXT_LIMIT = 255;

// Cuts the text to `limit` characters into a field of at least limit + 1 bytes.
template <size_t N> void storeText(char (&out)[N], const char* text, size_t limit)
{
    // Guarantees room for a short text with its end mark. A long limit is held by the field's own
    // size below: a 64-byte field given limit 255 gets min(64, 256) = 64 bytes.
    static_assert(N > SHORT_TEXT_LIMIT, "a DesignInfo text");
    copyText(out, std::min(N, limit + 1), text);
}

// A size in whole millimetres: rounded half up, held in the 32-bit range (a typed 1e30 stays
// a number).
int32_t roundedSize(float value)
{
    // Worked in double because a float cannot hold INT32_MAX exactly, and clamped before the cast
    // because casting an out-of-range value is undefined. 6.4 becomes 6.9 and gives 6; 6.5 becomes
    // 7.0 and gives 7.
    const double v = std::clamp(double(value) + 0.5, double(INT32_MIN), double(INT32_MAX));
    return int32_t(v);
}

void drawLabel(float x, float y, const char* text)
{
    setFontColour(themePalette[THEME_LABEL]);
    drawText(x, y, uiMediumTextSize, text, 0);
    resetFontColour();
}

} // namespace

// ---- Construction ----

UINotesEditor::UINotesEditor(UIControl* listener, const ScreenViews& views) : UIWindowedDialog(listener), views_(views)
{
    if (closeButton)
        closeButton->visible = 0;
    const auto edit = [this]() {
        auto* field = new UIEditCtrl(this);
        field->alignment = 1;
        return field;
    };
    const auto number = [this](const char* format) {
        auto* field = new UINumericEdit(this);
        copyText(field->format, format);
        return field;
    };
    // The order of the two entries must agree with NOTES_MODE_AUTHOR_DATE and NOTES_MODE_HEADER1,
    // which are compared with selectedIndex throughout.
    headerModeList = new UIPropertyList(this, "");
    headerModeList->addEntry("Author/Date");
    headerModeList->addEntry("Header 1");
    authorField = edit();
    dateField = edit();
    riMinField = number("%.02f");
    riMaxField = number("%.02f");
    sizeMinField = number("%.0f");
    sizeMaxField = number("%.0f");
    shapeList = new UIPropertyList(this, "");
    for (const char* shape : NOTES_SHAPES)
        shapeList->addEntry(shape);
    otherShapeField = edit();
    for (int i = 0; i < 4; ++i) {
        headerFields[i] = edit();
        footerFields[i] = edit();
    }
    // Made without a size; placeControls() gives both buttons their geometry and captions at each
    // draw.
    setButton = new UIImageSelector(this, 0, 0, 0, 0);
    cancelButton = new UIImageSelector(this, 0, 0, 0, 0);

    for (UIControl* c :
         std::initializer_list<UIControl*> {headerModeList, authorField, dateField, riMinField, riMaxField,
                                            sizeMinField, sizeMaxField, shapeList, otherShapeField})
        addChild(c);
    for (int i = 0; i < 4; ++i) {
        addChild(headerFields[i]);
        addChild(footerFields[i]);
    }
    addChild(setButton);
    addChild(cancelButton);
}

UINotesEditor::~UINotesEditor()
{
    for (UIControl* c :
         std::initializer_list<UIControl*> {headerModeList, authorField, dateField, riMinField, riMaxField,
                                            sizeMinField, sizeMaxField, shapeList, otherShapeField})
        delete c;
    for (UIEditCtrl* f : headerFields)
        delete f;
    for (UIEditCtrl* f : footerFields)
        delete f;
    delete setButton;
    delete cancelButton;
    // The list would otherwise still hold pointers to the deleted controls when the base
    // destructor runs.
    children.clear();
}

// ---- The design's texts ----

void UINotesEditor::show()
{
    // The dialog is made before the window has its size: it is centred on the canvas it first
    // opens on, and keeps its place from then on.
    frame.centreOnce();
    // Loading at each showing is what lets Cancel simply close: texts typed but not set are
    // replaced by the design's own next time. Calling show() on an open dialog replaces them as
    // well.
    loadFromDesign();
    // Showing an open dialog again only refreshes it: it must never cover itself.
    if (!open)
        UIDialog::show();
}

void UINotesEditor::loadFromDesign()
{
    if (!currentDesign)
        return;
    const Design& d = *currentDesign;
    const DesignInfo& info = d.info;
    // An untitled design offers its name as the title, and pressing Set then stores that name as a
    // real title.
    headerFields[0]->setText(!info.title[0] && d.name[0] ? d.name : info.title);
    // The mode is not saved as such: a non-empty header1 means "Header 1", an empty one means
    // "Author/Date". storeToDesign() keeps this readable by emptying the side not in use.
    if (info.header1[0]) {
        headerFields[1]->setText(info.header1);
        headerModeList->selectedIndex = NOTES_MODE_HEADER1;
    } else {
        authorField->setText("");
        dateField->setText("");
        headerModeList->selectedIndex = NOTES_MODE_AUTHOR_DATE;
        if (info.author[0])
            authorField->setText(info.author);
        if (info.date[0])
            dateField->setText(info.date);
    }
    headerFields[2]->setText(info.header2);
    headerFields[3]->setText(info.header3);

    // A range counts only when its ends differ and the lower one is not 0. Otherwise both fields
    // show the render panel's index, say 1.54 and 1.54; as equal ends are stored as 0, pressing
    // Set unchanged does not fix that index in the design.
    if (info.riMin != 0 && info.riMin != info.riMax) {
        riMinField->setValue(info.riMin);
        riMaxField->setValue(info.riMax);
    } else {
        // Used when there is no render view. It is declared before the reference that may bind to
        // it, so it lives as long as the reference does.
        RenderPanel::CurrentDesign noPanel;
        RenderPanel& panel = views_.render ? *views_.render : noPanel;
        const float ri = panel.getRefractiveIndex();
        riMinField->setValue(ri);
        riMaxField->setValue(ri);
    }
    sizeMinField->setValue(float(info.sizeMin));
    sizeMaxField->setValue(float(info.sizeMax));

    // Reset before the search, because an index still at 0 afterwards is taken as "no listed
    // shape".
    shapeList->selectedIndex = 0;
    otherShapeField->setText("");
    if (info.shape[0]) {
        for (int i = 0; i < NOTES_SHAPE_COUNT; ++i) {
            // Case is ignored: "oval" selects entry 2. A text matching no entry, such as
            // "Trillion", selects "Other" and goes into the text field, so an unlisted shape
            // survives loading and storing.
            if (strcasecmp(NOTES_SHAPES[i], info.shape) == 0) {
                shapeList->selectedIndex = i;
                break;
            }
        }
        if (shapeList->selectedIndex == 0) {
            shapeList->selectedIndex = OTHER_SHAPE;
            otherShapeField->setText(info.shape);
        }
    }
    const char* footers[4] = {info.footer1, info.footer2, info.footer3, info.footer4};
    for (int i = 0; i < 4; ++i)
        footerFields[i]->setText(footers[i]);
}

// Writes only the design's info. The modified flag is left to the caller, and without a design
// nothing is stored.
void UINotesEditor::storeToDesign()
{
    if (!currentDesign)
        return;
    DesignInfo& info = currentDesign->info;
    storeText(info.title, headerFields[0]->text, LONG_TEXT_LIMIT);
    // One side is filled and the other emptied, since loadFromDesign() tells the mode from header1
    // alone. A "Header 1" left blank therefore comes back as "Author/Date".
    if (headerModeList->selectedIndex == NOTES_MODE_AUTHOR_DATE) {
        storeText(info.author, authorField->text, SHORT_TEXT_LIMIT);
        storeText(info.date, dateField->text, SHORT_TEXT_LIMIT);
        info.header1[0] = 0;
    } else {
        storeText(info.header1, headerFields[1]->text, LONG_TEXT_LIMIT);
        info.author[0] = 0;
        info.date[0] = 0;
    }
    storeText(info.header2, headerFields[2]->text, LONG_TEXT_LIMIT);
    storeText(info.header3, headerFields[3]->text, LONG_TEXT_LIMIT);

    const float riMin = riMinField->getValue(), riMax = riMaxField->getValue();
    // Equal ends mean no range and are stored as 0 and 0: 1.54 to 1.54 leaves none, 1.54 to 1.55
    // is kept. The sizes below follow the same rule, so 6 to 6 stores zeros and 5 to 7 stores 5
    // and 7.
    info.riMin = riMin != riMax ? riMin : 0;
    info.riMax = riMin != riMax ? riMax : 0;
    const float sizeMin = sizeMinField->getValue(), sizeMax = sizeMaxField->getValue();
    info.sizeMin = sizeMin != sizeMax ? roundedSize(sizeMin) : 0;
    info.sizeMax = sizeMin != sizeMax ? roundedSize(sizeMax) : 0;

    // Held in range because it indexes NOTES_SHAPES below.
    const int shape = std::clamp(int(shapeList->selectedIndex), 0, OTHER_SHAPE);
    // "<not set>" is stored as an empty text, "Other" as what was typed, and the remaining entries
    // by name.
    storeText(info.shape,
              shape == 0             ? ""
              : shape == OTHER_SHAPE ? otherShapeField->text
                                     : NOTES_SHAPES[shape],
              SHORT_TEXT_LIMIT);
    char* footers[4] = {info.footer1, info.footer2, info.footer3, info.footer4};
    // The pointers no longer carry the array sizes, so storeText() cannot be used; each footer
    // field must have room for 256 bytes.
    for (int i = 0; i < 4; ++i)
        copyText(footers[i], LONG_TEXT_LIMIT + 1, footerFields[i]->text);
}

bool UINotesEditor::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == cancelButton) {
        close();
    } else if (sender == authorField) {
        // The name is remembered once editing has ended and only if it isn't empty. This happens
        // apart from Set, so Cancel does not take it back.
        if (!authorField->editing && authorField->text[0] && appConfig)
            appConfig->setString("AUTHOR_NAME", authorField->text);
    } else if (sender == setButton) {
        // The texts are stored before the flag is raised, and the flag is raised even when no text
        // differs.
        storeToDesign();
        seam<DocumentStateSeam>().setDesignModified(true);
        close();
    }
    return true;
}

// ---- Layout and drawing ----

void UINotesEditor::layout()
{
    // The width follows the font, 108 letters "A" in the tiny size, and both measures are capped
    // so the window fits the canvas.
    const float w = std::min(108 * (uiFont ? uiFont->measureText("A", uiTinyTextSize) : 0), CANVAS_WIDTH);
    const float h = std::min(18 * uiRowUnit, virtualHeight);
    frame.layout(w / 2, h / 2);
    rect = windowRect;
}

namespace {

// The rows' tops: row 0 at 4m under the title bar, then a small (g) or large (G) gap each.
void rowTops(const UIRect& window, float titleBottom, float out[10])
{
    // k is the height below the title bar. With k = 290 a small gap is 20 and a large one about
    // 32.2, so six small and three large gaps put row 9 about 217 below row 0.
    const float k = window.y2 - titleBottom, g = k / 14.5f, big = k / 9;
    // Large gaps come before row 4 (ranges), row 5 (shape) and row 6 (first footer), setting these
    // groups apart. Entry 0 isn't read, as the loop starts at 1.
    const bool largeGap[10] = {false, false, false, false, true, true, true, false, false, false};
    out[0] = titleBottom + 4 * uiMargin;
    for (int i = 1; i < 10; ++i)
        out[i] = out[i - 1] + (largeGap[i] ? big : g);
}

void placeField(UIControl* field, float x1, float x2, float y)
{
    // Each of the two field types is handled through its own cast; a control of another type is
    // left where it is.
    if (auto* e = dynamic_cast<UIEditCtrl*>(field)) {
        e->rect.set(x1, y, x2, y + uiRowUnit);
        e->textSize = uiSmallTextSize;
    } else if (auto* n = dynamic_cast<UINumericEdit*>(field)) {
        n->rect.set(x1, y, x2, y + uiRowUnit);
        n->textSize = uiSmallTextSize;
    }
}

} // namespace

// Needs layout() first, as every place is a fraction of windowRect. Visibility is set again at
// each draw, so a new list choice shows without any event handling.
void UINotesEditor::placeControls()
{
    const bool authorMode = headerModeList->selectedIndex == NOTES_MODE_AUTHOR_DATE;
    // Author and date share row 1 with the Header 1 field, so exactly one of the two sets may be
    // visible.
    authorField->visible = authorMode ? 1 : 0;
    dateField->visible = authorMode ? 1 : 0;
    headerFields[1]->visible = authorMode ? 0 : 1;
    otherShapeField->visible = shapeList->selectedIndex == OTHER_SHAPE ? 1 : 0;

    const UIRect& win = windowRect;
    // d is chosen so that full-width fields end 3m inside the window: with w = 500 and m = 4 they
    // start at 84, are 404 wide and end at 488.
    const float m = uiMargin, w = win.width(), labelColumn = 0.16f * w, d = 0.84f * w - 4 * m;
    const float fx1 = win.x1 + labelColumn + m, fx2 = fx1 + d;
    float y[10];
    rowTops(win, titleRect.y2, y);
    placeField(headerFields[0], fx1, fx2, y[0]);
    placeField(authorField, win.x1 + 0.33f * w, win.x1 + 0.6f * w, y[1]);
    placeField(dateField, win.x1 + 0.7f * w, win.x2 - 3 * m, y[1]);
    placeField(headerFields[1], fx1, fx2, y[1]);
    placeField(headerFields[2], fx1, fx2, y[2]);
    placeField(headerFields[3], fx1, fx2, y[3]);
    placeField(riMinField, fx1, fx1 + 0.08f * w, y[4]);
    placeField(riMaxField, fx1 + 0.12f * w, fx1 + 0.2f * w, y[4]);
    placeField(sizeMinField, win.x1 + 0.63f * w, win.x1 + 0.69f * w, y[4]);
    placeField(sizeMaxField, win.x1 + 0.73f * w, win.x1 + 0.79f * w, y[4]);
    // Starts just right of the shape list, which draw() places from 0.16w to 0.32w.
    placeField(otherShapeField, win.x1 + 0.325f * w, fx1 + 0.4f * w, y[5]);
    for (int i = 0; i < 4; ++i)
        placeField(footerFields[i], fx1, fx2, y[6 + i]);

    const float s = uiButtonHeightSmall, cy = win.y2 - 2 * m - s / 2;
    // Both buttons are 3s wide and placed by their centres: Cancel ends 3m from the right edge,
    // and Set lies half an s to its left.
    setButton->setGeometry(win.x2 - 5 * s - 3 * m, cy, 3 * s, s);
    cancelButton->setGeometry(win.x2 - 1.5f * s - 3 * m, cy, 3 * s, s);
    setButton->setCaption("Set", uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    cancelButton->setCaption("Cancel", uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    setButton->tint = themePalette[THEME_BUTTON_FACE];
    cancelButton->tint = themePalette[THEME_BUTTON_FACE];
}

void UINotesEditor::drawRowLabels(const float y[10])
{
    const UIRect& win = windowRect;
    const float m = uiMargin, w = win.width(), labelColumn = 0.16f * w, fx1 = win.x1 + labelColumn + m;
    const float x = win.x1 + 2 * m;
    const bool authorMode = headerModeList->selectedIndex == NOTES_MODE_AUTHOR_DATE;
    drawLabel(x, y[0] + 2, "Title");
    if (authorMode) {
        drawLabel(win.x1 + 0.25f * w, y[1] + 2, "Author");
        drawLabel(win.x1 + 0.64f * w, y[1] + 2, "Date");
    }
    // With author and date in row 1, the next rows are called Header 1 and Header 2, though their
    // fields still load and store header2 and header3. Only the captions shift.
    drawLabel(x, y[2] + 2, authorMode ? "Header 1" : "Header 2");
    drawLabel(x, y[3] + 2, authorMode ? "Header 2" : "Header 3");
    drawLabel(x, y[4] + 2, "R.I. range");
    drawLabel(fx1 + 0.095f * w, y[4] + 2, "-");
    drawLabel(win.x1 + 0.5f * w, y[4] + 2, "Size range");
    drawLabel(win.x1 + 0.705f * w, y[4] + 2, "-");
    drawLabel(win.x1 + 0.8f * w, y[4] + 2, "mm");
    drawLabel(x, y[5] + 2, "Shape");
    const char* footers[4] = {"Footer 1", "Footer 2", "Footer 3", "Footer 4"};
    for (int i = 0; i < 4; ++i)
        drawLabel(x, y[6 + i] + 2, footers[i]);
}

void UINotesEditor::draw()
{
    layout();
    placeControls();
    frame.drawFrame(coveredRoot);

    float y[10];
    // Taken from the same rectangle and title bottom as in placeControls(), so the labels line up
    // with their fields.
    rowTops(windowRect, titleRect.y2, y);
    drawRowLabels(y);
    const float r = uiRowUnit, labelColumn = 0.16f * windowRect.width();
    bindAtlas();
    // Drawn one row unit higher because the list keeps a caption row above its box, here with an
    // empty caption; the box itself then lands on row 1. The shape list does the same on row 5.
    headerModeList->drawAt(windowRect.x1, y[1] - r, labelColumn);
    bindAtlas();
    shapeList->drawAt(windowRect.x1 + labelColumn, y[5] - r, labelColumn);
    bindAtlas();
    UIDialog::draw();
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(windowRect.x1 + 2 * uiMargin, windowRect.y1 + uiTextSize / 2 - uiMargin, uiTextSize, NOTES_EDITOR_TITLE,
             0);
    resetFontColour();
    // Comes last, since the lists set their boxes where they are drawn and the rectangles are read
    // from there.
    writeTestRects();
}

void UINotesEditor::writeTestRects() const
{
    if (!testRectsEnabled())
        return;
    const auto add = [](const UIRect& r, const char* label) { addTestRect(r.x1, r.y1, r.x2, r.y2, label); };
    add(headerModeList->boxRect, "Notes mode");
    add(shapeList->boxRect, "Notes shape");
    const struct {
        const UIControlCollection* field;
        const char* label;
    } fields[] = {
        {headerFields[0], "Notes title"},    {authorField, "Notes author"},    {dateField, "Notes date"},
        {headerFields[1], "Notes header 1"}, {riMinField, "Notes R.I. min"},   {riMaxField, "Notes R.I. max"},
        {sizeMinField, "Notes size min"},    {sizeMaxField, "Notes size max"}, {otherShapeField, "Notes shape text"},
        {footerFields[0], "Notes footer 1"}};
    // Hidden fields are left out, so the rectangles written depend on the header mode and on
    // whether "Other" is selected.
    for (const auto& f : fields)
        if (f.field->visible)
            add(f.field->rect, f.label);
    for (const auto& [b, label] :
         {std::pair<const UIImageSelector*, const char*> {setButton, "Set"}, {cancelButton, "Cancel"}})
        addTestRect(b->cx - b->halfWidth, b->cy - b->halfHeight, b->cx + b->halfWidth, b->cy + b->halfHeight, label);
}
