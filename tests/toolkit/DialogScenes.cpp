// Scenes of the dialogs: each message kind, the progress dialog and an open menu, over a backdrop.
#include <memory>

#include "tests/toolkit/ToolkitScene.h"
#include "ui/ThemePalette.h"
#include "ui/UIMenu.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIProgressDialog.h"

namespace {

// A message dialog of one kind over the backdrop; prints its result when it closes.
class MessageScene : public ToolkitScene {
public:
    // Both strings are kept as pointers, so they must outlive the scene; the registrations below
    // pass literals, or null for no message.
    MessageScene(int kind, const char* title, const char* message) : kind(kind), title(title), message(message) { }
    UIControl* build() override
    {
        // Only created here: start() shows it, so build() has to run first.
        dialog = std::make_unique<UIMessageDialog>(&printer, kind);
        dialog->title = title;
        dialog->message = message;
        return &backdrop;
    }
    void start() override { dialog->show(); }

private:
    int kind;
    const char* title;
    const char* message;
    Backdrop backdrop;
    // The lambda looks up dialog when an event arrives, so it can be set up while dialog is still
    // null. Being declared before dialog, the printer is destroyed after it, and the address the
    // dialog was given stays valid for its whole life.
    Printer printer {[this](UIControl*, UIEventCode code) {
        if (code == EVENT_CLOSED)
            say("message result %d", dialog->result);
    }};
    std::unique_ptr<UIMessageDialog> dialog;
};

// A namespace-scope object, so its constructor runs during static initialisation; the lambda makes
// a fresh scene at each call.
const SceneRegistration messageOk("message-ok", "message dialog with \"OK\"", [] {
    return std::make_unique<MessageScene>(MESSAGE_DIALOG_OK, "Error", "Could not load the file.");
});
const SceneRegistration messageYesNo("message-yes-no", "message dialog with \"Yes\" and \"No\"", [] {
    return std::make_unique<MessageScene>(MESSAGE_DIALOG_YES_NO, "Save changes?", "Save the design first?");
});
const SceneRegistration messageLatch("message-latch", "message dialog with a latch to slide", [] {
    return std::make_unique<MessageScene>(MESSAGE_DIALOG_LATCH, "Delete?", nullptr);
});

// A job that never moves: the progress is the same whenever it is asked for, so the bar has one
// fixed state to check. Cancelling only prints a line and leaves the progress at 0.5.
class HalfDoneJob : public ProgressMonitorable {
public:
    float getProgress() override { return 0.5f; }
    void cancel() override { say("job cancel"); }
};

class ProgressScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        dialog = std::make_unique<UIProgressDialog>(&printer, &job);
        dialog->title = "Rendering animation";
        // The bar's two colours as 8-bit pixels, for the script's pixel checks.
        for (int entry : {1, THEME_ACCENT_FIRST}) {
            const RgbaColor& c = themePalette[entry];
            // Adding 0.5 before the cut to int rounds to the nearest value: a channel of 0.5 gives
            // 127.5 + 0.5 = 128, where plain truncation would give 127.
            say("palette %d %d,%d,%d", entry, int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f));
        }
        return &backdrop;
    }
    void start() override { dialog->show(); }

private:
    Backdrop backdrop;
    HalfDoneJob job;
    // Prints every event by name, not just the closing one as the message scene does. The job and
    // the printer both come before the dialog, which gets their addresses, so they outlive it.
    Printer printer {[](UIControl*, UIEventCode code) { say("progress %s", eventName(code)); }};
    std::unique_ptr<UIProgressDialog> dialog;
};

const SceneRegistration progress("progress", "progress dialog at 0.5",
                                 [] { return std::make_unique<ProgressScene>(); });

// A File menu at (100, 50): "Open..." checked, "Export" disabled.
class MenuScene : public ToolkitScene {
public:
    UIControl* build() override
    {
        menu = std::make_unique<UIMenu>(&printer);
        const char* texts[] = {"New", "Open...", "Save", "Save As...", "Export"};
        // Ids run from 100 to 104, so in the printed line an id can't be mistaken for an index:
        // "Save" is index 2 with id 102.
        for (int i = 0; i < 5; ++i)
            menu->addItem(texts[i], 100 + i);
        menu->items[1].checked = 1;
        menu->items[4].enabled = 0;
        // The item's rect has an enabled flag of its own, so both are cleared.
        menu->items[4].rect->enabled = 0;
        return &backdrop;
    }
    void start() override { menu->showAt(100, 50); }

private:
    Backdrop backdrop;
    Printer printer {[this](UIControl*, UIEventCode code) {
        if (code != EVENT_CLOSED)
            return;
        // A negative selection must not index items, so its id is printed as -1; picking "Save"
        // prints selected 2 and id 102.
        const int s = menu->selected;
        say("menu selected %d id %d", s, s >= 0 ? menu->items[size_t(s)].id : -1);
    }};
    std::unique_ptr<UIMenu> menu;
};

const SceneRegistration menuScene("menu", "open menu, one item checked and one disabled",
                                  [] { return std::make_unique<MenuScene>(); });

} // namespace
