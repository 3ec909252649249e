#pragma once
// Labelled rectangles for scripted runs: with LAPIZOR_TEST_RECTS naming a file, the screens report
// where their clickable things are (menu titles, dialog buttons, each screen's own labels) and
// the file holds one line "x1 y1 x2 y2 label" (canvas units) per rectangle of the last frame,
// rewritten only when a line changes. Without the variable every call does nothing. UI thread.
// Every label the screens write is listed in scripts/README.md, "The rectangles protocol", with the
// rest labels ("NAME:still": a control that eases reports its rest over its rectangle, only on a
// frame where nothing of it moves by itself). A new or changed label gets its row there; the test
// RectLabelTable (tests/window/rect-labels.py) reads the labels from the code and fails on one
// missing from the table or listed there and written nowhere. So a label is written from literals
// (and numbers or texts the table names as <...>) where it is added, not taken from a caption.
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
