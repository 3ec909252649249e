#pragma once
// The system's alert sound. SDL2 has none, so the beep is the diagnostic log line "beep"
// (debugLog), which also lets scripted runs and tests see that it sounded.

// The kinds of alert; the program sounds only the warning.
constexpr unsigned MB_ICONWARNING = 0x30;

// Sounds the alert of the kind: logs the line "beep".
void MessageBeep(unsigned type);
