#pragma once
// Mesh export for other programs: ASCII STL, Wavefront OBJ and DXF 3DFACE drawings of the
// design's triangle mesh (the visible tiers). Each writer rebuilds the mesh and the metrics
// first and writes every triangle counter-clockwise seen from outside the stone.
//
// Results: FILE_WRITE_OK (0), FILE_WRITE_FAILED (1: the file cannot be written; a previous
// file at the path is left intact) and FILE_WRITE_NOTHING (16: the mesh has no triangles; no
// file is made). See GemcadFiles.h for the codes.
#include "core/files/GemcadFiles.h"

struct Design;

int exportStl(Design& design, const char* path);
int exportObj(Design& design, const char* path);
int exportDxf(Design& design, const char* path);

// The same for currentDesign.
int exportStl(const char* path);
int exportObj(const char* path);
int exportDxf(const char* path);
