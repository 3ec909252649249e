#pragma once
// The system's text clipboard (needs the video subsystem, which the shell starts).

// Puts the text on the clipboard; nothing when the clipboard is unavailable.
void setClipboardText(const char* text);

// A copy of the clipboard's text, owned by the shell and valid until the next call; null when the
// clipboard holds no text or is unavailable.
const char* getClipboardText();
