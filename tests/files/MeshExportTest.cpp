// STL, OBJ and DXF export of the cube: counts, outward normals and winding.
#include "core/files/MeshExport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "core/model/Design.h"
#include "tests/files/DesignFileTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace files_test;

namespace {

// The tests below rely on this shape: six square faces, so 8 corners and 12 triangles, with the
// origin inside.
std::unique_ptr<Design> cube()
{
    auto design = std::make_unique<Design>();
    design->resetToCube(1.0);
    return design;
}

// getline drops the line ends and gives no extra empty line after a final one, so back() is the
// last line with text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// rfind with position 0 can match at the start only, so a prefix found later in a line does not
// count.
int countPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

// Reads three numbers separated by blanks. Callers cut off the keyword in front first, as reading
// would stop at a letter.
Vec3d parse3(const std::string& text)
{
    Vec3d v;
    std::istringstream in(text);
    in >> v.x >> v.y >> v.z;
    return v;
}

} // namespace

TEST(MeshExport, StlOfTheCubeFacesOutward)
{
    testing_support::TempDir dir;
    auto design = cube();
    ASSERT_EQ(exportStl(*design, dir.file("c.stl").c_str()), 0);
    const std::vector<std::string> lines = linesOf(readBytes(dir.file("c.stl")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "solid gem");
    EXPECT_EQ(lines.back(), "endsolid gem");
    // Six faces of two triangles each.
    EXPECT_EQ(countPrefix(lines, " facet normal "), 12);
    // Each triangle takes seven lines after the opening line: the normal, the loop start, three
    // vertices and two closing lines. With 12 triangles the file has 1 + 84 + 1 = 86 lines, and
    // the last i is 78.
    for (std::size_t i = 1; i + 6 < lines.size(); i += 7) {
        SCOPED_TRACE(lines[i]);
        // " facet normal " is 14 characters long, and the numbers of a vertex line start after 10.
        Vec3d n = parse3(lines[i].substr(14));
        Vec3d a = parse3(lines[i + 2].substr(10)), b = parse3(lines[i + 3].substr(10)),
              c = parse3(lines[i + 4].substr(10));
        // The origin is inside the cube, so the centre of a triangle, taken as a vector, points
        // outwards and can be compared with the normal.
        Vec3d centre = (a + b + c) / 3.0;
        EXPECT_GT(dot(n, centre), 0) << "normal points outward";
        // The winding is checked apart from the normal, since a writer could get one right and the
        // other wrong.
        EXPECT_GT(dot(cross(b - a, c - a), n), 0) << "counter-clockwise seen from outside";
    }
}

TEST(MeshExport, StlReversesAnInwardNormalButLeavesTheMesh)
{
    testing_support::TempDir dir;
    auto design = cube();
    // Only the stored normal is turned round. The corners keep their places, so the exporter has
    // to find the outward side from the geometry.
    Facet& top = design->tiers.back().facets.front();
    top.normal = -top.normal;
    ASSERT_EQ(exportStl(*design, dir.file("c.stl").c_str()), 0);
    const std::vector<std::string> lines = linesOf(readBytes(dir.file("c.stl")));
    ASSERT_EQ(countPrefix(lines, " facet normal "), 12);
    for (std::size_t i = 1; i + 6 < lines.size(); i += 7) {
        Vec3d n = parse3(lines[i].substr(14));
        Vec3d centre =
            (parse3(lines[i + 2].substr(10)) + parse3(lines[i + 3].substr(10)) + parse3(lines[i + 4].substr(10))) / 3.0;
        EXPECT_GT(dot(n, centre), 0) << lines[i];
    }
    bool inwardKept = false;
    // A triangle high on the cube whose normal points down can only belong to the turned facet.
    // Finding one shows that the exporter corrected its output and not the design.
    for (const MeshTriangle& t : design->mesh)
        inwardKept |= t.normal.z < -0.5f && t.vertex0.z > 0.5f;
    EXPECT_TRUE(inwardKept) << "the mesh keeps the stored normal";
}

TEST(MeshExport, ObjOfTheCubeSharesCornersAndWindsOutward)
{
    testing_support::TempDir dir;
    auto design = cube();
    design->setName("cube");
    ASSERT_EQ(exportObj(*design, dir.file("c.obj").c_str()), 0);
    const std::vector<std::string> lines = linesOf(readBytes(dir.file("c.obj")));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# Exported from Lapizor");
    EXPECT_EQ(lines[1], "# ");
    EXPECT_EQ(lines[2], "g cube");
    std::vector<Vec3d> vertices;
    for (const std::string& l : lines)
        if (l.rfind("v ", 0) == 0)
            vertices.push_back(parse3(l.substr(2)));
    // Written per triangle there would be 12 x 3 = 36 vertices. Eight means that equal corners are
    // merged.
    ASSERT_EQ(vertices.size(), 8u);
    int faces = 0;
    for (const std::string& l : lines) {
        if (l.rfind("f ", 0) != 0)
            continue;
        ++faces;
        std::istringstream in(l.substr(2));
        int i = 0, j = 0, k = 0;
        in >> i >> j >> k;
        // OBJ counts vertices from 1. The range is asserted before the three lookups below, which
        // subtract 1 and do no check of their own.
        ASSERT_TRUE(i >= 1 && i <= 8 && j >= 1 && j <= 8 && k >= 1 && k <= 8) << l;
        const Vec3d& a = vertices[i - 1];
        const Vec3d& b = vertices[j - 1];
        const Vec3d& c = vertices[k - 1];
        // OBJ faces here are judged by winding alone, again using the origin inside the cube as
        // the reference.
        EXPECT_GT(dot(cross(b - a, c - a), (a + b + c) / 3.0), 0) << l << ": counter-clockwise from outside";
    }
    EXPECT_EQ(faces, 12);
}

TEST(MeshExport, DxfOfTheCube)
{
    testing_support::TempDir dir;
    auto design = cube();
    ASSERT_EQ(exportDxf(*design, dir.file("c.dxf").c_str()), 0);
    const std::vector<std::string> lines = linesOf(readBytes(dir.file("c.dxf")));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "999");
    EXPECT_EQ(lines[1], "Lapizor DXF");
    EXPECT_EQ(lines[7], "$ACADVER");
    EXPECT_EQ(lines[9], "AC1006");
    int faces = 0;
    // DXF is a sequence of line pairs, a group code and then its value. Stepping by two keeps i on
    // the codes, so a value of "0" cannot be mistaken for the start of an entity.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
        if (lines[i] == "0" && lines[i + 1] == "3DFACE")
            ++faces;
    EXPECT_EQ(faces, 12);
    EXPECT_EQ(lines[lines.size() - 2], "0");
    EXPECT_EQ(lines.back(), "EOF");
}

TEST(MeshExport, NothingToExportAndUnwritablePaths)
{
    testing_support::TempDir dir;
    using Writer = int (*)(Design&, const char*);
    // The three exporters share one signature, so the same checks run on each through a function
    // pointer.
    for (Writer writer :
         {static_cast<Writer>(exportStl), static_cast<Writer>(exportObj), static_cast<Writer>(exportDxf)}) {
        auto hidden = cube();
        // A design whose tiers are all hidden counts as having nothing to export, just like the
        // empty one below. The result is 16 and no file is created.
        for (Tier& tier : hidden->tiers)
            tier.visible = 0;
        EXPECT_EQ(writer(*hidden, dir.file("none").c_str()), 16);
        EXPECT_FALSE(fileExists(dir.file("none")));
        Design empty;
        EXPECT_EQ(writer(empty, dir.file("none").c_str()), 16);
        auto design = cube();
        // A path that cannot be opened gives 1, so callers can tell it from the 16 for nothing to
        // export.
        EXPECT_EQ(writer(*design, dir.file("missing/folder/x").c_str()), 1);
    }
}
