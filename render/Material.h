#pragma once
// One gem material of the library "materials.xml" (the five optical values of the render
// panel under a name), and the file's text: reading it, its written form and the built-in
// library that replaces a missing or unreadable file.
//
// The file:
//   <Lapizor_materials version="...">       version optional (absent = 0); above 1100 the
//     <material name=".." ri=".." dispersion=".." color="#RRGGBB" clarity=".." density=".."/>
//     ...                                    reader warns and reads it all the same
//   </Lapizor_materials>
// Every attribute is optional and takes its default when absent, not a number, nan or inf.
#include <cstddef>
#include <string>
#include <vector>

// A material's name keeps at most this many bytes (the "Material" list shows 31 of them).
constexpr size_t MATERIAL_NAME_LIMIT = 63;

// The newest library version this program writes the form of; a newer file warns.
constexpr unsigned MATERIALS_FILE_VERSION = 1100;

// The entry a loaded design gets when no material of the library matches its render values.
// It lives only in memory: the written form leaves it out.
extern const char* const FROM_FILE_MATERIAL_NAME; // "(from file)"

struct Material {
    std::string name = "Unnamed";
    float refractiveIndex = 1.4f;
    float dispersion = 0;
    float color[4] = {1, 1, 1, 1}; // R, G, B in 0..1; A = 1
    float clarity = 100;           // percent, 50..100
    float density = 1;             // colour density
};

// Reads a library's text. Fails (out and version untouched) when the text is not XML or has no
// top-level element "Lapizor_materials"; otherwise appends its materials in file order.
// Safe for untrusted input.
bool parseMaterialsText(const char* text, size_t length, std::vector<Material>& out, unsigned& version);

// The written form of a library: every material except FROM_FILE_MATERIAL_NAME, one unindented
// line each, values rounded as the panel shows them (ri and density to 1/100, dispersion to
// 1/1000, clarity and colour bytes truncated); the name escaped, so any name reads back whole.
std::string materialsFileText(const std::vector<Material>& materials);

// The built-in library of 27 materials, written when the file is missing or unreadable.
const char* builtinMaterialsText();
