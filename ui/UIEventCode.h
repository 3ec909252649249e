#pragma once
// What a control reports to its listener through UIControl::onEvent.

enum UIEventCode : int {
    EVENT_CHANGED = 0,       // a button was pressed, a value changed or editing ended
    EVENT_LONG_PRESS = 1,    // a button was held
    EVENT_CLOSED = 2,        // a dialog closed; the listener then reads the dialog's result
    EVENT_TOGGLE_EXPAND = 5, // a view's expand button: show this view alone, or all views again
};
