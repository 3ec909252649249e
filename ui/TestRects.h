#pragma once
// Labelled rectangles for scripted runs: with LAPIZOR_TEST_RECTS naming a file, the screens report
// where their clickable things are (menu titles, dialog buttons, each screen's own labels) and
// the file holds one line "x1 y1 x2 y2 label" (canvas units) per rectangle of the last frame,
// rewritten only when a line changes. Without the variable every call does nothing. UI thread.
// Every label the screens write is listed in scripts/README.md, "The rectangles protocol": a new
// or changed label gets its row there.
#include <string>

constexpr const char* TEST_RECTS_ENV_NAME = "LAPIZOR_TEST_RECTS";

// Whether the variable names a file.
bool testRectsEnabled();
// Adds a rectangle to the frame being drawn.
void addTestRect(float x1, float y1, float x2, float y2, const std::string& label);
// Ends a frame: writes the file when the frame's rectangles differ from those last written, then
// starts collecting the next frame.
void flushTestRects();
// The lines of the last frame ended (tests).
const std::string& lastTestRectsText();
