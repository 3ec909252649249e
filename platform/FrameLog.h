#pragma once
// The frame log of scripted runs. With LAPIZOR_FRAME_LOG naming a file, a frame loop writes one
// line per input event it takes (frameLogWord) and one per swap ("swap US"), each "WORD US", US
// the wall clock in microseconds since 1970, so that a script can time an injected key or click to
// the frame that shows it and wait for that frame instead of sleeping. The file is opened (and
// emptied) at the first line; without the variable nothing is written. UI thread only.
#include "platform/PlatformEvent.h"

constexpr const char* FRAME_LOG_ENV = "LAPIZOR_FRAME_LOG";

// The frame log's word for an event the loop takes: "key" and "keyup" (a key pressed and let go,
// modifiers too), "text" (a character typed), "down" and "up" (the left button), "wheel" (a turn
// of the wheel), "close" (a quit request: the window's close, SIGTERM); null for the rest, which
// scripts do not count.
const char* frameLogWord(PlatformEventKind kind);

// Writes the line "WHAT US" (flushed at once: the script reads while the program runs).
void logFrameLine(const char* what);
// The line of an event taken, when it has a word.
void logFrameEvent(PlatformEventKind kind);
