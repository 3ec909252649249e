#pragma once
// The native design file (.lpz) and the one entry point that opens any design file.
//
// Readers fill a private design and copy it into the given one under its lock only when the
// whole file has been read, so a damaged file leaves the design, its name and its loaded flag
// as they were. A design of more than DESIGN_FILE_CUT_LIMIT facets (core/geometry/PlaneCut.h)
// is refused before any is cut. They may run on any thread for a design that thread owns; an
// interactive read (the design the user edits) also warns about a newer file version, welds the
// vertices and sorts the facets.
//
// Writers return 0 on success and 1 when the file cannot be written (the previous file at
// the path is then left intact: the new content goes to a temporary file in the same folder
// that replaces the old one only when it is complete).
#include <cstddef>

#include "core/files/DesignFileSeams.h"

struct Design;

// Reads the file by its extension (".gem", ".asc" or ".lpz", case-insensitive). Any other
// ending, or a path shorter than four characters, gives false without touching the design.
bool loadDesignFile(Design& design, const char* path, bool interactive);

bool readLpzFile(Design& design, const char* path, bool interactive);
// The same reader over the bytes of a file; the design's name is left as it was.
bool readLpzBuffer(Design& design, const char* text, std::size_t length, bool interactive);

// Writes `design` with the given index and render settings. Before writing, every tier's
// depth is refreshed from its first facet (in the design itself); on success the design's
// name becomes the file title of the path.
int writeLpzFile(Design& design, const char* path, const DesignWriteSettings& settings);
// Writes currentDesign with the settings of the installed source.
int writeLpzFile(const char* path);
