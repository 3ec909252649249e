#pragma once
// The design's name as the menu bar shows it.
#include <string>

// Widths are measured at the menu text size, in canvas units. room is the width left after the
// menu titles (700 − x). An empty name shows nothing; a title that is empty, equals the name
// without regard to case or does not fit beside it is left out; the star marks unsaved changes.
//   "oval", ""        -> oval           "oval", "My Oval" -> oval - "My Oval"
std::string designTitleText(const std::string& name, const std::string& title, bool modified, float nameWidth,
                            float titleWidth, float room);
