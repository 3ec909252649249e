// The native design file: round trips, the cut-instruction path, version warning, dispatch
// and writers that never lose the previous file.
#include "core/files/LpzFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/resource.h>

#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/files/LpzXml.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"
#include "tests/files/DesignFileTestSupport.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"

using namespace files_test;
using namespace lapizor_files;

namespace {

// Four tier lines on a 96 gear: three cut at positions 96, 24, 48 and 72, and a single flat facet
// at position 96, so 3 x 4 + 1 = 13 facets. Only the first line carries a name and an instruction.
const char* const kStone = "GemCad 5.0\ng 96 0.0\na -43 1.2 96 24 48 72 n P1 G pavilion\na 90 1.3 96 24 48 72\n"
                           "a 35 1.25 96 24 48 72\na 0 0.9 96\n";

// A design with a hidden tier, a guide tier, frosting, notes with markup characters, and
// every text and range set.
std::unique_ptr<Design> sampleDesign()
{
    // The checks here are EXPECT and not ASSERT because ASSERT macros return without a value and
    // do not compile in a function that returns one.
    auto design = std::make_unique<Design>();
    EXPECT_TRUE(readAscBuffer(*design, kStone, std::strlen(kStone), true));
    design->tiers[0].setInstructions("mind <&\"> these");
    // The .at calls throw if the text gave fewer tiers than expected, so a broken reader stops
    // here instead of writing out of bounds.
    design->tiers.at(1).visible = 0;
    design->tiers.at(2).guide = 1;
    // A single facet of the tier is frosted, so a writer that kept frosting only per tier would
    // lose the difference between it and its neighbours.
    design->tiers.at(2).facets.at(1).frosting = 0.5f;
    DesignInfo& info = design->info;
    copyText(info.title, "Title <&\">");
    copyText(info.author, "Author");
    copyText(info.date, "2026");
    copyText(info.header2, "second header");
    copyText(info.header3, "third header");
    copyText(info.shape, "Round");
    copyText(info.footer1, "f1");
    copyText(info.footer4, "f4");
    info.riMin = 1.5f;
    info.riMax = 1.8f;
    info.sizeMin = 5;
    info.sizeMax = 12;
    // These three differ from what the parser fills in for missing attributes (base 0, symmetry 8,
    // mirror 0), so a dropped attribute shows up as a mismatch. The refractive index and the
    // lighting model below differ from their defaults in the same way.
    design->base = 2;
    design->symmetry = 4;
    design->mirror = 1;
    // 1.76 has no exact float, so this value comes back equal only if enough digits are written.
    // The text file read in the locale test compares it exactly too.
    design->renderInfo.refractiveIndex = 1.76f;
    design->renderInfo.dispersion = 0.018f;
    design->renderInfo.clarity = 90;
    design->renderInfo.density = 0.7f;
    design->renderInfo.color[1] = 0.25f;
    copyText(design->renderInfo.material, "Sapphire");
    copyText(design->renderInfo.lightingModel, "Cosine");
    return design;
}

// Puts the body after an index element, because a document without a valid gear is refused before
// its tiers matter. Version 1000 is read without the newer-version warning.
std::string lpzText(const std::string& body)
{
    return "<Lapizor version=\"1000\"><index gear=\"96\"/>" + body + "</Lapizor>";
}

// Passes the length explicitly. With interactive true the text is read as the design being edited,
// with false as a browser reads it.
bool readText(Design& design, const std::string& text, bool interactive)
{
    return readLpzBuffer(design, text.data(), text.size(), interactive);
}

// A square facet of the plane n·p = d, as the XML of a "facet" element with vertices.
std::string squareFacet(const Vec3d& n, double d, const char* extra = "")
{
    // The normal n must have length 1, or n * d is not on the plane. The helper axis is z unless n
    // lies close to z, where that cross product would shrink towards zero and the division by its
    // length would lose precision or divide by zero.
    Vec3d u = std::fabs(n.z) < 0.9 ? cross(n, Vec3d(0, 0, 1)) : cross(n, Vec3d(1, 0, 0));
    u = u / length(u);
    Vec3d v = cross(n, u);
    std::string xml = "<facet nx=\"" + formatDouble(n.x) + "\" ny=\"" + formatDouble(n.y) + "\" nz=\"" +
                      formatDouble(n.z) + "\" " + extra + ">";
    // The corners run +u, +v, -u, -v around n * d, counter-clockwise seen from the tip of n
    // because u x v = n. For n = (0, 0, 1) and d = 0.5, u is (0, 1, 0) and v is (-1, 0, 0), giving
    // (0, 0.1, 0.5), (-0.1, 0, 0.5), (0, -0.1, 0.5) and (0.1, 0, 0.5).
    for (const Vec3d& p : {n * d + u * 0.1, n * d + v * 0.1, n * d - u * 0.1, n * d - v * 0.1})
        xml +=
            "<vertex x=\"" + formatDouble(p.x) + "\" y=\"" + formatDouble(p.y) + "\" z=\"" + formatDouble(p.z) + "\"/>";
    return xml + "</facet>";
}

} // namespace

TEST(LpzFile, RoundTripIsBitIdenticalAndRewritesByteIdentical)
{
    testing_support::TempDir dir;
    auto original = sampleDesign();
    const DesignWriteSettings settings = designWriteSettingsFromDesign(*original);
    ASSERT_EQ(writeLpzFile(*original, dir.file("a.lpz").c_str(), settings), 0);
    // A successful write renames the design after the file, without folder or extension. A failed
    // write must not, which AFailingWriteKeepsThePreviousFile checks.
    EXPECT_STREQ(original->name, "a");

    // Read as a browser does: exactly what was written.
    Design back;
    ASSERT_TRUE(readLpzFile(back, dir.file("a.lpz").c_str(), false));
    expectSameDesign(back, *original);
    EXPECT_STREQ(back.name, "a");
    // Writing the copy that was read and comparing bytes also catches drift in number formatting
    // or attribute order, which a comparison of the two designs in memory need not show.
    ASSERT_EQ(writeLpzFile(back, dir.file("b.lpz").c_str(), designWriteSettingsFromDesign(back)), 0);
    EXPECT_EQ(readBytes(dir.file("a.lpz")), readBytes(dir.file("b.lpz")));

    // Read as the design the user edits: rebuilt from its planes (where the hidden tier does
    // not cut, the blank shows through), with every tier's flags, note and facets as written.
    Design edited;
    ASSERT_TRUE(readLpzFile(edited, dir.file("a.lpz").c_str(), true));
    for (const Tier& y : original->tiers) {
        SCOPED_TRACE(y.name);
        // The rebuild may add tiers or reorder them, so the partner is searched by name and
        // visibility rather than by position. The first match is kept.
        const Tier* x = nullptr;
        for (const Tier& t : edited.tiers)
            if (!x && std::strcmp(t.name, y.name) == 0 && t.visible == y.visible)
                x = &t;
        // Must be an ASSERT, since the lines below dereference x.
        ASSERT_NE(x, nullptr);
        EXPECT_STREQ(x->instructions, y.instructions);
        EXPECT_EQ(x->visible, y.visible);
        EXPECT_EQ(x->guide, y.guide);
        // Angles are computed again from the rebuilt planes, so they match within a tolerance,
        // while flags, notes and frosting are carried over and must be equal.
        EXPECT_NEAR(x->angle, y.angle, 1e-9);
        ASSERT_EQ(x->facets.size(), y.facets.size());
        for (std::size_t f = 0; f < x->facets.size(); ++f) {
            EXPECT_NEAR(x->facets[f].indexAngle, y.facets[f].indexAngle, 1e-9);
            EXPECT_EQ(x->facets[f].frosting, y.facets[f].frosting);
        }
    }
    EXPECT_STREQ(edited.info.title, "Title <&\">");
    // The edited design is scaled so that its largest coordinate is 1. The browser read above gets
    // no such check because it must return the written coordinates.
    EXPECT_NEAR(largestCoordinate(edited), 1.0, 1e-12);
}

TEST(LpzFile, CutInstructionsBuildTheStoneWhateverItsSize)
{
    // Facets given only by normals and a depth are cut into a blank. A stone larger than the
    // rebuild's blank must come back the same shape as the same stone made smaller.
    auto file = [](double scale) {
        // Only the depth is multiplied by the scale. The normals stay the same, so every plane
        // moves outwards in proportion and the two stones differ in size alone.
        std::string body;
        struct TierSpec {
            double angle, depth;
            std::vector<double> indices;
        };
        // A bottom, four sides, four slanted facets and a top. At scale 1 the edge between a side
        // and the top lies (1 + 1) / sqrt(2) = 1.414 along a 45 degree normal, beyond the depth of
        // 1.3, so the slanted planes do cut and none of the facets vanishes.
        for (const TierSpec& t : {TierSpec {180, 1.0, {0}}, TierSpec {90, 1.0, {0, 90, 180, 270}},
                                  TierSpec {45, 1.3, {0, 90, 180, 270}}, TierSpec {0, 1.0, {0}}}) {
            body += "<tier angle=\"" + formatDouble(t.angle) + "\" depth=\"" + formatDouble(t.depth * scale) + "\">";
            for (double i : t.indices) {
                Vec3d n;
                anglesToNormal(t.angle, i, n);
                body += "<facet nx=\"" + formatDouble(n.x) + "\" ny=\"" + formatDouble(n.y) + "\" nz=\"" +
                        formatDouble(n.z) + "\"/>";
            }
            body += "</tier>";
        }
        return lpzText(body);
    };
    for (bool interactive : {false, true}) {
        SCOPED_TRACE(interactive);
        Design small, large;
        ASSERT_TRUE(readText(small, file(1.0), interactive));
        ASSERT_TRUE(readText(large, file(1.8), interactive));
        // 1 + 4 + 4 + 1 = 10 facets. A blank smaller than the large stone would leave some of
        // these planes outside it, and their facets would be missing.
        EXPECT_EQ(facetCount(large), 10);
        EXPECT_EQ(facetCount(large), facetCount(small));
        EXPECT_NEAR(large.metrics.volumeOverW3, small.metrics.volumeOverW3, 1e-9);
        EXPECT_NEAR(large.metrics.cOverW, small.metrics.cOverW, 1e-9);
        // Stones built from cut instructions are scaled to a largest coordinate of 1 in both read
        // modes, so depths given at scale 1.8 do not survive as absolute sizes.
        EXPECT_NEAR(largestCoordinate(large), 1.0, 1e-12);
    }
    // Two tiers 0.0009 apart stay two tiers, each at its own depth.
    const std::string nearTiers = "<tier angle=\"90\" depth=\"1\"><facet nx=\"0\" ny=\"-1\" nz=\"0\"/>"
                                  "<facet nx=\"0\" ny=\"1\" nz=\"0\"/><facet nx=\"-1\" ny=\"0\" nz=\"0\"/>"
                                  "<facet nx=\"1\" ny=\"0\" nz=\"0\"/></tier>"
                                  "<tier angle=\"45\" depth=\"1\"><facet nx=\"0\" ny=\"-0.70710678118654757\" "
                                  "nz=\"0.70710678118654757\"/></tier>"
                                  "<tier angle=\"45\" depth=\"1.0009\"><facet nx=\"0\" ny=\"0.70710678118654757\" "
                                  "nz=\"0.70710678118654757\"/></tier>";
    Design near;
    ASSERT_TRUE(readText(near, lpzText(nearTiers), false));
    int crownTiers = 0;
    // Counts tiers at 45 degrees alone, so the girdle tier and whatever else the cut leaves do not
    // matter. Merging the two close depths would give 1.
    for (const Tier& tier : near.tiers)
        crownTiers += std::fabs(tier.angle - 45) < 1e-9;
    EXPECT_EQ(crownTiers, 2);

    // Without a depth such facets are dropped.
    Design none;
    // The normal is a proper unit vector (0.36 + 0.64 = 1), so the missing depth is the sole
    // reason for the drop. The read itself still succeeds.
    ASSERT_TRUE(readText(none, lpzText("<tier angle=\"41\"><facet nx=\"0\" ny=\"-0.6\" nz=\"0.8\"/></tier>"), false));
    EXPECT_EQ(facetCount(none), 0);
}

TEST(LpzFile, NormalsAndFrosting)
{
    Vec3d n41;
    anglesToNormal(41, 0, n41);
    // Each tier covers one rule: frosting taken from the tier, a zero normal rebuilt from angles,
    // a normal of length 2, and a hidden tier whose normal is 2.5e-9 short of length 1.
    const std::string body =
        "<tier angle=\"41\" depth=\"0.5\" frosting=\"0.3\">" + squareFacet(n41, 0.5, "") +
        "</tier>"
        "<tier angle=\"60\"><facet nx=\"0\" ny=\"0\" nz=\"0\" index_angle=\"45\" frosting=\"1.7\">"
        "<vertex x=\"0\" y=\"0\" z=\"0.5\"/><vertex x=\"0.1\" y=\"0\" z=\"0.5\"/><vertex x=\"0\" y=\"0.1\" z=\"0.5\"/>"
        "</facet></tier>"
        "<tier angle=\"90\"><facet nx=\"0\" ny=\"-2\" nz=\"0\" frosting=\"0.1\">"
        "<vertex x=\"0\" y=\"-1\" z=\"0\"/><vertex x=\"0.1\" y=\"-1\" z=\"0\"/><vertex x=\"0\" y=\"-1\" z=\"0.1\"/>"
        "</facet></tier>"
        "<tier angle=\"100\" visible=\"0\"><facet nx=\"0.99999999749999997\" ny=\"0\" nz=\"0\">"
        "<vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0.1\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0.1\"/>"
        "</facet></tier>";
    Design design;
    ASSERT_TRUE(readText(design, lpzText(body), false));
    // The tiers keep the order of the text, which the fixed indices below depend on.
    ASSERT_EQ(design.tiers.size(), 4u);
    EXPECT_FLOAT_EQ(design.tiers[0].facets[0].frosting, 0.3f) << "the tier's floor wins over 0";
    const Facet& fromAngles = design.tiers[1].facets[0];
    // The normal comes from the tier angle of 60 and the index angle of 45, not from the vertices:
    // those lie in the plane z = 0.5, whose normal is along z, yet the expected normal is about
    // (0.612, -0.612, 0.5).
    const double a = 60 * M_PI / 180, g = 45 * M_PI / 180;
    EXPECT_NEAR(fromAngles.normal.x, std::sin(a) * std::sin(g), 1e-12);
    EXPECT_NEAR(fromAngles.normal.y, -std::sin(a) * std::cos(g), 1e-12);
    EXPECT_NEAR(fromAngles.normal.z, std::cos(a), 1e-12);
    EXPECT_NEAR(fromAngles.indexAngle, 45, 1e-9);
    // The written 1.7 is limited to 1.
    EXPECT_FLOAT_EQ(fromAngles.frosting, 1.0f);
    EXPECT_EQ(design.tiers[2].facets[0].normal, Vec3d(0, -1, 0)) << "length 2 scaled to 1";
    EXPECT_FLOAT_EQ(design.tiers[2].facets[0].frosting, 0.1f);
    // Compared exactly on purpose. Scaling such a normal again would change its last digits, and a
    // file read and rewritten would no longer be byte identical.
    EXPECT_EQ(design.tiers[3].facets[0].normal.x, 0.99999999749999997) << "near-unit normal used as written";
    EXPECT_EQ(design.tiers[3].visible, 0);

    Design bad;
    // With neither a direction nor an index angle the normal cannot be found, so the whole
    // document is refused instead of the facet being dropped, unlike a facet that merely lacks a
    // depth.
    EXPECT_FALSE(readText(bad, lpzText("<tier angle=\"60\"><facet nx=\"0\" ny=\"0\" nz=\"0\"/></tier>"), false))
        << "zero normal without index angle";
}

TEST(LpzFile, NewerVersionWarnsOnlyInteractiveReads)
{
    // Takes the place of the real warning and counts the calls, so the test can tell a missing
    // warning from a repeated one.
    struct CountingWarning final : NewerVersionWarningSeam {
        void showNewerVersionWarning() override { ++count; }
        int count = 0;
    } warning;
    // Declared after the warning object and therefore destroyed before it, so the object outlives
    // the scope that refers to it.
    testing_support::SeamScope seams;
    seams.install<NewerVersionWarningSeam>(&warning);
    // A reference, so each check below sees the current count and not a copy taken here.
    const int& warnings = warning.count;
    const std::string text = "<Lapizor version=\"1001\"><index gear=\"96\"/></Lapizor>";
    Design design;
    EXPECT_TRUE(readText(design, text, false));
    EXPECT_EQ(warnings, 0);
    EXPECT_TRUE(readText(design, text, true));
    EXPECT_EQ(warnings, 1);
    // An interactive read of version 1000 must leave the count at 1, which shows that the version
    // triggers the warning and not the read mode.
    EXPECT_TRUE(readText(design, lpzText(""), true));
    EXPECT_EQ(warnings, 1);
}

TEST(LpzFile, ABadFileLeavesTheDesignAsItWas)
{
    testing_support::TempDir dir;
    auto design = sampleDesign();
    ASSERT_EQ(writeLpzFile(*design, dir.file("a.lpz").c_str(), designWriteSettingsFromDesign(*design)), 0);
    const std::string text = readBytes(dir.file("a.lpz"));
    // Every cut before the closing element, then a missing file.
    std::vector<std::string> inputs = everyPrefix(text, text.rfind("</Lapizor>"));
    // A marker and not file content: the lambda below turns it into a read of a path that does not
    // exist.
    inputs.push_back("missing");
    expectRefusedLeavingTheDesign(*design, inputs, [&](Design& d, const std::string& input) {
        return input == "missing" ? readLpzFile(d, dir.file("missing.lpz").c_str(), true) : readText(d, input, true);
    });
    // The design was loaded before the refused reads, and none of them may clear that flag.
    EXPECT_TRUE(design->loaded);
}

TEST(LpzFile, LoadDispatchesByExtension)
{
    testing_support::TempDir dir;
    auto design = sampleDesign();
    const DesignWriteSettings settings = designWriteSettingsFromDesign(*design);
    // Mixed-case extensions show that the choice of reader ignores case.
    ASSERT_EQ(writeLpzFile(*design, dir.file("x.LPZ").c_str(), settings), 0);
    ASSERT_EQ(writeAscFile(*design, dir.file("x.Asc").c_str(), settings), 0);
    EXPECT_EQ(writeGemFile(*design, dir.file("x.gEm").c_str(), settings), 0);
    // The content is a valid design, so when loading it fails below, the unknown extension is the
    // only possible reason.
    std::filesystem::copy_file(dir.file("x.LPZ"), dir.file("x.txt"));
    for (const char* name : {"x.LPZ", "x.Asc", "x.gEm"}) {
        SCOPED_TRACE(name);
        Design loaded;
        EXPECT_TRUE(loadDesignFile(loaded, dir.file(name).c_str(), false));
        EXPECT_STREQ(loaded.name, "x");
        EXPECT_EQ(facetCount(loaded), facetCount(*design));
    }
    Design untouched;
    untouched.setName("keep");
    const std::string other = dir.file("x.txt");
    // Besides the copy, these are an empty path, one shorter than an extension with its dot, and
    // an extension name without a dot. A suffix check that did not test the length first would
    // read before the start of the string.
    for (const char* path : {"", "ab", "lpz", other.c_str()})
        EXPECT_FALSE(loadDesignFile(untouched, path, true)) << path;
    EXPECT_STREQ(untouched.name, "keep");
}

TEST(LpzFile, AFailingWriteKeepsThePreviousFile)
{
    testing_support::TempDir dir;
    auto design = sampleDesign();
    const DesignWriteSettings settings = designWriteSettingsFromDesign(*design);
    const std::string path = dir.file("keep.lpz");
    ASSERT_EQ(writeLpzFile(*design, path.c_str(), settings), 0);
    const std::string previous = readBytes(path);
    // The successful write above named the design after the file, so another name is set to make
    // an unwanted rename visible.
    design->setName("named");

    EXPECT_EQ(writeLpzFile(*design, dir.file("no/such/folder.lpz").c_str(), settings), 1);
    EXPECT_STREQ(design->name, "named") << "the name is unchanged on failure";

    // A full disk: the process may write only a few bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    // The ignored signal would by default end the process when a write passes the limit. Ignored,
    // the write fails with an error the writers can report.
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // Makes the new content differ from the old, so a writer that did replace the file could not
    // pass the byte comparison.
    design->tiers[0].setInstructions("changed");
    // The results are stored and checked after the limit is restored, because an ASSERT that
    // returned early would leave the limit on, and a test log written to a file would be cut off
    // too.
    const int lpz = writeLpzFile(*design, path.c_str(), settings);
    const int gem = writeGemFile(*design, dir.file("keep.lpz").c_str(), settings);
    const int asc = writeAscFile(*design, path.c_str(), settings);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(lpz, 1);
    EXPECT_EQ(gem, 1);
    EXPECT_EQ(asc, 1);
    EXPECT_EQ(readBytes(path), previous);
    // All three writers aimed at keep.lpz, so that must be the one entry in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// A suite of its own: where no German locale can be built it skips, and a skip marks its whole
// ctest entry skipped, which would hide a failure of a test beside it.
TEST(LpzFileLocale, NumbersIgnoreTheUserLocale)
{
    // A locale whose decimal point is a comma, compiled into a private folder.
    testing_support::CommaLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "localedef cannot build a German locale here";
    // Checked while the comma locale is in force, since the C library's own printf would give 1,5
    // there.
    ASSERT_EQ(formatText("%.1f", 1.5), "1.5");

    testing_support::TempDir dir;
    auto design = sampleDesign();
    // Files are written and read back under the comma locale, but the results are only stored. The
    // checks wait until the locale is restored, so a failing one cannot return with it still set.
    const int written = writeLpzFile(*design, dir.file("l.lpz").c_str(), designWriteSettingsFromDesign(*design));
    const int ascWritten = writeAscFile(*design, dir.file("l.asc").c_str(), designWriteSettingsFromDesign(*design));
    Design back, backAsc;
    const bool read = readLpzFile(back, dir.file("l.lpz").c_str(), false);
    const bool readAsc = readAscFile(backAsc, dir.file("l.asc").c_str(), false);
    comma.restore();
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ascWritten, 0);
    ASSERT_TRUE(read);
    ASSERT_TRUE(readAsc);
    // None of the sample texts contains a comma, so one found here could only come from a number.
    EXPECT_EQ(readBytes(dir.file("l.lpz")).find(','), std::string::npos);
    EXPECT_EQ(readBytes(dir.file("l.asc")).find(','), std::string::npos);
    expectSameDesign(back, *design);
    EXPECT_EQ(facetCount(backAsc), facetCount(*design));
    EXPECT_EQ(backAsc.renderInfo.refractiveIndex, 1.76f);
}
