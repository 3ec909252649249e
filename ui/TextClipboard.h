#pragma once
// The text fields' side of the system clipboard. Fields hold the font's 8-bit codes (code = the
// Latin-1 character); the clipboard speaks UTF-8. Copying encodes every code as UTF-8; pasting
// decodes UTF-8, and a character the font cannot hold (above 255) or a malformed byte becomes '?'.
// UI thread only.
#include <string>

// The 8-bit text as UTF-8.
std::string fontTextToUtf8(const char* text, size_t length);
// UTF-8 as 8-bit font codes.
std::string utf8ToFontText(const char* utf8);

// Puts the first `length` characters of an 8-bit text on the clipboard.
void copyFontTextToClipboard(const char* text, size_t length);
// The clipboard's text as 8-bit codes; empty when it holds none.
std::string pasteFontTextFromClipboard();

// Where the fields' clipboard calls go: the system clipboard (platform/Clipboard.h) unless a
// test installs its own pair.
struct ClipboardAccess {
    void (*setText)(const char* utf8);
    const char* (*getText)();
};
void setClipboardAccessForTests(const ClipboardAccess& access);
void useSystemClipboard();
