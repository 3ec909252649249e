#pragma once
// The hidden key sequence that opens the falling-gem game: Home Home Enter Enter Tab Alt Tab Alt
// q z, typed in a row on the main screen.
#include "ui/KeyCode.h"

constexpr int HIDDEN_KEY_COUNT = 10;
extern const KeyCode HIDDEN_KEY_SEQUENCE[HIDDEN_KEY_COUNT];

// Keys of the sequence matched in a row (0 to 9). UI thread only.
extern int hiddenKeyPosition;

// Takes one key: a matching key advances the position, and the tenth returns true (the game
// opens) with the position back at 0. A key that does not match sets the position to 0 and is
// not itself taken as the first key of a new attempt.
bool advanceHiddenKeySequence(KeyCode key);
