// The .asc text layer: line assembly, tokens, header lines, tier lines and tooth texts.
#include "core/files/AscText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace lapizor_files;

namespace {

std::vector<std::string> lines(const std::string& text) { return splitAscLines(text.data(), text.size()); }

bool parse(const std::string& text, AscFileData& data, int startGear = 96)
{
    return parseAscText(text.data(), text.size(), startGear, data);
}

} // namespace

TEST(AscText, LineEndsOfEveryKindGiveTheSameLines)
{
    const std::vector<std::string> expected = {"GemCad 5.0", "g 96 0.0", "a 1 2 3", "a 4 5 6", "F x"};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end == std::string("\n") ? "LF" : end == std::string("\r") ? "CR" : "CRLF");
        std::string text;
        for (const std::string& line : expected)
            text += line + end;
        EXPECT_EQ(lines(text), expected);
        EXPECT_EQ(lines("\xEF\xBB\xBF" + text), expected) << "a byte-order mark is skipped";
    }
}

TEST(AscText, TierLineContinuesAcrossALineEndUnlessATierOrFooterFollows)
{
    EXPECT_EQ(lines("a 1 2 96 12\n24 36\nF end\n"), (std::vector<std::string> {"a 1 2 96 1224 36", "F end"}));
    EXPECT_EQ(lines("a 1 2 96\n 12\r\n 24\na 3\n"), (std::vector<std::string> {"a 1 2 96 12 24", "a 3"}));
    EXPECT_EQ(lines("H x\ny 3\n"), (std::vector<std::string> {"H x", "y 3"}));
}

TEST(AscText, LongLinesSplitButTierLinesKeepEveryTooth)
{
    std::string header = "H " + std::string(2000, 'x');
    std::vector<std::string> got = lines(header + "\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), kAscLineLimit);
    EXPECT_EQ(got[0] + got[1], header);

    std::string tier = "a 41 0.8";
    for (int i = 0; i < 400; ++i)
        tier += " " + std::to_string(i % 96 + 1);
    AscFileData data;
    ASSERT_TRUE(parse("GemCad 5.0\ng 96 0.0\n" + tier + "\n", data));
    ASSERT_EQ(data.tiers.size(), 1u);
    EXPECT_EQ(data.tiers[0].teeth.size(), 400u);
}

TEST(AscText, TokensSplitAtRunsOfBlanksAndTabs)
{
    EXPECT_EQ(splitAscTokens("  a \t b\t\tc  "), (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_TRUE(splitAscTokens(" \t ").empty());
}

TEST(AscText, VersionIsComparedAsA32BitFloat)
{
    struct Case {
        const char* line;
        bool accepted;
    };
    for (const Case& c : {Case {"GemCad 4.1", false}, Case {"GemCad 4.2", true}, Case {"GemCad 5.0", true},
                          Case {"GemCad", false}, Case {"GemCad x", false}, Case {"Gemcad 1.0", true}}) {
        SCOPED_TRACE(c.line);
        AscFileData data;
        EXPECT_EQ(parse(std::string(c.line) + "\n", data), c.accepted);
    }
}

TEST(AscText, TheWorkedExampleLine)
{
    AscFileData data;
    ASSERT_TRUE(parse("GemCad 5.0\ng 96 0.0\na -43.0 1.2 96 n P1 24 48 72 G cut first\n", data));
    ASSERT_EQ(data.tiers.size(), 1u);
    const AscTierLine& tier = data.tiers[0];
    EXPECT_TRUE(tier.pavilion);
    EXPECT_DOUBLE_EQ(tier.tierAngle(), 137.0);
    EXPECT_DOUBLE_EQ(tier.depth, 1.2);
    EXPECT_EQ(tier.teeth, (std::vector<double> {96, 24, 48, 72}));
    EXPECT_EQ(tier.name, "P1");
    EXPECT_EQ(tier.note, "cut first ");
    EXPECT_EQ(tier.gear, 96);
}

TEST(AscText, NegativeZeroAngleIsAFlatBottom)
{
    AscFileData data;
    ASSERT_TRUE(parse("a -0.000000 0.5 96\na 0.000000 0.5 96\n", data));
    ASSERT_EQ(data.tiers.size(), 2u);
    EXPECT_DOUBLE_EQ(data.tiers[0].tierAngle(), 180.0);
    EXPECT_DOUBLE_EQ(data.tiers[1].tierAngle(), 0.0);
}

TEST(AscText, HeaderAndFooterSlots)
{
    AscFileData data;
    ASSERT_TRUE(parse("H   Oval   Brilliant\nH\nH two\nH three\nH ignored\nF f1\nF\nF f3\nF f4\nF ignored\n"
                      "y 6 y\nI 1.76\n",
                      data));
    EXPECT_EQ(data.headers[0], "Oval Brilliant ");
    EXPECT_EQ(data.headers[1], "");
    EXPECT_EQ(data.headers[2], "two ");
    EXPECT_EQ(data.headers[3], "three ");
    EXPECT_EQ(data.footers[0], "f1 ");
    EXPECT_EQ(data.footers[1], "");
    EXPECT_EQ(data.footers[3], "f4 ");
    EXPECT_TRUE(data.hasSymmetry);
    EXPECT_EQ(data.symmetry, 6);
    EXPECT_FLOAT_EQ(data.refractiveIndex, 1.76f);
}

TEST(AscText, GearsBeforeAndAfterTheGearLine)
{
    AscFileData data;
    ASSERT_TRUE(parse("a 41 1 10\nF x\ng -64 0.0\na 41 1 10\n", data, 80));
    ASSERT_EQ(data.tiers.size(), 2u);
    EXPECT_EQ(data.tiers[0].gear, 80);
    EXPECT_EQ(data.tiers[1].gear, 64);
    EXPECT_EQ(data.gear, 64);
}

// A tooth's index angle on our counter-clockwise gear: the "g" line's sign and location turn
// and mirror the teeth, the pavilion counts from the other side, and an older file's table at a
// negative distance is the flat culet.
TEST(AscText, TeethBecomeIndexAnglesAsTheGearLineSays)
{
    struct Case {
        const char* text;
        double tierAngle, depth, tooth;
        double indexAngle; // NaN: only finite
        const char* why;
    };
    const double finite = std::nan("");
    for (const Case& c : {Case {"g 96 0.0\na 45 1 12\n", 45, 1, 12, 45, "plain gear"},
                          Case {"g 96 0.0\na -45 1 12\n", 135, 1, 12, 315, "pavilion from the other side"},
                          Case {"g -96 0.0\na 45 1 12\n", 45, 1, 12, -45, "negative gear counts clockwise"},
                          Case {"g -96 48.0\na 45 1 12\n", 45, 1, 12, 135, "clockwise from location 48"},
                          Case {"g 96 48\na 45 1 12\n", 45, 1, 12, -135, "location 48 turns half a turn"},
                          Case {"g 96 1e300\na 45 1 1e300\n", 45, 1, 1e300, finite, "huge numbers"},
                          Case {"g 96 0.0\na 0 -0.5 96\n", 180, 0.5, 96, 0, "flat culet of older files"},
                          Case {"g 96 0.0\na 0 0.5 96\n", 0, 0.5, 96, 0, "a table"}}) {
        SCOPED_TRACE(c.why);
        AscFileData data;
        ASSERT_TRUE(parse(c.text, data));
        ASSERT_EQ(data.tiers.size(), 1u);
        const AscTierLine& tier = data.tiers[0];
        EXPECT_DOUBLE_EQ(tier.tierAngle(), c.tierAngle);
        EXPECT_DOUBLE_EQ(tier.depth, c.depth);
        const double index = tier.indexAngle(c.tooth);
        ASSERT_TRUE(std::isfinite(index));
        if (!std::isnan(c.indexAngle)) {
            EXPECT_NEAR(std::remainder(index - c.indexAngle, 360.0), 0, 1e-9) << index;
        }
        EXPECT_EQ(data.gear, 96);
    }
}

TEST(AscText, MirrorFlagOfTheSymmetryLine)
{
    for (const char* line : {"y 8 y", "y 8 Y"}) {
        AscFileData data;
        ASSERT_TRUE(parse(std::string(line) + "\n", data));
        EXPECT_TRUE(data.mirror) << line;
    }
    for (const char* line : {"y 8 n", "y 8", "g 96 0.0"}) {
        AscFileData data;
        ASSERT_TRUE(parse(std::string(line) + "\n", data));
        EXPECT_FALSE(data.mirror) << line;
    }
}

TEST(AscText, BadValuesFailCleanly)
{
    struct Case {
        const char* text;
        int startGear;
        const char* why;
    };
    for (const Case& c :
         {Case {"g 0 0.0\n", 96, "gear 0"}, Case {"g x\n", 96, "gear not a number"},
          Case {"g 100000\n", 96, "absurd gear"}, Case {"g -2147483648\n", 96, "gear INT_MIN"},
          Case {"a 41 1 10\n", 0, "tier line with no gear"}, Case {"a nan 1 10\n", 96, "nan angle"},
          Case {"a 41 inf 10\n", 96, "inf depth"}, Case {"a 41 1 10 1e999\n", 96, "infinite tooth"},
          Case {"I nan\n", 96, "nan index"}, Case {"a 41 1e300 10\n", 96, "absurd depth"},
          Case {"I 1e300\n", 96, "index beyond a float"}, Case {"g 96 nan\n", 96, "nan index location"}}) {
        SCOPED_TRACE(c.why);
        AscFileData data;
        data.gear = 12345;
        EXPECT_FALSE(parse(c.text, data, c.startGear));
        EXPECT_EQ(data.gear, 12345) << "output untouched";
    }
}

TEST(AscText, ToothTexts)
{
    struct Case {
        double tooth;
        const char* text;
    };
    for (const Case& c : {Case {12.5, "12.5"}, Case {12.96, "13"}, Case {13.04, "13"}, Case {12.94, "12.9"},
                          Case {0, "96"}, Case {0.004, "96"}, Case {24, "24"}, Case {95.999, "96"}}) {
        SCOPED_TRACE(c.tooth);
        EXPECT_EQ(formatAscTooth(c.tooth, 96), c.text);
    }
}
