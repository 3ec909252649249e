#pragma once
// The DataVue design database, read only: an index file that lists every design with a code, a
// name and a category (its shape), and six store files that hold the designs as GemCad .asc text.
//
// Layouts (offsets in bytes, little-endian):
//   "DLIST.DBF"  records of 212 bytes from offset 566: code 0..7 (its first two characters are
//                the category in ASCII digits), name 8..39, file name 136..145; fields are
//                blank-padded. A trailing 0x1A end mark is normal; any other tail is a cut record.
//   "*.STO"      u32 directory offset D at 6; u16 entry count at D + 10; entries from D + 12, each
//                u32 text offset, u16 text length, 10 bytes not read, u16 name length N, N bytes
//                of name; the next entry follows the name.
// Every file is hostile: each length and offset is checked against the bytes read, a damaged file
// adds what its sound part holds and leaves one debugLog line naming it.
//
// Threads: an index is built on the UI thread and never changed once it is in use; any thread may
// read it (hold its shared pointer) and load designs from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Design;

constexpr int DATAVUE_CATEGORY_COUNT = 47; // 0..46; 0 has no shape name
constexpr int DATAVUE_STORE_COUNT = 6;
constexpr const char* DATAVUE_INDEX_FILE = "DLIST.DBF";
// In the order they are scanned: a later store wins for the same design.
extern const char* const DATAVUE_STORE_FILES[DATAVUE_STORE_COUNT];

constexpr std::size_t DATAVUE_INDEX_FIRST_RECORD = 566;
constexpr std::size_t DATAVUE_INDEX_RECORD_SIZE = 212;
constexpr std::size_t DATAVUE_STORE_ENTRY_HEADER = 18; // bytes before the entry's name

// One store directory entry as it lies in the file.
struct DatavueStoreEntry {
    uint32_t dataOffset = 0;
    uint16_t dataLength = 0;
    uint16_t nameLength = 0;
    std::string name;
};

// One design of the index. Empty store name, offset 0 and length 0 until a store supplies it.
struct DatavueIndexEntry {
    char code[9] = {};           // at most 8 characters, e.g. "01.001"
    char name[32] = {};          // at most 31
    char fileName[11] = {};      // at most 10, without its extension
    char storeFileName[32] = {}; // the store's name as found in the folder
    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;
};

using DatavueCategories = std::array<std::vector<DatavueIndexEntry>, DATAVUE_CATEGORY_COUNT>;

struct DatavueIndex {
    // Read from this folder (whole, however long); empty: no database.
    std::string datavueFolder;
    // By category, each in the order of the index file; only designs that a store supplies.
    DatavueCategories categories;
    // Set once loadDatavueIndex has run (also when nothing could be read).
    bool loaded = false;

    // Whether some category holds a design.
    bool holdsAnyDesign() const;
};

// Reads the index and the six stores of index.datavueFolder into the index, which it empties
// first. With an empty folder nothing is opened. True when the index file was read.
bool loadDatavueIndex(DatavueIndex& index);
// Scans one store into the index (its name as the folder spells it): for every sound entry the
// designs it matches take the store, offset and length. False when the store cannot be read or
// its directory lies outside it.
bool scanStoFile(DatavueIndex& index, const char* storeFileName);

// "%s/%s" of the folder and the file in it whose name equals `name` without regard to case; empty
// when the folder is empty or holds no such file.
std::string findDatavueFile(const std::string& folder, const char* name);

// Reads an entry's design text from its store and parses it into the design. False when the store
// cannot be opened, the text lies beyond its end or does not parse; the design is then unchanged.
bool readDatavueDesign(const std::string& folder, const DatavueIndexEntry& entry, Design& design, bool interactive);

// The shape of a category: "Round" for 1 … "Coffin" for 46, "Unknown" for any other number.
const char* datavueShapeName(int category);

// The index of a browser with its loaded flag and folder. The UI thread reloads it; every other
// thread answers from what is loaded. A reload builds a new index and puts it in place whole, so
// a thread that took the old one keeps reading it.
class DatavueDatabase {
public:
    DatavueDatabase();

    // Whether an index read from this folder, holding a design, is in use. A read that found
    // nothing (a database on a drive mounted later, a folder filled since) is not kept: the next
    // look reads the folder again.
    bool isLoadedFrom(const std::string& folder) const;
    // Reads the folder into a new index and puts it in use. UI thread.
    void reload(const std::string& folder);
    // The index in use; never null (empty and not loaded before the first reload).
    std::shared_ptr<const DatavueIndex> index() const;

    // Whether the loaded index holds a design at (category, index).
    bool hasDesign(unsigned category, unsigned index) const;
    // Loads that design: the title becomes the entry's name, the design's name its code.
    bool loadDesign(Design& design, unsigned category, unsigned index, bool interactive) const;

private:
    std::shared_ptr<const DatavueIndex> index_;
};
