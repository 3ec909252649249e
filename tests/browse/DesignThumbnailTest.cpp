// A browser row's summary of the octahedron: the crown's outline and the figures line.
#include <gtest/gtest.h>

#include "browse/DesignThumbnail.h"
#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "tests/support/DatavueFiles.h"

namespace {

TEST(DesignThumbnailTest, OctahedronGivesItsFourCrownTrianglesAndFigures)
{
    const std::string& text = testing_support::octahedronAsc();
    Design design;
    ASSERT_TRUE(readAscBuffer(design, text.data(), text.size(), false));
    DesignThumbnail thumbnail;
    makeThumbnail(design, thumbnail);
    EXPECT_EQ(thumbnail.segmentCount, 12);
    ASSERT_EQ(thumbnail.outline.size(), 48u);
    EXPECT_EQ(thumbnail.facetCount, 8);
    EXPECT_EQ(thumbnail.gear, 80);
    EXPECT_EQ(thumbnail.title, design.info.title);
    EXPECT_EQ(thumbnailSummaryText(thumbnail), "L/W = 1.000  |  8 facets  |  80 index  |  R.I. = 1.76");
    // Each triangle closes: its third edge ends where its first begins.
    for (std::size_t t = 0; t < 4; ++t) {
        const float* s = thumbnail.outline.data() + t * 12;
        EXPECT_FLOAT_EQ(s[10], s[0]);
        EXPECT_FLOAT_EQ(s[11], s[1]);
    }
    makeThumbnail(design, thumbnail); // filled again, not appended
    EXPECT_EQ(thumbnail.outline.size(), 48u);
}

} // namespace
