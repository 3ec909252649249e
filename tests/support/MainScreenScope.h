#pragma once
// The main screen as the program wires it, for the tests of the screens and the shell: RAII like
// SeamScope. The scope makes what the main view needs around it (an empty settings store written
// to a file of its own, the focus and input managers, the client size) and installs the
// program's own implementations of the screen's seams: the document state (`DocumentStateRecord`,
// so `designModified` and `currentDesignPath` follow the edits), the screen's `MainScreenParts`,
// and the render requests (`RenderRequestSeam`) to the screen's render panel.
// As in the program, each main view gets parts of its own, made after it and freed before it. A
// test installs its fakes over them through `seams`. When the scope ends, by a failed assertion or an
// exception as much as by a normal return, the main view is deleted, then the managers and the
// settings; what was installed before is put back and the globals it touched are reset.
//
//     testing_support::MainScreenScope screen;            // at 1024 x 768
//     screen.seams.install<MainViewParts>(&fakeParts);     // optional
//     MainView& view = screen.build();
//     view.session().undo();
#include <memory>

#include "app/MainScreenParts.h"
#include "screens/MainView.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/DocumentState.h"

namespace testing_support {

// The window of the screen tests and of the scripted runs: 1024 x 768 at UI scale 1.
constexpr int SCREEN_TEST_WIDTH = 1024;
constexpr int SCREEN_TEST_HEIGHT = 768;

class MainScreenScope {
public:
    // The client size the metrics take; 0 x 0 leaves the metrics as they are (before the first
    // resize: an 800 x 480 canvas).
    explicit MainScreenScope(int clientWidth = SCREEN_TEST_WIDTH, int clientHeight = SCREEN_TEST_HEIGHT);
    ~MainScreenScope();
    MainScreenScope(const MainScreenScope&) = delete;
    MainScreenScope& operator=(const MainScreenScope&) = delete;

    // Builds the main view (deleting the one built before) from the settings as they are now and
    // makes it the input root; its render panel made by `makeRenderPanel` (none by default: the
    // program's is app/MainScreen.h's makeRenderPanel, which starts the ray-trace engine).
    MainView& build(const RenderPanelFactory& makeRenderPanel = {});
    // Deletes the main view now, its parts first (uiRoot and the view pointers become null).
    void destroy();
    MainView* view() const { return view_.get(); }
    EditSession& session() { return view_->session(); }

    // The parts of the main view built last; only while it lives.
    MainScreenParts& parts();

    // The program's implementations, installed for the whole scope (the parts through a stand-in
    // that answers for the view's parts while there are some).
    DocumentStateRecord document;
    SeamScope seams;

private:
    class PartsOfTheView;
    std::unique_ptr<PartsOfTheView> partsOfTheView_;
    class RenderOfTheView;
    std::unique_ptr<RenderOfTheView> renderOfTheView_;
    std::unique_ptr<MainView> view_;
    std::unique_ptr<MainScreenParts> parts_;
    // The settings file of the scope's store.
    TempDir settings_;
    // The documents root while none is set (the recents file goes there): never the user's.
    TempDir documents_;
    bool ownDocumentsRoot_ = false;
};

} // namespace testing_support
