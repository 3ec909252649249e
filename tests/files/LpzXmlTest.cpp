// The .lpz XML layer: element tree to records and back.
#include "core/files/LpzXml.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lapizor_files;

namespace {

// Fills data only when the text is accepted. A refused text leaves it as it was, which
// RefusedDocuments checks.
bool parse(const std::string& text, LpzFileData& data) { return parseLpzText(text.data(), text.size(), data); }

// The index element is a parameter so that tests can pass a bad or missing gear. Other elements,
// such as info, may go in the tiers argument, since both end up directly under the root.
std::string wrap(const std::string& tiers, const std::string& index = "<index gear=\"96\"/>")
{
    return "<Lapizor version=\"1000\">" + index + tiers + "</Lapizor>";
}

} // namespace

TEST(LpzXml, DefaultsWhenAttributesAreAbsent)
{
    LpzFileData data;
    // The facet has no normal and its only vertex has no z. The vertex is skipped but the facet
    // stays, in contrast to a vertex with a nan coordinate, which refuses the document.
    ASSERT_TRUE(parse(wrap("<tier angle=\"41\"><facet><vertex x=\"1\" y=\"2\"/></facet></tier>"), data));
    EXPECT_EQ(data.version, 1000u);
    EXPECT_EQ(data.gear, 96);
    EXPECT_EQ(data.base, 0);
    EXPECT_EQ(data.symmetry, 8);
    EXPECT_EQ(data.mirror, 0);
    ASSERT_EQ(data.tiers.size(), 1u);
    const LpzTier& tier = data.tiers[0];
    // -1 stands for "not given" here and for the frosting and index angle below. It lets later
    // steps tell a missing value from a written 0.
    EXPECT_EQ(tier.depth, -1);
    EXPECT_TRUE(tier.visible);
    EXPECT_FALSE(tier.guide);
    EXPECT_EQ(tier.frosting, -1);
    ASSERT_EQ(tier.facets.size(), 1u);
    EXPECT_EQ(tier.facets[0].indexAngle, -1);
    EXPECT_TRUE(tier.facets[0].points.empty()) << "a vertex without z is skipped";
    EXPECT_FLOAT_EQ(data.render.refractiveIndex, 1.54f);
    EXPECT_EQ(data.render.lightingModel, "Random");
    // The other render fields hold usable defaults, so this flag is what tells an absent material
    // from a given one.
    EXPECT_FALSE(data.render.hasMaterial);
}

TEST(LpzXml, Booleans)
{
    struct Case {
        const char* text;
        bool visible;
    };
    // Of these spellings only "0" and lower-case "false" mean false. The comparison respects case,
    // so "False" is true, and so is "no".
    for (const Case& c : {Case {"0", false}, Case {"false", false}, Case {"true", true}, Case {"7", true},
                          Case {"no", true}, Case {"False", true}}) {
        SCOPED_TRACE(c.text);
        LpzFileData data;
        ASSERT_TRUE(parse(wrap(std::string("<tier angle=\"41\" visible=\"") + c.text + "\"/>"), data));
        EXPECT_EQ(data.tiers[0].visible, c.visible);
    }
}

TEST(LpzXml, TextLimitsAndEntities)
{
    LpzFileData data;
    // Both texts are longer than their limits. They are cut to 31 and 255 characters, and the
    // document is still accepted.
    std::string name(40, 'n'), note(300, 'x');
    ASSERT_TRUE(parse(wrap("<tier angle=\"41\" name=\"" + name + "\" instructions=\"" + note +
                           "\"/><info title=\"a &lt;&amp;&quot;&gt;\"/>"),
                      data));
    EXPECT_EQ(data.tiers[0].name.size(), 31u);
    EXPECT_EQ(data.tiers[0].instructions.size(), 255u);
    EXPECT_EQ(data.info.title, "a <&\">");
}

TEST(LpzXml, RefusedDocuments)
{
    struct Case {
        const char* why;
        std::string text;
    };
    // Each case has one defect. Numbers that are not finite or are absurdly large are refused
    // while parsing, so the geometry code behind it does not have to deal with them.
    for (const Case& c : {
             Case {"not XML", "<Lapizor"},
             Case {"no root", "<Other/>"},
             Case {"no index", "<Lapizor/>"},
             Case {"gear absent", wrap("", "<index/>")},
             Case {"gear 0", wrap("", "<index gear=\"0\"/>")},
             Case {"negative gear", wrap("", "<index gear=\"-96\"/>")},
             Case {"absurd gear", wrap("", "<index gear=\"99999999\"/>")},
             Case {"tier without angle", wrap("<tier/>")},
             Case {"nan angle", wrap("<tier angle=\"nan\"/>")},
             Case {"inf normal", wrap("<tier angle=\"41\"><facet nx=\"inf\"/></tier>")},
             Case {"nan vertex", wrap("<tier angle=\"41\"><facet><vertex x=\"1\" y=\"nan\" z=\"0\"/></facet></tier>")},
             Case {"absurd vertex",
                   wrap("<tier angle=\"41\"><facet><vertex x=\"1e300\" y=\"0\" z=\"0\"/></facet></tier>")},
             Case {"absurd depth", wrap("<tier angle=\"41\" depth=\"-1e300\"/>")},
             Case {"inf index", "<Lapizor><index gear=\"96\"/><render refractive_index=\"inf\"/></Lapizor>"},
         }) {
        SCOPED_TRACE(c.why);
        LpzFileData data;
        // A recognisable value set beforehand. Most of these texts carry a gear of 96 or a bad
        // one, so a parser that wrote fields as it went would overwrite the 7.
        data.gear = 7;
        EXPECT_FALSE(parse(c.text, data));
        EXPECT_EQ(data.gear, 7) << "output untouched";
    }
}

TEST(LpzXml, PrintedRecordsReadBackBitIdentical)
{
    LpzFileData data;
    data.version = kLpzVersion;
    data.gear = 80;
    data.base = 3;
    data.symmetry = 5;
    data.mirror = 2;
    LpzTier tier;
    tier.angle = 41.123456789012345;
    // The sum is 0.30000000000000004 and not 0.3, so it needs 17 significant digits to come back
    // equal.
    tier.depth = 0.1 + 0.2;
    tier.name = "C1";
    tier.instructions = "note <&\">";
    tier.visible = false;
    tier.guide = true;
    LpzFacet facet;
    facet.nx = 1.0 / 3.0;
    facet.ny = -2.0 / 3.0;
    facet.nz = 2.0 / 3.0;
    // The largest double below 360. Printed with fewer digits it would become 360, a full turn.
    facet.indexAngle = 359.99999999999994;
    facet.frosting = 0.3f;
    // 5e-324 is the smallest positive double. A reader that treats underflow as an error or
    // flushes tiny values to zero fails here.
    facet.points = {{1e-300, -0.7, 5e-324}, {0.1, 0.2, 0.3}};
    tier.facets = {facet};
    data.tiers = {tier};
    data.render.hasMaterial = true;
    data.render.material = "Quartz";
    data.render.refractiveIndex = 1.544f;
    data.render.color[1] = 0.1f;
    data.info.title = "T";
    // The author is written because header1 is left unset; ConditionalInfoAttributes shows that
    // header1 suppresses it.
    data.info.author = "A";
    data.info.riMin = 1.5f;
    data.info.riMax = 1.6f;
    data.info.sizeMin = 5;
    data.info.sizeMax = 9;
    data.info.footers[2] = "F3";

    const std::string text = printLpzText(data);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    LpzFileData back;
    ASSERT_TRUE(parse(text, back));
    // Printing the parsed records again must give the same text, which also covers fields not
    // compared one by one below.
    EXPECT_EQ(printLpzText(back), text);
    const LpzFacet& f = back.tiers.at(0).facets.at(0);
    // Compares the bits and not the value, since == would accept 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(&f.nx, &facet.nx, sizeof(double)), 0);
    EXPECT_EQ(f.indexAngle, facet.indexAngle);
    EXPECT_EQ(f.points[0].x, 1e-300);
    EXPECT_EQ(f.points[0].z, 5e-324);
    EXPECT_EQ(f.frosting, 0.3f);
    EXPECT_EQ(back.tiers[0].depth, 0.1 + 0.2);
    EXPECT_EQ(back.tiers[0].instructions, "note <&\">");
    EXPECT_FALSE(back.tiers[0].visible);
    EXPECT_TRUE(back.tiers[0].guide);
    EXPECT_EQ(back.render.refractiveIndex, 1.544f);
    EXPECT_EQ(back.render.color[1], 0.1f);
    EXPECT_EQ(back.info.riMax, 1.6f);
    EXPECT_EQ(back.info.author, "A");
    EXPECT_EQ(back.info.footers[2], "F3");
    EXPECT_EQ(back.base, 3);
    EXPECT_EQ(back.mirror, 2);
}

TEST(LpzXml, ConditionalInfoAttributes)
{
    LpzFileData data;
    data.gear = 96;
    data.info.header1 = "H1";
    data.info.author = "hidden by header1";
    // A range whose two ends are equal is not written, so ri_min must be absent even though a
    // value was set. The size range was not touched and is left out as well.
    data.info.riMin = data.info.riMax = 1.54f;
    const std::string text = printLpzText(data);
    EXPECT_NE(text.find("header1=\"H1\""), std::string::npos);
    EXPECT_EQ(text.find("author"), std::string::npos);
    EXPECT_EQ(text.find("ri_min"), std::string::npos);
    EXPECT_EQ(text.find("size_min"), std::string::npos);
}
