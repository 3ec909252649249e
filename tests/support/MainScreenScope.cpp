#include "tests/support/MainScreenScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"

namespace testing_support {

// Answers as the parts of the scope's main view, or as the default while there is none: the
// scope installs it once, under the fakes a test installs over it.
class MainScreenScope::PartsOfTheView final : public MainViewParts {
public:
    MainScreenParts* parts = nullptr;

    int mastMode() override { return to().mastMode(); }
    void setMastMode(int mode, bool flash) override { to().setMastMode(mode, flash); }
    void resetMastTool(bool resetAngle) override { to().resetMastTool(resetAngle); }
    void applyViewMode(int mode) override { to().applyViewMode(mode); }
    void showAllViewsInsteadOfInstructions() override { to().showAllViewsInsteadOfInstructions(); }
    int expandRequest(UIControl* sender, int currentMode) override { return to().expandRequest(sender, currentMode); }
    void layoutViews() override { to().layoutViews(); }
    void resetViews() override { to().resetViews(); }
    void designLoaded() override { to().designLoaded(); }
    void requestRender() override { to().requestRender(); }
    void deleteSelectedTier() override { to().deleteSelectedTier(); }
    void clearListSelection() override { to().clearListSelection(); }
    void setMarkerFade(float fade) override { to().setMarkerFade(fade); }
    void showTool(MainTool tool) override { to().showTool(tool); }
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

MainScreenScope::MainScreenScope(int clientWidth, int clientHeight)
    : partsOfTheView_(std::make_unique<PartsOfTheView>())
{
    appConfig = new ConfigFile();
    if (documentsRoot[0] == 0)
        ownDocumentsRoot_ = setDocumentsRoot(documents_.path());
    createInputManagers();
    if (clientWidth > 0 && clientHeight > 0)
        setClientSize(clientWidth, clientHeight);
    seams.install<DocumentStateSeam>(&document);
    seams.install<MainViewParts>(partsOfTheView_.get());
    seams.install<DesignViewNeighboursSeam>(&neighbours);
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
    // As at the program's exit: the parts, with the tool dialogs that hold the render panel and
    // run threads on its engine, go before the view that owns the panel.
    parts_.reset();
    view_.reset();
}

} // namespace testing_support
