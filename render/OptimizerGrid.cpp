/*
 * Scales one design into a grid of variants, queues a render of each, and lets one be previewed
 * and applied. Ratios go from computeRatios into the column and row arrays and from there, in
 * queueGrid, into the squares, where selection, zoom and apply read them. After setDivisions or a
 * zoom, computeRatios therefore has to run before queueGrid. previewSquare links the later steps:
 * while it is negative, nothing is submitted, sampled or applied.
 */
#include "render/OptimizerGrid.h"

#include <algorithm>

#include "core/raytrace/RenderJob.h"
#include "render/RenderPanelEngine.h"
#include "ui/EditSession.h"

namespace {

// The comparisons include equality, so a band that ends on the shared edge of two squares marks
// both.
bool overlaps(const UIRect& a, const UIRect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// A square not drawn yet has no rectangle and cannot be marked.
bool hasRect(const UIRect& r) { return r.x2 > r.x1 && r.y2 > r.y1; }

} // namespace

int optimizerThumbnailSize(int divisions)
{
    if (divisions <= 3)
        return 300;
    return divisions <= 8 ? 200 : 100;
}

bool makeTangentVariant(const Design& source, float pavilionRatio, float crownRatio, Design& variant)
{
    variant.copyFrom(source);
    if (!variant.prepareTangentScale())
        return false;
    variant.previewTangentRatios(pavilionRatio, crownRatio);
    // Centred, normalised and measured on the scratch, then copied back and meshed.
    variant.applyPreview();
    return true;
}

bool OptimizerGrid::setDivisions(int n)
{
    n = std::clamp(n, OPTIMIZER_MIN_DIVISIONS, OPTIMIZER_MAX_DIVISIONS);
    if (n == divisions)
        return false;
    divisions = n;
    clearSelection();
    thumbnailSize = optimizerThumbnailSize(n);
    return true;
}

void OptimizerGrid::clearSelection()
{
    // Goes over the whole array, not just the current N x N squares, so no mark survives from a
    // larger grid.
    for (OptimizerSquare& square : squares)
        square.marked = 0;
    previewReady = false;
    previewSquare = -1;
}

void OptimizerGrid::computeRatios(const OptimizerRange& pavilion, const OptimizerRange& crown)
{
    // At least 3 divisions keep the divisor above zero. With 5 divisions and 80 to 120 percent, f
    // is 0.25: the columns get 0.8, 0.9, 1.0, 1.1 and 1.2, and the rows run the other way, from
    // 1.2 down to 0.8.
    const float f = 1.0f / float(divisions - 1);
    for (int k = 0; k < divisions; ++k) {
        columnRatios[k] = pavilion.low / 100 + float(k) * (pavilion.high / 100 - pavilion.low / 100) * f;
        rowRatios[k] = crown.high / 100 - float(k) * (crown.high - crown.low) * f / 100;
    }
}

bool OptimizerGrid::selectSquaresInRect(float x1, float y1, float x2, float y2, const Design& current)
{
    // The corners are ordered first, so a drag may go in any direction. A tap at (50, 70) ends up
    // as the band (50, 70) to (51, 71).
    UIRect band(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    if (band.x2 == band.x1)
        band.set(band.x1, band.y1, band.x1 + 1, band.y2);
    if (band.y2 == band.y1)
        band.set(band.x1, band.y1, band.x2, band.y1 + 1);

    int marked = 0, last = -1;
    for (int k = 0; k < divisions * divisions; ++k) {
        OptimizerSquare& square = squares[k];
        square.marked = hasRect(square.rect) && overlaps(square.rect, band);
        if (square.marked) {
            ++marked;
            last = k;
        }
    }
    if (marked != 1) {
        previewSquare = -1;
        previewReady = false;
        return false;
    }
    const OptimizerSquare& chosen = squares[last];
    // Built again even when the same square is chosen, since `current` may have changed; the
    // return value tells only whether the square is a new one.
    makeTangentVariant(current, chosen.pavilionRatio, chosen.crownRatio, previewDesign);
    const bool changed = last != previewSquare;
    previewSquare = last;
    return changed;
}

bool OptimizerGrid::zoomToMarked(OptimizerRange& pavilion, OptimizerRange& crown)
{
    bool any = false;
    float pMin = 0, pMax = 0, cMin = 0, cMax = 0;
    for (int k = 0; k < divisions * divisions; ++k) {
        const OptimizerSquare& s = squares[k];
        if (!s.marked)
            continue;
        if (!any) {
            pMin = pMax = s.pavilionRatio;
            cMin = cMax = s.crownRatio;
            any = true;
        }
        pMin = std::min(pMin, s.pavilionRatio);
        pMax = std::max(pMax, s.pavilionRatio);
        cMin = std::min(cMin, s.crownRatio);
        cMax = std::max(cMax, s.crownRatio);
    }
    // A band of one row or one column (or none) leaves the ranges.
    if (!any || pMin == pMax || cMin == cMax)
        return false;
    // Marked columns 0.9 to 1.1 and rows 1.1 to 1.2 give 90 to 110 and 110 to 120 percent. The
    // exact comparison above works because squares of one column hold the same stored ratio, as do
    // squares of one row.
    pavilion.low = pMin * 100;
    pavilion.high = pMax * 100;
    crown.low = cMin * 100;
    crown.high = cMax * 100;
    for (OptimizerSquare& square : squares)
        square.marked = 0;
    previewSquare = -1;
    previewReady = false;
    return true;
}

int OptimizerGrid::queueGrid(RenderPanelEngine& engine, const RenderJob& settings, const Design& current)
{
    int queued = 0;
    for (int i = 0; i < divisions; ++i) {
        for (int j = 0; j < divisions; ++j) {
            // With 5 divisions, row 2 and column 3 give 13, which serves as both the array index
            // and the job's item.
            const int item = divisions * i + j;
            OptimizerSquare& square = squares[item];
            square.ready = 0;
            square.pavilionRatio = columnRatios[j];
            square.crownRatio = rowRatios[i];
            RenderJob job;
            job.copyRequestFrom(settings);
            job.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
            job.item = item;
            job.size = thumbnailSize;
            Design variant;
            // The result is not needed: when the design cannot be scaled, the variant is a plain
            // copy and each square is queued with the same stone.
            makeTangentVariant(current, square.pavilionRatio, square.crownRatio, variant);
            setJobStone(job, variant, 0, 0);
            queued += engine.queue(job) ? 1 : 0;
        }
    }
    return queued;
}

bool OptimizerGrid::submitPreview(RenderPanelEngine& engine, const RenderJob& settings, float tiltXDeg, float tiltYDeg)
{
    if (previewSquare < 0)
        return false;
    RenderJob job;
    job.copyRequestFrom(settings);
    job.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
    job.item = OPTIMIZER_PREVIEW_ITEM;
    setJobStone(job, previewDesign, tiltXDeg, tiltYDeg);
    return engine.submit(job);
}

void optimizerSampleTilt(int k, float rangeDeg, float& tiltXDeg, float& tiltYDeg)
{
    constexpr float THIRTIETH = 0.033333335f;
    // 61 / 2 is 30, so X gets 30 samples and Y gets 31. X stops one step short of zero, which
    // keeps the untilted stone from being sampled twice: with a range of 30 degrees, X runs from
    // -30 to -1 and Y from 0 to 30.
    const int half = OPTIMIZER_TILT_SAMPLES / 2;
    if (k < half) {
        tiltXDeg = float(k) * rangeDeg * THIRTIETH - rangeDeg;
        tiltYDeg = 0;
    } else {
        tiltXDeg = 0;
        tiltYDeg = float(k - half) * rangeDeg * THIRTIETH;
    }
}

int OptimizerGrid::queueTiltSamples(RenderPanelEngine& engine, const RenderJob& settings, float rangeDeg)
{
    // Stands before the preview test, so that a cleared selection also cancels the earlier
    // samples, items 1000 to 1060.
    engine.cancelItems(RENDER_OWNER_MANUAL_OPTIMIZER, OPTIMIZER_FIRST_TILT_ITEM,
                       OPTIMIZER_FIRST_TILT_ITEM + OPTIMIZER_TILT_SAMPLES - 1);
    if (previewSquare < 0)
        return 0;
    RenderJob job;
    job.copyRequestFrom(settings);
    job.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
    job.size = OPTIMIZER_TILT_SAMPLE_SIZE;
    job.bounceLimit = OPTIMIZER_TILT_BOUNCES;
    int queued = 0;
    for (int k = 0; k < OPTIMIZER_TILT_SAMPLES; ++k) {
        job.item = OPTIMIZER_FIRST_TILT_ITEM + k;
        float tiltXDeg = 0, tiltYDeg = 0;
        optimizerSampleTilt(k, rangeDeg, tiltXDeg, tiltYDeg);
        setJobStone(job, previewDesign, tiltXDeg, tiltYDeg);
        queued += engine.queue(job) ? 1 : 0;
    }
    return queued;
}

bool OptimizerGrid::applyPreviewSquare(EditSession& session, Design& design) const
{
    if (previewSquare < 0)
        return false;
    // Checked before the edit opens, so that a refused apply leaves no undo step behind.
    if (!design.prepareTangentScale())
        return false;
    const OptimizerSquare& square = squares[previewSquare];
    // Has to come before the ratios are applied, as the undo snapshot must hold the unchanged
    // design.
    session.beginDesignEdit();
    design.previewTangentRatios(square.pavilionRatio, square.crownRatio);
    design.applyPreview();
    Design& scratch = design.getScratch();
    // The guard lives until the return, so the scratch stays locked for the whole mesh rebuild.
    MutexGuard guard(scratch.lock);
    scratch.buildMesh();
    return true;
}
