// The program that precompiles GoogleTest's header for the test binaries: it has no tests of its
// own (its main is GoogleTest's).
#include <gtest/gtest.h>
