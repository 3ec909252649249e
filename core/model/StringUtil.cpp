/*
 * Splits, compares and copies short texts byte by byte. A text to be split goes through
 * collapseSeparators once, and popToken then eats the returned Tokenizer from the front until its
 * text is empty. naturalCompare walks two strings in step and hands digit runs to one of two
 * helpers, which advance the same pointers. The buffer writers zero whatever they do not fill.
 */
#include "core/model/StringUtil.h"

#include <cctype>
#include <cstring>

namespace {

// The ctype functions take unsigned char values: bytes 0x80 and above would be negative chars.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
int upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

} // namespace

Tokenizer collapseSeparators(const std::string& text, const std::string& separator)
{
    Tokenizer result;
    result.separator = separator;
    if (text.empty() || separator.empty())
        return result;

    std::string collapsed;
    const size_t sepLength = separator.size();
    size_t i = 0;
    while (i < text.size()) {
        // compare clamps its length at the end of the text, so a short tail simply differs, and
        // the inner loop may reach i == text.size() without throwing. With separator "," the text
        // ",,a,,b," becomes ",a,b," here and "a,b" after the trimming.
        if (text.compare(i, sepLength, separator) == 0) {
            collapsed += separator;
            while (text.compare(i, sepLength, separator) == 0)
                i += sepLength;
        } else {
            collapsed += text[i++];
        }
    }
    if (collapsed.compare(0, sepLength, separator) == 0)
        collapsed.erase(0, sepLength);
    // The size test comes first because a text of separators alone is already empty by now, and
    // the subtraction would wrap around.
    if (collapsed.size() >= sepLength && collapsed.compare(collapsed.size() - sepLength, sepLength, separator) == 0)
        collapsed.erase(collapsed.size() - sepLength);
    result.text = collapsed;
    return result;
}

std::string popToken(Tokenizer& tokenizer)
{
    // An empty token can also be an empty field between two separators; only an empty
    // tokenizer.text shows that the end is reached.
    if (tokenizer.text.empty())
        return "";
    // find would report an empty separator at position 0, and popping would then never shorten the
    // text.
    size_t at = tokenizer.separator.empty() ? std::string::npos : tokenizer.text.find(tokenizer.separator);
    if (at == std::string::npos) {
        std::string all;
        all.swap(tokenizer.text);
        return all;
    }
    std::string token = tokenizer.text.substr(0, at);
    tokenizer.text.erase(0, at + tokenizer.separator.size());
    return token;
}

namespace {

// Digit runs that start with '0' compare digit by digit, left-aligned.
// Returns −1/1 when decided, 0 to go on after the runs.
int compareLeftAligned(const char*& a, const char*& b)
{
    // The first difference decides, as in decimal fractions: "007" comes before "01" because 0 < 1
    // at the second digit.
    for (;; ++a, ++b) {
        bool aDigit = isDigit(*a), bDigit = isDigit(*b);
        if (!aDigit && !bDigit)
            return 0;
        if (!aDigit)
            return -1;
        if (!bDigit)
            return 1;
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
}

// Other digit runs compare by value: the longer run is larger, else the first differing digit.
int compareRightAligned(const char*& a, const char*& b)
{
    // bias remembers the first differing digit but counts only when both runs end together. "19"
    // against "21" gives −1 from the bias; "123" against "45" gives 1, because the second run ends
    // first.
    int bias = 0;
    for (;; ++a, ++b) {
        bool aDigit = isDigit(*a), bDigit = isDigit(*b);
        if (!aDigit && !bDigit)
            return bias;
        if (!aDigit)
            return -1;
        if (!bDigit)
            return 1;
        if (bias == 0 && *a != *b)
            bias = *a < *b ? -1 : 1;
    }
}

} // namespace

int32_t naturalCompare(const char* a, const char* b)
{
    for (;;) {
        // Blanks are dropped before each step, so "a b" and "ab" compare equal.
        while (isSpace(*a))
            ++a;
        while (isSpace(*b))
            ++b;

        if (isDigit(*a) && isDigit(*b)) {
            int result = (*a == '0' || *b == '0') ? compareLeftAligned(a, b) : compareRightAligned(a, b);
            if (result != 0)
                return result;
            continue; // both runs ended together: go on with what follows
        }
        if (*a == 0 && *b == 0)
            return 0;

        int ca = upper(*a), cb = upper(*b);
        if (ca == '_')
            ca = 0;
        if (cb == '_')
            cb = 0;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
}

void fileTitle(const char* path, char* out, size_t n)
{
    if (n == 0)
        return;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;

    std::memset(out, 0, n);
    size_t length = std::strlen(name);
    size_t keep = length;
    // A name ending in '.' is kept whole, and so is one whose only dot comes first, such as
    // ".png". Otherwise just the last extension goes: "a.tar.gz" becomes "a.tar".
    if (length > 0 && name[length - 1] != '.') {
        const char* dot = std::strrchr(name, '.');
        if (dot && dot > name)
            keep = size_t(dot - name);
    }
    if (keep > n - 1)
        keep = n - 1;
    std::memcpy(out, name, keep);
}

void copyText(char* out, size_t n, const char* text)
{
    if (n == 0)
        return;
    size_t length = 0;
    if (text) {
        // The search is limited to the n − 1 bytes that fit, which cuts a longer text there. A
        // null text counts as empty.
        const void* end = std::memchr(text, 0, n - 1);
        length = end ? size_t(static_cast<const char*>(end) - text) : n - 1;
    }
    if (length > 0)
        std::memcpy(out, text, length);
    // length is at most n − 1, so at least one zero is written; clearing the whole rest leaves no
    // bytes of an earlier, longer text in the field.
    std::memset(out + length, 0, n - length);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool endsWithNoCase(const std::string& path, const char* ending)
{
    const std::size_t n = std::strlen(ending);
    if (path.size() < n)
        return false;
    // Only the path's letters are folded, so a capital in the ending could never match.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ending[i])
            return false;
    return true;
}
