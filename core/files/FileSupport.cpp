#include "core/files/FileSupport.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lapizor_files {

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

bool isSignOrDigit(char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }

} // namespace

CNumericLocale::CNumericLocale() : previous_(uselocale(cLocale())) {}

CNumericLocale::~CNumericLocale()
{
    if (previous_) uselocale(previous_);
}

bool parseInt(const char* text, int& out)
{
    if (!text) return false;
    text = skipBlanks(text);
    if (!isSignOrDigit(*text)) return false;
    char* end = nullptr;
    errno = 0;
    long long value = strtoll_l(text, &end, 10, cLocale());
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseUnsigned(const char* text, unsigned& out)
{
    if (!text) return false;
    text = skipBlanks(text);
    if (!isSignOrDigit(*text) || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = strtoull_l(text, &end, 10, cLocale());
    if (end == text || errno == ERANGE || value > UINT_MAX) return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool parseDouble(const char* text, double& out)
{
    if (!text) return false;
    text = skipBlanks(text);
    char* end = nullptr;
    double value = strtod_l(text, &end, cLocale());
    if (end == text) return false;
    out = value;
    return true;
}

bool parseFloat(const char* text, float& out)
{
    if (!text) return false;
    text = skipBlanks(text);
    char* end = nullptr;
    float value = strtof_l(text, &end, cLocale());
    if (end == text) return false;
    out = value;
    return true;
}

std::string formatText(const char* format, ...)
{
    CNumericLocale cLocaleScope;
    char small[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

std::string formatDouble(double value) { return formatText("%.17g", value); }

std::string formatFloat(float value) { return formatText("%.8g", static_cast<double>(value)); }

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > 0) {
            if (bytes.size() + got > kMaxDesignFileBytes) { ok = false; break; }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        if (got < sizeof chunk) {
            if (std::ferror(file)) ok = false;
            break;
        }
    }
    std::fclose(file);
    if (!ok) return false;
    out.swap(bytes);
    return true;
}

bool replaceFileAtomically(const std::string& path, const std::string& bytes)
{
    if (path.empty()) return false;
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    // mkstemp makes the file 0600; a design file is an ordinary document.
    fchmod(fd, 0644);
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0 && errno != EINVAL) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace lapizor_files
