/*
 * Tests the small text helpers: splitting at separators, comparing names so that numbers sort by
 * value, taking a file's title from its path, and copying into fixed buffers. Splitting works in
 * two steps: repeated separators are first collapsed into one, then tokens are taken from the
 * front until the text is empty. The functions that fill a buffer must end the text within it, so
 * long input is cut.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/model/StringUtil.h"

namespace {

TEST(Tokenizer, CollapsesAndPops)
{
    Tokenizer tok = collapseSeparators("  a   b  ", " ");
    EXPECT_EQ(tok.text, "a b");
    EXPECT_EQ(popToken(tok), "a");
    EXPECT_EQ(tok.text, "b");
    EXPECT_EQ(popToken(tok), "b");
    EXPECT_EQ(tok.text, "");
    // Popping from an empty text gives an empty token, so a loop has to stop on the text being
    // empty.
    EXPECT_EQ(popToken(tok), "");

    EXPECT_EQ(collapseSeparators("", " ").text, "");
    EXPECT_EQ(collapseSeparators("abc", "").text, "");
    // A separator may be longer than one character. The four dashes are two separators in a row
    // and collapse into one.
    Tokenizer multi = collapseSeparators("--x----y--", "--");
    EXPECT_EQ(multi.text, "x--y");
    EXPECT_EQ(popToken(multi), "x");
    EXPECT_EQ(popToken(multi), "y");
}

// Case and leading blanks do not count, and runs of digits compare as numbers, so 2 comes before
// 10. An underscore sorts before digits and letters, and for equal numbers the one with a leading
// zero comes first.
TEST(NaturalCompare, Table)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Gem 2", "gem 10", -1},
        {"a", "A", 0},
        {"file10", "file2", 1},
        {"file2", "file10", -1},
        {"a_1", "a1", -1},
        {"A_b", "Aab", -1},
        {"x01", "x1", -1},
        {"abc", "abd", -1},
        {"", "", 0},
        {"a", "", 1},
        {"  a", "a", 0},
        {"12", "12", 0},
        {"\xe9t\xe9", "\xe9t\xe9", 0}, // bytes above 0x7f must not upset the ctype functions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(naturalCompare(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, which sorting depends on.
        EXPECT_EQ(naturalCompare(c.b, c.a), -c.expected);
    }
}

// A point ends the title only with text on both sides, so "name." and ".hidden" stay whole. A size
// of 4 leaves three characters and the terminator.
TEST(FileTitle, Table)
{
    struct Case {
        const char* path;
        size_t n;
        const char* expected;
    } cases[] = {
        {"C:\\Gems\\Oval.asc", 64, "Oval"},
        {"a/b.c.lpz", 64, "b.c"},
        {"name.", 64, "name."},
        {"C:/x/.hidden", 64, ".hidden"},
        {"abcdef.txt", 4, "abc"},
        {"dir/", 64, ""},
        {"plain", 64, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[64];
        // The filling makes a missing terminator visible.
        std::memset(out, 'x', sizeof out);
        fileTitle(c.path, out, c.n);
        EXPECT_STREQ(out, c.expected);
    }
}

// With size 0 there is no room even for a terminator. The array has none either, hence memcmp.
TEST(FileTitle, ZeroSizeWritesNothing)
{
    char out[4] = {'k', 'e', 'e', 'p'};
    fileTitle("a/b.txt", out, 0);
    EXPECT_EQ(std::memcmp(out, "keep", 4), 0);
}

TEST(CopyText, CutsToTheBuffer)
{
    char name[32];
    std::string forty(40, 'n');
    copyText(name, forty);
    EXPECT_EQ(std::strlen(name), 31u);
    // The shorter text needs its own terminator, or the rest of the long one would follow it.
    copyText(name, "ab");
    EXPECT_STREQ(name, "ab");
}

} // namespace
