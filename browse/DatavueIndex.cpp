/*
 * Builds an index of the designs in a DataVue folder and reads single designs out of its store
 * files. Index records are first sorted into categories; each store's directory is then matched
 * against them to fill in where the data lies, and entries without data are dropped. The matching
 * tables hold positions in the category lists, so the lists must keep their order until every
 * store is scanned. The database builds a new index aside and publishes it whole, while readers
 * work on the shared copy they fetched.
 */
#include "browse/DatavueIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"
#include "core/settings/DebugLog.h"
#include "platform/FolderListing.h"

// The order matters: a later store overwrites what an earlier one supplied, so a design in both
// GASC0101.STO and GAUPDATE.STO is read from the latter.
const char* const DATAVUE_STORE_FILES[DATAVUE_STORE_COUNT] = {
    "GASC0101.STO", "GASC0208.STO", "GASC0926.STO", "GASC2799.STO", "GAUPDATE.STO", "GASCWMF.STO",
};

namespace {

// A record's code is in bytes 0 to 7, its name in 8 to 39 and its file name in 136 to 145; its
// other bytes are not used.
constexpr std::size_t CODE_FIELD = 0, CODE_WIDTH = 8;
constexpr std::size_t NAME_FIELD = 8, NAME_WIDTH = 32;
constexpr std::size_t FILE_FIELD = 136, FILE_WIDTH = 10;
constexpr uint8_t DBF_END_MARK = 0x1A;
// Longest text made for the second matching rule ("CC." and the rest of K).
constexpr std::size_t CODE_RULE_LIMIT = 28;

// The position in the table is the category number that a code starts with, so "07" is "Square
// Emerald". Reordering the names would mislabel the designs.
const char* const SHAPE_NAMES[DATAVUE_CATEGORY_COUNT] = {
    "Unknown",
    "Round",
    "Oval",
    "Marquise / Navette",
    "Emerald",
    "Pear",
    "Rectangle",
    "Square Emerald",
    "Antique Cushion",
    "Square Antique Cushion",
    "Heart",
    "Square",
    "Baguette",
    "Cushion Triangle",
    "Triangle",
    "Old Mine",
    "Cut Corner Triangle",
    "Barrel",
    "Kite",
    "Keystone",
    "Seminavette",
    "Octogon",
    "Whistle",
    "Shield",
    "Trapeze",
    "Tapered Pentagon",
    "Calf's Head",
    "Epaulette",
    "Hexagon",
    "Lozenge",
    "Pentagon",
    "Bullet",
    "Fan",
    "Rhomboid",
    "Star",
    "Window",
    "Navette Oval",
    "Heptagon (7)",
    "Nonagon (9)",
    "Undecagon (11)",
    "Long Hexagon",
    "Long Octagon",
    "Decagon (10)",
    "Small Freeform",
    "Large Freeform",
    "Dodecagon (12)",
    "Coffin",
};

// Little-endian, whatever the machine's own order. The caller must have checked that all four
// bytes exist. Each byte is widened before its shift, so the top one cannot run into an int's sign
// bit.
uint32_t readU32(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

uint16_t readU16(const std::vector<uint8_t>& bytes, std::size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

// A blank-padded field: up to its first NUL, trailing blanks removed.
std::string fieldText(const uint8_t* field, std::size_t width)
{
    // The width bounds the search, so a field filled to its last byte needs no NUL. Leading blanks
    // stay.
    std::size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// Two ASCII digits as a category 0..46; -1 for anything else.
int categoryOf(char tens, char ones)
{
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return -1;
    const int category = (tens - '0') * 10 + (ones - '0');
    return category < DATAVUE_CATEGORY_COUNT ? category : -1;
}

// Changes only ASCII letters and ignores the locale. Both the tables and the keys looked up in
// them must pass through here, or equal names would not meet.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

DatavueIndexEntry entryFromRecord(const uint8_t* record)
{
    DatavueIndexEntry entry;
    copyText(entry.code, fieldText(record + CODE_FIELD, CODE_WIDTH));
    copyText(entry.name, fieldText(record + NAME_FIELD, NAME_WIDTH));
    std::string fileName = fieldText(record + FILE_FIELD, FILE_WIDTH);
    // Store names are matched without their extension, so it goes here too. The field may cut the
    // extension short: "01234567.A" still gives "01234567".
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos)
        fileName.resize(dot);
    copyText(entry.fileName, fileName);
    return entry;
}

void readIndexFile(DatavueIndex& index)
{
    const std::string path = findDatavueFile(index.datavueFolder, DATAVUE_INDEX_FILE);
    std::vector<uint8_t> bytes;
    if (path.empty() || !lapizor_files::readWholeFile(path, bytes))
        return;
    std::size_t at = DATAVUE_INDEX_FIRST_RECORD;
    // Steps by the fixed record size and takes only whole records; a record count in the file's
    // header is not consulted.
    for (; at + DATAVUE_INDEX_RECORD_SIZE <= bytes.size(); at += DATAVUE_INDEX_RECORD_SIZE) {
        const DatavueIndexEntry entry = entryFromRecord(bytes.data() + at);
        // An empty code passes 0 as its second character and so has no category. Records without
        // two leading digits in range are left out.
        const int category = categoryOf(entry.code[0], entry.code[0] ? entry.code[1] : 0);
        if (category >= 0)
            index.categories[category].push_back(entry);
    }
    // Zero when the file ends before the first record, where the subtraction would wrap. A single
    // end mark after the last record is the normal ending and is not logged.
    const std::size_t tail = at < bytes.size() ? bytes.size() - at : 0;
    if (tail > 1 || (tail == 1 && bytes[at] != DBF_END_MARK))
        debugLog("DataVue index %s ends in a cut record (%zu bytes); read up to it", path.c_str(), tail);
}

// The index entries of one category by lower-case file name and by lower-case code, so that a
// store of thousands of entries is matched in one pass.
struct CategoryLookup {
    // The values are positions in the category's list and hold only while that list is unchanged.
    // Several entries may share a key, and each of them is supplied.
    std::unordered_map<std::string, std::vector<std::size_t>> byFileName, byCode;
};

std::array<CategoryLookup, DATAVUE_CATEGORY_COUNT> lookupsOf(const DatavueCategories& categories)
{
    std::array<CategoryLookup, DATAVUE_CATEGORY_COUNT> lookups;
    for (int c = 0; c < DATAVUE_CATEGORY_COUNT; ++c) {
        for (std::size_t i = 0; i < categories[c].size(); ++i) {
            lookups[c].byFileName[lowerCase(categories[c][i].fileName)].push_back(i);
            lookups[c].byCode[lowerCase(categories[c][i].code)].push_back(i);
        }
    }
    return lookups;
}

// Walks the directory at D: the entries that lie wholly inside the file, in order. Sets `cut`
// when the count runs past the end.
std::vector<DatavueStoreEntry> storeEntries(const std::vector<uint8_t>& bytes, std::size_t directory, bool& cut)
{
    std::vector<DatavueStoreEntry> entries;
    // The caller has checked that the 12 bytes before the first entry are in the file, so `at`
    // starts no further than its end.
    const unsigned count = readU16(bytes, directory + 10);
    std::size_t at = directory + 12;
    cut = false;
    for (unsigned i = 0; i < count; ++i) {
        // Compares what is left rather than adding to `at`. The two checks keep `at` within the
        // file, so the subtraction cannot wrap.
        if (bytes.size() - at < DATAVUE_STORE_ENTRY_HEADER) {
            cut = true;
            break;
        }
        DatavueStoreEntry entry;
        // The data's offset and length are taken as they stand; readDatavueDesign finds out
        // whether they lie inside the file.
        entry.dataOffset = readU32(bytes, at);
        entry.dataLength = readU16(bytes, at + 4);
        entry.nameLength = readU16(bytes, at + 16);
        if (bytes.size() - at - DATAVUE_STORE_ENTRY_HEADER < entry.nameLength) {
            cut = true;
            break;
        }
        entry.name.assign(reinterpret_cast<const char*>(bytes.data() + at + DATAVUE_STORE_ENTRY_HEADER),
                          entry.nameLength);
        entries.push_back(std::move(entry));
        // The entry has been moved into the list, so its length is read from there.
        at += DATAVUE_STORE_ENTRY_HEADER + entries.back().nameLength;
    }
    return entries;
}

void supply(DatavueIndexEntry& target, const char* storeFileName, const DatavueStoreEntry& entry)
{
    copyText(target.storeFileName, storeFileName);
    target.dataOffset = entry.dataOffset;
    target.dataLength = entry.dataLength;
}

// Gives a store entry's design to the index entries it names (rule 1: the file name is K from
// its third character; rule 2, only when rule 1 matched nothing: the code is "CC.rest" of K).
void matchStoreEntry(DatavueIndex& index, const std::array<CategoryLookup, DATAVUE_CATEGORY_COUNT>& lookups,
                     const char* storeFileName, const DatavueStoreEntry& entry)
{
    // The lower limit keeps the length minus 4 from wrapping; a name of exactly 4 characters
    // leaves an empty key, which the next length check turns away.
    if (entry.name.size() < 4 || entry.name.size() > 31)
        return;
    // "GA01234W.ASC" becomes "GA01234W" and then "GA01234". Characters 2 and 3 give category 1,
    // the file name looked for is "01234", and the code tried after it is "01.234".
    std::string key = entry.name.substr(0, entry.name.size() - 4); // drop the extension
    if (!key.empty() && key.back() == 'W')
        key.pop_back();
    // The category digits are read from positions 2 and 3, so a shorter key cannot be used.
    if (key.size() < 4)
        return;
    const int category = categoryOf(key[2], key[3]);
    if (category < 0)
        return;
    std::vector<DatavueIndexEntry>& list = index.categories[category];
    const CategoryLookup& lookup = lookups[category];
    auto byFile = lookup.byFileName.find(lowerCase(key.substr(2)));
    if (byFile != lookup.byFileName.end()) {
        for (std::size_t i : byFile->second)
            supply(list[i], storeFileName, entry);
        // A file name match settles it: the code is not tried, even if it would name other
        // entries.
        return;
    }
    const std::string code = (key.substr(2, 2) + "." + key.substr(4)).substr(0, CODE_RULE_LIMIT);
    auto byCode = lookup.byCode.find(lowerCase(code));
    if (byCode != lookup.byCode.end())
        for (std::size_t i : byCode->second)
            supply(list[i], storeFileName, entry);
}

bool scanStore(DatavueIndex& index, const std::array<CategoryLookup, DATAVUE_CATEGORY_COUNT>& lookups,
               const char* storeFileName)
{
    const std::string path = findDatavueFile(index.datavueFolder, storeFileName);
    std::vector<uint8_t> bytes;
    if (path.empty() || !lapizor_files::readWholeFile(path, bytes))
        return false;
    // The first test must come first: it makes sure the offset at bytes 6 to 9 can be read and
    // that the size minus 12 does not wrap. In a file of 100 bytes the directory may start at 88
    // at the latest.
    if (bytes.size() < 12 || readU32(bytes, 6) > bytes.size() - 12) {
        debugLog("DataVue store %s has no directory inside it; skipped", path.c_str());
        return false;
    }
    bool cut = false;
    // The name found differs from the one asked for at most in case, so it has the same length and
    // is the path's last part. Asking for "GASC0101.STO" may yield "gasc0101.sto", the spelling
    // kept in the entries.
    const std::size_t found = path.size() - std::strlen(storeFileName);
    const std::string nameInFolder = path.substr(found);
    // The whole directory is walked before the first match, and entries ahead of a cut are still
    // used.
    for (const DatavueStoreEntry& entry : storeEntries(bytes, readU32(bytes, 6), cut))
        matchStoreEntry(index, lookups, nameInFolder.c_str(), entry);
    if (cut)
        debugLog("DataVue store %s: its directory runs past the end; read up to it", path.c_str());
    return true;
}

} // namespace

// Compares names without regard to case, so the files are found on case-sensitive file systems
// too. The folder is listed anew at each call and the first match wins; an empty result means not
// found.
std::string findDatavueFile(const std::string& folder, const char* name)
{
    if (folder.empty())
        return std::string();
    for (const FolderEntry& entry : listFolderEntries(folder).entries)
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return folder + "/" + entry.name;
    return std::string();
}

bool scanStoFile(DatavueIndex& index, const char* storeFileName)
{
    // Builds the tables for this one store; loadDatavueIndex builds them once for all. Entries
    // still without data stay in the index.
    return scanStore(index, lookupsOf(index.categories), storeFileName);
}

// The caller sets datavueFolder beforehand. The index counts as loaded even when no file was
// found.
bool loadDatavueIndex(DatavueIndex& index)
{
    for (std::vector<DatavueIndexEntry>& list : index.categories)
        list.clear();
    index.loaded = true;
    readIndexFile(index);
    // Taken before entries are dropped: the result tells whether the index file gave usable
    // records, not whether a store holds their designs.
    bool anyEntry = false;
    for (const std::vector<DatavueIndexEntry>& list : index.categories)
        anyEntry = anyEntry || !list.empty();
    const auto lookups = lookupsOf(index.categories);
    for (const char* store : DATAVUE_STORE_FILES)
        scanStore(index, lookups, store);
    for (std::vector<DatavueIndexEntry>& list : index.categories) {
        std::vector<DatavueIndexEntry> kept;
        for (const DatavueIndexEntry& entry : list)
            if (entry.dataOffset != 0)
                kept.push_back(entry);
        list.swap(kept);
    }
    return anyEntry;
}

// Reads only the design's own bytes, not the whole store. The store is looked up again by name, so
// one removed since the index was built makes this return false.
bool readDatavueDesign(const std::string& folder, const DatavueIndexEntry& entry, Design& design, bool interactive)
{
    const std::string path = findDatavueFile(folder, entry.storeFileName);
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<char> text(entry.dataLength);
    const bool placed = std::fseek(file, long(entry.dataOffset), SEEK_SET) == 0;
    // A failed seek counts as nothing read, so for a non-empty entry it ends in the same test as a
    // short read.
    const std::size_t got = placed ? std::fread(text.data(), 1, text.size(), file) : 0;
    std::fclose(file);
    if (got != text.size()) {
        debugLog("DataVue design %s lies beyond the end of %s", entry.code, path.c_str());
        return false;
    }
    return readAscBuffer(design, text.data(), text.size(), interactive);
}

const char* datavueShapeName(int category)
{
    // Zero, negative and too large categories all give "Unknown".
    return category > 0 && category < DATAVUE_CATEGORY_COUNT ? SHAPE_NAMES[category] : SHAPE_NAMES[0];
}

// Starts with an empty index, and reload stores only a built one, so readers need no null check.
DatavueDatabase::DatavueDatabase() : index_(std::make_shared<const DatavueIndex>()) { }

bool DatavueIndex::holdsAnyDesign() const
{
    return std::any_of(categories.begin(), categories.end(),
                       [](const std::vector<DatavueIndexEntry>& list) { return !list.empty(); });
}

bool DatavueDatabase::isLoadedFrom(const std::string& folder) const
{
    const std::shared_ptr<const DatavueIndex> current = index();
    // A folder that yielded no design does not count as loaded, although its index has the loaded
    // flag set.
    return current->loaded && current->datavueFolder == folder && current->holdsAnyDesign();
}

void DatavueDatabase::reload(const std::string& folder)
{
    auto fresh = std::make_shared<DatavueIndex>();
    fresh->datavueFolder = folder;
    loadDatavueIndex(*fresh);
    // Published only once complete. A reader that fetched the old index keeps it alive until it
    // lets go, so a reload does not pull entries from under it.
    std::atomic_store(&index_, std::shared_ptr<const DatavueIndex>(std::move(fresh)));
}

std::shared_ptr<const DatavueIndex> DatavueDatabase::index() const { return std::atomic_load(&index_); }

bool DatavueDatabase::hasDesign(unsigned category, unsigned index) const
{
    // The parameter hides the method of the same name, hence this->. The answer holds for the
    // index of this moment; loadDesign checks again because a reload may come between.
    const std::shared_ptr<const DatavueIndex> current = this->index();
    return category < unsigned(DATAVUE_CATEGORY_COUNT) && index < current->categories[category].size();
}

bool DatavueDatabase::loadDesign(Design& design, unsigned category, unsigned index, bool interactive) const
{
    // Held to the end of the call, which keeps the entry reference below valid during a reload.
    const std::shared_ptr<const DatavueIndex> current = this->index();
    if (category >= unsigned(DATAVUE_CATEGORY_COUNT) || index >= current->categories[category].size())
        return false;
    const DatavueIndexEntry& entry = current->categories[category][index];
    if (!readDatavueDesign(current->datavueFolder, entry, design, interactive))
        return false;
    // Locked only after the file has been read. The index's name and code then replace the title
    // and name the reading left; when the reading fails, this step is not reached.
    MutexGuard guard(design.lock);
    copyText(design.info.title, entry.name);
    copyText(design.name, 64, entry.code);
    return true;
}
