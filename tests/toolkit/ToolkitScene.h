#pragma once
// The toolkit test program's scenes. A scene builds a screen of controls and returns its input
// root; everything a scene's controls report goes to stdout through say(), one line each, so
// that the scripts driving the program read what happened.
//
// Adding a scene: in the file of its family (DialogScenes.cpp, SliderScenes.cpp, ...), one
//   const SceneRegistration registration("name", "what it shows", [] { return std::make_unique<MyScene>(); });
// and a class deriving ToolkitScene. New files in this folder are picked up by the build.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIControlCollection.h"

class ToolkitScene {
public:
    virtual ~ToolkitScene() = default;
    // Builds the controls once the window, skin, font and managers exist; returns the root.
    virtual UIControl* build() = 0;
    // Called once after the first frame drew (dialogs show themselves here).
    virtual void start() { }
};

using SceneFactory = std::function<std::unique_ptr<ToolkitScene>()>;

struct SceneEntry {
    std::string name, about;
    SceneFactory make;
};

// Registers a scene at static initialisation.
struct SceneRegistration {
    SceneRegistration(const char* name, const char* about, SceneFactory make);
};

const std::vector<SceneEntry>& sceneEntries();

// Prints one line on stdout and flushes it.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A screen behind the scenes' dialogs: panels, a row of text and a few coloured blocks in palette
// colours, so that the shade and the dialogs' colours can be judged over it. Its children are
// hit-tested and drawn over it.
class Backdrop : public UIControlCollection {
public:
    Backdrop();
    ~Backdrop() override = default;
    void draw() override;
    // Every report of a child is printed as "<label> changed|long press|closed".
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override;
};

// A control that prints every report it hears (for dialogs' and widgets' listeners).
class Printer : public UIControl {
public:
    explicit Printer(std::function<void(UIControl*, UIEventCode)> onReport) : onReport(std::move(onReport)) { }
    bool onEvent(UIControl* sender, UIEventCode code, int64_t) override
    {
        onReport(sender, code);
        return true;
    }
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
    std::function<void(UIControl*, UIEventCode)> onReport;
};

const char* eventName(UIEventCode code);
