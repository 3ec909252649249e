#pragma once
// Helpers shared by the design file readers and writers: the bounds every reader checks,
// bounded whole-file reads and the fixed text fields; numbers and the atomic writer come from
// core/model.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model/AtomicFile.h"
#include "core/model/NumberText.h"

namespace lapizor_files {

// Largest design file any reader accepts (bytes). Real designs are a few kilobytes; the
// bound keeps a hostile file from making a reader allocate without limit.
constexpr std::size_t kMaxDesignFileBytes = 64u * 1024u * 1024u;

// Index gears a design may carry (teeth). Readers refuse gears outside this range.
constexpr int kMinGear = 1;
constexpr int kMaxGear = 1000;

// Largest absolute coordinate or plane distance a design file may give (model units). Real
// designs are within a few units; larger values fail the read before any geometry sees them.
constexpr double kMaxCoordinate = 1e6;

// The number reader and writer (core/model/NumberText.h) and the atomic file writer
// (core/model/AtomicFile.h), shared with the settings store.
using ::CNumericLocale;
using ::formatDouble;
using ::formatFloat;
using ::formatText;
using ::parseDouble;
using ::parseFloat;
using ::parseInt;
using ::parseUnsigned;
using ::replaceFileAtomically;

// Reads a whole file into `out`. False when it cannot be opened or read, or when it is
// larger than kMaxDesignFileBytes.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

// Copies at most maxLength bytes of `text` into a fixed text field of the design records
// (NUL-terminated) or into a std::string.
template <std::size_t N> void assignText(char (&field)[N], const std::string& text, std::size_t maxLength = N - 1)
{
    std::size_t n = text.size();
    if (n > maxLength)
        n = maxLength;
    if (n > N - 1)
        n = N - 1;
    for (std::size_t i = 0; i < N; ++i)
        field[i] = 0;
    for (std::size_t i = 0; i < n; ++i)
        field[i] = text[i];
}
inline void assignText(std::string& field, const std::string& text, std::size_t maxLength)
{
    field = text.substr(0, maxLength);
}

// The text of a fixed text field (up to its first NUL) or of a std::string.
template <std::size_t N> std::string textOf(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return std::string(field, n);
}
inline std::string textOf(const std::string& field) { return field; }

} // namespace lapizor_files
