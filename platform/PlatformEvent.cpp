#include "platform/PlatformEvent.h"

#include <SDL.h>

#include <cmath>

int virtualKeyFromSdl(int32_t k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return k;
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return 112 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return 97 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    default: return 0;
    }
}

uint32_t firstCodePoint(const char* s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    if (!p || !p[0])
        return 0;
    if (p[0] < 0x80)
        return p[0];
    int extra = 0;
    uint32_t cp = 0;
    if ((p[0] & 0xE0) == 0xC0) {
        extra = 1;
        cp = p[0] & 0x1F;
    } else if ((p[0] & 0xF0) == 0xE0) {
        extra = 2;
        cp = p[0] & 0x0F;
    } else if ((p[0] & 0xF8) == 0xF0) {
        extra = 3;
        cp = p[0] & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return cp;
}

namespace {

PlatformEvent windowEvent(const SDL_WindowEvent& w)
{
    PlatformEvent e;
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        e.kind = PlatformEventKind::Close;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        e.kind = PlatformEventKind::Resized;
        e.width = w.data1;
        e.height = w.data2;
        // The GL drawable can differ from the window size on scaled displays.
        if (SDL_Window* window = SDL_GetWindowFromID(w.windowID))
            SDL_GL_GetDrawableSize(window, &e.width, &e.height);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        e.kind = PlatformEventKind::Resized; // an empty client area: changes nothing
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        e.kind = PlatformEventKind::FocusLost;
        break;
    default:
        break;
    }
    return e;
}

PlatformEvent keyEvent(const SDL_KeyboardEvent& k, PlatformEventKind kind)
{
    PlatformEvent e;
    e.kind = kind;
    e.virtualKey = virtualKeyFromSdl(k.keysym.sym);
    e.scancode = int(k.keysym.scancode);
    e.repeat = k.repeat != 0;
    e.ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    e.alt = (k.keysym.mod & KMOD_ALT) != 0;
    return e;
}

} // namespace

PlatformEvent translateSdlEvent(const SDL_Event& ev)
{
    PlatformEvent e;
    switch (ev.type) {
    case SDL_QUIT:
        e.kind = PlatformEventKind::Close;
        break;
    case SDL_WINDOWEVENT:
        e = windowEvent(ev.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
            break;
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? PlatformEventKind::MouseDown : PlatformEventKind::MouseUp;
        e.x = ev.button.x;
        e.y = ev.button.y;
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID)
            break;
        e.kind = PlatformEventKind::MouseMove;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        break;
    case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        e.kind = PlatformEventKind::Wheel;
        float steps = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        e.wheelDelta = int(std::lround(steps * 120.0f));
        e.x = ev.wheel.mouseX;
        e.y = ev.wheel.mouseY;
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        e.kind = ev.type == SDL_FINGERDOWN   ? PlatformEventKind::TouchDown
                 : ev.type == SDL_FINGERUP   ? PlatformEventKind::TouchUp
                                             : PlatformEventKind::TouchMove;
        e.touchId = int64_t(ev.tfinger.fingerId);
        e.touchX = ev.tfinger.x;
        e.touchY = ev.tfinger.y;
        break;
    case SDL_KEYDOWN:
        e = keyEvent(ev.key, PlatformEventKind::KeyDown);
        break;
    case SDL_KEYUP:
        e = keyEvent(ev.key, PlatformEventKind::KeyUp);
        break;
    case SDL_TEXTINPUT:
        e.kind = PlatformEventKind::Text;
        e.character = firstCodePoint(ev.text.text);
        e.alt = (SDL_GetModState() & KMOD_ALT) != 0;
        break;
    default:
        break;
    }
    return e;
}
