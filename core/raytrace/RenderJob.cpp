/*
 * Copies render requests between jobs, derives the per-channel refractive indices, sums trace
 * counts and puts a turned stone into a job. Full assignment goes through copyRequestFrom and then
 * adds the slot's own fields, so a new request field belongs in copyRequestFrom alone. Both stone
 * setters end in setJobStoneTurned, which works in radians.
 */
#include "core/raytrace/RenderJob.h"

#include "core/model/AngleUnits.h"

RenderJob::RenderJob(const RenderJob& other) { *this = other; }

RenderJob& RenderJob::operator=(const RenderJob& other)
{
    if (this == &other)
        return *this;
    // std::atomic has no copy assignment, so each value is loaded and stored by itself; the pair
    // is not one snapshot.
    state.store(other.state.load());
    cancel.store(other.cancel.load());
    copyRequestFrom(other);
    pixels = other.pixels;
    pixelCapacity = other.pixelCapacity;
    inverseColumns = other.inverseColumns;
    inverseRows = other.inverseRows;
    halfViewWidth = other.halfViewWidth;
    ticket = other.ticket;
    counters = other.counters;
    return *this;
}

void RenderJob::copyRequestFrom(const RenderJob& request)
{
    refractiveIndex = request.refractiveIndex;
    dispersion = request.dispersion;
    clarity = request.clarity;
    colorDensity = request.colorDensity;
    bounceLimit = request.bounceLimit;
    for (int c = 0; c < 3; ++c) {
        stoneColor[c] = request.stoneColor[c];
        backgroundColor[c] = request.backgroundColor[c];
        headShadowColor[c] = request.headShadowColor[c];
        windowColor[c] = request.windowColor[c];
    }
    eye = request.eye;
    redIndex = request.redIndex;
    greenIndex = request.greenIndex;
    blueIndex = request.blueIndex;
    headShadowCosine = request.headShadowCosine;
    tiltX = request.tiltX;
    tiltY = request.tiltY;
    owner = request.owner;
    item = request.item;
    size = request.size;
    squaredRadius = request.squaredRadius;
    // A self-copy skips the triangle list; the scalar fields are merely rewritten with their own
    // values.
    if (&request != this)
        triangles = request.triangles;
}

void setChannelIndices(RenderJob& job)
{
    const float d = job.dispersion;
    // With index 1.5 and dispersion 0.1, base is about 1.7292, giving red 1.4763, green 1.5222 and
    // blue 1.5451. At zero dispersion all three equal the index.
    const float base = job.refractiveIndex + 2.2918289f * d;
    job.redIndex = base - 2.529183f * d;
    job.greenIndex = base - 2.0700388f * d;
    job.blueIndex = base - 1.840467f * d;
}

void TraceCounters::add(const TraceCounters& other)
{
    tracedPixels += other.tracedPixels;
    colourTraces += other.colourTraces;
    hitSearches += other.hitSearches;
    planeHits += other.planeHits;
    exitRetries += other.exitRetries;
    unexitedRays += other.unexitedRays;
}

void setJobStone(RenderJob& job, Design& stone, float tiltXDeg, float tiltYDeg)
{
    job.tiltX = tiltXDeg;
    job.tiltY = tiltYDeg;
    setJobStoneTurned(job, stone, tiltXDeg * DEG_TO_RAD_F, tiltYDeg * DEG_TO_RAD_F);
}

// tiltX and tiltY keep their earlier values here, so a reused job still carries its last tilt.
void setJobStoneTurned(RenderJob& job, Design& stone, float turnXRad, float turnYRad)
{
    stone.rotatedTriangles(turnXRad, turnYRad, job.triangles);
    job.squaredRadius = stone.maxSquaredRadius;
}
