#pragma once
// The GemCad design formats: text (.asc) and binary (.gem), read and written.
//
// Readers fill a private design and copy it into the given one under its lock only when the
// whole file has been read (see LpzFile.h), and refuse a design that asks for more than
// DESIGN_FILE_CUT_LIMIT plane cuts (core/geometry/PlaneCut.h) before cutting any. Writers store
// the index wheel's symmetry and mirror and the render panel's refractive index from the
// settings they are given, and replace the file only when the new content is complete.
#include <cstddef>
#include <cstdio>
#include <string>

#include "core/files/DesignFileSeams.h"

struct Design;
struct Tier;

// A "g" line's sign and index location turn the teeth onto the design's positive gear; every
// line is cut on its own plane and names the tier its cut made or extended. Bytes with neither a
// "GemCad" line nor a tier line are refused.
bool readAscFile(Design& design, const char* path, bool interactive);
// The .asc parser over memory (the DataVue stores hold .asc text); the name is left as it was.
bool readAscBuffer(Design& design, const char* text, std::size_t length, bool interactive);

// Result codes of the GemCad writers and the mesh export.
constexpr int FILE_WRITE_OK = 0;
constexpr int FILE_WRITE_FAILED = 1;   // the file cannot be created or written
constexpr int GEM_TIER_TEXT_CUT = 2;   // .gem: a tier's name and note were cut to 255 bytes
constexpr int GEM_HEADER_TEXT_CUT = 4; // .gem: a title or header was cut to 255 bytes
constexpr int GEM_FOOTER_TEXT_CUT = 8; // .gem: a footer was cut to 255 bytes
constexpr int FILE_WRITE_NOTHING = 16; // the design has no mesh triangles; no file is made

// 0, 1 or 16. A tier line gives the tier's own plane depth.
int writeAscFile(Design& design, const char* path, const DesignWriteSettings& settings);
int writeAscFile(const char* path); // currentDesign, installed settings

// One "a" line of a tier, with its line feed: angle, depth, teeth, " n " name (blanks
// written as '_'), " G " note.
std::string ascTierLine(const Design& design, const Tier& tier);
void writeAscTierLine(const Design& design, std::FILE* file, const Tier& tier);

bool readGemFile(Design& design, const char* path, bool interactive);
// The same reader over the bytes of a file; the design's name is left as it was.
bool readGemBuffer(Design& design, const unsigned char* bytes, std::size_t length, bool interactive);

// 1 on failure, otherwise the OR of GEM_TIER_TEXT_CUT, GEM_HEADER_TEXT_CUT and
// GEM_FOOTER_TEXT_CUT (0 when nothing was cut). Each facet's normal is scaled so that n·p = 1 at
// its points, which are written on its plane; the trailer's mirror is 1 when the settings give a
// mirror offset or the design was read as mirror-symmetric.
int writeGemFile(Design& design, const char* path, const DesignWriteSettings& settings);
int writeGemFile(const char* path); // currentDesign, installed settings
