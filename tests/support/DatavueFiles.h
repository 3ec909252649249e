#pragma once
// A small generator of DataVue databases for tests and benchmarks (no real database is kept in
// the repository): index records and store files laid out byte for byte as the reader expects.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// The OCT design as .asc text (149 bytes): gear 80, R.I. 1.76, eight facets.
inline const std::string& octahedronAsc()
{
    static const std::string text = "GemCad 5.0\ng 80 0.0\ny 4 n\nI 1.760\nH Octahedron test\n"
                                    "a -45.000000 1.00000000 80 20 40 60 n P1 G Cut to centre\n"
                                    "a 45.000000 1.00000000 80 20 40 60 n C1\n";
    return text;
}

struct DatavueRecord {
    std::string code, name, fileName; // blank-padded to 8, 32 and 10 bytes
};

// "DLIST.DBF": zeros up to offset 566, the records of 212 bytes, then the 0x1A end mark.
inline std::vector<uint8_t> datavueIndexBytes(const std::vector<DatavueRecord>& records)
{
    std::vector<uint8_t> bytes(566, 0);
    for (const DatavueRecord& record : records) {
        std::vector<uint8_t> row(212, ' ');
        auto put = [&](std::size_t at, std::size_t width, const std::string& text) {
            for (std::size_t i = 0; i < width && i < text.size(); ++i)
                row[at + i] = uint8_t(text[i]);
        };
        put(0, 8, record.code);
        put(8, 32, record.name);
        put(136, 10, record.fileName);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    bytes.push_back(0x1A);
    return bytes;
}

struct DatavueStoreDesign {
    std::string entryName; // e.g. "GA01001.ASC"
    std::string text;      // the .asc text
};

// Where the generator put things in a store (byte offsets), for tests that damage it.
struct DatavueStoreLayout {
    std::size_t directory = 0;        // D, also stored at offset 6
    std::vector<std::size_t> entries; // where each entry begins
};

inline void putU16(std::vector<uint8_t>& bytes, std::size_t at, unsigned value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

inline void putU32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// A store: 6 bytes, u32 D, the texts one after another from offset 10, then at D ten zero bytes,
// the u16 count and the entries (u32 offset, u16 length, 10 zeros, u16 name length, name).
inline std::vector<uint8_t> datavueStoreBytes(const std::vector<DatavueStoreDesign>& designs,
                                              DatavueStoreLayout* layout = nullptr)
{
    std::vector<uint8_t> bytes(10, 0);
    std::vector<uint32_t> offsets;
    for (const DatavueStoreDesign& design : designs) {
        offsets.push_back(uint32_t(bytes.size()));
        bytes.insert(bytes.end(), design.text.begin(), design.text.end());
    }
    const std::size_t directory = bytes.size();
    putU32(bytes, 6, uint32_t(directory));
    bytes.resize(directory + 12, 0);
    putU16(bytes, directory + 10, unsigned(designs.size()));
    DatavueStoreLayout where;
    where.directory = directory;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const std::size_t at = bytes.size();
        where.entries.push_back(at);
        bytes.resize(at + 18, 0);
        putU32(bytes, at, offsets[i]);
        putU16(bytes, at + 4, unsigned(designs[i].text.size()));
        putU16(bytes, at + 16, unsigned(designs[i].entryName.size()));
        bytes.insert(bytes.end(), designs[i].entryName.begin(), designs[i].entryName.end());
    }
    if (layout)
        *layout = where;
    return bytes;
}

inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// The worked database in the folder: "DLIST.DBF" of 1415 bytes with 01.001, 01.002, 47.001 (no
// category) and 02.001 (no design in the stores), and "GASC0101.STO" of 379 bytes with the two
// octahedra of category 1. With the second damaged, its store text is 400 bytes long, running
// past the end of the store.
inline bool writeWorkedDatavueDatabase(const std::string& folder, bool damagedSecond)
{
    DatavueStoreLayout layout;
    std::vector<uint8_t> store =
        datavueStoreBytes({{"GA01001.ASC", octahedronAsc()}, {"GA01002W.ASC", octahedronAsc()}}, &layout);
    if (damagedSecond)
        putU16(store, layout.entries[1] + 4, 400);
    return writeBytes(folder + "/DLIST.DBF", datavueIndexBytes({{"01.001", "Octahedron test", "01001.ASC"},
                                                                {"01.002", "Second one", "NOMATCH.AS"},
                                                                {"47.001", "Bad cat", "47001.ASC"},
                                                                {"02.001", "Orphan", "02001.ASC"}})) &&
           writeBytes(folder + "/GASC0101.STO", store);
}

} // namespace testing_support
