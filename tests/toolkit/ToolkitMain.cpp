// The toolkit test program: one scene of controls in a 1024 x 768 window.
//   lapizor_toolkit SCENE [--light]
// Reads no settings and writes no files; the window's close button or SIGTERM ends it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Application.h"
#include "app/WindowProc.h"
#include "platform/DocumentsRoot.h"
#include "tests/toolkit/ToolkitScenes.h"
#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UISkin.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lapizor_toolkit panel|colour [--light]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::unique_ptr<UIControl> scene = makeToolkitScene(argv[1]);
    if (!scene) {
        std::fprintf(stderr, "unknown scene %s\n", argv[1]);
        return 2;
    }
    const bool light = argc > 2 && std::strcmp(argv[2], "--light") == 0;
    // The resources lie at ../res/drawable/ from the program's folder.
    changeCurrentDirectory(folderOfPath(executablePath()));
    applyTheme(light, THEME_DEFAULT_HUE);

    GlWindow window;
    if (!window.initVideo() || !window.createWindow("Lapizor toolkit", 1024, 768) || !window.createContext()) {
        std::fprintf(stderr, "no window: %s\n", window.error().c_str());
        return 1;
    }
    uiSkin = new UISkin();
    focusManager = new UIFocusManager();
    inputManager = new UIInputManager();
    setInputRoot(scene.get());
    WindowPlacement placement;
    placement.width = 1024;
    placement.height = 768;
    window.show(placement);
    resetTouchContacts();
    sendFirstResize(window);
    setFixed2DState();
    uiSkin->reloadFlag = 1;
    std::printf("ready\n");
    while (!quitRequested)
        runFramePass(window);

    delete uiSkin;
    uiSkin = nullptr;
    delete inputManager;
    inputManager = nullptr;
    delete focusManager;
    focusManager = nullptr;
    delete uiFont;
    uiFont = nullptr;
    return 0;
}
