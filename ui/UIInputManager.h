#pragma once
// Pointer routing: the input root (the only control that is hit-tested, drawn and given the
// wheel), pointer capture and mouse hover.
//
// Pointer p (0..31; the mouse and the first touch contact are 0, touch contacts use 0..9):
//   press          hit-test the root; the hit control gets the keyboard focus, then the capture
//                  and onTouchDown (a false answer drops the capture at once); a press that hits
//                  nothing leaves p active with no capture
//   move, captured onTouchMove; a false answer ends the press (onTouchUp, capture released)
//   move, no capt. handled as a new press, so sliding onto a control presses it
//   release        onTouchUp to the captured control, capture released
//   cancel / root  every active pointer ends (onTouchUp at its last position), then the hovered
//   change         control gets onHoverLeave at pointer 0's last position
// Moves and releases of an inactive pointer are ignored.
#include <cstdint>

#include "ui/UIControl.h"

constexpr int UI_POINTER_LIMIT = 32;

class UIInputManager {
public:
    struct Pointer {
        uint8_t active = 0;
        UIControl* captured = nullptr;
        float x = 0, y = 0; // last position, canvas units
    };

    UIInputManager() = default;
    UIInputManager(const UIInputManager&) = delete;
    UIInputManager& operator=(const UIInputManager&) = delete;

    void dispatchTouchDown(int pointer, float x, float y);
    void dispatchTouchMove(int pointer, float x, float y);
    void dispatchTouchUp(int pointer, float x, float y);
    void cancelAllTouches();
    // A mouse move with no button down: leave/enter when the hit control changes, then move.
    // A move over nothing changes nothing.
    void dispatchHover(float x, float y);
    void dispatchWheel(int notches, float x, float y);
    // Ends every pointer and the hover, then makes the control the root and gives it the focus.
    void setRoot(UIControl* control);

    // Drops every reference to a control that is being deleted.
    void forget(UIControl* control);

    UIControl* inputRoot = nullptr;
    UIControl* hovered = nullptr;
    Pointer pointers[UI_POINTER_LIMIT];
    // Set while pointers are ended without their release (a cancel or a new root): an onTouchUp
    // that sees it knows the press was lost, not let go.
    bool endingPointers = false;

private:
    void endAllPointers();
};

// The one input manager; created by createApplicationObjects (and by tests), UI thread only.
extern UIInputManager* inputManager;

// Makes the focus manager, then the input manager; deleteInputManagers deletes the input manager,
// then the focus manager, and clears both. The shell (createApplicationObjects and
// destroyApplicationObjects), the toolkit test program and the tests use them. UI thread only.
void createInputManagers();
void deleteInputManagers();

// Makes the control the input root (every dialog's show uses it). Nothing without a manager.
void setInputRoot(UIControl* control);
// Ends every press (window resize). Nothing without a manager.
void cancelAllTouches();

// The input mode: 1 after touch input, 0 after a mouse move with no button down. Read by the
// text and number fields; written by the shell and the preferences. UI thread only.
extern int32_t touchMode;
// Whether text and number entry use the on-screen keyboard and the numpad.
extern int32_t useVirtualKeyboards;
