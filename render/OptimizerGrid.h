#pragma once
// The manual optimizer's grid: N x N variants of the current design whose pavilion and crown are
// made steeper or flatter by tangent-ratio scaling, one ray-traced square per pair (pavilion ratio
// of the column, crown ratio of the row); the selection made by tapping or dragging a band over
// squares, the zoom of both ranges into a band, and "Apply" of the previewed variant. No drawing:
// the dialog (render/UIManualOptimizer.h) lays the squares out and draws them.
//
// Ratios are fractions (0.8 is 80 %), ranges are percent as the range sliders hold them. Square
// (row i, column j) is squares[N i + j] and its grid job carries item N i + j; the preview job
// carries OPTIMIZER_PREVIEW_ITEM. UI thread only.
#include <cstdint>

#include "core/model/Design.h"
#include "ui/UIRect.h"

class EditSession;
class RenderPanelEngine;
struct RenderJob;

constexpr int OPTIMIZER_MIN_DIVISIONS = 3;
constexpr int OPTIMIZER_MAX_DIVISIONS = 12;
constexpr int OPTIMIZER_SQUARES = OPTIMIZER_MAX_DIVISIONS * OPTIMIZER_MAX_DIVISIONS;
constexpr int OPTIMIZER_SQUARE_TEXTURE_SIDE = 512;
constexpr std::int32_t OPTIMIZER_PREVIEW_ITEM = -1;
// Items from here on are the tilt samples of the previewed variant: sample k is item 1000 + k.
constexpr std::int32_t OPTIMIZER_FIRST_TILT_ITEM = 1000;
constexpr int OPTIMIZER_TILT_SAMPLES = 61;
constexpr int OPTIMIZER_TILT_SAMPLE_SIZE = 80; // pixels
constexpr int OPTIMIZER_TILT_BOUNCES = 16;

struct OptimizerSquare {
    unsigned texture = 0; // 512 x 512 RGBA, made by the dialog
    std::uint8_t ready = 0;
    std::uint8_t marked = 0;
    float pavilionRatio = 1;
    float crownRatio = 1;
    UIRect rect; // set when drawn; empty while not drawn
};

// A range in percent: low and high as the range sliders hold them.
struct OptimizerRange {
    float low = 80, high = 120;
};

// The thumbnail side for N divisions (pixels): bigger grids render smaller squares, so that every
// grid costs about the same.
int optimizerThumbnailSize(int divisions);

class OptimizerGrid {
public:
    // A new N (clamped to 3..12): when it differs, the selection is cleared and T follows it;
    // returns whether it differed.
    bool setDivisions(int divisions);
    // No square marked, no preview square, no preview ready.
    void clearSelection();
    // The column (pavilion) and row (crown) ratios of the ranges: the left column is the
    // pavilion's low end, the top row the crown's high end.
    void computeRatios(const OptimizerRange& pavilion, const OptimizerRange& crown);
    // Marks every square among the first N x N whose rectangle meets the band between the two
    // corners (touching counts; a band of no width or height is 1 unit wide or high). One marked
    // square becomes the preview square and `previewDesign` that variant of `current`; returns
    // whether the preview square changed to a new square (a preview and its tilt samples are
    // due then).
    bool selectSquaresInRect(float x1, float y1, float x2, float y2, const Design& current);
    // The ranges of the marked squares, when they span more than one column and more than one
    // row; then the marks and the preview square are cleared. False (nothing changed) otherwise.
    bool zoomToMarked(OptimizerRange& pavilion, OptimizerRange& crown);

    // Fills the grid's jobs from `settings` (the render panel's values with the optimizer's index)
    // and queues them, N x N of them: each square's ready flag cleared and its ratios stored.
    // Returns how many the engine took.
    int queueGrid(RenderPanelEngine& engine, const RenderJob& settings, const Design& current);
    // The previewed variant at the size of `settings`, turned by the tilt (degrees), submitted to
    // the priority slot; false when refused (or without a preview square).
    bool submitPreview(RenderPanelEngine& engine, const RenderJob& settings, float tiltXDeg, float tiltYDeg);

    // The previewed variant's tilt samples: the earlier samples' jobs cancelled (a job of an
    // earlier variant never reaches the new graph), then 61 jobs of `settings` at 80 x 80 with 16
    // bounces queued, sample k as item 1000 + k at its tilt. Returns how many the engine took;
    // none without a preview square.
    int queueTiltSamples(RenderPanelEngine& engine, const RenderJob& settings, float rangeDeg);

    // "Apply": the preview square's variant put into `design` as one undoable edit (the document
    // marked modified and a snapshot taken first), its scratch's mesh rebuilt. False, and nothing
    // done, without a preview square or when the design has no continuous girdle.
    bool applyPreviewSquare(EditSession& session, Design& design) const;

    OptimizerSquare squares[OPTIMIZER_SQUARES];
    float columnRatios[OPTIMIZER_MAX_DIVISIONS] = {}; // pavilion
    float rowRatios[OPTIMIZER_MAX_DIVISIONS] = {};    // crown
    int divisions = 5;
    int thumbnailSize = 200;
    int previewSquare = -1;
    bool previewReady = false;
    Design previewDesign; // the preview square's variant
};

// The tilt of sample k (0..60) over the range (degrees): k < 30 tilt X k range / 30 - range and
// Y 0 (sample 0 at -range, 29 at -range / 30); from 30 on X 0 and Y (k - 30) range / 30 (30 the
// untilted stone, 60 at +range).
void optimizerSampleTilt(int k, float rangeDeg, float& tiltXDeg, float& tiltYDeg);

// `variant` := `source` with its pavilion and crown tangent ratios scaled, centred, normalised,
// measured and meshed. False, `variant` a plain copy, when the design has no continuous girdle.
bool makeTangentVariant(const Design& source, float pavilionRatio, float crownRatio, Design& variant);
