#pragma once
// The fixed counts of the benchmarks that time a set number of images or passes. The test suite's
// run of every benchmark (scripts/run-benchmarks.sh) checks that each still runs and finds what it
// measures, not its speed: with LAPIZOR_BENCH_ONCE=1 each such benchmark takes one iteration.
#include <cstdlib>

namespace bench_counts {

inline int iterations(int measured)
{
    const char* once = std::getenv("LAPIZOR_BENCH_ONCE");
    return once && once[0] == '1' ? 1 : measured;
}

} // namespace bench_counts
