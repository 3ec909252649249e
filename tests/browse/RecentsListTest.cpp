// The recents list and its file: the stamps, the exact file the adds write, the 32-entry limit,
// the loading rules for a hostile file, the age texts and the location line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "browse/RecentsList.h"
#include "browse/UIRecentsBrowserDialog.h"
#include "platform/DocumentsRoot.h"
#include "tests/support/TestPaths.h"

using namespace testing_support;

namespace {

// Local time fields from a date of the Gregorian calendar (the stamp reads only these).
std::tm localTime(int year, int month, int day, int hour, int minute, int second)
{
    // Days before each month in a common year. The month counts from 1 and indexes the table
    // unchecked, so it must be 1 to 12.
    static const int daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month and day-of-month fields stay zero, so the result suits the stamp but not a library
    // call that reads the whole date.
    std::tm t {};
    t.tm_year = year - 1900;
    // Zero-based day of the year; the leap day counts only from March on. For 2024-12-31: 334 + 31
    // - 1 + 1 = 365, while 2025-03-01 gives 59 + 1 - 1 = 59.
    t.tm_yday = daysBefore[month - 1] + day - 1 + (leap && month > 2 ? 1 : 0);
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string readText(const std::string& path)
{
    // Binary mode keeps the comparisons exact to the byte. A file that can't be opened reads as
    // empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text)
{
    // Replaces what the file held. The stream closes on return, so a load straight after sees the
    // whole text.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A clock the test moves on by hand, from 2025-03-01 12:30:15.
class RecentsListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now = localTime(2025, 3, 1, 12, 30, 15);
        // The clock reads the fixture's member at each call, so advance() takes effect without
        // setting the clock again. It holds this, which is why TearDown must replace it before the
        // fixture is destroyed.
        setRecentsClock([this] { return now; });
        // There is no lower bound here: index -1 passes this check, so a negative index has to be
        // refused by the loading code itself.
        checks.hasDatavueDesign = [this](int category, int index) { return category == 3 && index < knownDesigns; };
        // Paths under /d/ count as readable without existing on disk, which lets the tests use
        // made-up names. Other paths get the real check.
        checks.fileReadable = [](const std::string& path) {
            return path.compare(0, 3, "/d/") == 0 || recentFileReadable(path);
        };
        // No file exists yet, so the list starts empty; the load also gives it the path that later
        // adds write to.
        list.load(dir.file("recents"), checks);
    }
    void TearDown() override { setRecentsClock({}); }
    void advance(int seconds) { now.tm_sec += seconds; } // the stamp does not normalise: fine here

    TempDir dir;
    std::tm now {};
    int knownDesigns = 10;
    RecentsChecks checks;
    RecentsList list;
};

} // namespace

TEST(RecentsStamp, CountsSecondsSince2000WithYearsOf365Days)
{
    // 25 years x 365 days x 86400 = 788400000. The next line adds 59 days (5097600) and 12:30:15
    // (45015).
    EXPECT_EQ(recentsStampOf(localTime(2025, 1, 1, 0, 0, 0)), 788400000);
    EXPECT_EQ(recentsStampOf(localTime(2025, 3, 1, 12, 30, 15)), 793542615);
    // The last day of a leap year is the first of the next.
    EXPECT_EQ(recentsStampOf(localTime(2024, 12, 31, 0, 0, 0)), 788400000);
}

TEST(RecentsStamp, WrapsIn32BitsPastThe2068Limit)
{
    // 2069-01-01: 69 x 31536000 = 2175984000, stored as that minus 2^32 (the file's old values).
    EXPECT_EQ(recentsStampOf(localTime(2069, 1, 1, 0, 0, 0)), int32_t(int64_t(2175984000) - (int64_t(1) << 32)));
    // 68 x 31536000 still fits below 2147483647, with 3035647 seconds to spare, so the limit falls
    // about 35 days into 2068.
    EXPECT_EQ(recentsStampOf(localTime(2068, 1, 1, 0, 0, 0)), 2144448000);
}

TEST(RecentsAge, NamesTheTimeSinceTheStamp)
{
    // The fixture's starting moment, 2025-03-01 12:30:15, as a stamp.
    const int32_t now = 793542615;
    const struct {
        int64_t secondsAgo;
        const char* text;
    } cases[] = {
        {0, "Last opened just now"},
        {60, "Last opened 1 minute ago"},
        {119, "Last opened 1 minute ago"},
        {7200, "Last opened 2 hours ago"},
        {86400, "Last opened 1 day ago"},
        {40 * 86400, "Last opened 1 month ago"},
        {400 * 86400, "Last opened over a year ago"},
        {-30, ""}, // a clock set back: no age, however near
    };
    for (const auto& c : cases) {
        // Names the failing row by its age in seconds, since all rows share one assertion.
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(recentAgeText(int32_t(now - c.secondsAgo), now), c.text);
    }
}

TEST(RecentsLocation, ShowsTheFolderAsTheFileSystemWritesIt)
{
    const struct {
        const char* path;
        const char* location;
    } cases[] = {
        {"/home/u/d/x.asc", "Location: /home/u/d/"},
        {"/home/u//d///x.asc", "Location: /home/u/d/"},
        {"/gems/a\\b/c.asc", "Location: /gems/a\\b/"}, // a backslash is a character of a name
        {"/top.asc", "Location: /"},
        {"x.asc", "Location: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(recentFileLocation(c.path), c.location);
    }
}

TEST_F(RecentsListTest, FourAddsWriteTheExactFile)
{
    // The stamps run 793542615, 625, 635 and 645 in their last digits. The fourth add repeats the
    // first path, so that entry moves to the front with the new stamp and three remain. A blank in
    // a design name is stored as an asterisk, because blanks separate the fields.
    list.addFile("/d/a.asc");
    advance(10);
    list.addDatavueDesign("Oval brilliant", 3, 7);
    advance(10);
    list.addFile("/d/b.asc");
    advance(10);
    list.addFile("/d/a.asc");
    EXPECT_EQ(readText(dir.file("recents")), "S FILE_0 /d/a.asc\nI DATE_0 793542645\n"
                                             "S FILE_1 /d/b.asc\nI DATE_1 793542635\n"
                                             "S FILE_2 datavue 3 7 Oval*brilliant\nI DATE_2 793542625\n");
    // Read back: the file's order, the name with its blanks.
    RecentsList again;
    again.load(dir.file("recents"), checks);
    ASSERT_EQ(again.entries.size(), 3u);
    EXPECT_EQ(again.entries[0].path, "/d/a.asc");
    EXPECT_EQ(again.entries[0].name, "a.asc");
    EXPECT_EQ(again.entries[2].kind, RECENT_DATAVUE);
    EXPECT_EQ(again.entries[2].name, "Oval brilliant");
    EXPECT_EQ(again.entries[2].category, 3);
    EXPECT_EQ(again.entries[2].index, 7);
    EXPECT_EQ(again.entries[2].stamp, 793542625);
}

TEST_F(RecentsListTest, KeepsThe32NewestAndMatchesPathsExactly)
{
    // Each add is one second newer than the last, so the entry that falls off is the oldest,
    // number 0.
    for (int i = 0; i < 33; ++i) {
        list.addFile("/d/" + std::to_string(i) + ".asc");
        advance(1);
    }
    ASSERT_EQ(list.entries.size(), 32u);
    EXPECT_EQ(list.entries.front().path, "/d/32.asc");
    EXPECT_EQ(list.entries.back().path, "/d/1.asc"); // "/d/0.asc" is gone
    RecentsList again;
    again.load(dir.file("recents"), checks);
    EXPECT_EQ(again.entries.size(), 32u);

    // A separate file keeps the 32 entries above out of this count. Paths differing only in case
    // are two entries; the third add finds the first again.
    RecentsList cases;
    cases.load(dir.file("other"), checks);
    cases.addFile("/d/a.asc");
    cases.addFile("/d/A.asc");
    cases.addFile("/d/a.asc");
    EXPECT_EQ(cases.entries.size(), 2u);
}

// Stamps count whole seconds: within one second the last design opened or saved still comes first
// (a design opened from the recents and saved as a new file at once), and the sort keeps the
// order of the rest.
TEST_F(RecentsListTest, WithinOneSecondTheLatestComesFirst)
{
    // Joins the paths in list order, each followed by a blank. A DataVue entry has no path and
    // shows up as a lone blank, hence the double blank in the last expectation.
    const auto paths = [&] {
        std::string text;
        for (const RecentEntry& e : list.entries)
            text += e.path + " ";
        return text;
    };
    list.addFile("/d/a.asc");
    list.addFile("/d/b.asc");
    list.addFile("/d/c.asc");
    EXPECT_EQ(paths(), "/d/c.asc /d/b.asc /d/a.asc ");
    list.addFile("/d/a.asc");
    EXPECT_EQ(paths(), "/d/a.asc /d/c.asc /d/b.asc ");
    list.addDatavueDesign("Oval", 3, 7);
    // Before this the order is DataVue, a, c, b, so position 2 is c. All four stamps are equal, so
    // the stamp value alone could not bring c to the front.
    list.stampNow(2);
    list.sortAndTrim();
    EXPECT_EQ(paths(), "/d/c.asc  /d/a.asc /d/b.asc ") << "the re-stamped entry, then the DataVue one";
}

TEST_F(RecentsListTest, RefusesPathsTheStoreCannotHoldAndMakesRelativeOnesAbsolute)
{
    // 3 + 260 = 263 characters: the add returns false and leaves the list untouched, rather than
    // cutting the path.
    EXPECT_FALSE(list.addFile("/d/" + std::string(260, 'x')));
    EXPECT_TRUE(list.entries.empty());
    EXPECT_TRUE(list.addFile("/d/" + std::string(256, 'x'))); // 259 characters fit
    EXPECT_TRUE(list.addFile("rel.asc"));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries.front().path, absolutePath("rel.asc")) << "the latest first";
    EXPECT_EQ(list.entries.front().path.front(), '/');
}

TEST_F(RecentsListTest, ALineBreakInAPathStaysInItsEntry)
{
    // The store is line based, so a raw break would split the entry in two. The test checks the
    // round trip, not the stored form.
    ASSERT_TRUE(list.addFile("/d/two\nlines.asc"));
    advance(1);
    list.addFile("/d/b.asc");
    RecentsList again;
    again.load(dir.file("recents"), checks);
    ASSERT_EQ(again.entries.size(), 2u);
    EXPECT_EQ(again.entries[1].path, "/d/two\nlines.asc");
}

TEST_F(RecentsListTest, LoadingDropsWhatDoesNotHoldUp)
{
    // Only FILE_0 and FILE_6 survive. The others fail on an unreadable path, a zero or absent
    // date, an unknown design, a malformed, oversized or negative index, or a position past the 32
    // entries. FILE_6 has the later date yet stays second, which shows that loading does not sort.
    writeText(dir.file("recents"), "S FILE_0 /d/kept.asc\nI DATE_0 5\n"
                                   "S FILE_1 /nowhere/missing.asc\nI DATE_1 5\n"
                                   "S FILE_2 /d/zero.asc\nI DATE_2 0\n"
                                   "S FILE_3 /d/undated.asc\n"
                                   "S FILE_4 datavue 3 99 Unknown\nI DATE_4 5\n"
                                   "S FILE_5 datavue 1 x\nI DATE_5 5\n"
                                   "S FILE_6 datavue 3 2 Oval*brilliant\nI DATE_6 9\n"
                                   "S FILE_7 datavue 3 99999999999 Big\nI DATE_7 5\n"
                                   "S FILE_8 datavue 3 -1 Negative\nI DATE_8 5\n"
                                   "S FILE_40 /d/past-the-list.asc\nI DATE_40 5\n");
    list.load(dir.file("recents"), checks);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].path, "/d/kept.asc"); // the file's order, not re-sorted
    EXPECT_EQ(list.entries[1].name, "Oval brilliant");
    EXPECT_EQ(list.entries[1].index, 2);
}

TEST_F(RecentsListTest, ALongDatavueNameIsCut)
{
    writeText(dir.file("recents"), "S FILE_0 datavue 3 2 " + std::string(500, 'A') + "\nI DATE_0 5\n");
    list.load(dir.file("recents"), checks);
    ASSERT_EQ(list.entries.size(), 1u);
    // An overlong name is shortened to 63 characters; the entry itself is kept.
    EXPECT_EQ(list.entries[0].name, std::string(63, 'A'));
}

TEST_F(RecentsListTest, AFileOverOneMebibyteIsNotReadNorDeleted)
{
    std::string big;
    // Each round adds 32 bytes, so the text ends at most 32 bytes over the limit. Its entries are
    // valid, so an empty list can only come from the size.
    while (big.size() <= RECENTS_FILE_LIMIT)
        big += "S FILE_0 /d/kept.asc\nI DATE_0 5\n";
    writeText(dir.file("recents"), big);
    list.load(dir.file("recents"), checks);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(readText(dir.file("recents")).size(), big.size());
}

TEST_F(RecentsListTest, AnEmptyListLeavesTheFileAsItWas)
{
    writeText(dir.file("recents"), "S FILE_0 /nowhere/x.asc\nI DATE_0 5\n");
    list.load(dir.file("recents"), checks);
    // The only entry was dropped on loading, so saving has nothing to write. Leaving the file
    // alone keeps an entry whose file is merely out of reach for now.
    list.save();
    EXPECT_EQ(readText(dir.file("recents")), "S FILE_0 /nowhere/x.asc\nI DATE_0 5\n");
}

TEST(RecentsLocationLine, NamesTheFolderOrTheDatavueShape)
{
    // The kind is left at its default, which takes the folder branch.
    RecentEntry file;
    file.path = "/home/u/d/x.asc";
    EXPECT_EQ(recentLocationText(file), "Location: /home/u/d/");
    RecentEntry datavue;
    datavue.kind = RECENT_DATAVUE;
    datavue.category = 3;
    EXPECT_EQ(recentLocationText(datavue), "Location: Datavue/Marquise / Navette");
}
