#include "tests/support/MainScreenScope.h"

#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"

namespace testing_support {

MainScreenScope::MainScreenScope(int clientWidth, int clientHeight)
{
    appConfig = new ConfigFile();
    if (documentsRoot[0] == 0)
        ownDocumentsRoot_ = setDocumentsRoot(documents_.path());
    createInputManagers();
    if (clientWidth > 0 && clientHeight > 0)
        setClientSize(clientWidth, clientHeight);
    seams.install<DocumentStateSeam>(&document);
    seams.install<MainViewParts>(&parts);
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
    setInputRoot(view_.get());
    return *view_;
}

void MainScreenScope::destroy()
{
    if (!view_)
        return;
    // As at the program's exit: the tool dialogs that hold the render panel and run threads on
    // its engine go before the view that owns the panel.
    parts.deleteToolDialogs();
    if (inputManager && inputManager->inputRoot == view_.get())
        setInputRoot(nullptr);
    view_.reset();
}

} // namespace testing_support
