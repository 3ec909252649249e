#pragma once
// The round stone of 201 facets now lives with the other test stones.
#include "tests/support/TestStones.h"
