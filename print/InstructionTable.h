#pragma once
// The cutting instructions printed at the foot of a design sheet: one row per tier (name, mast
// angle, index positions on the gear, the cutter's note), the pavilion side first, then the crown.
// Long index lists wrap onto further lines; the table runs on to new pages of the library's
// default size (595.276 x 841.89 points) when it reaches the bottom.
#include <string>

#include "print/DesignSheetPrinter.h"

struct Design;

// The settings key of the number of decimals of printed angles (0..3, default 2).
constexpr const char* PRINTED_ANGLE_PRECISION_KEY = "INSTRUCTION_ANGLE_PRECISION";
constexpr int DEFAULT_PRINTED_ANGLE_PRECISION = 2;

// The printf format of a printed angle with the given decimals (clamped to 0..3): "%.02f" for 2.
std::string printedAngleFormat(int precision);

// The printed tooth of an index angle on the gear, with "-" after it unless it is the tier's last:
// the tooth rounded to 0.01 (tooth 0 reads as the gear), whole teeth padded to two digits below a
// gear of 100 and to three from 100, one decimal when more than 0.05 from a whole tooth.
std::string printedToothText(double indexAngleDeg, int gear, bool last);

// Draws the table from the baseline y (in and out: on return the baseline below the last row),
// adding pages to the document as it needs them (the printer then draws on the newest). The angle
// decimals come from appConfig.
void drawInstructionTable(DesignSheetPrinter& printer, const Design& design, HPDF_Doc document, double& y);
