/*
 * Turns the design's triangle mesh into STL, OBJ or DXF text and writes it to a file. The exports
 * share one path: rebuild the mesh, stop if it is empty, let the format's function build the whole
 * text in memory, then replace the target file in one step. The text functions only read the
 * design, so they depend on the mesh having been built just before. The overloads without a design
 * apply the same path to currentDesign.
 */
#include "core/files/MeshExport.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/files/FileSupport.h"
#include "core/model/Design.h"

using namespace lapizor_files;

namespace {

// The mesh stores each facet fan clockwise seen from outside (P, Q, R); the writers emit the
// corners as R, Q, P so that every format gets counter-clockwise, outward-facing triangles.

std::string stlText(const Design& design)
{
    std::string out = "solid gem\n";
    for (const MeshTriangle& t : design.mesh) {
        Vec3f n = t.normal;
        const Vec3f& p = t.vertex0;
        // Turns the normal outward, taking the origin to lie inside the stone: a step along an
        // outward normal leads away from it. With p = (0, 0, 1) and n = (0, 0, -1) the squared
        // lengths are 1 and 0, so n is flipped.
        if (lengthSquared(p) > lengthSquared(p + n))
            n = -n;
        out += formatText(" facet normal %.6e %.6e %.6e\n", n.x, n.y, n.z);
        out += "  outer loop\n";
        for (const Vec3f* v : {&t.vertex2, &t.vertex1, &t.vertex0})
            out += formatText("   vertex %.6e %.6e %.6e\n", v->x, v->y, v->z);
        out += "  endloop\n";
        out += " endfacet\n";
    }
    out += "endsolid gem\n";
    return out;
}

// Corners are numbered in a first pass and printed in later ones, so all "v" lines come before the
// "f" lines that refer to them.
std::string objText(const Design& design)
{
    std::string out = "# Exported from Lapizor\n# \n";
    out += "g " + std::string(design.name) + "\n\n";
    // Corners in order of first appearance; exactly equal corners share one number.
    std::map<std::tuple<float, float, float>, int> numbers;
    std::vector<Vec3f> corners;
    auto numberOf = [&](const Vec3f& v) {
        auto key = std::make_tuple(v.x, v.y, v.z);
        auto found = numbers.find(key);
        if (found != numbers.end())
            return found->second;
        corners.push_back(v);
        // The size after the push is the number, so the first corner gets 1, as OBJ counts from 1.
        int number = static_cast<int>(corners.size());
        numbers.emplace(key, number);
        return number;
    };
    std::vector<int> faces;
    for (const MeshTriangle& t : design.mesh)
        for (const Vec3f* v : {&t.vertex0, &t.vertex1, &t.vertex2})
            faces.push_back(numberOf(*v));
    // The order of `corners` must stay as numbered, since a "v" line's position is its number.
    for (const Vec3f& v : corners)
        out += formatText("v %f %f %f\n", v.x, v.y, v.z);
    out += "\n";
    // Three entries make a triangle; 1, 2, 3 is printed as "f 3 2 1" to reverse the winding.
    for (std::size_t i = 0; i + 2 < faces.size(); i += 3)
        out += formatText("f %d %d %d\n", faces[i + 2], faces[i + 1], faces[i]);
    out += "\n";
    return out;
}

// DXF is a sequence of pairs, the group code on one line and its value on the next.
void dxfPair(std::string& out, int code, const char* value)
{
    out += formatText("%d\n", code);
    out += value;
    out += '\n';
}

// The corner index is added to the codes for x, y and z: corner 2 uses 12, 22 and 32.
void dxfCorner(std::string& out, int index, const Vec3f& v)
{
    out += formatText("%d\n%f\n%d\n%f\n%d\n%f\n", 10 + index, v.x, 20 + index, v.y, 30 + index, v.z);
}

std::string dxfText(const Design& design)
{
    std::string out;
    dxfPair(out, 999, "Lapizor DXF");
    // Fixed pairs up to the opening of the ENTITIES section, where order carries meaning. The
    // layer "1" defined here is the one the faces name, and the extents are constants, not
    // measured from the mesh.
    static const char* const header[][2] = {
        {"0", "SECTION"},    {"2", "HEADER"}, {"9", "$ACADVER"},   {"1", "AC1006"},     {"9", "$INSBASE"},
        {"10", "0.0"},       {"20", "0.0"},   {"30", "0.0"},       {"9", "$EXTMIN"},    {"10", "-1.0"},
        {"20", "-1.0"},      {"30", "-1.0"},  {"9", "$EXTMAX"},    {"10", "1.0"},       {"20", "1.0"},
        {"30", "1.0"},       {"0", "ENDSEC"}, {"0", "SECTION"},    {"2", "TABLES"},     {"0", "TABLE"},
        {"2", "LTYPE"},      {"70", "1"},     {"0", "LTYPE"},      {"2", "CONTINUOUS"}, {"70", "64"},
        {"3", "Solid line"}, {"72", "65"},    {"73", "0"},         {"40", "0.00000"},   {"0", "ENDTAB"},
        {"0", "TABLE"},      {"2", "LAYER"},  {"70", "6"},         {"0", "LAYER"},      {"2", "1"},
        {"70", "64"},        {"62", "7"},     {"6", "CONTINUOUS"}, {"0", "ENDTAB"},     {"0", "TABLE"},
        {"2", "STYLE"},      {"70", "0"},     {"0", "ENDTAB"},     {"0", "ENDSEC"},     {"0", "SECTION"},
        {"2", "BLOCKS"},     {"0", "ENDSEC"}, {"0", "SECTION"},    {"2", "ENTITIES"},
    };
    for (const auto& pair : header) {
        out += pair[0];
        out += '\n';
        out += pair[1];
        out += '\n';
    }
    for (const MeshTriangle& t : design.mesh) {
        dxfPair(out, 0, "3DFACE");
        dxfPair(out, 8, "1");
        dxfPair(out, 62, "1");
        dxfCorner(out, 0, t.vertex2);
        dxfCorner(out, 1, t.vertex1);
        dxfCorner(out, 2, t.vertex0);
        // A 3DFACE has four corners; repeating the third makes it a triangle.
        dxfCorner(out, 3, t.vertex0);
    }
    dxfPair(out, 0, "ENDSEC");
    dxfPair(out, 0, "EOF");
    return out;
}

// Changes the design, whose mesh and metrics are recomputed. An empty mesh returns before any
// writing, so an existing file at the path stays.
int exportMesh(Design& design, const char* path, std::string (*text)(const Design&))
{
    if (!path)
        return FILE_WRITE_FAILED;
    design.buildMesh();
    design.computeMetrics();
    if (design.mesh.empty())
        return FILE_WRITE_NOTHING;
    return replaceFileAtomically(path, text(design)) ? FILE_WRITE_OK : FILE_WRITE_FAILED;
}

int exportCurrent(const char* path, int (*writer)(Design&, const char*))
{
    if (!currentDesign)
        return FILE_WRITE_FAILED;
    return writer(*currentDesign, path);
}

} // namespace

int exportStl(Design& design, const char* path) { return exportMesh(design, path, stlText); }
int exportObj(Design& design, const char* path) { return exportMesh(design, path, objText); }
int exportDxf(Design& design, const char* path) { return exportMesh(design, path, dxfText); }

// The parameter type of exportCurrent picks the overload that takes a design, so this does not
// call itself.
int exportStl(const char* path) { return exportCurrent(path, exportStl); }
int exportObj(const char* path) { return exportCurrent(path, exportObj); }
int exportDxf(const char* path) { return exportCurrent(path, exportDxf); }
