#pragma once
// Labelled rectangles for scripted runs: with LAPIZOR_TEST_RECTS naming a file, the screens report
// where their clickable things are (menu titles, dialog buttons, each screen's own labels) and
// the file holds one line "x1 y1 x2 y2 label" (canvas units) per rectangle of the last frame,
// rewritten only when a line changes. Without the variable every call does nothing. UI thread.
// Every label the screens write is listed in scripts/README.md, "The rectangles protocol": a new
// or changed label gets its row there.
//
// A control that eases (glides, slides, fades) reports its rest with a label "NAME:still" over its
// rectangle, drawn only on a frame where nothing of it moves by itself, so that a script reads or
// clicks it once the label is there instead of comparing screenshots:
//   Browser List:still     the browsers' list has glided to its scroll (browse/BrowserList.cpp)
//   Drop-Down List:still   an open drop-down window has eased to its scroll (ui/UIPropertyList.cpp)
//   Design View:still      the design view's rectangle has arrived, its lap plane and marker
//                          fade is over or held (screens/DesignViewDrawing.cpp)
//   Instructions:still     the list's rectangle and its button panel have arrived
//                          (screens/InstructionsView.cpp)
//   Render:still           the render panel's rectangle has arrived; the image inside is told by
//                          "Render:refined ..." (render/RenderViewDrawing.cpp)
//   Light Path:still       the light path viewer's view has eased to its target
//                          (render/UILightrayViewer.cpp)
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
