#pragma once
// String helpers of the text design readers, the file browser's sort order and file titles,
// and the hexadecimal digits of colours, scores and escaped paths.
#include <cstddef>
#include <cstdint>
#include <string>

// What remains of a text to be split, and the separator to split it at.
struct Tokenizer {
    std::string text;
    std::string separator;
};

// The text with every run of the separator collapsed to one, and one leading and one trailing
// separator removed. An empty text or separator gives an empty Tokenizer::text.
Tokenizer collapseSeparators(const std::string& text, const std::string& separator);

// The text before the first separator, removed from the tokenizer with that separator; the whole
// rest when there is none.
std::string popToken(Tokenizer& tokenizer);

// Natural-order, case-insensitive comparison: "file2" < "file10", "a" == "A", '_' before all.
// Returns −1, 0 or 1.
int32_t naturalCompare(const char* a, const char* b);

// The file name of a path (after the last '\' or '/') without its extension, into a buffer of
// n bytes, NUL-terminated; writes nothing when n is 0.
void fileTitle(const char* path, char* out, size_t n);

// Whether a path ends with `ending`, given in lower case, in any case of its letters (".gem"
// matches "A.GEM").
bool endsWithNoCase(const std::string& path, const char* ending);

// The value 0..15 of a hexadecimal digit (either case); −1 for any other character.
int hexDigitValue(char c);

// Copies at most n − 1 bytes of a text into a fixed buffer of n bytes and terminates it
// (the fixed text fields of the design records).
void copyText(char* out, size_t n, const char* text);

template <size_t N> void copyText(char (&out)[N], const char* text) { copyText(out, N, text); }
template <size_t N> void copyText(char (&out)[N], const std::string& text) { copyText(out, N, text.c_str()); }
