#pragma once
// Numbers as text, read and written the same whatever the user's locale ('.' is always the
// decimal point): the one number reader and writer of the settings store and the design files.
// Thread-safe: every conversion uses a C locale object of its own, never the global locale.
#include <cstddef>
#include <string>

#include <locale.h>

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

// A plain decimal number at `text` (no blanks skipped): [sign] digits [. digits] [e [sign] digits]
// with at least one digit; hexadecimal, inf and nan are not numbers here. Returns the end of
// the number, or null (out untouched) when there is none or when it is out of the range of a
// double (overflow or underflow).
const char* scanDecimal(const char* text, double& out);

// printf into a std::string (in the C numeric locale).
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%.17g": a double written so that it reads back bit-identical.
std::string formatDouble(double value);
// "%.8g": a 32-bit float written so that it reads back bit-identical.
std::string formatFloat(float value);
// Fixed notation with `decimals` digits after the point ("0" when it cannot be written).
std::string formatFixed(double value, int decimals);
