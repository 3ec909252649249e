#include "platform/GlWindow.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

// Last: the X headers it brings define names (None, Status) that the headers above use.
#include <SDL_syswm.h>

namespace {

constexpr int MIN_WINDOW_WIDTH = 800;
constexpr int MIN_WINDOW_HEIGHT = 600;

} // namespace

bool GlWindow::initVideo()
{
    // Closing the window is one path through the shell: the window's close event, not a second
    // quit event behind it. SIGTERM and SIGINT still arrive as the quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // When the X server does not take the connection at once (a loaded machine), SDL goes on
    // to the next driver, and may end with one whose windows are on no screen: the program
    // would run with nothing to see. Such a start is made again, for up to five seconds,
    // unless that driver is the one asked for (SDL_VIDEODRIVER).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    for (int attempt = 0;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            const bool screenless =
                driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
            if (!screenless || (asked && *asked)) {
                // The window system's own message for each event, ahead of the event SDL makes
                // of it: it carries when the input happened (noteWindowSystemMessage).
                SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
                return true;
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            error_ = std::string("no display took the window (only the ") + driver + " driver started)";
        } else {
            error_ = SDL_GetError();
        }
        if (attempt == 50)
            return false;
        SDL_Delay(100);
    }
}

void requestWindowGlAttributes()
{
    // Mesa keeps compiled shaders in a disk cache written by a thread of its own, which its exit
    // handler joins after main returns; on a loaded machine that join can wait for ever, and the
    // program, its work saved and its window gone, never ends. Drawing in the fixed-function
    // pipeline compiles little, so the driver runs without that cache (and its thread) unless the
    // user's environment asks for it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void keepGlDriverLoaded()
{
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
            return 0;
        },
        &loaded);
    // Not under dl_iterate_phdr's lock. RTLD_NOLOAD: each is loaded already, and the handle (a
    // reference more) is never closed; RTLD_NODELETE keeps it past every other dlclose too.
    for (const std::string& path : loaded)
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

bool GlWindow::createWindow(const char* title, int width, int height)
{
    requestWindowGlAttributes();
    window_ =
        SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    normal_.width = width;
    normal_.height = height;
    return true;
}

bool GlWindow::createContext()
{
    if (!window_)
        return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // The loop paces itself; a blocking swap would stretch every pass.
    SDL_GL_SetSwapInterval(0);
    keepGlDriverLoaded();
    return true;
}

void GlWindow::show(const WindowPlacement& placement)
{
    if (!window_)
        return;
    SDL_SetWindowPosition(window_, placement.x, placement.y);
    SDL_SetWindowSize(window_, placement.width, placement.height);
    normal_ = placement;
    normal_.maximized = false;
    SDL_ShowWindow(window_);
    if (placement.maximized)
        SDL_MaximizeWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    SDL_StartTextInput();
}

void GlWindow::noteNormalRect()
{
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
        return;
    SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
    SDL_GetWindowSize(window_, &normal_.width, &normal_.height);
}

namespace {

// The SDL event type that an X input event becomes (a press or release of a wheel "button" is a
// wheel event), or 0 for any other X event.
uint32_t sdlTypeOfInput(const SDL_SysWMmsg& message, uint32_t& serverMs)
{
    if (message.subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& x = message.msg.x11.event;
    // An event another client sent carries no time of the server's (CurrentTime): SDL's stamp.
    if (x.xany.send_event)
        return 0;
    switch (x.type) {
    case ButtonPress:
        serverMs = uint32_t(x.xbutton.time);
        return x.xbutton.button >= 4 && x.xbutton.button <= 7 ? SDL_MOUSEWHEEL : SDL_MOUSEBUTTONDOWN;
    case ButtonRelease: serverMs = uint32_t(x.xbutton.time); return SDL_MOUSEBUTTONUP;
    case MotionNotify: serverMs = uint32_t(x.xmotion.time); return SDL_MOUSEMOTION;
    case KeyPress: serverMs = uint32_t(x.xkey.time); return SDL_KEYDOWN;
    case KeyRelease: serverMs = uint32_t(x.xkey.time); return SDL_KEYUP;
    default: return 0;
    }
}

} // namespace

bool GlWindow::noteWindowSystemMessage(const SDL_Event& ev)
{
    if (ev.type != SDL_SYSWMEVENT)
        return false;
    // Every X event has its message, so an input that SDL made no event of (a repeat's release)
    // is replaced by the next one and never stamps a later event.
    pendingInputType_ = ev.syswm.msg ? sdlTypeOfInput(*ev.syswm.msg, pendingServerMs_) : 0;
    return true;
}

void GlWindow::translateTaken(const SDL_Event& ev, PlatformEvent& event)
{
    if (window_ && ev.type == SDL_WINDOWEVENT &&
        (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        noteNormalRect();
    event = translateSdlEvent(ev);
    // SDL queues the event made of an input right behind the input's message (a focus or
    // enter event may come between them).
    if (pendingInputType_ != 0 && ev.type == pendingInputType_) {
        event.timestampMs = inputClock_.ticksOf(pendingServerMs_, ev.common.timestamp);
        pendingInputType_ = 0;
    }
}

bool GlWindow::pollEvent(PlatformEvent& event)
{
    SDL_Event ev;
    do {
        if (!SDL_PollEvent(&ev))
            return false;
    } while (noteWindowSystemMessage(ev));
    translateTaken(ev, event);
    return true;
}

bool GlWindow::waitEvent(PlatformEvent& event, int timeoutMs)
{
    SDL_Event ev;
    const uint32_t startMs = SDL_GetTicks();
    for (;;) {
        // A message alone does not end the wait: the timeout runs from the call.
        const int leftMs = timeoutMs - int(SDL_GetTicks() - startMs);
        if (!SDL_WaitEventTimeout(&ev, leftMs > 0 ? leftMs : 0))
            return false;
        if (!noteWindowSystemMessage(ev))
            break;
    }
    translateTaken(ev, event);
    return true;
}

void GlWindow::swapBuffers()
{
    if (window_)
        SDL_GL_SwapWindow(window_);
}

void GlWindow::drawableSize(int& width, int& height) const
{
    width = height = 0;
    if (window_)
        SDL_GL_GetDrawableSize(window_, &width, &height);
}

WindowPlacement GlWindow::placement()
{
    WindowPlacement p = normal_;
    if (window_) {
        noteNormalRect();
        p = normal_;
        p.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    }
    return p;
}

void GlWindow::destroyGlWindow()
{
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

bool currentDrawableSize(int& width, int& height)
{
    width = height = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* window = SDL_GL_GetCurrentWindow())
            SDL_GL_GetDrawableSize(window, &width, &height);
    return width > 0 && height > 0;
}

void maximizeCurrentWindow()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* window = SDL_GL_GetCurrentWindow())
            SDL_MaximizeWindow(window);
}
