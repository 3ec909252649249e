#pragma once
// Helpers shared by the design file readers and writers: numbers read and written in the
// C numeric locale whatever the user's locale, bounded whole-file reads, and a writer
// that replaces a file only once its new content is safely on disk.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <locale.h>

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

// Switches the calling thread to the C locale for its lifetime, so that printf/scanf-style
// number conversions use '.' whatever the user's locale is. Thread-local (uselocale), so
// a browser thread reading a design does not disturb the UI thread.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t previous_ = nullptr;
};

// Number conversions with scanf semantics ("%d", "%u", "%f", "%lf"): leading blanks are
// skipped and the longest valid prefix is converted. They return false and leave `out`
// untouched when nothing converts or when an integer is out of range. nan and inf do
// convert (as scanf would); the readers check std::isfinite and refuse them.
bool parseInt(const char* text, int& out);
bool parseUnsigned(const char* text, unsigned& out);
bool parseDouble(const char* text, double& out);
bool parseFloat(const char* text, float& out);

// printf into a std::string (in the C numeric locale).
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%.17g": a double written so that it reads back bit-identical.
std::string formatDouble(double value);
// "%.8g": a 32-bit float written so that it reads back bit-identical.
std::string formatFloat(float value);

// Reads a whole file into `out`. False when it cannot be opened or read, or when it is
// larger than kMaxDesignFileBytes.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

// Writes `bytes` to `path` through a temporary file in the same folder that is renamed
// over the target only when every byte was written, flushed and closed without error.
// On any failure (folder missing, no permission, full disk) the temporary file is removed,
// the previous file at `path` is left as it was, and false is returned.
bool replaceFileAtomically(const std::string& path, const std::string& bytes);

// Copies at most maxLength bytes of `text` into a fixed text field of the design records
// (NUL-terminated) or into a std::string.
template <std::size_t N>
void assignText(char (&field)[N], const std::string& text, std::size_t maxLength = N - 1)
{
    std::size_t n = text.size();
    if (n > maxLength) n = maxLength;
    if (n > N - 1) n = N - 1;
    for (std::size_t i = 0; i < N; ++i) field[i] = 0;
    for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
}
inline void assignText(std::string& field, const std::string& text, std::size_t maxLength)
{
    field = text.substr(0, maxLength);
}

// The text of a fixed text field (up to its first NUL) or of a std::string.
template <std::size_t N>
std::string textOf(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::string(field, n);
}
inline std::string textOf(const std::string& field) { return field; }

} // namespace lapizor_files
