#pragma once
// The upward calls of the geometry library (the form of every seam: core/model/Seam.h). The
// cut calculators, the preview and the transforms run and are tested without a window; what
// they need of the screens and of the drawing library comes through these interfaces, each
// with a do-nothing default that stands in while nothing is installed. UI thread only.
#include <cstdint>
#include <vector>

#include "core/model/Seam.h"

struct Design;

// What the cut calculators need of the mast panel.
// Implemented by the mast panel (screens/MastView); called by the cut calculators.
// Default: no panel, which the calculators take as the cut tool (mode 0) and which hears nothing.
class MastPanelSeam {
public:
    class None;
    using Default = None;
    virtual ~MastPanelSeam() = default;
    // `MastView::mode` (`MastMode`): the calculators preview only in mode 0 (cut facet).
    virtual int mode() const = 0;
    // Move the angle or depth slider to a value without notifying the slider's listener,
    // so that the calculator is not called back while it writes its own solution.
    virtual void setAngleSliderSilently(double angleDeg) = 0;
    virtual void setDepthSliderSilently(double depth) = 0;
    // `MastView::cutAngle` and `MastView::cutDepth`: the values last sent. The calculators
    // pass 32-bit floats widened to double, as the sliders hold them.
    virtual void setCutAngle(double angleDeg) = 0;
    virtual void setCutDepth(double depth) = 0;
};

class MastPanelSeam::None final : public MastPanelSeam {
public:
    int mode() const override { return 0; }
    void setAngleSliderSilently(double) override { }
    void setDepthSliderSilently(double) override { }
    void setCutAngle(double) override { }
    void setCutDepth(double) override { }
};

// What the cut calculators and their lap planes read of the index wheel.
// Implemented by the index wheel (screens/IndexWheelView); called by the cut calculators.
// Default: no wheel. The calculators test `seamInstalled<IndexWheelSeam>()`: without a wheel,
// taking the wheel's settings changes nothing and the lap planes use the calculator's own.
class IndexWheelSeam {
public:
    class None;
    using Default = None;
    virtual ~IndexWheelSeam() = default;
    virtual int startIndex() const = 0;             // `IndexWheelView::startIndex`, teeth
    virtual int symmetry() const = 0;               // `IndexWheelView::symmetry`
    virtual int mirror() const = 0;                 // `IndexWheelView::mirror`, teeth
    virtual std::vector<int> indexList() const = 0; // the arbitrary list, teeth
};

class IndexWheelSeam::None final : public IndexWheelSeam {
public:
    int startIndex() const override { return 0; }
    int symmetry() const override { return 1; }
    int mirror() const override { return 0; }
    std::vector<int> indexList() const override { return {}; }
};

// The main screen's tier re-cut: `EditSession::editedTierIndex` (−1 none) and
// `EditSession::tierEditBackup` (the copy of the design taken when the re-cut began and after
// every cut; may be null), handed to every preview of the calculators so that a re-cut tier keeps
// its frosted facets.
// Implemented by the program from the main view's session (app/AppSeams.cpp); called by the cut
// calculators.
// Default: no tier is being re-cut.
class CutEditSeam {
public:
    class None;
    using Default = None;
    virtual ~CutEditSeam() = default;
    virtual int editedTierIndex() const = 0;
    virtual const Design* tierEditBackup() const = 0;
};

class CutEditSeam::None final : public CutEditSeam {
public:
    int editedTierIndex() const override { return -1; }
    const Design* tierEditBackup() const override { return nullptr; }
};

// How the preview and the transforms ask the render panel for a new render.
// Implemented by the render panel (render/RenderView); called by `Design::previewCuts` and the
// design transforms. Default: no render panel; `previewCuts` then returns no scratch.
class RenderRequestSeam {
public:
    class None;
    using Default = None;
    virtual ~RenderRequestSeam() = default;
    virtual void requestRender() = 0;
};

class RenderRequestSeam::None final : public RenderRequestSeam {
public:
    void requestRender() override { }
};

// The tier that the lap-plane rectangles stand for.
struct LapPlaneTier {
    int32_t side = 0;        // CUT_SIDE_PAVILION 0 or CUT_SIDE_CROWN 1
    int32_t gear = 96;       // teeth of the index gear; nothing is drawn for a gear below 1
    double mastAngleDeg = 0; // 0..90 as the mast reads it
    double depth = 0;        // model units
};

// The lap planes of the cut calculators: this library cannot draw.
// Implemented by the drawing library (core/draw/LapPlaneDraw.h, `GlLapPlaneDrawing`); called
// by `BasicCutCalculator::draw` and `ArbitraryOutlineCutCalculator::draw`. Default: draws nothing.
// t is the design view's fade, at most 1; colour is rgba.
class LapPlaneDrawingSeam {
public:
    class None;
    using Default = None;
    virtual ~LapPlaneDrawingSeam() = default;
    virtual void drawSymmetricLapPlanes(const LapPlaneTier& tier, int32_t startIndex, int32_t mirror, float t,
                                        const float colour[4]) = 0;
    virtual void drawListedLapPlane(const LapPlaneTier& tier, int32_t firstIndex, float t) = 0;
};

class LapPlaneDrawingSeam::None final : public LapPlaneDrawingSeam {
public:
    void drawSymmetricLapPlanes(const LapPlaneTier&, int32_t, int32_t, float, const float[4]) override { }
    void drawListedLapPlane(const LapPlaneTier&, int32_t, float) override { }
};
