#pragma once
// Builds the cutting instructions of a design: one InstructionRow per tier, pavilion side first,
// with the angle the cutter sets on the mast and the teeth of the gear at which each facet is cut,
// wrapped to the width of the instructions list and measured for its layout.
//
// The list is rebuilt every frame, so a rebuild whose inputs (the designs' tiers and pending cuts,
// the tier re-cut, the mast mode, the precision, the list geometry, the metrics and the font) are
// those of the previous one keeps its rows and skips the copy, preview and commit of the design.
// The rows are exactly those a full rebuild gives. UI thread only.
#include <cstdint>
#include <vector>

#include "core/model/Design.h"
#include "screens/InstructionRow.h"

class BitmapFont;

// The registry setting of the angles' decimals, and its default.
constexpr const char* INSTRUCTION_ANGLE_PRECISION = "INSTRUCTION_ANGLE_PRECISION";
constexpr int DEFAULT_INSTRUCTION_ANGLE_PRECISION = 2;

// What a rebuild reads of the instructions list besides the designs (canvas units).
struct InstructionListGeometry {
    float left = 0;  // the list rectangle's x1
    float right = 0; // and x2
    bool expanded = false;
    bool scrollbarVisible = false;

    bool operator==(const InstructionListGeometry& o) const
    {
        return left == o.left && right == o.right && expanded == o.expanded && scrollbarVisible == o.scrollbarVisible;
    }
};

// The widths at uiSmallTextSize that the rebuild and the list's columns share.
struct InstructionColumns {
    float angleColumn = 0; // uiMargin + the advances of "0" five times and "1" once
    float indexColumn = 0; // the angle column + the angle text's reserved width
};

// Column positions for a mast mode and a precision; zero without a font.
InstructionColumns instructionColumns(const BitmapFont* font, int mastMode, int anglePrecision);

class InstructionBuilder {
public:
    InstructionBuilder();
    virtual ~InstructionBuilder() = default;
    InstructionBuilder(const InstructionBuilder&) = delete;
    InstructionBuilder& operator=(const InstructionBuilder&) = delete;

    // The precision clamped to 0..3, and the two angle formats printed with it; no rebuild.
    void setAnglePrecision(int precision);

    // Replaces `rows` and sets `contentWidth` from `current` (and its scratch in the tool modes)
    // in mast mode `mastMode`; `edit` is the tier re-cut in progress (may be null). Does nothing
    // without a font.
    void buildRows(Design& current, int mastMode, const DesignEditContext* edit, const InstructionListGeometry& list,
                   const BitmapFont* font);

    // Empties `rows` and forgets what they were built from, so that the next build does the whole
    // work even when the design it is given equals the last one (a design opened again).
    void clearRows();

    std::vector<InstructionRow> rows;
    Design previewDesign; // the current design with its pending cuts committed
    int anglePrecision = DEFAULT_INSTRUCTION_ANGLE_PRECISION;
    char angleFormats[2][40] = {}; // one angle; "before -> after" (the tangent-ratio tool)
    float contentWidth = 0;
    // Off: every rebuild does the whole work (the tests compare the two).
    bool skipUnchanged = true;

private:
    struct Inputs;
    bool inputsUnchanged(Design& current, int mastMode, const DesignEditContext* edit,
                         const InstructionListGeometry& list, const BitmapFont* font) const;
    void rememberInputs(Design& current, int mastMode, const DesignEditContext* edit,
                        const InstructionListGeometry& list, const BitmapFont* font);

    // The inputs of the last full rebuild.
    bool haveInputs_ = false;
    std::vector<float> seenScalars_; // mode, precision, geometry, metrics, font widths, gears
    const BitmapFont* seenFont_ = nullptr;
    std::vector<Tier> seenTiers_;
    std::vector<CutPlane> seenCuts_;
    std::vector<Tier> seenScratchTiers_; // tool modes only
    std::vector<Tier> seenBackupTiers_;  // while a tier is re-cut
    mutable std::vector<float> scalarsScratch_;
};
