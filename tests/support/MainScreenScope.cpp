#include "tests/support/MainScreenScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/geometry/GeometrySeams.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "ui/RenderPanel.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"

namespace testing_support {

// Answers as the parts of the scope's main view, or as the default while there is none: the
// scope installs it once, under the fakes a test installs over it.
class MainScreenScope::PartsOfTheView final : public MainViewParts {
public:
    MainScreenParts* parts = nullptr;

    void applyViewMode(int mode) override { to().applyViewMode(mode); }
    int expandRequest(UIControl* sender, int currentMode) override { return to().expandRequest(sender, currentMode); }
    void layoutRenderPanel() override { to().layoutRenderPanel(); }
    void resetRenderPanel() override { to().resetRenderPanel(); }
    void designLoaded() override { to().designLoaded(); }
    void showTool(MainTool tool) override { to().showTool(tool); }
    void layoutTools() override { to().layoutTools(); }
    void resetTools() override { to().resetTools(); }
    void closeTools() override { to().closeTools(); }
    bool showBrowser(int source) override { return to().showBrowser(source); }
    void addRecentFile(const std::string& path) override { to().addRecentFile(path); }
    void printDesignSheet(bool classic) override { to().printDesignSheet(classic); }
    void printSizerChart() override { to().printSizerChart(); }

private:
    MainViewParts& to()
    {
        if (parts)
            return *parts;
        return none_;
    }
    MainViewParts none_;
};

// A render asked for reaches the render panel of the scope's main view, as the program installs
// the panel itself (nothing without a panel).
class MainScreenScope::RenderOfTheView final : public RenderRequestSeam {
public:
    MainView* view = nullptr;
    void requestRender() override
    {
        if (view && view->views().render)
            view->views().render->requestRender();
    }
};

MainScreenScope::MainScreenScope(int clientWidth, int clientHeight)
    : partsOfTheView_(std::make_unique<PartsOfTheView>()), renderOfTheView_(std::make_unique<RenderOfTheView>())
{
    // A store without a file fails each write (and logs it), which the program's never does.
    appConfig = new ConfigFile();
    appConfig->load(settings_.file("config"));
    // The program's folders in its own documents root, as start-up makes them (the recents file
    // goes in one).
    if (documentsRoot[0] == 0) {
        ownDocumentsRoot_ = setDocumentsRoot(documents_.path());
        if (ownDocumentsRoot_)
            createDocumentsFolders();
    }
    createInputManagers();
    if (clientWidth > 0 && clientHeight > 0)
        setClientSize(clientWidth, clientHeight);
    seams.install<DocumentStateSeam>(&document);
    seams.install<MainViewParts>(partsOfTheView_.get());
    seams.install<RenderRequestSeam>(renderOfTheView_.get());
}

MainScreenScope::~MainScreenScope()
{
    destroy();
    seams.restore();
    deleteInputManagers();
    delete appConfig;
    appConfig = nullptr;
    designModified = false;
    currentDesignPath.clear();
    resetUiMetrics();
    if (ownDocumentsRoot_)
        documentsRoot[0] = 0;
}

MainView& MainScreenScope::build(const RenderPanelFactory& makeRenderPanel)
{
    destroy();
    view_ = std::make_unique<MainView>(makeRenderPanel);
    parts_ = std::make_unique<MainScreenParts>();
    partsOfTheView_->parts = parts_.get();
    renderOfTheView_->view = view_.get();
    setInputRoot(view_.get());
    return *view_;
}

MainScreenParts& MainScreenScope::parts()
{
    EXPECT_NE(parts_, nullptr) << "the parts come with a main view: build it first";
    if (!parts_)
        throw std::logic_error("no main view");
    return *parts_;
}

void MainScreenScope::destroy()
{
    if (!view_)
        return;
    if (inputManager && inputManager->inputRoot == view_.get())
        setInputRoot(nullptr);
    partsOfTheView_->parts = nullptr;
    renderOfTheView_->view = nullptr;
    // As at the program's exit: the parts, with the tool dialogs that hold the render panel and
    // run threads on its engine, go before the view that owns the panel.
    parts_.reset();
    view_.reset();
}

} // namespace testing_support
