/*
 * Turns SDL events into the shell's PlatformEvent. translateSdlEvent chooses by event type and
 * hands window and key events to helpers that each build a complete event; whatever matches no
 * case keeps the kind None. The time stamp is added last, on SDL's tick, and
 * platformEventAgeSeconds later measures against that same tick.
 */
#include "platform/PlatformEvent.h"

#include <SDL.h>

#include "platform/FrameWake.h"

#include <cmath>

int virtualKeyFromSdl(int32_t k)
{
    // SDL's letter codes are the lower-case characters: 'c' gives 'A' + 2, which is 'C' (67).
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return k;
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return VIRTUAL_KEY_F1 + (k - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0, so 0 cannot join this range and has its own case
    // below. Keypad 3 gives 97 + 2 = 99.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return VIRTUAL_KEY_NUMPAD_1 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE: return VIRTUAL_KEY_BACKSPACE;
    case SDLK_TAB: return VIRTUAL_KEY_TAB;
    // Keys that exist twice share one number here; the event's scancode still tells them apart.
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VIRTUAL_KEY_ENTER;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VIRTUAL_KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VIRTUAL_KEY_CTRL;
    case SDLK_LALT:
    case SDLK_RALT: return VIRTUAL_KEY_ALT;
    case SDLK_ESCAPE: return VIRTUAL_KEY_ESCAPE;
    case SDLK_SPACE: return VIRTUAL_KEY_SPACE;
    case SDLK_PAGEUP: return VIRTUAL_KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return VIRTUAL_KEY_PAGE_DOWN;
    case SDLK_END: return VIRTUAL_KEY_END;
    case SDLK_HOME: return VIRTUAL_KEY_HOME;
    case SDLK_LEFT: return VIRTUAL_KEY_LEFT;
    case SDLK_UP: return VIRTUAL_KEY_UP;
    case SDLK_RIGHT: return VIRTUAL_KEY_RIGHT;
    case SDLK_DOWN: return VIRTUAL_KEY_DOWN;
    case SDLK_INSERT: return VIRTUAL_KEY_INSERT;
    case SDLK_DELETE: return VIRTUAL_KEY_DELETE;
    case SDLK_KP_0: return VIRTUAL_KEY_NUMPAD_0;
    case SDLK_KP_MULTIPLY: return VIRTUAL_KEY_MULTIPLY;
    case SDLK_KP_PLUS: return VIRTUAL_KEY_ADD;
    case SDLK_KP_MINUS: return VIRTUAL_KEY_SUBTRACT;
    case SDLK_KP_PERIOD: return VIRTUAL_KEY_DECIMAL;
    case SDLK_KP_DIVIDE: return VIRTUAL_KEY_DIVIDE;
    default: return VIRTUAL_KEY_NONE;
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
    // The high bits of the lead byte give the number of continuation bytes, and the mask keeps its
    // payload bits.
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
        // A continuation byte in first place, or a lead byte of 0xF8 and above.
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        // The terminating NUL fails this test too, so a sequence cut short stops here without
        // reading past the end.
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return cp;
}

namespace {

PlatformEvent windowEvent(const SDL_WindowEvent& w)
{
    PlatformEvent e;
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: e.kind = PlatformEventKind::Close; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        e.kind = PlatformEventKind::Resized;
        // The window size stands as the fallback when the window can no longer be found by its ID.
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
    case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = PlatformEventKind::FocusLost; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = PlatformEventKind::FocusGained; break;
    case SDL_WINDOWEVENT_ENTER: e.kind = PlatformEventKind::PointerEntered; break;
    case SDL_WINDOWEVENT_LEAVE: e.kind = PlatformEventKind::PointerLeft; break;
    case SDL_WINDOWEVENT_EXPOSED: e.kind = PlatformEventKind::Exposed; break;
    case SDL_WINDOWEVENT_SHOWN: e.kind = PlatformEventKind::Shown; break;
    case SDL_WINDOWEVENT_HIDDEN: e.kind = PlatformEventKind::Hidden; break;
    default: e.kind = PlatformEventKind::WindowChanged; break;
    }
    return e;
}

PlatformEvent keyEvent(const SDL_KeyboardEvent& k, PlatformEventKind kind)
{
    PlatformEvent e;
    e.kind = kind;
    // The key symbol follows the keyboard layout, while the scancode names the physical key.
    e.virtualKey = virtualKeyFromSdl(k.keysym.sym);
    e.scancode = int(k.keysym.scancode);
    e.repeat = k.repeat != 0;
    // The modifiers come from the event itself, as they were at the key press, and either side's
    // key counts.
    e.ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    e.alt = (k.keysym.mod & KMOD_ALT) != 0;
    return e;
}

} // namespace

PlatformEvent translateSdlEvent(const SDL_Event& ev)
{
    PlatformEvent e;
    switch (ev.type) {
    case SDL_QUIT: e.kind = PlatformEventKind::Close; break;
    case SDL_WINDOWEVENT: e = windowEvent(ev.window); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Leaving here keeps the kind None, so a tap is not reported as both touch and click.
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
        // A flipped device reports the opposite sign; undoing that keeps positive as away from the
        // user.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        // Smooth wheels send fractions of a notch: 0.5 gives 60. Rounding avoids losing a unit to
        // truncation.
        e.wheelDelta = int(std::lround(steps * 120.0f));
        e.x = ev.wheel.mouseX;
        e.y = ev.wheel.mouseY;
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        e.kind = ev.type == SDL_FINGERDOWN ? PlatformEventKind::TouchDown
                 : ev.type == SDL_FINGERUP ? PlatformEventKind::TouchUp
                                           : PlatformEventKind::TouchMove;
        e.touchId = int64_t(ev.tfinger.fingerId);
        e.touchX = ev.tfinger.x;
        e.touchY = ev.tfinger.y;
        break;
    case SDL_KEYDOWN: e = keyEvent(ev.key, PlatformEventKind::KeyDown); break;
    case SDL_KEYUP: e = keyEvent(ev.key, PlatformEventKind::KeyUp); break;
    case SDL_TEXTINPUT:
        e.kind = PlatformEventKind::Text;
        e.character = firstCodePoint(ev.text.text);
        // SDL's text event carries no modifiers, so the current keyboard state is asked instead.
        e.alt = (SDL_GetModState() & KMOD_ALT) != 0;
        break;
    default:
        // Only types that no case above claimed are offered to takeFrameWake.
        if (takeFrameWake(ev.type))
            e.kind = PlatformEventKind::Wake;
        break;
    }
    // Must follow the switch: windowEvent and keyEvent replace the whole of e, which would wipe an
    // earlier stamp.
    e.timestampMs = ev.common.timestamp;
    return e;
}

uint32_t platformTicksMs() { return SDL_GetTicks(); }

double platformEventAgeSeconds(const PlatformEvent& e)
{
    if (e.timestampMs == 0)
        return 0;
    // Unsigned difference: right across the tick's wrap. A stamp ahead of the tick comes out as
    // a huge age (above half the range) and counts as no age at all.
    const uint32_t ageMs = platformTicksMs() - e.timestampMs;
    // A stamp of 0xFFFFFF00 with the tick at 0x100 gives 0x200, an age of 512 ms, despite the
    // wrap.
    if (ageMs > UINT32_MAX / 2)
        return 0;
    return double(ageMs) * 0.001;
}
