/*
 * Converts numbers to and from text under a private C locale. The parse functions skip blanks and
 * hand the locale object straight to the strto…_l calls, while printf-style output has no such
 * argument here and switches the thread's locale for the length of the call. Each parser writes
 * its result only after its checks have passed, so a failed call leaves the caller's value alone.
 */
#include "core/model/NumberText.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The process-wide C locale object, created on first use and never freed.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSignOrDigit(char c) { return c == '+' || c == '-' || isDigit(c); }

const char* skipDigits(const char* p)
{
    while (isDigit(*p))
        ++p;
    return p;
}

} // namespace

// uselocale returns the locale it replaces; keeping it lets nested scopes unwind in reverse order.
CNumericLocale::CNumericLocale() : previous_(uselocale(cLocale())) { }

CNumericLocale::~CNumericLocale()
{
    if (previous_)
        uselocale(previous_);
}

bool parseInt(const char* text, int& out)
{
    if (!text)
        return false;
    text = skipBlanks(text);
    if (!isSignOrDigit(*text))
        return false;
    char* end = nullptr;
    errno = 0;
    long long value = strtoll_l(text, &end, 10, cLocale());
    // strtoll reports overflow only through errno and never clears it, hence the reset before the
    // call. The value is read wider than an int, so 2147483648 arrives exactly and fails the
    // INT_MAX test instead of wrapping.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseUnsigned(const char* text, unsigned& out)
{
    if (!text)
        return false;
    text = skipBlanks(text);
    // strtoull accepts a minus sign and negates in the unsigned type: "-18446744073709551615"
    // would come back as 1 and pass the range check below.
    if (!isSignOrDigit(*text) || *text == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = strtoull_l(text, &end, 10, cLocale());
    if (end == text || errno == ERANGE || value > UINT_MAX)
        return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool parseDouble(const char* text, double& out)
{
    if (!text)
        return false;
    text = skipBlanks(text);
    char* end = nullptr;
    double value = strtod_l(text, &end, cLocale());
    // Only a missing number fails here. errno is not consulted, so "1e999" succeeds with infinity.
    if (end == text)
        return false;
    out = value;
    return true;
}

bool parseFloat(const char* text, float& out)
{
    if (!text)
        return false;
    text = skipBlanks(text);
    char* end = nullptr;
    float value = strtof_l(text, &end, cLocale());
    if (end == text)
        return false;
    out = value;
    return true;
}

const char* scanDecimal(const char* text, double& out)
{
    if (!text)
        return nullptr;
    // The extent of the number first, so that strtod (which also takes hexadecimal, inf and
    // nan) converts exactly the decimal text.
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char* intEnd = skipDigits(p);
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." alone is not.
    bool digits = intEnd != p;
    p = intEnd;
    if (*p == '.') {
        const char* fracEnd = skipDigits(p + 1);
        digits = digits || fracEnd != p + 1;
        p = fracEnd;
    }
    if (!digits)
        return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        // The exponent counts only when a digit follows; "2em" gives 2 and returns a pointer to
        // the 'e'.
        if (isDigit(*e))
            p = skipDigits(e);
    }
    // The copy ends at p, so "0x10" converts as 0 and the returned pointer stands at the 'x'.
    const std::string number(text, p);
    errno = 0;
    const double value = strtod_l(number.c_str(), nullptr, cLocale());
    if (errno == ERANGE)
        return nullptr;
    out = value;
    return p;
}

std::string formatText(const char* format, ...)
{
    CNumericLocale cLocaleScope;
    char small[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    // n excludes the terminator: 255 characters still fit the stack buffer, 256 do not.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The first vsnprintf consumed the argument list, so it has to be started again for the second
    // pass.
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

std::string formatDouble(double value) { return formatText("%.17g", value); }

std::string formatFloat(float value) { return formatText("%.8g", static_cast<double>(value)); }

std::string formatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals. A longer result makes to_chars fail and gives "0". to_chars ignores the locale
    // and writes no terminator, so the string is built from the end pointer.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}
