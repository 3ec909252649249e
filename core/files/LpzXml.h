#pragma once
// The native design file (.lpz) as XML, below the design: tinyxml2 parses the text and
// this turns the element tree into plain records (and back in LpzFile.cpp). Nothing here
// touches a Design, so the parser can be tested and fuzzed on its own.
//
// Numbers are converted in the C locale; an attribute that is absent or does not convert
// leaves the default; a number that converts to nan or inf fails the parse.
#include <cstddef>
#include <string>
#include <vector>

namespace lapizor_files {

// The version this program writes; a file of a larger number was written by a newer one.
constexpr unsigned kLpzVersion = 1000;

struct LpzVertex {
    double x = 0, y = 0, z = 0;
};

struct LpzFacet {
    double nx = 0, ny = 0, nz = 0;
    double indexAngle = -1; // degrees; -1 when absent (used only for a zero normal)
    float frosting = 0;
    std::vector<LpzVertex> points; // vertices missing a coordinate are left out
};

struct LpzTier {
    double angle = -1;        // degrees from +z; -1 when absent
    double depth = -1;        // -1 when absent
    std::string name;         // at most 31 characters
    std::string instructions; // at most 255 characters
    bool visible = true;
    bool guide = false;
    float frosting = -1; // the tier's frosting floor; -1 when absent
    std::vector<LpzFacet> facets;
};

struct LpzRender {
    bool hasMaterial = false;
    std::string material; // at most 127 characters
    float refractiveIndex = 1.54f;
    float dispersion = 0;
    float clarity = 100;
    float density = 1;
    std::string lightingModel = "Random"; // at most 63 characters
    float color[3] = {1, 1, 1};
};

struct LpzInfo {
    std::string title, header1, author, date, header2, header3, shape;
    std::string footers[4];
    float riMin = 0, riMax = 0;
    int sizeMin = 0, sizeMax = 0;
};

struct LpzFileData {
    unsigned version = 0;
    int gear = 0;
    int base = 0;
    int symmetry = 8;
    int mirror = 0;
    std::vector<LpzTier> tiers;
    LpzRender render;
    LpzInfo info;
};

// Parses the text of a .lpz file. Fails (false, `out` untouched) when the text is not
// well-formed XML, has no top-level "Lapizor" element, no "index" element, a gear that is
// absent or outside kMinGear..kMaxGear, a "tier" without an angle, a non-finite number, or a
// vertex or depth beyond kMaxCoordinate.
bool parseLpzText(const char* text, std::size_t length, LpzFileData& out);

// Prints the records as a .lpz document (no XML declaration; children in the order index,
// tiers, render, info). Every double is written "%.17g" and every float "%.8g", so that a
// file read back gives bit-identical values.
std::string printLpzText(const LpzFileData& data);

} // namespace lapizor_files
