/*
 * Replaces the global operator new and delete with malloc and free, adding one to a file-wide
 * tally per new call while counting is on. A counter zeroes that tally before it switches counting
 * on, so only one may live at a time.
 */
#include "tests/draw/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting {false};
std::atomic<long> allocations {0};
} // namespace

AllocationCounter::AllocationCounter()
{
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

long AllocationCounter::count() const { return allocations; }

// Replacements of the global allocation functions for this test binary only.
void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, so a zero size asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
