// GemCad designs as GemCad means them: signed gears and index locations, flat culets, names and
// notes on the tier a line cut, exact tier lines, the mirror flag, and .gem files whose planes and
// points agree, written and read back.
#include "core/files/GemcadFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/GemBinary.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"
#include "tests/files/DesignFileTestSupport.h"
#include "tests/support/RoundStone.h"
#include "tests/support/TestPaths.h"

using namespace files_test;

namespace {

bool readText(Design& design, const std::string& text, bool interactive = true)
{
    return readAscBuffer(design, text.data(), text.size(), interactive);
}

std::string samplesDir() { return testing_support::sourceDir() + "/tests/files/samples"; }

// Every .asc design in a folder, sorted; none when the folder is missing.
std::vector<std::string> ascFilesIn(const std::string& dir)
{
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".asc") == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The real designs: the sample .asc files of the checkout.
std::vector<std::string> realDesigns() { return ascFilesIn(samplesDir()); }

const Facet* facetWithNormal(const Tier& tier, const Vec3d& n, double tol)
{
    for (const Facet& f : tier.facets)
        if (length(f.normal - n) <= tol)
            return &f;
    return nullptr;
}

// The largest distance between matching vertices of two designs whose tiers and facets come in
// the same order (a facet's points as a set); infinity when their structure differs.
double largestVertexShift(const Design& a, const Design& b)
{
    const double differ = std::numeric_limits<double>::infinity();
    if (a.tiers.size() != b.tiers.size())
        return differ;
    double largest = 0;
    for (std::size_t t = 0; t < a.tiers.size(); ++t) {
        const Tier& x = a.tiers[t];
        const Tier& y = b.tiers[t];
        if (x.facets.size() != y.facets.size())
            return differ;
        for (std::size_t f = 0; f < x.facets.size(); ++f) {
            if (x.facets[f].points.size() != y.facets[f].points.size())
                return differ;
            for (const Vec3d& p : x.facets[f].points) {
                double nearest = differ;
                for (const Vec3d& q : y.facets[f].points)
                    nearest = std::min(nearest, length(p - q));
                largest = std::max(largest, nearest);
            }
        }
    }
    return largest;
}

// A stone of 103 tiers, every plane tangent to the unit sphere at its own point, so that every
// line stays a tier of its own: crown and pavilion tiers 1.5° apart (angles that the text keeps
// exactly), four facets each.
std::string hundredThreeTierDesign()
{
    std::string text = "GemCad 5.0\ng 96 0.0\ny 4 y\n";
    char line[160];
    for (int k = 0; k < 103; ++k) {
        const double angle = 2.0 + 1.5 * k;
        const double written = angle < 90 ? angle : angle - 180;
        const int first = (k * 7) % 24;
        std::snprintf(line, sizeof line, "a %.6f 1.00000000 %d n N%d %d %d %d\n", written, first == 0 ? 96 : first,
                      k + 1, first + 24, first + 48, first + 72);
        text += line;
    }
    return text;
}

// Small designs of each kind the readers must get right, written in the test.
struct SmallDesign {
    const char* what;
    std::string text;
};

std::vector<SmallDesign> smallDesigns()
{
    return {
        {"gear -96 at location 48", "GemCad 4.2\ng -96 48.0\na 45 1.0 12 n X\n"},
        {"gear 96 at location 48", "GemCad 5.0\ng 96 48.0\na 45 1.0 12 n X\n"},
        {"gear -96", "GemCad 5.0\ng -96 0.0\na 45 1.0 12 n X\na -45 1.0 12 n Y\n"},
        {"flat culet of older files", "GemCad 4.2\ng 96 0.0\na -90 1.0 96 24 48 72\na 0 -0.5 96 n Cu\n"
                                      "a 45 1.0 96 24 48 72\n"},
        {"flat culet", "GemCad 5.0\ng 96 0.0\na -90 1.0 96 24 48 72\na -0.0 0.5 96 n Cu\na 45 1.0 96 24 48 72\n"},
        {"meet points", "GemCad 5.0\ng 96 0.0\na -44.864054 0.53791082 84 n pa 12\n"
                        "a -50.185680 0.48593919 71 n pb 25\na -90 0.78956831 36 12 84 n ga 60\n"
                        "a -90 0.58736554 69 n gb 27 G Meet pa, pb, ga\n"},
        {"near tiers", "GemCad 5.0\ng 96 0.0\na -45 1.0 96 24 48 72\na 90 1.0 96 12 24 36 48 60 72 84\n"
                       "a 45 1.0 96 n A 48\na 45 1.0009 24 n B 72\n"},
        {"named table", "GemCad 5.0\ng 96 0.0\ny 4 y\na -45 1.0 96 24 48 72\na 90 1.0 96 24 48 72\n"
                        "a 0 0.5 96 n U G polish last\n"},
        {"103 tiers", hundredThreeTierDesign()},
    };
}

} // namespace

// Each line of a small design read as GemCad reads it: the stone's tiers, height, the facet
// normal of a named tier, names and notes.
TEST(GemcadDesigns, SmallDesignsReadAsGemcadMeansThem)
{
    struct Named {
        const char* name;
        const char* note;
    };
    struct Case {
        std::string text;
        std::size_t tiers;
        double hOverW;    // NaN: not checked
        const char* tier; // a tier whose facet normal is checked (null: none)
        Vec3d normal;
        std::vector<Named> named;
    };
    const double any = std::nan("");
    const std::vector<SmallDesign> designs = smallDesigns();
    const Case cases[] = {
        // Counting clockwise from the location: the normal is the one GemCad shows, not its mirror.
        {designs[0].text, 4, any, "X", {0.5, 0.5, 0.707107}, {{"X", ""}}},
        // Location 48 turns the stone by half a turn.
        {designs[1].text, 4, any, "X", {-0.5, 0.5, 0.707107}, {{"X", ""}}},
        {designs[2].text, 5, any, "Y", {-0.5, -0.5, -0.707107}, {{"X", ""}, {"Y", ""}}},
        // A negative distance at angle 0 is the flat bottom, not a table: nothing of the blank is left.
        {designs[3].text, 3, 0.9571, "Cu", {0, 0, -1}, {{"Cu", ""}}},
        {designs[4].text, 3, 0.9571, "Cu", {0, 0, -1}, {{"Cu", ""}}},
        // Names and the note survive where old vertices lie on the new planes.
        {designs[5].text, 5, any, nullptr, {}, {{"pa", ""}, {"pb", ""}, {"ga", ""}, {"gb", "Meet pa, pb, ga "}}},
        // Lines 0.0009 apart stay two tiers.
        {designs[6].text, 4, 1.4142, "B", {0.707107, 0, 0.707107}, {{"A", ""}, {"B", ""}}},
        {designs[7].text, 3, any, "U", {0, 0, 1}, {{"U", "polish last "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Design design;
        ASSERT_TRUE(readText(design, c.text));
        EXPECT_EQ(design.tiers.size(), c.tiers);
        if (!std::isnan(c.hOverW)) {
            EXPECT_NEAR(design.metrics.hOverW, c.hOverW, 5e-5);
        }
        for (const Named& n : c.named) {
            const Tier* tier = findTier(design, n.name);
            ASSERT_NE(tier, nullptr) << n.name;
            EXPECT_STREQ(tier->instructions, n.note);
        }
        if (c.tier) {
            EXPECT_NE(facetWithNormal(*findTier(design, c.tier), c.normal, 1e-6), nullptr);
        }
        EXPECT_TRUE(design.isClosed());
    }
}

// What the readers made of a small design, written as .asc, reads back as the same stone (to the
// text's eight decimals), with the gear as the model holds it; the two spellings of a flat culet
// give one stone.
TEST(GemcadDesigns, SmallDesignsWriteBackAsTheSameStone)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("back.asc");
    for (const SmallDesign& d : smallDesigns()) {
        SCOPED_TRACE(d.what);
        Design design;
        ASSERT_TRUE(readText(design, d.text));
        ASSERT_EQ(writeAscFile(design, path.c_str(), designWriteSettingsFromDesign(design)), 0);
        EXPECT_EQ(readBytes(path).find("\ng 96 0.0\n"), 10u);
        Design back;
        ASSERT_TRUE(readAscFile(back, path.c_str(), true));
        EXPECT_LE(largestVertexShift(design, back), 5e-7);
    }
    Design older, newer;
    ASSERT_TRUE(readText(older, smallDesigns()[3].text));
    ASSERT_TRUE(readText(newer, smallDesigns()[4].text));
    EXPECT_LE(largestVertexShift(older, newer), 1e-12);
}

// A tier's depth is the plane its line cut, not the distance of a polygon point that an older
// vertex near the plane gave, so writing the design gives back the lines it was read from.
TEST(GemcadDesigns, TiersKeepThePlaneTheyWereCutAt)
{
    Design design;
    ASSERT_TRUE(readText(design, smallDesigns()[5].text, false));
    // Both girdle planes are vertical: centring leaves them, scaling scales both alike.
    EXPECT_NEAR(findTier(design, "gb")->depth / findTier(design, "ga")->depth, 0.58736554 / 0.78956831, 1e-12);
    testing_support::TempDir dir;
    ASSERT_EQ(writeAscFile(design, dir.file("meet.asc").c_str(), DesignWriteSettings()), 0);
    Design back;
    ASSERT_TRUE(readAscFile(back, dir.file("meet.asc").c_str(), false));
    EXPECT_STREQ(findTier(back, "gb")->instructions, "Meet pa, pb, ga ");
    EXPECT_LE(largestVertexShift(design, back), 1e-7);
}

// Near tiers stay apart through a write: B keeps its own depth.
TEST(GemcadDesigns, NearTiersAreWrittenAtTheirOwnDepths)
{
    Design design;
    ASSERT_TRUE(readText(design, smallDesigns()[6].text));
    testing_support::TempDir dir;
    ASSERT_EQ(writeAscFile(design, dir.file("near.asc").c_str(), DesignWriteSettings()), 0);
    Design back;
    ASSERT_TRUE(readAscFile(back, dir.file("near.asc").c_str(), true));
    ASSERT_EQ(back.tiers.size(), 4u);
    EXPECT_NEAR(findTier(back, "B")->depth / findTier(back, "A")->depth, 1.0009, 1e-8);
    EXPECT_LE(largestVertexShift(design, back), 1e-7);
}

// 103 lines come back as 103 tiers with their names, through .asc and .lpz files.
TEST(GemcadDesigns, EveryLineOfALargeDesignIsATier)
{
    Design design;
    ASSERT_TRUE(readText(design, hundredThreeTierDesign()));
    ASSERT_EQ(design.tiers.size(), 103u);
    for (int k = 1; k <= 103; ++k)
        EXPECT_NE(findTier(design, ("N" + std::to_string(k)).c_str()), nullptr) << k;
    EXPECT_EQ(facetCount(design), 412);

    testing_support::TempDir dir;
    ASSERT_EQ(writeLpzFile(design, dir.file("many.lpz").c_str(), designWriteSettingsFromDesign(design)), 0);
    Design lpz;
    ASSERT_TRUE(readLpzFile(lpz, dir.file("many.lpz").c_str(), true));
    EXPECT_LE(largestVertexShift(design, lpz), 1e-9);

    ASSERT_EQ(writeAscFile(design, dir.file("many.asc").c_str(), DesignWriteSettings()), 0);
    Design asc;
    ASSERT_TRUE(readAscFile(asc, dir.file("many.asc").c_str(), true));
    ASSERT_EQ(asc.tiers.size(), 103u);
    for (std::size_t t = 0; t < asc.tiers.size(); ++t)
        EXPECT_STREQ(asc.tiers[t].name, design.tiers[t].name);
    // The text keeps eight decimals of every depth: the stone moves by their rounding alone, which
    // planes 1.5° apart turn into some 2e-7.
    EXPECT_LE(largestVertexShift(design, asc), 5e-7);
}

// Bytes that are no design are refused and change nothing; a bare start still loads.
TEST(GemcadDesigns, BytesThatAreNoDesignAreRefused)
{
    Design design;
    ASSERT_TRUE(readText(design, smallDesigns()[6].text));
    testing_support::TempDir dir;
    writeBytes(dir.file("empty.asc"), "");
    expectRefusedLeavingTheDesign(design,
                                  {std::string(), std::string("\r\n\n"), std::string("hello world\n"),
                                   std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "empty file", "empty load"},
                                  [&](Design& d, const std::string& input) {
                                      if (input == "empty file")
                                          return readAscFile(d, dir.file("empty.asc").c_str(), true);
                                      if (input == "empty load")
                                          return loadDesignFile(d, dir.file("empty.asc").c_str(), true);
                                      return readText(d, input);
                                  });

    Design bare;
    ASSERT_TRUE(readText(bare, "GemCad 5.0\ng 96 0.0\n"));
    EXPECT_EQ(bare.tiers.size(), 3u) << "the blank";
}

// The "y" line's mirror flag reaches the .gem trailer and the .asc it is written to, and a .gem
// file's flag its next write.
TEST(GemcadDesigns, MirrorFlagReachesTheGemTrailer)
{
    testing_support::TempDir dir;
    for (const char* symmetry : {"y 4 y", "y 4 n", "y 4"}) {
        SCOPED_TRACE(symmetry);
        const bool mirrored = std::strcmp(symmetry, "y 4 y") == 0;
        Design design;
        ASSERT_TRUE(readText(design, std::string("GemCad 5.0\ng 96 0.0\n") + symmetry + "\na 45 1.0 96 24 48 72\n"));
        const std::string first = dir.file("first.gem"), second = dir.file("second.gem");
        ASSERT_EQ(writeGemFile(design, first.c_str(), designWriteSettingsFromDesign(design)), 0);
        ASSERT_EQ(writeAscFile(design, dir.file("back.asc").c_str(), designWriteSettingsFromDesign(design)), 0);
        EXPECT_NE(readBytes(dir.file("back.asc")).find(mirrored ? "\ny 4 y\n" : "\ny 4 n\n"), std::string::npos);
        Design gem;
        ASSERT_TRUE(readGemFile(gem, first.c_str(), true));
        ASSERT_EQ(writeGemFile(gem, second.c_str(), designWriteSettingsFromDesign(gem)), 0);
        for (const std::string& path : {first, second}) {
            const std::string bytes = readBytes(path);
            lapizor_files::GemFileData data;
            ASSERT_TRUE(lapizor_files::parseGemBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                     false, data));
            EXPECT_EQ(data.mirror, mirrored ? 1 : 0) << path;
            EXPECT_EQ(data.symmetry, 4);
        }
    }
}

// Every real design and every design above through .gem: the same planes come back, and every
// written vertex lies on its written plane (n·p = 1).
TEST(GemcadDesigns, GemFilesKeepThePlanesAndPointsAgree)
{
    std::vector<std::pair<std::string, std::unique_ptr<Design>>> designs;
    for (const std::string& path : realDesigns()) {
        designs.emplace_back(path, std::make_unique<Design>());
        ASSERT_TRUE(readAscFile(*designs.back().second, path.c_str(), true));
    }
    for (const SmallDesign& d : smallDesigns()) {
        designs.emplace_back(d.what, std::make_unique<Design>());
        ASSERT_TRUE(readText(*designs.back().second, d.text));
    }
    // Stones the engine builds itself: the blank, and a round rebuilt from its cuts.
    designs.emplace_back("cube", std::make_unique<Design>());
    designs.back().second->resetToCube(1.0);
    designs.emplace_back("round", testing_support::roundStone());
    ASSERT_GE(designs.size(), 14u);
    testing_support::TempDir dir;
    const std::string path = dir.file("round.gem");
    for (const auto& [what, design] : designs) {
        SCOPED_TRACE(what);
        const Design& asc = *design;
        ASSERT_EQ(writeGemFile(*design, path.c_str(), designWriteSettingsFromDesign(asc)), 0);

        const std::string bytes = readBytes(path);
        lapizor_files::GemFileData data;
        ASSERT_TRUE(lapizor_files::parseGemBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                 false, data));
        double worst = 0;
        for (const lapizor_files::GemFacetRecord& record : data.facets)
            for (const lapizor_files::GemPoint& p : record.points)
                worst = std::max(worst, std::fabs(record.nx * p.x + record.ny * p.y + record.nz * p.z - 1));
        EXPECT_LE(worst, 1e-9) << "n·p at the written vertices";

        Design gem;
        ASSERT_TRUE(readGemFile(gem, path.c_str(), true));
        ASSERT_EQ(gem.tiers.size(), asc.tiers.size());
        for (std::size_t t = 0; t < asc.tiers.size(); ++t) {
            const Tier& a = asc.tiers[t];
            const Tier& g = gem.tiers[t];
            SCOPED_TRACE(a.name);
            EXPECT_STREQ(g.name, a.name);
            EXPECT_STREQ(g.instructions, a.instructions);
            EXPECT_NEAR(g.depth, a.depth, 1e-9);
            ASSERT_EQ(g.facets.size(), a.facets.size());
            for (std::size_t f = 0; f < a.facets.size(); ++f)
                EXPECT_LE(length(g.facets[f].normal - a.facets[f].normal), 1e-12) << "facet " << f;
        }
        // Vertices where planes meet only within the section tolerance were written on each plane.
        EXPECT_LE(largestVertexShift(asc, gem), 1e-5);
    }
}

// The writer's bytes for a cube laid out by hand from the format: three tiers, normals scaled so
// that n·p = 1 at the points (written at 1/0.9 of ours, y reversed), the texts, the end of the
// list and the trailer.
TEST(GemcadDesigns, GemWriterLaysOutTheHandWorkedCube)
{
    struct Face {
        double index;
        Vec3d normal;
        std::vector<Vec3d> points;
    };
    auto tier = [](double angle, const char* name, const char* note, std::vector<Face> faces) {
        Tier t;
        t.angle = angle;
        t.depth = 1;
        t.setName(name);
        t.setInstructions(note);
        for (Face& face : faces) {
            Facet f;
            f.indexAngle = face.index;
            f.normal = face.normal;
            f.points = face.points;
            t.facets.push_back(f);
        }
        return t;
    };
    Design cube;
    cube.tiers = {
        tier(180, "P1", "", {{0, {0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}}}),
        tier(90, "G1", "girdle",
             {{0, {0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
              {90, {-1, 0, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
              {180, {0, 1, 0}, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},
              {270, {1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}}}),
        tier(0, "T", "", {{0, {0, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}}}),
    };
    cube.setName("cube");
    std::strcpy(cube.info.title, "Cube");
    std::strcpy(cube.info.header1, "by hand");
    std::strcpy(cube.info.footer1, "end");

    testing_support::TempDir dir;
    ASSERT_EQ(writeGemFile(cube, dir.file("cube.gem").c_str(), DesignWriteSettings()), 0);
    const std::string golden = readBytes(samplesDir() + "/cube-by-hand.gem");
    ASSERT_EQ(golden.size(), 967u);
    EXPECT_TRUE(readBytes(dir.file("cube.gem")) == golden);

    Design back;
    ASSERT_TRUE(readGemFile(back, (samplesDir() + "/cube-by-hand.gem").c_str(), false));
    EXPECT_LE(largestVertexShift(cube, back), 1e-12);
    EXPECT_STREQ(back.tiers[1].instructions, "girdle");
    EXPECT_STREQ(back.info.footer1, "end");
}

namespace {

// A stone as read before these readers learnt the lines' own planes, one line per record:
// "design interactive <0|1> tiers <n>", "tier <angle> <depth> <facets>",
// " facet <index> <points> x y z ...".
struct FrozenRead {
    bool interactive = false;
    Design design;
};

std::vector<FrozenRead> readFrozen(const std::string& path)
{
    std::vector<FrozenRead> reads;
    std::istringstream in(readBytes(path));
    std::string word;
    while (in >> word) {
        if (word == "design") {
            std::string key;
            int interactive = 0;
            std::size_t tiers = 0;
            in >> key >> interactive >> key >> tiers;
            reads.emplace_back();
            reads.back().interactive = interactive != 0;
        } else if (word == "tier") {
            Tier tier;
            std::size_t facets = 0;
            in >> tier.angle >> tier.depth >> facets;
            reads.back().design.tiers.push_back(tier);
        } else if (word == "facet") {
            Facet facet;
            std::size_t points = 0;
            in >> facet.indexAngle >> points;
            facet.points.resize(points);
            for (Vec3d& p : facet.points)
                in >> p.x >> p.y >> p.z;
            reads.back().design.tiers.back().facets.push_back(facet);
        }
    }
    return reads;
}

} // namespace

// The real designs read to the stones they gave before (none of them holds a line that the
// readers now read otherwise); only tier depths may move, to the planes the lines give.
TEST(GemcadDesigns, RealDesignsReadToTheSameStones)
{
    for (const char* name : {"smallest-square", "trichecker12", "example"}) {
        SCOPED_TRACE(name);
        const std::vector<FrozenRead> frozen =
            readFrozen(testing_support::sourceDir() + "/tests/files/reference/" + name + ".stone");
        ASSERT_EQ(frozen.size(), 2u);
        for (const FrozenRead& before : frozen) {
            Design now;
            ASSERT_TRUE(readAscFile(now, (samplesDir() + "/" + name + ".asc").c_str(), before.interactive));
            EXPECT_LE(largestVertexShift(now, before.design), 1e-9) << "interactive " << before.interactive;
            ASSERT_EQ(now.tiers.size(), before.design.tiers.size());
            for (std::size_t t = 0; t < now.tiers.size(); ++t) {
                EXPECT_NEAR(now.tiers[t].angle, before.design.tiers[t].angle, 1e-9);
                EXPECT_NEAR(now.tiers[t].depth, before.design.tiers[t].depth, 2e-5);
                for (std::size_t f = 0; f < now.tiers[t].facets.size(); ++f)
                    EXPECT_NEAR(now.tiers[t].facets[f].indexAngle, before.design.tiers[t].facets[f].indexAngle, 1e-9);
            }
        }
    }
}
