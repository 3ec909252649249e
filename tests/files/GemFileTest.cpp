// GemCad binary files: the cube in both directions, text limits, truncation and preforms.
#include "core/files/GemcadFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/files/GemBinary.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"
#include "tests/files/DesignFileTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace files_test;
using lapizor_files::GemByteWriter;

namespace {

// The caller owns the returned design; the tests here wrap it in a unique_ptr at once.
Design* newCube()
{
    Design* design = new Design;
    design->resetToCube(1.0);
    return design;
}

// A cube of half size 1/0.9 in file units, written by hand: six faces, no texts (918 bytes).
// The bottom face may carry `repeats` more copies of its first corner after its four.
std::string handMadeCube(std::size_t repeats = 0)
{
    // Faces that share a tier number come back as facets of one tier, so the numbers 1, 2, 2, 2,
    // 2, 3 give three tiers with four facets in the middle one.
    struct Face {
        double nx, ny, nz;
        int tier;
        double corners[4][3];
    };
    const double s = 1.0;
    const Face faces[6] = {
        {0, 0, -1, 1, {{s, s, -s}, {-s, s, -s}, {-s, -s, -s}, {s, -s, -s}}},
        {0, 1, 0, 2, {{s, s, s}, {-s, s, s}, {-s, s, -s}, {s, s, -s}}},
        {-1, 0, 0, 2, {{-s, s, s}, {-s, -s, s}, {-s, -s, -s}, {-s, s, -s}}},
        {0, -1, 0, 2, {{-s, -s, s}, {s, -s, s}, {s, -s, -s}, {-s, -s, -s}}},
        {1, 0, 0, 2, {{s, -s, s}, {s, s, s}, {s, s, -s}, {s, -s, -s}}},
        {0, 0, 1, 3, {{s, s, s}, {s, -s, s}, {-s, -s, s}, {-s, s, s}}},
    };
    GemByteWriter out;
    // One record takes 24 bytes of normal, 4 of tier number, 1 of text length, 4 × 28 of corners
    // and 4 of end mark, 145 in all. Six records make 870, and the end of the list and the trailer
    // add 48 to reach 918.
    for (const Face& f : faces) {
        out.putF64(f.nx * 0.9);
        out.putF64(f.ny * 0.9);
        out.putF64(f.nz * 0.9);
        out.putI32(f.tier);
        // A text length of zero: no name or note bytes follow.
        out.putU8(0);
        for (const auto& c : f.corners) {
            // A 1 announces each corner and the 0 after the loops ends the list, so the record
            // holds no corner count and repeats need no other change.
            out.putI32(1);
            out.putF64(c[0]);
            out.putF64(c[1]);
            out.putF64(c[2]);
        }
        // Since f is a reference into the array, comparing its address with faces picks out the
        // first face, the bottom one. Each repeat adds 28 bytes.
        for (std::size_t r = 0; &f == faces && r < repeats; ++r) {
            out.putI32(1);
            out.putF64(f.corners[0][0]);
            out.putF64(f.corners[0][1]);
            out.putF64(f.corners[0][2]);
        }
        out.putI32(0);
    }
    // This value stands where the next record's normal would begin and ends the list of faces. The
    // 40 bytes after it are the trailer; later tests patch its fields by their distance from the
    // end, so a change of order or width here must be carried over to their offsets.
    out.putF64(-99999);
    out.putI32(4);
    out.putI32(0);
    out.putI32(96);
    out.putF64(1.54);
    out.putI32(0x7fff);
    out.putI32(0);
    out.putI32(0);
    for (int i = 0; i < 8; ++i)
        out.putU8(0);
    return out.bytes();
}

// The length is passed on its own because the bytes contain zeros. The result is the reader's
// verdict: true when it accepted the input.
bool readBytesInto(Design& design, const std::string& bytes, bool interactive)
{
    return readGemBuffer(design, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), interactive);
}

} // namespace

TEST(GemFile, TheCubeIsWrittenAtTheFormatsFixedLength)
{
    testing_support::TempDir dir;
    std::unique_ptr<Design> cube(newCube());
    EXPECT_EQ(writeGemFile(*cube, dir.file("cube.gem").c_str(), DesignWriteSettings()), 0);
    EXPECT_EQ(readBytes(dir.file("cube.gem")).size(), 929u);
}

TEST(GemFile, HandMadeCubeReadsBackAsTheCube)
{
    ASSERT_EQ(handMadeCube().size(), 918u);
    struct Case {
        std::size_t repeats;   // copies of one corner the bottom face adds to its four
        bool interactive;      // read as the edited design (welded) or as a browser reads it
        std::size_t bottom;    // the points the bottom face keeps
        std::size_t triangles; // the mesh
    };
    // A hundred thousand points on one spot: the weld takes each stack of equal points as one, so
    // the edited design reads as fast as the browser's copy, which keeps the points as stored.
    const Case cases[] = {{0, true, 4, 12}, {0, false, 4, 12}, {100000, true, 4, 12}, {100000, false, 100004, 100012}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.repeats) + (c.interactive ? " edited" : " private"));
        Design design;
        ASSERT_TRUE(readBytesInto(design, handMadeCube(c.repeats), c.interactive));
        // The checks below index the tiers, so a wrong count has to stop the test here.
        ASSERT_EQ(design.tiers.size(), 3u);
        EXPECT_EQ(design.tiers[1].facets.size(), 4u);
        EXPECT_EQ(facetCount(design), 6);
        EXPECT_EQ(design.tiers[0].facets[0].points.size(), c.bottom);
        // A face of n points adds n - 2 triangles: six squares give 12, and a bottom of 100004
        // points gives 100002 + 5 × 2 = 100012.
        EXPECT_EQ(design.mesh.size(), c.triangles);
        // The cube is 2 wide, so its volume of 8 over a width cubed of 8 is 1.
        EXPECT_NEAR(design.metrics.volumeOverW3, 1.0, 1e-6);
        EXPECT_NEAR(design.metrics.width, 2.0, 1e-9);
        EXPECT_NEAR(largestCoordinate(design), 1.0, 1e-12);
        // Angles are measured from straight up: the face with normal (0, 0, -1) is at 180 and the
        // one with (0, 0, 1) at 0.
        EXPECT_DOUBLE_EQ(design.tiers[0].angle, 180.0);
        EXPECT_DOUBLE_EQ(design.tiers[2].angle, 0.0);
        EXPECT_EQ(design.symmetry, 4);
        EXPECT_TRUE(design.isClosed());
    }
}

TEST(GemFile, RoundTripKeepsTiersNamesAndNotes)
{
    testing_support::TempDir dir;
    std::unique_ptr<Design> cube(newCube());
    cube->tiers[0].setInstructions("bottom note");
    // Only the first character is set, so the later comparison with "X" relies on the rest of the
    // title being zero in a fresh cube.
    cube->info.title[0] = 'X';
    copyText(cube->info.footer4, "last footer");
    // Symmetry and refractive index reach the writer through the settings, not through the cube,
    // and must come back in the design.
    DesignWriteSettings settings;
    settings.symmetry = 4;
    settings.refractiveIndex = 1.76f;
    ASSERT_EQ(writeGemFile(*cube, dir.file("c.gem").c_str(), settings), 0);
    Design back;
    ASSERT_TRUE(readGemFile(back, dir.file("c.gem").c_str(), true));
    ASSERT_EQ(back.tiers.size(), cube->tiers.size());
    for (std::size_t t = 0; t < back.tiers.size(); ++t) {
        EXPECT_STREQ(back.tiers[t].name, cube->tiers[t].name);
        EXPECT_STREQ(back.tiers[t].instructions, cube->tiers[t].instructions);
        EXPECT_NEAR(back.tiers[t].angle, cube->tiers[t].angle, 1e-12);
        ASSERT_EQ(back.tiers[t].facets.size(), cube->tiers[t].facets.size());
        for (std::size_t f = 0; f < back.tiers[t].facets.size(); ++f)
            EXPECT_NEAR(back.tiers[t].facets[f].indexAngle, cube->tiers[t].facets[f].indexAngle, 1e-9);
    }
    EXPECT_STREQ(back.info.title, "X");
    EXPECT_STREQ(back.info.footer4, "last footer");
    EXPECT_EQ(back.symmetry, 4);
    EXPECT_FLOAT_EQ(back.renderInfo.refractiveIndex, 1.76f);
    // The expected name is the file's name without its folder and extension: c.gem gives c.
    EXPECT_STREQ(back.name, "c");
}

TEST(GemFile, LongTextsAreCutAndReported)
{
    testing_support::TempDir dir;
    struct Case {
        const char* why;
        // The writer's result is a set of bits, zero when nothing was cut: 2 for tier text, 4 for
        // the title, 8 for a footer.
        int bits;
        void (*edit)(Design&);
    };
    // Name and note share one text with a tab between them, here 31 + 1 + 255 = 287 bytes, while
    // its length byte can state at most 255. The title and footer cases fill 256 bytes and write
    // no terminator.
    for (const Case& c : {
             Case {"tier text", 2,
                   [](Design& d) {
                       d.tiers[0].setName(std::string(31, 'n').c_str());
                       d.tiers[0].setInstructions(std::string(255, 'x').c_str());
                   }},
             Case {"title", 4, [](Design& d) { std::memset(d.info.title, 't', 256); }},
             Case {"footer", 8, [](Design& d) { std::memset(d.info.footer2, 'f', 256); }},
         }) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<Design> cube(newCube());
        c.edit(*cube);
        EXPECT_EQ(writeGemFile(*cube, dir.file("t.gem").c_str(), DesignWriteSettings()), c.bits);
        Design back;
        // A cut text must still leave a file that reads, so the lengths written have to match the
        // shortened texts.
        EXPECT_TRUE(readGemFile(back, dir.file("t.gem").c_str(), false));
    }
}

TEST(GemFile, EveryPrefixFailsAndLeavesTheDesign)
{
    testing_support::TempDir dir;
    std::unique_ptr<Design> cube(newCube());
    ASSERT_EQ(writeGemFile(*cube, dir.file("c.gem").c_str(), DesignWriteSettings()), 0);
    const std::string bytes = readBytes(dir.file("c.gem"));
    Design design;
    // The design starts out loaded, so that a refused read has something it could damage.
    ASSERT_TRUE(readBytesInto(design, handMadeCube(), true));
    expectRefusedLeavingTheDesign(design, everyPrefix(bytes, bytes.size()),
                                  [](Design& d, const std::string& input) { return readBytesInto(d, input, true); });
    EXPECT_TRUE(design.loaded);
}

TEST(GemFile, GuideTierWithoutPointsIsWrittenSafely)
{
    testing_support::TempDir dir;
    std::unique_ptr<Design> cube(newCube());
    Tier guide;
    guide.angle = 45;
    guide.depth = 2;
    guide.guide = 1;
    Facet f;
    anglesToNormal(45, 0, f.normal);
    guide.facets.push_back(f);
    // The guide goes first, so the writer meets a facet without points before any tier that has
    // them. The checks ask for a clean result and a readable file, not for how the guide comes
    // back.
    cube->tiers.insert(cube->tiers.begin(), guide);
    EXPECT_EQ(writeGemFile(*cube, dir.file("g.gem").c_str(), DesignWriteSettings()), 0);
    Design back;
    EXPECT_TRUE(readGemFile(back, dir.file("g.gem").c_str(), true));
}

TEST(GemFile, PreformBlockBecomesLeadingGuideTiersWhenInteractive)
{
    std::string bytes = handMadeCube();
    GemByteWriter block;
    // The explicit length keeps the four zeros; without it the string would end after "pre".
    block.putBytes(std::string("\x01pre\0\0\0\0", 8));
    // Three records of one preform tier at the same index, on a plane beyond the cube's corners.
    Vec3d n;
    anglesToNormal(60, 0, n);
    const Vec3d base = n * 1.8;
    // Both offsets are at right angles to the normal (0, -0.866, 0.5), so the three corners share
    // the plane at distance 1.8. The cube reaches only 0.866 + 0.5 = 1.366 in that direction, so
    // the plane cannot cut it.
    const Vec3d corners[3] = {base, base + Vec3d(1, 0, 0), base + Vec3d(0, 0.5, 0.8660254037844386)};
    // The three records repeat one plane at one index and must merge into a single facet.
    for (int i = 0; i < 3; ++i) {
        block.putF64(n.x);
        block.putF64(-n.y);
        block.putF64(n.z);
        block.putI32(1);
        block.putU8(2);
        block.putBytes("PF");
        for (const Vec3d& c : corners) {
            block.putI32(1);
            // File coordinates are the model's divided by 0.9 with y reversed, which is why the
            // normal's y is negated as well.
            block.putF64(c.x / 0.9f);
            block.putF64(-c.y / 0.9f);
            block.putF64(c.z / 0.9f);
        }
        block.putI32(0);
    }
    // A group without points has no plane and is dropped.
    anglesToNormal(30, 0, n);
    block.putF64(n.x);
    block.putF64(-n.y);
    block.putF64(n.z);
    block.putI32(2);
    block.putU8(0);
    block.putI32(0);
    // The block has an end mark of its own. The last check drops 3 of these 8 bytes, which leaves
    // the mark incomplete.
    block.putF64(-99999);
    bytes += block.bytes();

    Design quiet;
    ASSERT_TRUE(readBytesInto(quiet, bytes, false));
    EXPECT_EQ(quiet.tiers.size(), 3u) << "a browser's read ignores the block";

    Design design;
    ASSERT_TRUE(readBytesInto(design, bytes, true));
    ASSERT_FALSE(design.tiers.empty());
    const Tier& first = design.tiers[0];
    EXPECT_TRUE(first.guide);
    EXPECT_NEAR(first.angle, 60.0, 1e-9);
    EXPECT_EQ(first.facets.size(), 1u);
    EXPECT_FALSE(design.tiers[1].guide) << "the group without points is dropped";
    // One preform tier in front of the cube's three.
    EXPECT_EQ(design.tiers.size(), 4u);
    EXPECT_NEAR(design.metrics.volumeOverW3, 1.0, 1e-6) << "the preform lies outside the stone";

    // A block cut short is an error, never a partial success.
    EXPECT_FALSE(readBytesInto(design, bytes.substr(0, bytes.size() - 3), true));
}

TEST(GemFile, LaterNoteReplacesTheWholeNoteAndSymmetryIsClamped)
{
    // The hand-made cube with texts on the girdle's records and an absurd symmetry.
    std::string bytes = handMadeCube();
    GemByteWriter out;
    const double s = 1.0;
    struct Face {
        double nx, ny;
        const char* text;
        double corners[4][3];
    };
    // The first text sets name G and a long note. The second has nothing before its tab, so it
    // must keep the name, and its "x" must leave no tail of the longer note.
    const Face girdle[2] = {
        {0, 0.9, "G\ta long first note", {{s, s, s}, {-s, s, s}, {-s, s, -s}, {s, s, -s}}},
        {-0.9, 0, "\tx", {{-s, s, s}, {-s, -s, s}, {-s, -s, -s}, {-s, s, -s}}},
    };
    for (const Face& f : girdle) {
        out.putF64(f.nx);
        out.putF64(f.ny);
        out.putF64(0);
        // Both records carry the same tier number, one the cube does not use, so the second note
        // lands on the first one's tier.
        out.putI32(7);
        out.putU8(static_cast<std::uint8_t>(std::strlen(f.text)));
        out.putBytes(f.text);
        for (const auto& c : f.corners) {
            out.putI32(1);
            out.putF64(c[0]);
            out.putF64(c[1]);
            out.putF64(c[2]);
        }
        out.putI32(0);
    }
    // Put the two records in front of the cube's own and make the symmetry absurd.
    bytes = out.bytes() + bytes;
    // Counted back from the end: 8 zero bytes, three integers, the refractive index and three
    // integers, of which the first is the symmetry. The records put in front do not change this
    // distance.
    const std::size_t trailer = bytes.size() - 8 - 12 - 8 - 12;
    GemByteWriter symmetry;
    symmetry.putI32(100000);
    bytes.replace(trailer, 4, symmetry.bytes());
    Design design;
    ASSERT_TRUE(readBytesInto(design, bytes, false));
    ASSERT_FALSE(design.tiers.empty());
    EXPECT_STREQ(design.tiers[0].name, "G");
    EXPECT_STREQ(design.tiers[0].instructions, "x");
    // An excessive symmetry is lowered to 48 and the file still loads, whereas the bad gears in
    // the next test make the read fail.
    EXPECT_EQ(design.symmetry, 48);
}

TEST(GemFile, BadTrailerValuesAndZeroNormalsFail)
{
    // isF64 tells which of the two values is written; the other is ignored.
    struct Case {
        const char* why;
        std::size_t offsetFromEnd;
        double f64;
        std::int32_t i32;
        bool isF64;
    };
    // Offsets from the end of the hand-made cube: gear at 32, refractive index at 28.
    for (const Case& c :
         {Case {"gear 0", 32, 0, 0, false}, Case {"gear INT_MIN", 32, 0, INT32_MIN, false},
          Case {"absurd gear", 32, 0, 5000, false}, Case {"index beyond a float", 28, 1e300, 0, true}}) {
        SCOPED_TRACE(c.why);
        std::string bytes = handMadeCube();
        GemByteWriter field;
        if (c.isF64)
            field.putF64(c.f64);
        else
            field.putI32(c.i32);
        // The new field is as wide as the old one, 4 bytes for the gear and 8 for the index, so
        // the length stays right and only the value can cause the refusal. 1e300 fits a double but
        // is far beyond a float's largest, about 3.4e38.
        bytes.replace(bytes.size() - c.offsetFromEnd, field.bytes().size(), field.bytes());
        Design design;
        EXPECT_FALSE(readBytesInto(design, bytes, true));
    }
    std::string zero = handMadeCube();
    GemByteWriter nothing;
    nothing.putF64(0);
    nothing.putF64(0);
    nothing.putF64(0);
    // The first 24 bytes are the three components of the bottom face's normal.
    zero.replace(0, 24, nothing.bytes());
    Design design;
    EXPECT_FALSE(readBytesInto(design, zero, false)) << "a zero normal gives no plane";
}
