#pragma once
// The round brilliant laid out by the cut calculator, under the name the tracer's tests use; the
// stone itself lives with the other test stones.
#include "tests/support/TestStones.h"

namespace design_stones {
using testing_support::calculatedRoundBrilliant;
} // namespace design_stones
