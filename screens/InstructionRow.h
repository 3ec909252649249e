#pragma once
// One row of the cutting instructions: a tier's name, its angle as the cutter sets it on the
// machine and the index positions (teeth of the gear) of its facets, wrapped into lines.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/UIRect.h"

struct InstructionLine {
    std::string text;
    // One mark under the index text of each frosted facet on the line: x offset from the start of
    // the line and width, canvas units at uiSmallTextSize.
    std::vector<std::pair<float, float>> frostMarks;

    bool operator==(const InstructionLine& other) const { return text == other.text && frostMarks == other.frostMarks; }
};

// A text of a row as it was last drawn: cut to its column, and the box it took (canvas units; zero
// while not drawn).
struct ShownText {
    std::string text;
    UIRect rect;
};

struct InstructionRow {
    int32_t side = 0;      // 0 pavilion side (tier angle 89.99 or more), 1 crown side
    int32_t tierIndex = 0; // the tier's index in the source design
    UIRect rect;           // where the row was last drawn; zero when built
    bool isNew = false;    // in cut mode: the tier exists only in the preview
    std::string name;
    std::string angleText;
    std::vector<double> teeth;          // the displayed tooth of each facet, in facet order
    std::vector<InstructionLine> lines; // wrapped index lines, or one line "Culet" or "Table"
    std::string note;                   // the tier's instruction note
    // As the list last drew them: the name, the angle text, the index lines (their clip box and the
    // first line) and the note of an unselected row.
    ShownText shownName, shownAngle, shownIndex, shownNote;
};
