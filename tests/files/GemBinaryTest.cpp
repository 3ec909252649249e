// The .gem byte layer: bounded little-endian reads, every truncation refused.
#include "core/files/GemBinary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lapizor_files;

namespace {

// One facet record with `points` vertices.
void putFacet(GemByteWriter& out, double nx, std::int32_t tier, const std::string& text, int points)
{
    out.putF64(nx);
    out.putF64(-0.5);
    out.putF64(0.25);
    out.putI32(tier);
    out.putU8(static_cast<std::uint8_t>(text.size()));
    out.putBytes(text);
    for (int i = 0; i < points; ++i) {
        out.putI32(1);
        out.putF64(i);
        out.putF64(-i);
        out.putF64(0.5 * i);
    }
    out.putI32(0);
}

void putTrailer(GemByteWriter& out)
{
    out.putF64(kGemEndOfList);
    out.putI32(8);
    out.putI32(1);
    out.putI32(-96);
    out.putF64(1.54);
    out.putI32(0x7fff);
    out.putI32(0);
    out.putI32(0);
    const char* texts[8] = {"title", "h1", "", "h3", "f1", "", "", "f4"};
    for (const char* t : texts) {
        out.putU8(static_cast<std::uint8_t>(std::string(t).size()));
        out.putBytes(t);
    }
}

std::string sampleFile(bool preform)
{
    GemByteWriter out;
    putFacet(out, 0.1, 1, "P1\tnote", 3);
    putFacet(out, 0.2, 1, "\t", 4);
    putFacet(out, 0.3, 2, "", 0);
    putTrailer(out);
    if (preform) {
        out.putBytes(std::string("\0pre\0\0\0\0", 8));
        putFacet(out, 0.4, 1, "PF", 4);
        out.putF64(kGemEndOfList);
    }
    return out.bytes();
}

bool parse(const std::string& bytes, bool preform, GemFileData& data)
{
    return parseGemBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), preform, data);
}

} // namespace

TEST(GemBinary, ReadsRecordsTrailerAndTexts)
{
    GemFileData data;
    ASSERT_TRUE(parse(sampleFile(false), false, data));
    ASSERT_EQ(data.facets.size(), 3u);
    EXPECT_DOUBLE_EQ(data.facets[0].nx, 0.1);
    EXPECT_DOUBLE_EQ(data.facets[0].ny, -0.5);
    EXPECT_EQ(data.facets[0].tier, 1);
    EXPECT_EQ(data.facets[0].text, "P1\tnote");
    ASSERT_EQ(data.facets[1].points.size(), 4u);
    EXPECT_DOUBLE_EQ(data.facets[1].points[3].y, -3);
    EXPECT_TRUE(data.facets[2].points.empty());
    EXPECT_EQ(data.symmetry, 8);
    EXPECT_EQ(data.mirror, 1);
    EXPECT_EQ(data.gear, -96);
    EXPECT_DOUBLE_EQ(data.refractiveIndex, 1.54);
    EXPECT_EQ(data.texts[0], "title");
    EXPECT_EQ(data.texts[7], "f4");
    EXPECT_FALSE(data.hasPreform);
}

TEST(GemBinary, PreformBlockOnlyWhenAsked)
{
    GemFileData data;
    ASSERT_TRUE(parse(sampleFile(true), false, data));
    EXPECT_FALSE(data.hasPreform);
    ASSERT_TRUE(parse(sampleFile(true), true, data));
    EXPECT_TRUE(data.hasPreform);
    ASSERT_EQ(data.preform.size(), 1u);
    EXPECT_EQ(data.preform[0].text, "PF");
}

TEST(GemBinary, EveryPrefixIsRefused)
{
    for (bool preform : {false, true}) {
        const std::string bytes = sampleFile(preform);
        // Without the preform block the whole file ends with the last text; with it the
        // file must reach the block's end marker.
        std::size_t firstValid = preform ? bytes.size() : bytes.size();
        std::size_t trailerEnd = sampleFile(false).size();
        for (std::size_t n = 0; n < firstValid; ++n) {
            GemFileData data;
            bool ok = parse(bytes.substr(0, n), preform, data);
            // A prefix that still holds the whole trailer but less than 8 bytes of the
            // block is a file without a block.
            bool acceptable = preform && n >= trailerEnd && n < trailerEnd + 8;
            EXPECT_EQ(ok, acceptable) << "prefix of " << n << " bytes of " << bytes.size();
        }
    }
}

TEST(GemBinary, BadRecordsAreRefused)
{
    struct Case {
        const char* why;
        std::string bytes;
    };
    GemByteWriter bigNormal, badMarker, nanValue, infPoint, hugePoint;
    hugePoint.putF64(0.1);
    hugePoint.putF64(0);
    hugePoint.putF64(0);
    hugePoint.putI32(1);
    hugePoint.putU8(0);
    hugePoint.putI32(1);
    hugePoint.putF64(1e300);
    hugePoint.putF64(0);
    hugePoint.putF64(0);
    hugePoint.putI32(0);
    putTrailer(hugePoint);
    putFacet(bigNormal, 10.5, 1, "", 3);
    putTrailer(bigNormal);
    badMarker.putF64(0.1);
    badMarker.putF64(0);
    badMarker.putF64(0);
    badMarker.putI32(1);
    badMarker.putU8(0);
    badMarker.putI32(2);
    putTrailer(badMarker);
    putFacet(nanValue, std::numeric_limits<double>::quiet_NaN(), 1, "", 3);
    putTrailer(nanValue);
    infPoint.putF64(0.1);
    infPoint.putF64(0);
    infPoint.putF64(0);
    infPoint.putI32(1);
    infPoint.putU8(0);
    infPoint.putI32(1);
    infPoint.putF64(std::numeric_limits<double>::infinity());
    infPoint.putF64(0);
    infPoint.putF64(0);
    infPoint.putI32(0);
    putTrailer(infPoint);
    for (const Case& c : {Case {"|nx| above 10", bigNormal.bytes()}, Case {"vertex marker 2", badMarker.bytes()},
                          Case {"nan normal", nanValue.bytes()}, Case {"infinite point", infPoint.bytes()},
                          Case {"absurd coordinate", hugePoint.bytes()}}) {
        SCOPED_TRACE(c.why);
        GemFileData data;
        data.gear = 7;
        EXPECT_FALSE(parse(c.bytes, false, data));
        EXPECT_EQ(data.gear, 7) << "output untouched";
    }
}

TEST(GemBinary, WriterIsLittleEndian)
{
    GemByteWriter out;
    out.putI32(0x01020304);
    out.putF64(1.0);
    EXPECT_EQ(out.bytes(), std::string("\x04\x03\x02\x01\0\0\0\0\0\0\xF0\x3F", 12));
}
