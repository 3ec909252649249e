#pragma once
// A browser row's summary of a design: the outline of its upward-facing facets and its figures.
// The DataVue, design file and recents browsers fill their rows with makeThumbnail on their
// thumbnail threads (into a record of the thread's own, copied into the row under the browser's
// lock) and draw them with the two functions below on the UI thread.
#include <string>
#include <vector>

#include "ui/HsvColor.h"

struct Design;

constexpr std::size_t THUMBNAIL_TITLE_LIMIT = 127;

struct DesignThumbnail {
    // Four floats a segment (x1, y1, x2, y2), in the design's model units.
    std::vector<float> outline;
    int segmentCount = 0; // 0 until the design has been loaded
    float lOverW = 0;
    int facetCount = 0;
    int gear = 0;
    float refractiveIndex = 0;
    std::string title; // at most THUMBNAIL_TITLE_LIMIT characters
};

// Every edge of every facet whose normal points up (z > 0), hidden tiers included; L/W, the facet
// count (pavilion, girdle and crown), the gear, the refractive index and the title. The design is
// the caller's own (no lock is taken).
void makeThumbnail(const Design& design, DesignThumbnail& thumbnail);

// "L/W = %.03f  |  %d facets  |  %d index  |  R.I. = %.02f".
std::string thumbnailSummaryText(const DesignThumbnail& thumbnail);

// The outline as lines centred at (cx, cy), x scaled by scale and y by -scale (model y up).
void drawThumbnailOutline(const DesignThumbnail& thumbnail, float cx, float cy, float scale, const RgbaColor& colour);
