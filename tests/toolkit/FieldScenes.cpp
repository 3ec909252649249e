// Scenes of the text and number fields, the number pad and both faces of the on-screen keyboard.
// The fields print each report as "<label> changed editing <0|1> ...", and once editing ends
// "<label> = <text or value>"; the keyboard prints "keyboard \"<text>\"" when it closes.
#include <memory>

#include "tests/toolkit/ToolkitScene.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UINumpad.h"
#include "ui/UISoftKB.h"

namespace {

// The screen of the field scenes: prints its fields' reports.
class FieldBackdrop : public Backdrop {
public:
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override
    {
        if (auto* text = dynamic_cast<UIEditCtrl*>(sender)) {
            say("%s changed editing %d", text->label, int(text->editing));
            if (!text->editing)
                say("%s = %s", text->label, text->editBuffer);
            return true;
        }
        if (auto* number = dynamic_cast<UINumericEdit*>(sender)) {
            say("%s changed editing %d value %g", number->label, int(number->editing), double(number->getValue()));
            if (!number->editing)
                say("%s = %g", number->label, double(number->getValue()));
            return true;
        }
        return Backdrop::onEvent(sender, code, value);
    }
};

// A press and release through the input manager, as a click would give.
void tapCanvas(float x, float y)
{
    inputManager->dispatchTouchDown(0, x, y);
    inputManager->dispatchTouchUp(0, x, y);
}

// A scene in one input mode, owning the global keyboard as the program's start-up would.
class KeyboardOwnerScene : public ToolkitScene {
public:
    explicit KeyboardOwnerScene(bool virtualKeyboards) { useVirtualKeyboards = virtualKeyboards; }
    ~KeyboardOwnerScene() override
    {
        delete softKeyboard;
        softKeyboard = nullptr;
    }

protected:
    // Call first in build: the window and the metrics exist by then.
    static void createKeyboard()
    {
        if (!softKeyboard)
            softKeyboard = new UISoftKB();
    }
};

// Two text fields (centred, left-aligned) and a number field.
class FieldsScene : public KeyboardOwnerScene {
public:
    explicit FieldsScene(bool virtualKeyboards = false) : KeyboardOwnerScene(virtualKeyboards) { }
    UIControl* build() override
    {
        createKeyboard();
        first.rect.set(450, 120, 750, 150);
        first.textSize = uiTextSize;
        first.label = "text1";
        first.setText("Round brilliant");
        second.rect.set(450, 180, 750, 210);
        second.textSize = uiTextSize;
        second.alignment = 1;
        second.label = "text2";
        second.setText("Pavilion mains");
        number.rect.set(450, 240, 600, 270);
        number.textSize = uiTextSize;
        number.label = "number";
        number.value = 45;
        for (UIControl* c : std::initializer_list<UIControl*> {&first, &second, &number})
            backdrop.addChild(c);
        return &backdrop;
    }

protected:
    FieldBackdrop backdrop;
    UIEditCtrl first {&backdrop}, second {&backdrop};
    UINumericEdit number {&backdrop};
};

// The first field being edited: a drag selects "brill" and the caret stands at its end.
class FieldSelectionScene : public FieldsScene {
public:
    void start() override
    {
        tapCanvas(first.rect.cx, first.rect.cy);
        const float y = first.rect.cy;
        inputManager->dispatchTouchDown(0, first.rect.cx - 28, y);
        inputManager->dispatchTouchMove(0, first.rect.cx + 30, y);
        inputManager->dispatchTouchUp(0, first.rect.cx + 30, y);
    }
};

// Virtual keyboards: the number field's first tap opens its pad.
class NumpadScene : public FieldsScene {
public:
    NumpadScene() : FieldsScene(true) { }
    void start() override { tapCanvas(number.rect.cx, number.rect.cy); }
};

// The on-screen keyboard opened by an owner that prints its result.
class KeyboardScene : public KeyboardOwnerScene {
public:
    explicit KeyboardScene(bool virtualKeyboards) : KeyboardOwnerScene(virtualKeyboards) { }
    UIControl* build() override
    {
        createKeyboard();
        return &backdrop;
    }
    void start() override
    {
        softKeyboard->clear();
        softKeyboard->prompt = useVirtualKeyboards ? "Material name:" : "New folder name:";
        softKeyboard->limit = useVirtualKeyboards ? 32 : 16;
        if (!useVirtualKeyboards)
            softKeyboard->setText("Emeralds");
        softKeyboard->listener = &printer;
        softKeyboard->show();
    }

private:
    Backdrop backdrop;
    Printer printer {[](UIControl*, UIEventCode code) {
        if (code == EVENT_CLOSED)
            say("keyboard \"%s\" %s", softKeyboard->getText(), softKeyboard->hasText() ? "entered" : "nothing");
    }};
};

const SceneRegistration fields("fields", "two text fields and a number field",
                               [] { return std::make_unique<FieldsScene>(); });
const SceneRegistration fieldSelection("field-selection", "a text field with a selection and the caret",
                                       [] { return std::make_unique<FieldSelectionScene>(); });
const SceneRegistration numpad("numpad", "a number field's pad open (virtual keyboards)",
                               [] { return std::make_unique<NumpadScene>(); });
const SceneRegistration keyboard("keyboard", "the full-screen keyboard",
                                 [] { return std::make_unique<KeyboardScene>(true); });
const SceneRegistration keyboardSmall("keyboard-small", "the small text-entry dialog",
                                      [] { return std::make_unique<KeyboardScene>(false); });

} // namespace
