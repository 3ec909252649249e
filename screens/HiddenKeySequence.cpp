/*
 * Matches keys one by one against a fixed sequence, keeping its progress in a global between
 * calls.
 */
#include "screens/HiddenKeySequence.h"

const KeyCode HIDDEN_KEY_SEQUENCE[HIDDEN_KEY_COUNT] = {KEY_HOME, KEY_HOME, KEY_ENTER, KEY_ENTER, KEY_TAB,
                                                       KEY_ALT,  KEY_TAB,  KEY_ALT,   'q',       'z'};

int hiddenKeyPosition = 0;

bool advanceHiddenKeySequence(KeyCode key)
{
    if (hiddenKeyPosition < 0 || hiddenKeyPosition >= HIDDEN_KEY_COUNT ||
        key != HIDDEN_KEY_SEQUENCE[hiddenKeyPosition]) {
        // The wrong key is not tried as a new first key.
        hiddenKeyPosition = 0;
        return false;
    }
    if (++hiddenKeyPosition < HIDDEN_KEY_COUNT)
        return false;
    hiddenKeyPosition = 0;
    return true;
}
