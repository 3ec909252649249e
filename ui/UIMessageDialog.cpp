/*
 * Sizes a message window to its texts and turns a press on one of its controls into a result. The
 * constructor creates the controls for its kind; show and draw both run layout, which measures the
 * texts, sizes the frame and places the controls. A control's EVENT_CHANGED reaches onEvent, which
 * picks 1 or 0 and leaves through finish. The texts are kept as bare pointers and read again at
 * each layout and draw, so they must stay alive while the dialog is in use.
 */
#include "ui/UIMessageDialog.h"

#include <algorithm>
#include <cstring>

#include "ui/BitmapFont.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UILatch.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

bool present(const char* text) { return text && *text; }

// The lines of a text broken at '|' (at least one).
int lineCount(const char* text)
{
    // Bars separate lines, so "a|b" and "a|" both count 2 and an empty text counts 1. The text
    // must not be null; layout checks that with present first.
    int lines = 1;
    for (const char* p = text; *p; ++p)
        lines += *p == '|';
    return lines;
}

// The widest line of a text broken at '|' at the size.
float widestLine(const char* text, float size)
{
    // Without a font nothing can be measured, and the 0 lets layout fall back on its minimum
    // width.
    if (!uiFont || !present(text))
        return 0;
    float widest = 0;
    const char* start = text;
    for (;;) {
        const char* bar = std::strchr(start, '|');
        const std::string line = bar ? std::string(start, bar) : std::string(start);
        widest = std::max(widest, uiFont->measureText(line.c_str(), size));
        if (!bar)
            return widest;
        start = bar + 1;
    }
}

UIImageSelector* makeButton(UIControl* owner, const char* caption)
{
    auto* button = new UIImageSelector(owner, 0, 0, 1, 1);
    button->setCaption(caption, uiTextSize, themePalette[THEME_DIALOG_BUTTON_CAPTION]);
    return button;
}

} // namespace

UIMessageDialog::UIMessageDialog(UIControl* listener, int dialogKind) : UIWindowedDialog(listener), kind(dialogKind)
{
    if (kind == MESSAGE_DIALOG_LATCH) {
        // The kind decides here, once, which controls exist; the other pointers stay null, and
        // layout and onEvent rely on that. Assigning another kind later would not create the
        // controls it needs.
        latch = new UILatch(this);
        latch->hitScaleX = latch->hitScaleY = 1.33f;
        latch->knobColour = themePalette[THEME_LATCH_KNOB];
        addChild(latch);
        return;
    }
    firstButton = makeButton(this, kind == MESSAGE_DIALOG_YES_NO ? "Yes" : "OK");
    addChild(firstButton);
    if (kind == MESSAGE_DIALOG_YES_NO) {
        secondButton = makeButton(this, "No");
        addChild(secondButton);
    }
}

UIMessageDialog::~UIMessageDialog()
{
    delete firstButton;
    delete secondButton;
    delete latch;
}

void UIMessageDialog::finish(int value)
{
    // The result must be stored before close, because the listener reads it when it hears
    // EVENT_CLOSED.
    result = value;
    close();
}

bool UIMessageDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code != EVENT_CHANGED)
        return UIDialog::onEvent(sender, code, value);
    // "Yes" (kind 1) and the latch confirm; "OK" (kind 0), "No" and the close button do not.
    if ((kind == MESSAGE_DIALOG_YES_NO && sender == firstButton) || (latch && sender == latch)) {
        finish(1);
        return true;
    }
    if (sender == firstButton || sender == secondButton || sender == closeButton) {
        finish(0);
        return true;
    }
    return UIDialog::onEvent(sender, code, value);
}

void UIMessageDialog::show()
{
    if (latch)
        latch->resetToDefault();
    // Places the controls for the current texts before the dialog opens, so their geometry does
    // not wait for the first draw.
    layout();
    UIDialog::show();
}

void UIMessageDialog::layout()
{
    const float t = uiTextSize, m = uiMargin;
    // The minimum width of the contents, larger for two buttons. With the start metrics (margin 5)
    // an "OK" dialog with short texts is 8 * 5 + 160 = 200 wide; a long line widens it up to the
    // canvas width.
    float contentWidth = kind == MESSAGE_DIALOG_YES_NO ? 270.0f : 160.0f;
    for (const char* text : {title, message, secondLine})
        contentWidth = std::max(contentWidth, widestLine(text, t));
    const float halfWidth = std::min(8 * m + contentWidth, CANVAS_WIDTH) / 2;
    // With text size 26, margin 5 and button height 38 the bare window is 78 + 38 + 10 = 126 high.
    // A message of two lines adds 2 * 31, giving 188, and a second line adds 31 more, giving 219.
    float height = 3 * t + uiButtonHeight + 2 * m;
    if (present(message))
        height += float(lineCount(message)) * (t + m);
    if (present(secondLine))
        height += t + m;
    frame.layout(halfWidth, height / 2);

    const UIRect& w = frame.window;
    // Inside the window's top-right corner, as on every windowed dialog (centred on the corner
    // itself, half of the mark would hang outside the frame).
    const float b = uiButtonHeight;
    closeButton->setGeometry(w.x2 - b / 2 - m, w.y1 + b / 2 + m, b, b);
    const float small = uiButtonHeightSmall;
    if (latch) {
        latch->setGeometry(w.cx, w.y2 - 3 * m - small / 2, w.width() - 4 * m, small / 2, 0.75f * small - 2);
        return;
    }
    const float buttonY = w.y2 - 3 * m - uiButtonHeight / 2;
    // A single button sits in the middle; two stand one button height to either side of it, so
    // with a height of 38 their centres are 76 apart.
    const float firstX = secondButton ? w.cx - uiButtonHeight : w.cx;
    for (UIImageSelector* button : {firstButton, secondButton}) {
        if (!button)
            continue;
        button->setGeometry(button == firstButton ? firstX : w.cx + uiButtonHeight, buttonY, 2 * small, small);
        // Colours and caption size are read again at every layout, so a changed palette or text
        // size shows at the next draw.
        button->tint = themePalette[THEME_DIALOG_BUTTON];
        button->captionSize = t;
        button->captionColour = themePalette[THEME_DIALOG_BUTTON_CAPTION];
    }
}

void UIMessageDialog::drawTexts()
{
    const float t = uiTextSize, m = uiMargin;
    const UIRect& w = frame.window;
    const float titleY = frame.titleBar.cy - t / 2;
    if (present(title)) {
        setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
        drawText(w.x1 + m, titleY, t, title, 0);
    }
    setFontColour(themePalette[THEME_DIALOG_TEXT]);
    // The texts start two text heights below the title, and y moves on only for lines of the
    // message. Without a message the second line therefore takes its place.
    float y = titleY + 2 * t;
    if (present(message)) {
        // One line of height t + m for each line of the message.
        const char* start = message;
        for (;;) {
            const char* bar = std::strchr(start, '|');
            const std::string line = bar ? std::string(start, bar) : std::string(start);
            drawText(w.cx, y, t, line.c_str(), 1);
            y += t + m;
            if (!bar)
                break;
            start = bar + 1;
        }
    }
    if (present(secondLine))
        drawText(w.cx, y, t, secondLine, 1);
    resetFontColour();
}

void UIMessageDialog::draw()
{
    // Runs before anything is drawn, so that frame, texts and controls agree on the same window.
    // The frame comes first because the texts lie on top of it.
    layout();
    frame.drawFrame(coveredRoot);
    drawTexts();
    UIDialog::draw();
}

void addMessageDialogTestRects(UIMessageDialog& dialog)
{
    if (!testRectsEnabled() || !dialog.open)
        return;
    dialog.layout();
    const auto add = [](const UIControl* control, const char* label) {
        if (const auto* b = dynamic_cast<const UIImageSelector*>(control))
            addTestRect(b->cx - b->halfWidth, b->cy - b->halfHeight, b->cx + b->halfWidth, b->cy + b->halfHeight,
                        label);
    };
    if (dialog.kind == MESSAGE_DIALOG_YES_NO) {
        add(dialog.firstButton, "Yes");
        add(dialog.secondButton, "No");
    } else if (dialog.kind == MESSAGE_DIALOG_OK) {
        add(dialog.firstButton, "OK");
    } else if (dialog.latch) {
        const UIRect r = dialog.frame.window;
        // The area reported is the bottom strip of the window, one button height high and as wide
        // as the window, not the latch's own rectangle.
        addTestRect(r.x1, r.y2 - uiButtonHeight, r.x2, r.y2, "Latch");
    }
}
