#pragma once
// Questions about the blank a design starts from.

// Whether currentDesign is still the untouched cube of a new design: three tiers, a bottom at
// 180°, a girdle of four facets at 90° and a top at 0° (each within 0.01°). The design view then
// offers the starting-block ratios.
bool isInitialBlank();
