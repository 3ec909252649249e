// The DataVue index and store reader over generated databases: the matching rules, the stores'
// order, damaged files, and the design loaded from a store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "browse/DatavueIndex.h"
#include "core/files/GemcadFiles.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/Design.h"
#include "core/settings/DebugLog.h"
#include "tests/support/CutCountText.h"
#include "tests/support/DatavueFiles.h"
#include "tests/support/TestPaths.h"

using namespace testing_support;

namespace {

// The sink is a plain function with no object of its own, so the lines are kept at namespace
// scope.
std::vector<std::string> logLines;
void keepLine(const char* line) { logLines.push_back(line); }

// Collects the debug log for a test's life.
class LogCapture {
public:
    // The earlier sink is remembered as the new one goes in, and lines from a previous capture are
    // dropped. Captures should not be nested, since the inner one would empty the outer one's
    // lines.
    LogCapture() : previous_(setDebugLogSink(keepLine)) { logLines.clear(); }
    // Restoring in the destructor also covers a test that leaves early on a failed assertion.
    ~LogCapture() { setDebugLogSink(previous_); }

private:
    DebugLogSink previous_;
};

// Code, title and file name of each record. The first is matched by its file name, the second only
// by its code. 47.001 lies beyond the last category, and 02.001 is valid but has no text in the
// worked store.
const std::vector<DatavueRecord> WORKED_RECORDS = {
    {"01.001", "Octahedron test", "01001.ASC"},
    {"01.002", "Second one", "NOMATCH.AS"},
    {"47.001", "Bad cat", "47001.ASC"},
    {"02.001", "Orphan", "02001.ASC"},
};

// The worked store: OCT twice, the second found by its code (rule 2).
std::vector<uint8_t> workedStore(DatavueStoreLayout* layout = nullptr)
{
    // GA01001.ASC matches the file name 01001. In GA01002W.ASC the digits 01002 give the code
    // 01.002. When a layout is passed, it receives the offsets that tests use to damage single
    // fields.
    return datavueStoreBytes({{"GA01001.ASC", octahedronAsc()}, {"GA01002W.ASC", octahedronAsc()}}, layout);
}

std::vector<std::string> codes(const DatavueIndex& index, int category)
{
    std::vector<std::string> out;
    for (const DatavueIndexEntry& entry : index.categories[category])
        out.push_back(entry.code);
    return out;
}

std::string gear96Asc()
{
    std::string text = octahedronAsc();
    // Gear and indexes grow by the same factor of 1.2 (20 to 24, 40 to 48, 60 to 72), so the
    // facets stay where they were and only the gear tells the two designs apart. Each replacement
    // is as long as what it replaces.
    text.replace(text.find("g 80 0.0"), 8, "g 96 0.0");
    // The loop ends because the new text never contains the one searched for.
    for (std::size_t at; (at = text.find("80 20 40 60")) != std::string::npos;)
        text.replace(at, 11, "96 24 48 72");
    return text;
}

class DatavueIndexTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // A failure here returns from this helper only, and the test continues.
        ASSERT_TRUE(writeBytes(dir.file(name), bytes));
    }
    void writeWorked(std::vector<uint8_t> index = datavueIndexBytes(WORKED_RECORDS))
    {
        write("DLIST.DBF", index);
        write("GASC0101.STO", workedStore());
    }
    DatavueIndex load()
    {
        DatavueIndex index;
        index.datavueFolder = dir.path();
        // The return value is left out on purpose of the checks: tests of damaged files look at
        // what the index contains.
        loadDatavueIndex(index);
        return index;
    }

    TempDir dir;
};

TEST_F(DatavueIndexTest, GeneratorLaysOutTheWorkedFilesByteForByte)
{
    EXPECT_EQ(octahedronAsc().size(), 149u);
    const std::vector<uint8_t> index = datavueIndexBytes(WORKED_RECORDS);
    // The other tests damage these files at fixed offsets, so the sizes and positions are pinned
    // here first.
    ASSERT_EQ(index.size(), 1415u);
    EXPECT_EQ(index[1414], 0x1A);
    // Codes are padded with blanks to eight characters in the record.
    EXPECT_EQ(std::string(index.begin() + 778, index.begin() + 786), "01.002  ");
    DatavueStoreLayout layout;
    const std::vector<uint8_t> store = workedStore(&layout);
    ASSERT_EQ(store.size(), 379u);
    // Ten bytes of header and two texts of 149 put the directory at 10 + 2 * 149 = 308.
    EXPECT_EQ(layout.directory, 308u);
    // An entry takes 18 bytes plus its name: 18 + 11 = 29 leads from 320 to 349, and 18 + 12 = 30
    // from there to the end at 379.
    EXPECT_EQ(layout.entries, (std::vector<std::size_t> {320, 349}));
    // The count of entries is ten bytes into the directory, just before the first entry.
    EXPECT_EQ(store[318], 2);
}

TEST_F(DatavueIndexTest, WorkedDatabaseListsCategoryOneByBothRules)
{
    writeWorked();
    const DatavueIndex index = load();
    EXPECT_EQ(codes(index, 1), (std::vector<std::string> {"01.001", "01.002"}));
    const DatavueIndexEntry& first = index.categories[1][0];
    EXPECT_STREQ(first.name, "Octahedron test");
    // The extension is dropped, which leaves the part that is compared with the store's entry
    // name.
    EXPECT_STREQ(first.fileName, "01001");
    EXPECT_STREQ(first.storeFileName, "GASC0101.STO");
    EXPECT_EQ(first.dataOffset, 10u);
    EXPECT_EQ(first.dataLength, 149u);
    EXPECT_STREQ(index.categories[1][1].fileName, "NOMATCH");
    // The second text follows the first directly: 10 + 149 = 159. The record keeps its own file
    // name although the code made the match.
    EXPECT_EQ(index.categories[1][1].dataOffset, 159u);
    for (int category = 0; category < DATAVUE_CATEGORY_COUNT; ++category) {
        if (category != 1) {
            EXPECT_TRUE(index.categories[category].empty()) << "category " << category; // 02.001 unsupplied
        }
    }
}

TEST_F(DatavueIndexTest, HasDesignCountsOnlySuppliedEntries)
{
    writeWorked();
    DatavueDatabase database;
    EXPECT_FALSE(database.hasDesign(1, 0)); // nothing loaded yet
    database.reload(dir.path());
    EXPECT_TRUE(database.isLoadedFrom(dir.path()));
    const struct {
        unsigned category, index;
        // Designs count from zero, so (1, 2) is one past the two supplied. Category 2 has a record
        // but no text, and 0 and 47 lie outside the categories in use.
        bool has;
    } cases[] = {{1, 0, true}, {1, 1, true}, {1, 2, false}, {2, 0, false}, {0, 0, false}, {47, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + "," + std::to_string(c.index));
        EXPECT_EQ(database.hasDesign(c.category, c.index), c.has);
    }
}

TEST_F(DatavueIndexTest, LoadDesignReadsTheStoreTextAndNamesTheDesign)
{
    writeWorked();
    DatavueDatabase database;
    database.reload(dir.path());
    Design design;
    ASSERT_TRUE(database.loadDesign(design, 1, 0, true));
    EXPECT_EQ(design.gear, 80);
    EXPECT_FLOAT_EQ(design.renderInfo.refractiveIndex, 1.76f);
    // Both store entries hold the same text, so the different titles of the two designs can only
    // come from their index records.
    EXPECT_STREQ(design.info.title, "Octahedron test");
    EXPECT_STREQ(design.name, "01.001");
    int facets = 0;
    for (const Tier& tier : design.tiers)
        facets += int(tier.facets.size());
    EXPECT_EQ(facets, 8);
    Design second;
    ASSERT_TRUE(database.loadDesign(second, 1, 1, false));
    EXPECT_STREQ(second.info.title, "Second one");
    EXPECT_FALSE(database.loadDesign(second, 2, 0, true));
}

TEST_F(DatavueIndexTest, LaterStoreWinsEvenInLowerCase)
{
    writeWorked();
    write("gaupdate.sto", datavueStoreBytes({{"GA01001.ASC", gear96Asc()}}));
    DatavueDatabase database;
    database.reload(dir.path());
    // The later store replaces where the design is read from; it does not add a second entry with
    // the same code.
    ASSERT_EQ(database.index()->categories[1].size(), 2u);
    EXPECT_STREQ(database.index()->categories[1][0].storeFileName, "gaupdate.sto");
    Design design;
    ASSERT_TRUE(database.loadDesign(design, 1, 0, true));
    EXPECT_EQ(design.gear, 96);
    ASSERT_TRUE(database.loadDesign(design, 1, 1, true));
    EXPECT_EQ(design.gear, 80); // 01.002 still from the first store
}

TEST_F(DatavueIndexTest, LowerCaseFileNamesAreFound)
{
    write("dlist.dbf", datavueIndexBytes(WORKED_RECORDS));
    write("gasc0101.sto", workedStore());
    EXPECT_EQ(codes(load(), 1), (std::vector<std::string> {"01.001", "01.002"}));
    // The result carries the name as it is on disk, not as it was asked for, so it can be opened
    // where case matters. A missing file gives an empty string.
    EXPECT_EQ(findDatavueFile(dir.path(), "DLIST.DBF"), dir.file("dlist.dbf"));
    EXPECT_EQ(findDatavueFile(dir.path(), "GASCWMF.STO"), "");
}

// Each damaged worked store: what category 1 still lists, and the log line it leaves. The
// second store supplies 02.001 every time, so the other stores are still read.
TEST_F(DatavueIndexTest, DamagedStoresAddOnlyTheirSoundEntries)
{
    DatavueStoreLayout layout;
    const std::vector<uint8_t> good = workedStore(&layout);
    const struct {
        const char* what;
        std::size_t at;
        int width;
        uint32_t value;
        std::vector<std::string> listed;
    } cases[] = {
        {"directory at the end (D 379)", 6, 4, 379, {}},
        {"count past the end (D 374)", 6, 4, 374, {}},
        {"count 5 over 2 entries", 318, 2, 5, {"01.001", "01.002"}},
        {"last name past the end", 349 + 16, 2, 31, {"01.001"}},
        {"first name past the end", 320 + 16, 2, 60000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> store = good;
        if (c.width == 4)
            putU32(store, c.at, c.value);
        else
            putU16(store, c.at, unsigned(c.value));
        write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
        write("GASC0101.STO", store);
        // This store comes after the damaged one, so finding its design shows that the walk over
        // the stores went on.
        write("GASC0208.STO", datavueStoreBytes({{"GA02001.ASC", octahedronAsc()}}));
        LogCapture log;
        const DatavueIndex index = load();
        EXPECT_EQ(codes(index, 1), c.listed);
        EXPECT_EQ(codes(index, 2), (std::vector<std::string> {"02.001"}));
        // One line for each damaged store, and the sound store adds none.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("GASC0101.STO"), std::string::npos) << logLines[0];
    }
}

TEST_F(DatavueIndexTest, ScanStoFileRefusesAStoreWithoutADirectory)
{
    write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
    std::vector<uint8_t> store = workedStore();
    putU32(store, 6, 374);
    write("GASC0101.STO", store);
    DatavueIndex index;
    // The index file is not read into this object, so the result tells only whether the store's
    // directory could be walked, not whether anything matched.
    index.datavueFolder = dir.path();
    LogCapture log;
    EXPECT_FALSE(scanStoFile(index, "GASC0101.STO"));
    EXPECT_FALSE(scanStoFile(index, "GASC0208.STO")); // missing
    putU32(store, 6, 308);
    write("GASC0101.STO", store);
    EXPECT_TRUE(scanStoFile(index, "GASC0101.STO"));
}

TEST_F(DatavueIndexTest, ShortNameIsSkippedAndTheWalkGoesOnByItsLength)
{
    write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
    DatavueStoreLayout layout;
    write("GASC0101.STO", datavueStoreBytes({{"A.B", octahedronAsc()}, {"GA01002W.ASC", octahedronAsc()}}, &layout));
    // The name has three characters, so its entry takes 18 + 3 = 21 bytes. Skipping it by any
    // other length would miss the entry behind it.
    EXPECT_EQ(layout.entries[1] - layout.entries[0], 21u);
    EXPECT_EQ(codes(load(), 1), (std::vector<std::string> {"01.002"}));
}

TEST_F(DatavueIndexTest, TextBeyondTheStoreFailsAndLeavesTheDesign)
{
    DatavueStoreLayout layout;
    std::vector<uint8_t> store = workedStore(&layout);
    // This field is the length of the second text. 159 + 400 = 559 is past the store's end at 379.
    putU16(store, layout.entries[1] + 4, 400);
    write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
    write("GASC0101.STO", store);
    DatavueDatabase database;
    database.reload(dir.path());
    // Scanning checks the directory but not the extent of the texts, so the design is listed and
    // the error appears only when it is loaded.
    ASSERT_TRUE(database.hasDesign(1, 1));
    Design design;
    ASSERT_TRUE(database.loadDesign(design, 1, 0, true));
    LogCapture log;
    EXPECT_FALSE(database.loadDesign(design, 1, 1, true));
    // The failed load must not leave a mixture: title, name and gear are still those of the design
    // loaded before.
    EXPECT_STREQ(design.info.title, "Octahedron test");
    EXPECT_STREQ(design.name, "01.001");
    EXPECT_EQ(design.gear, 80);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("01.002"), std::string::npos) << logLines[0];
}

// A store design asking for more cuts than any design file may is refused like an unreadable
// one: the design in hand stays as it was; one of exactly the limit loads.
TEST_F(DatavueIndexTest, StoreDesignOverTheCutLimitIsRefusedAndLeavesTheDesign)
{
    write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
    write("GASC0101.STO", workedStore());
    write("GASC0208.STO", datavueStoreBytes({{"GA01001.ASC", ascTextOfCuts(DESIGN_FILE_CUT_LIMIT + 1)},
                                             {"GA01002W.ASC", ascTextOfCuts(DESIGN_FILE_CUT_LIMIT)}}));
    DatavueDatabase database;
    database.reload(dir.path());
    // Makes sure the large texts are the ones in use; with the first store's octahedron the
    // refusal below would mean nothing.
    ASSERT_STREQ(database.index()->categories[1][0].storeFileName, "GASC0208.STO");
    Design design;
    ASSERT_TRUE(readAscBuffer(design, octahedronAsc().data(), octahedronAsc().size(), true));
    design.setName("mine");
    EXPECT_FALSE(database.loadDesign(design, 1, 0, true));
    EXPECT_STREQ(design.name, "mine");
    EXPECT_EQ(design.gear, 80);
    // The octahedron's two tiers are still there, so no part of the refused text reached the
    // design.
    EXPECT_EQ(design.tiers.size(), 2u);
    ASSERT_TRUE(database.loadDesign(design, 1, 1, true));
    EXPECT_EQ(design.gear, 96);
    EXPECT_STREQ(design.name, "01.002");
}

TEST_F(DatavueIndexTest, CutIndexKeepsItsWholeRecords)
{
    write("GASC0208.STO", datavueStoreBytes({{"GA02001.ASC", octahedronAsc()}}));
    write("GASC0101.STO", workedStore());
    std::vector<uint8_t> index = datavueIndexBytes(WORKED_RECORDS);
    // This takes the end mark at 1414 and the last byte of the fourth record. 02.001 is lost
    // although a store supplies it, while the three records before it stay.
    index.resize(1413);
    write("DLIST.DBF", index);
    LogCapture log;
    const DatavueIndex cut = load();
    EXPECT_EQ(codes(cut, 1), (std::vector<std::string> {"01.001", "01.002"}));
    EXPECT_TRUE(cut.categories[2].empty());
    EXPECT_EQ(logLines.size(), 1u);
    write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
    // The same capture covers both loads, so the line from the cut index has to go before the
    // whole one is checked.
    logLines.clear();
    EXPECT_EQ(codes(load(), 2), (std::vector<std::string> {"02.001"}));
    EXPECT_TRUE(logLines.empty()); // the end mark is no damage
}

TEST_F(DatavueIndexTest, CategoryNeedsTwoDigitsInCodeAndEntryName)
{
    write("DLIST.DBF",
          datavueIndexBytes({{"/Z.001", "Slash", "/Z001.ASC"}, {"01.001", "Octahedron test", "01001.ASC"}}));
    write("GASC0101.STO", datavueStoreBytes({{"GA/Z001.ASC", octahedronAsc()}, {"GA01001.ASC", octahedronAsc()}}));
    const DatavueIndex index = load();
    // '/' is one below '0' and 'Z' is 42 above it, so unchecked arithmetic gives -1 * 10 + 42 =
    // 32, a category that exists. A range check alone would let it through.
    EXPECT_TRUE(index.categories[32].empty()); // '/' and 'Z' read as digits would give 32
    EXPECT_EQ(codes(index, 1), (std::vector<std::string> {"01.001"}));
}

TEST_F(DatavueIndexTest, LongNameKeepsItsFirst31Characters)
{
    write("DLIST.DBF", datavueIndexBytes({{"01.001", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "01001.ASC"}}));
    write("GASC0101.STO", workedStore());
    const DatavueIndex index = load();
    ASSERT_EQ(index.categories[1].size(), 1u);
    // The title has 32 characters; 31 are kept, and the terminator takes the last place.
    EXPECT_STREQ(index.categories[1][0].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST_F(DatavueIndexTest, EmptyFolderIsNoDatabase)
{
    DatavueIndex index;
    EXPECT_FALSE(loadDatavueIndex(index));
    // loaded says that a read was tried, and the return value whether it found a database.
    EXPECT_TRUE(index.loaded);
    EXPECT_EQ(findDatavueFile("", "DLIST.DBF"), "");
    DatavueDatabase database;
    database.reload("");
    // The folder names are equal here, so the answer rests on nothing having been found.
    EXPECT_FALSE(database.isLoadedFrom("")) << "nothing found: read again at the next look";
    EXPECT_FALSE(database.hasDesign(1, 0));
}

TEST_F(DatavueIndexTest, AFolderPastTheOldPathLengthIsReadWhole)
{
    std::string folder = dir.path();
    // Each round adds 51 characters, and mkdir makes one level at a time because it does not
    // create missing parents. Single names stay short; only the whole path grows past 260.
    while (folder.size() < 260) {
        folder += "/" + std::string(50, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    }
    ASSERT_TRUE(writeBytes(folder + "/DLIST.DBF", datavueIndexBytes(WORKED_RECORDS)));
    ASSERT_TRUE(writeBytes(folder + "/GASC0101.STO", workedStore()));
    DatavueDatabase database;
    database.reload(folder);
    EXPECT_TRUE(database.isLoadedFrom(folder));
    ASSERT_TRUE(database.hasDesign(1, 1));
    Design design;
    ASSERT_TRUE(database.loadDesign(design, 1, 0, true));
    EXPECT_EQ(design.gear, 80);
}

TEST_F(DatavueIndexTest, ReloadReplacesTheIndexWholeAndOldHoldersKeepTheirs)
{
    writeWorked();
    TempDir other;
    ASSERT_TRUE(writeBytes(other.file("DLIST.DBF"), datavueIndexBytes({{"05.007", "Pear B", "05007.ASC"}})));
    ASSERT_TRUE(writeBytes(other.file("GASC0926.STO"), datavueStoreBytes({{"GA05007.ASC", gear96Asc()}})));
    DatavueDatabase database;
    database.reload(dir.path());
    // reload puts a new index in place and does not alter the old one, so a thread that still
    // holds this pointer can go on reading it.
    const std::shared_ptr<const DatavueIndex> held = database.index();
    database.reload(other.path());
    EXPECT_FALSE(database.isLoadedFrom(dir.path()));
    EXPECT_FALSE(database.hasDesign(1, 0));
    Design design;
    ASSERT_TRUE(database.loadDesign(design, 5, 0, true));
    EXPECT_EQ(design.gear, 96);
    EXPECT_EQ(codes(*held, 1).size(), 2u);
}

TEST_F(DatavueIndexTest, EveryPrefixOfAStoreReadsWithoutFault)
{
    write("DLIST.DBF", datavueIndexBytes(WORKED_RECORDS));
    const std::vector<uint8_t> store = workedStore();
    LogCapture log;
    // The lengths run from 0 to one byte short of the whole store, so the second entry is never
    // complete. The index file stays whole, which leaves the store as the only source of trouble.
    for (std::size_t n = 0; n < store.size(); ++n) {
        write("GASC0101.STO", std::vector<uint8_t>(store.begin(), store.begin() + long(n)));
        const DatavueIndex index = load();
        // The first entry ends at 349, the second at 379 (the whole file).
        EXPECT_EQ(index.categories[1].size(), n >= 349 ? 1u : 0u) << n;
    }
}

TEST(DatavueShapeNameTest, NamesTheCategories)
{
    EXPECT_STREQ(datavueShapeName(1), "Round");
    EXPECT_STREQ(datavueShapeName(3), "Marquise / Navette");
    EXPECT_STREQ(datavueShapeName(26), "Calf's Head");
    EXPECT_STREQ(datavueShapeName(46), "Coffin");
    // Numbers on either side of 1 to 46 give a fixed text and not a null pointer, so callers can
    // print the result without a check.
    EXPECT_STREQ(datavueShapeName(0), "Unknown");
    EXPECT_STREQ(datavueShapeName(47), "Unknown");
    EXPECT_STREQ(datavueShapeName(-1), "Unknown");
}

} // namespace
