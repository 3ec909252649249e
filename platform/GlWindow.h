#pragma once
// The program's one window with its OpenGL 1.x context (SDL2): double-buffered RGBA, 8 bits per
// colour channel, 16 depth bits, no alpha or stencil. At least 800 by 600 pixels.
#include <string>

#include "platform/PlatformEvent.h"
#include "platform/ServerInputClock.h"

struct SDL_Window;
union SDL_Event;

struct WindowPlacement {
    int x = 0, y = 0, width = 800, height = 600;
    bool maximized = false;
};

// Asks SDL for the window's framebuffer above (before a GL window is created); the tests' GL
// context asks through it too, so that they draw into the same kind of buffer. The driver is
// also asked for no disk cache of shaders, whose thread could keep the process from ending.
void requestWindowGlAttributes();

// Keeps every library loaded now (the GL driver, and what SDL opened for the window system) for
// the process's life, once a context is made. A last context's end or SDL's video quit would
// unload the driver with the blocks it keeps for good still allocated: no longer pointed to from
// its data, they are reported as leaks at exit, with stacks in no known module that no
// suppression can name. Kept loaded, they stay reachable, and the leak check reports ours alone.
// The tests' GL context calls it too.
void keepGlDriverLoaded();

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow() { destroyGlWindow(); }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Starts SDL's video and events. False (with error()) when there is no display.
    bool initVideo();
    // Creates the hidden, resizable window with the title and size. False when that fails.
    bool createWindow(const char* title, int width, int height);
    // Creates the OpenGL context and makes it current. False when that fails.
    bool createContext();
    // Places the window at its normal rectangle, shows it (maximised when asked), raises it and
    // gives it the keyboard focus.
    void show(const WindowPlacement& placement);

    // Takes at most one pending event; false when there is none.
    bool pollEvent(PlatformEvent& event);
    // Waits up to timeoutMs for one event and takes it; false when none came. Another thread's
    // work is not an event: a caller that waits for one waits the timeout out.
    bool waitEvent(PlatformEvent& event, int timeoutMs);
    void swapBuffers();
    // The GL drawable size in pixels (the client area).
    void drawableSize(int& width, int& height) const;
    // The normal (not maximised) rectangle and the maximised state, for saving at exit.
    WindowPlacement placement();
    // Releases the context (not current, then deleted) and the window, each when it exists.
    void destroyGlWindow();

    bool exists() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    void noteNormalRect();
    // Keeps the window system's stamp of the input a window-system message carries, for the
    // event SDL makes of it next; true for such a message, which is no event of the shell's.
    bool noteWindowSystemMessage(const SDL_Event& taken);
    void translateTaken(const SDL_Event& taken, PlatformEvent& event);

    ServerInputClock inputClock_;
    uint32_t pendingInputType_ = 0; // the SDL event type the last message's input becomes; 0: none
    uint32_t pendingServerMs_ = 0;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    WindowPlacement normal_;
    std::string error_;
};

// The drawable size in pixels of the window whose OpenGL context is current; false (sizes 0)
// without one.
bool currentDrawableSize(int& width, int& height);

// Maximises the window whose OpenGL context is current (View > "Fullscreen"); nothing without one.
void maximizeCurrentWindow();
