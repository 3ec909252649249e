/*
 * Routes window events to the input manager, focus manager, key translator and main screen. Key
 * and text events leave at handleWindowMessage; the rest go on to wndProc. Mouse and touch meet in
 * the pointer functions, which turn client pixels into canvas units just before dispatch.
 * mouseButtonDown and touchContactIds carry the press state from one event to the next, so the
 * meaning of a move depends on what came before it.
 */
#include "app/WindowProc.h"

#include "app/KeyTranslation.h"
#include "app/MainScreen.h"
#include "screens/MainView.h"
#include "ui/DocumentState.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"

uint8_t mouseButtonDown = 0;
int64_t touchContactIds[TOUCH_POINTER_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// A client width of 0 would divide by zero, so the pixel value then passes through unscaled.
float canvasX(float px) { return clientWidth > 0 ? px * CANVAS_WIDTH / float(clientWidth) : px; }
float canvasY(float py) { return clientHeight > 0 ? py * virtualHeight / float(clientHeight) : py; }

void onPointerDown(int pointer, float px, float py)
{
    if (inputManager)
        inputManager->dispatchTouchDown(pointer, canvasX(px), canvasY(py));
}

void onPointerMove(int pointer, float px, float py)
{
    if (inputManager)
        inputManager->dispatchTouchMove(pointer, canvasX(px), canvasY(py));
}

void onPointerUp(int pointer, float px, float py)
{
    if (inputManager)
        inputManager->dispatchTouchUp(pointer, canvasX(px), canvasY(py));
}

// The remainder is dropped, not carried to the next event: -240 gives 2, while 100 gives 0.
int wheelNotches(int wheelDelta) { return -wheelDelta / 120; }

void resetTouchContacts()
{
    for (int64_t& id : touchContactIds)
        id = -1;
}

void onTouchInput(const PlatformEvent& e)
{
    touchMode = 1;
    // canvasX divides by the client width again, so a touchX of 0.5 lands at half of CANVAS_WIDTH.
    const float px = e.touchX * float(clientWidth);
    const float py = e.touchY * float(clientHeight);
    if (e.kind == PlatformEventKind::TouchDown) {
        for (int p = 0; p < TOUCH_POINTER_COUNT; ++p) {
            // The lowest free slot is the pointer number: with 0 and 2 held, a new contact becomes
            // pointer 1.
            if (touchContactIds[p] == -1) {
                touchContactIds[p] = e.touchId;
                onPointerDown(p, px, py);
                return;
            }
        }
        return; // every pointer is taken: the contact is ignored
    }
    for (int p = 0; p < TOUCH_POINTER_COUNT; ++p) {
        // A contact that found no free pointer matches no slot, so its moves and release do
        // nothing.
        if (touchContactIds[p] != e.touchId)
            continue;
        if (e.kind == PlatformEventKind::TouchMove) {
            onPointerMove(p, px, py);
        } else {
            onPointerUp(p, px, py);
            touchContactIds[p] = -1;
        }
        return;
    }
}

double widgetTimeOfEvent(const PlatformEvent& e) { return widgetTime() - platformEventAgeSeconds(e); }

namespace {

void onResize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return; // minimised: the layout stays as it is
    // Presses end before the size changes, and the layout comes last because it works from the new
    // metrics.
    cancelAllTouches();
    setClientSize(width, height);
    layoutMainScreen();
}

void onClose()
{
    if (seam<DocumentStateSeam>().designModified())
        confirmQuit();
    else
        quitRequested = 1;
}

} // namespace

void wndProc(const PlatformEvent& e)
{
    const WidgetEventTimeScope eventTime(widgetTimeOfEvent(e));
    switch (e.kind) {
    case PlatformEventKind::Resized: onResize(e.width, e.height); break;
    case PlatformEventKind::FocusLost:
        if (focusManager)
            focusManager->clearFocus();
        // A key released while another window has the focus sends no event here and would
        // otherwise stay marked as held.
        keyTranslator.forgetHeldKeys();
        break;
    case PlatformEventKind::Close: onClose(); break;
    case PlatformEventKind::MouseDown:
        // A repeated press without a release between is dropped, so pointer 0 goes down once.
        if (!mouseButtonDown) {
            mouseButtonDown = 1;
            onPointerDown(0, float(e.x), float(e.y));
        }
        break;
    case PlatformEventKind::MouseUp:
        mouseButtonDown = 0;
        onPointerUp(0, float(e.x), float(e.y));
        break;
    case PlatformEventKind::MouseMove:
        if (mouseButtonDown) {
            onPointerMove(0, float(e.x), float(e.y));
        } else {
            // A drag leaves touchMode as it was; a move without the button clears it.
            touchMode = 0;
            if (inputManager)
                inputManager->dispatchHover(canvasX(float(e.x)), canvasY(float(e.y)));
        }
        break;
    case PlatformEventKind::Wheel:
        if (inputManager)
            inputManager->dispatchWheel(wheelNotches(e.wheelDelta), canvasX(float(e.x)), canvasY(float(e.y)));
        break;
    case PlatformEventKind::TouchDown:
    case PlatformEventKind::TouchMove:
    case PlatformEventKind::TouchUp: onTouchInput(e); break;
    default: break;
    }
}

void handleWindowMessage(const PlatformEvent& e)
{
    switch (e.kind) {
    case PlatformEventKind::KeyDown: keyTranslator.keyDown(e); break;
    case PlatformEventKind::KeyUp: keyTranslator.keyUp(e); break;
    case PlatformEventKind::Text: keyTranslator.text(e); break;
    default: wndProc(e); break;
    }
}
