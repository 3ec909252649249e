#pragma once
// The file side of the document commands: which writer a name calls, the names the dialogs
// offer, the date a new design carries, and a load that repairs an open solid. No window needed.
#include <ctime>
#include <string>

struct Design;

// What exportDesign returns when the name ends in no known extension: nothing is written.
constexpr int EXPORT_UNKNOWN_ENDING = -1;

// Whether the path ends in the extension (".lpz", ".gem", ...) without regard to case; a path
// shorter than the extension does not.
bool pathEndsWith(const std::string& path, const char* extension);

// Writes currentDesign by the last four characters of the path: ".gem", ".asc", ".obj",
// ".stl" or ".dxf" (any case). The writer's result, or EXPORT_UNKNOWN_ENDING.
int exportDesign(const char* path);
// Whether an export or save result means the file was written (text cut short in a .gem still
// counts as written).
bool designWriteSucceeded(int result);

// "<name>.<extension>" of the design's name, or "Untitled.<extension>" when it has none.
std::string designFileName(const char* designName, const char* extension);
// A Save As answer as the native file is written: names not ending in ".lpz" gain it.
std::string lpzSavePath(const std::string& chosen);

// The English month name, a blank and the four-digit year ("March 2024").
std::string monthYearText(const std::tm& date);
// The same for the local date now (localtime_r), or for the moment fixed by tests.
std::string currentMonthYearText();
// Fixes the moment currentMonthYearText uses (0: the real clock again).
void setDocumentTimeForTests(std::time_t moment);

// When the design's solid is not closed, a copy is rebuilt from its cuts; the design takes the
// rebuilt solid when it is closed and has the same pavilion + girdle + crown facet count.
void repairOpenSolid(Design& design);

// Reads a design file into the design (interactive), then repairOpenSolid. False, with the design untouched, when the file cannot
// be read.
bool loadDesignRepairingSolid(Design& design, const char* path);
