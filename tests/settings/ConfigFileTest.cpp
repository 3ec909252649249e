/*
 * Checks ConfigFile from both ends: text written to a temporary file is loaded and asked for
 * through the getters, and changes made through the setters are compared with the bytes then found
 * on disk. The set functions and remove rewrite the file at once, while clearEntries and the put
 * functions wait for save. The fixture gives each test its own folder and diverts the debug log
 * into logLines, so that failures to read or write can be counted.
 */
#include "core/settings/ConfigFile.h"

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/settings/DebugLog.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"

namespace {

using testing_support::TempDir;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Outside the fixture because the sink is a plain function that receives only the line; SetUp
// empties it so that counts start at zero in each test.
std::vector<std::string> logLines;
void captureLog(const char* line) { logLines.push_back(line); }

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logLines.clear();
        previousSink = setDebugLogSink(&captureLog);
        path = dir.file("config");
    }
    void TearDown() override { setDebugLogSink(previousSink); }

    // Loads `text` as a settings file.
    ConfigFile& loaded(const std::string& text)
    {
        writeAll(path, text);
        // EXPECT, because ASSERT_TRUE can't be used in a function that returns a value.
        EXPECT_TRUE(config.load(path));
        return config;
    }

    TempDir dir;
    std::string path;
    ConfigFile config;
    DebugLogSink previousSink = nullptr;
};

TEST_F(ConfigFileTest, MissingFileGivesDefaultsAndFirstSetterCreatesIt)
{
    // A load that finds no file returns false but still takes the path, which is where setInt
    // below creates the file.
    EXPECT_FALSE(config.load(path));
    EXPECT_EQ(config.getInt("WINDOW_WIDTH", 800), 800);
    EXPECT_STREQ(config.getString("THEME", "Dark"), "Dark");
    config.setInt("WINDOW_WIDTH", 1280);
    EXPECT_EQ(readAll(path), "I WINDOW_WIDTH 1280\n");
}

TEST_F(ConfigFileTest, WritesTheLineFormatOfEveryType)
{
    config.load(path);
    // Nothing is stored yet, so each setter appends and the file lists the entries in the order of
    // the calls. Colour parts are scaled from 0..1 to 0..255, so the alpha of 1 becomes 255.
    config.setBool("WINDOW_MAXIMIZED", false);
    config.setInt("WINDOW_WIDTH", -1280);
    config.setFloat("LINE_WIDTH", 0.7f);
    config.setString("THEME", "Dark");
    config.setColor("RENDER_HEADSHADOW_COLOR", {0, 0, 0, 1});
    config.setBool("FORCE_TOUCHSCREEN", true);
    EXPECT_EQ(readAll(path), "B WINDOW_MAXIMIZED FALSE\n"
                             "I WINDOW_WIDTH -1280\n"
                             "F LINE_WIDTH 0.700000\n"
                             "S THEME Dark\n"
                             "C RENDER_HEADSHADOW_COLOR 0 0 0 255\n"
                             "B FORCE_TOUCHSCREEN TRUE\n");
}

// A suite of its own: where no German locale can be built it skips, and a skip marks its whole
// ctest entry skipped, which would hide a failure of a test beside it.
class ConfigFileLocaleTest : public ConfigFileTest { };

TEST_F(ConfigFileLocaleTest, NumbersIgnoreTheUserLocale)
{
    // A locale with a decimal comma must change neither reading nor writing.
    testing_support::CommaLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "localedef cannot build a German locale here";
    // Parsing by the user's locale would stop at the point and give 1; writing by it would put a
    // comma into the file.
    loaded("F A 1.25\n");
    EXPECT_FLOAT_EQ(config.getFloat("A", 0), 1.25f);
    config.setFloat("B", 2.5f);
    comma.restore();
    EXPECT_EQ(readAll(path), "F A 1.250000\nF B 2.500000\n");
}

struct ReadCase {
    const char* name;
    const char* file;
    const char* key;
    ConfigValueType type;
    // Expected value as text ("" = the getter's default).
    const char* expected;
};

// Tells a missing entry from a stored one by asking twice with different defaults: if the key is
// absent, the answers are -99999 and -88888, they differ, and the result is "". A stored 5 comes
// back twice and gives "5". Strings are asked once, so an absent one and an empty one look alike.
std::string valueOf(const ConfigFile& c, const char* key, ConfigValueType type)
{
    char buffer[200];
    switch (type) {
    case CONFIG_TYPE_BOOL: {
        bool t = c.getBool(key, true), f = c.getBool(key, false);
        return t != f ? "" : (t ? "true" : "false");
    }
    case CONFIG_TYPE_INT: {
        int a = c.getInt(key, -99999), b = c.getInt(key, -88888);
        return a != b ? "" : std::to_string(a);
    }
    case CONFIG_TYPE_FLOAT: {
        float a = c.getFloat(key, -99999), b = c.getFloat(key, -88888);
        if (a != b)
            return "";
        std::snprintf(buffer, sizeof buffer, "%g", a);
        return buffer;
    }
    case CONFIG_TYPE_STRING: return c.getString(key, "");
    case CONFIG_TYPE_COLOR: {
        ConfigColor a = c.getColor(key, {-1, -1, -1, -1}), b = c.getColor(key, {-2, -2, -2, -2});
        if (a != b)
            return "";
        std::snprintf(buffer, sizeof buffer, "%.5f %.5f %.5f %.5f", a[0], a[1], a[2], a[3]);
        return buffer;
    }
    default: return "?";
    }
}

TEST_F(ConfigFileTest, ReadsEachLineFormOrDropsIt)
{
    // The int limits lie at the edge of 32 bits: 2147483648 is one too many, -2147483648 just
    // fits. A U line holds x and width in 512ths, y and height in 256ths, so 256 128 64 32 reads
    // as 0.5 0.5 0.125 0.125. A string loses the blanks before it and the carriage return, but
    // keeps its trailing blank.
    const ReadCase cases[] = {
        {"letter, key and value in any case", "b Key True\n", "KEY", CONFIG_TYPE_BOOL, "true"},
        {"a bool that is no bool is dropped", "B KEY yes\nI NEXT 3\n", "KEY", CONFIG_TYPE_BOOL, ""},
        {"the line after a dropped bool is read", "B KEY yes\nI NEXT 3\n", "NEXT", CONFIG_TYPE_INT, "3"},
        {"an int that is no int is dropped", "I WINDOW_WIDTH abc\n", "WINDOW_WIDTH", CONFIG_TYPE_INT, ""},
        {"after it reading goes on", "I W abc\nI H 5\n", "H", CONFIG_TYPE_INT, "5"},
        {"an int too large for 32 bits is dropped", "I W 2147483648\n", "W", CONFIG_TYPE_INT, ""},
        {"the smallest int", "I W -2147483648\n", "W", CONFIG_TYPE_INT, "-2147483648"},
        {"a line without type letter is skipped", "WINDOW_WIDTH 1024\nI WINDOW_HEIGHT 600\n", "WINDOW_HEIGHT",
         CONFIG_TYPE_INT, "600"},
        {"a number after a skipped key is no key", "WINDOW_WIDTH 1024\n", "1024", CONFIG_TYPE_INT, ""},
        {"an empty string is dropped", "S AUTHOR_NAME\nS B x\n", "AUTHOR_NAME", CONFIG_TYPE_STRING, ""},
        {"a string is the rest of the line", "S HOME_FOLDER \t /home/a b/ \r\nI X 1\n", "HOME_FOLDER",
         CONFIG_TYPE_STRING, "/home/a b/ "},
        {"a float", "F LINE_WIDTH 0.700000\n", "LINE_WIDTH", CONFIG_TYPE_FLOAT, "0.7"},
        {"a float with exponent", "F X -1.5e2\n", "X", CONFIG_TYPE_FLOAT, "-150"},
        {"not a number is not a float", "F X nan\n", "X", CONFIG_TYPE_FLOAT, ""},
        {"an infinite float is dropped", "F X 1e999\n", "X", CONFIG_TYPE_FLOAT, ""},
        {"a colour over 255", "C K 255 128 0 255\n", "K", CONFIG_TYPE_COLOR, "1.00000 0.50196 0.00000 1.00000"},
        {"a colour needs four numbers", "C K 255 128 0\nI N 1\n", "K", CONFIG_TYPE_COLOR, ""},
        {"a texture rectangle reads as a colour", "U R 256 128 64 32\n", "R", CONFIG_TYPE_COLOR,
         "0.50000 0.50000 0.12500 0.12500"},
        {"the first of two entries wins", "I K 1\nI K 2\n", "K", CONFIG_TYPE_INT, "1"},
        {"another type under the key is invisible", "F K 1.5\n", "K", CONFIG_TYPE_INT, ""},
        {"a reference copies an earlier entry", "I OLD_KEY 7\nR NEW_KEY OLD_KEY\n", "NEW_KEY", CONFIG_TYPE_INT, "7"},
        {"a reference before its entry is dropped", "R NEW_KEY OLD_KEY\nI OLD_KEY 7\n", "NEW_KEY", CONFIG_TYPE_INT, ""},
        {"a type letter at the end of the file", "I A 1\nS", "A", CONFIG_TYPE_INT, "1"},
        {"reading resynchronises after binary junk", "\x01\xff\x7f I Q 4\n", "Q", CONFIG_TYPE_INT, "4"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so no entry of an earlier row can answer for this one.
        ConfigFile fresh;
        writeAll(path, c.file);
        ASSERT_TRUE(fresh.load(path));
        EXPECT_EQ(valueOf(fresh, c.key, c.type), c.expected);
    }
}

TEST_F(ConfigFileTest, DefaultTypeTakesLinesWithoutLetter)
{
    // With a default type the first word of a letterless line is its key; without one, as in the
    // table above, such a line is skipped. A line that has a letter keeps its own type.
    ConfigFile strings(CONFIG_TYPE_STRING);
    writeAll(path, "FILE_0 /a/b.asc\nI DATE_0 12\n");
    ASSERT_TRUE(strings.load(path));
    EXPECT_STREQ(strings.getString("FILE_0", ""), "/a/b.asc");
    EXPECT_EQ(strings.getInt("DATE_0", 0), 12);
}

TEST_F(ConfigFileTest, ReadEntriesAreWrittenBackUnchanged)
{
    // What comes back is the same in content, not in spelling: the letter and the bool turn to
    // upper case, and the reference is written as the int it copied. Both K entries survive,
    // though getters see only the first.
    loaded("b KEY True\nC K 255 128 0 255\nU R 12 24 6 13\nI OLD_KEY 7\nR NEW_KEY OLD_KEY\nI K 1\nI K 2\n");
    config.remove("ABSENT"); // still rewrites the file
    EXPECT_EQ(readAll(path), "B KEY TRUE\nC K 255 128 0 255\nU R 12 24 6 13\nI OLD_KEY 7\nI NEW_KEY 7\nI K 1\nI K 2\n");
}

TEST_F(ConfigFileTest, EveryTypeRoundTrips)
{
    config.load(path);
    config.setBool("B1", true);
    config.setInt("I1", 2147483647);
    config.setFloat("F1", 0.125f);
    config.setString("S1", "Ünïcode and spaces");
    // The file keeps whole steps of 1/255, so the parts checked below are chosen to fall on them:
    // 0.5019608 is 128 and 0.2 is 51. A value such as 0.3, which is 76.5 steps, would come back
    // changed.
    config.setColor("C1", {1.0f, 0.5019608f, 0.0f, 0.2f});
    ConfigFile again;
    ASSERT_TRUE(again.load(path));
    EXPECT_TRUE(again.getBool("b1", false));
    EXPECT_EQ(again.getInt("I1", 0), 2147483647);
    EXPECT_FLOAT_EQ(again.getFloat("F1", 0), 0.125f);
    EXPECT_STREQ(again.getString("S1", ""), "Ünïcode and spaces");
    ConfigColor c = again.getColor("C1", {});
    EXPECT_NEAR(c[0], 1.0f, 1e-6);
    EXPECT_NEAR(c[1], 128 / 255.0f, 1e-6);
    EXPECT_NEAR(c[3], 51 / 255.0f, 1e-6);
}

TEST_F(ConfigFileTest, SetterUpdatesFirstEntryOfItsTypeOrAppends)
{
    loaded("I K 1\nI K 2\nI W 5\n");
    // Keys match in any case, and the entry keeps the spelling it had in the file.
    config.setInt("k", 3);
    // The W already there is an int, so the float gets an entry of its own and both can be read by
    // type.
    config.setFloat("W", 1.5f);
    EXPECT_EQ(readAll(path), "I K 3\nI K 2\nI W 5\nF W 1.500000\n");
    EXPECT_EQ(config.getInt("W", 0), 5);
    // Goes by key alone and takes the first match, the int, leaving the float W in place.
    config.remove("W");
    EXPECT_EQ(readAll(path), "I K 3\nI K 2\nF W 1.500000\n");
}

TEST_F(ConfigFileTest, SetColorKeepsATextureRectangleItsType)
{
    loaded("U R 12 24 6 12\n");
    // The scale follows the type of the stored entry: 24/512 is written as 24. As a C line it
    // would be scaled by 255 and come out near 12.
    config.setColor("R", {24 / 512.0f, 48 / 256.0f, 6 / 512.0f, 12 / 256.0f});
    EXPECT_EQ(readAll(path), "U R 24 48 6 12\n");
}

TEST_F(ConfigFileTest, LineBreaksInAStringCannotInjectEntries)
{
    config.load(path);
    // The last two characters are a backslash and the letter n, not a line break. An escape that
    // left backslashes alone would turn them into a break on reading.
    const char* hostile = "Name\nI WINDOW_WIDTH 1\r\nB X TRUE\\n";
    config.setString("AUTHOR_NAME", hostile);
    ConfigFile again;
    ASSERT_TRUE(again.load(path));
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_STREQ(again.getString("AUTHOR_NAME", ""), hostile);
    EXPECT_EQ(again.getInt("WINDOW_WIDTH", 800), 800);
}

TEST_F(ConfigFileTest, StringsAndKeysAreBounded)
{
    config.load(path);
    std::string longText(400, 'x');
    // Text that is too long is cut, not refused.
    config.setString("LONG", longText.c_str());
    EXPECT_EQ(std::string(config.getString("LONG", "")).size(), CONFIG_MAX_TEXT);
    // Written out, this key would read back as BAD with the rest as its value, so the setter
    // ignores it, as it does the empty key. Only LONG remains.
    config.setInt("BAD KEY", 1);
    config.setInt("", 1);
    EXPECT_EQ(config.entries().size(), 1u);
}

TEST_F(ConfigFileTest, FailedWriteKeepsOldFileAndValuesAndLogs)
{
    // The target is a folder: the rename onto it fails after the temporary file was written.
    std::string folder = dir.file("taken");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    config.load(folder);
    // The new value stays in memory even though it could not be saved.
    config.setInt("K", 4);
    EXPECT_EQ(config.getInt("K", 0), 4);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "Can't open config file for writing");

    // No temporary file is left behind.
    int files = 0;
    // Names that begin with a dot, among them the folder's own two entries, are left out, so the
    // one counted is "taken".
    DIR* d = opendir(dir.path().c_str());
    while (dirent* e = readdir(d))
        files += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(files, 1);

    ConfigFile nowhere;
    // Here the parent folder is missing, so no file can be created at all; this failure too adds
    // one line to the log.
    nowhere.load(dir.file("missing/folder/config"));
    nowhere.setBool("B", true);
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(ConfigFileTest, SaveReplacesTheWholeFile)
{
    // The file shrinks from over 3000 bytes to 6. Writing over the old one without cutting it
    // would leave a tail of z behind.
    loaded("I A 1\nS JUNK_TAIL " + std::string(3000, 'z') + "\n");
    config.remove("JUNK_TAIL");
    config.setInt("A", 2);
    EXPECT_EQ(readAll(path), "I A 2\n");
}

TEST_F(ConfigFileTest, ChangesInMemoryWaitForOneSave)
{
    loaded("I A 1\n");
    // Up to save() the file must still hold the old entry, so a list can be rebuilt in memory and
    // written once.
    config.clearEntries();
    config.putString("FILE_0", "/d/a.asc");
    config.putInt("DATE_0", 5);
    EXPECT_EQ(readAll(path), "I A 1\n");
    ASSERT_TRUE(config.save());
    EXPECT_EQ(readAll(path), "S FILE_0 /d/a.asc\nI DATE_0 5\n");
}

TEST_F(ConfigFileTest, AFileOverTheLimitIsNotRead)
{
    writeAll(path, "I A 1\nI B 2\n");
    // Each line has 6 bytes, 12 in all. With a limit of 8 the first line would fit, yet nothing is
    // taken from the file: A gives its default.
    EXPECT_FALSE(config.load(path, 8));
    EXPECT_EQ(config.getInt("A", 0), 0);
    ASSERT_EQ(logLines.size(), 1u);
    // A file of exactly the limit is accepted, and the refused load before it does not stop the
    // object from loading again.
    EXPECT_TRUE(config.load(path, 12));
    EXPECT_EQ(config.getInt("B", 0), 2);
    EXPECT_EQ(readAll(path), "I A 1\nI B 2\n");
}

} // namespace
