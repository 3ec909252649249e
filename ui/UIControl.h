#pragma once
// The base of every control of the toolkit. The tree is retained: each control knows its
// listener (the control that owns it and hears its reports); the input and focus managers call
// the virtual operations below straight from the shell, on the UI thread only.
//
// The virtual operations keep this order (other code refers to the slots in this order):
// setLabel, resetToDefault, onEvent, hitTest, onHoverEnter, onHoverMove, onHoverLeave,
// onTouchDown, onTouchMove, onTouchUp, onWheel, onKey, canTakeFocus, getText, onFocusGained,
// onFocusLost, onDesignChanged, getValue, setValue, draw.
#include <cstdint>

#include "ui/KeyCode.h"
#include "ui/UIEventCode.h"

class UIControl {
public:
    explicit UIControl(UIControl* listener = nullptr) : listener(listener) { }
    // Deleting a control makes the input and focus managers forget it, so that no capture,
    // hover or focus points at a dead control.
    virtual ~UIControl();
    UIControl(const UIControl&) = delete;
    UIControl& operator=(const UIControl&) = delete;

    // Stores the pointer; the control does not own the text.
    virtual void setLabel(const char* text);
    virtual void resetToDefault();
    // Forwards the report unchanged to this control's own listener; false without one.
    // The value's meaning is the sender's own (most senders pass 0).
    virtual bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0);
    // The control hit at canvas (x, y) by the pointer, or null. Each control honours `visible`.
    virtual UIControl* hitTest(int pointer, float x, float y) = 0;
    virtual void onHoverEnter(float x, float y);
    virtual void onHoverMove(float x, float y);
    virtual void onHoverLeave(float x, float y);
    // Press, move and release of a captured pointer. A false answer from onTouchDown drops the
    // capture at once; a false answer from onTouchMove ends the press (onTouchUp follows).
    virtual bool onTouchDown(int pointer, float x, float y);
    virtual bool onTouchMove(int pointer, float x, float y);
    virtual bool onTouchUp(int pointer, float x, float y);
    // Wheel notches: -1 for one step away from the user. Every control sees every step and
    // tests the position itself.
    virtual void onWheel(int notches, float x, float y);
    // True when the key was handled; otherwise it goes on up the listener chain.
    virtual bool onKey(KeyCode key);
    virtual bool canTakeFocus();
    virtual const char* getText();
    virtual void onFocusGained();
    virtual void onFocusLost();
    virtual void onDesignChanged();
    virtual float getValue();
    virtual void setValue(float value);
    virtual void draw() = 0;

    // Controls with a value fill these; nothing calls them through the base.
    void getRange(float& minValue, float& maxValue) const { minValue = maxValue = 0; }
    int getValueKind() const { return 0; }

    // Honoured by every control's hit test and draw; 1 at creation.
    uint8_t visible = 1;
    // Set by the base onTouchDown, cleared by the base onTouchUp.
    uint8_t pressed = 0;
    // The pointer that last pressed the control (-1 never), and where (canvas units). Written by
    // the input manager before onTouchDown is called.
    int32_t pointer = -1;
    float pressX = 0, pressY = 0;
    const char* label = nullptr;
    // The owner that hears this control's reports; also the chain that keys and focus walk.
    // Null at the top of the tree.
    UIControl* listener = nullptr;
};
