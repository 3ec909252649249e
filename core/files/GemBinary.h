#pragma once
// The GemCad binary format (.gem) below the design: a bounded little-endian reader that
// turns the bytes into facet records, the trailer and the optional preform block, and the
// matching byte writer. Nothing here touches a Design, so it can be tested and fuzzed on
// its own; GemFile.cpp turns the records into tiers.
//
// Layout (little-endian, no header):
//   facet record*   f64 nx, f64 ny (sign reversed), f64 nz, i32 tier, u8 L, L text bytes
//                   (name, tab, note), then (i32 1, f64 x, f64 y, f64 z)* and i32 0
//   end of list     f64 -99999 in place of nx
//   trailer         i32 symmetry, i32 mirror, i32 gear, f64 refractive index, 12 reserved
//                   bytes, 8 x (u8 length, bytes): title, header1..3, footer1..4
//   preform block   optional: 8 bytes whose 2nd..4th are "pre", then facet records until
//                   f64 -99999
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lapizor_files {

// The f64 that ends a list of facet records.
constexpr double kGemEndOfList = -99999.0;

struct GemPoint {
    double x = 0, y = 0, z = 0;
};

// One facet record exactly as stored (no axis flip, no scaling).
struct GemFacetRecord {
    double nx = 0, ny = 0, nz = 0;
    std::int32_t tier = 0;
    std::string text; // the L text bytes
    std::vector<GemPoint> points;
};

struct GemFileData {
    std::vector<GemFacetRecord> facets;
    std::int32_t symmetry = 0;
    std::int32_t mirror = 0;
    std::int32_t gear = 0;
    double refractiveIndex = 0;
    std::string texts[8]; // title, header1, header2, header3, footer1..footer4
    bool hasPreform = false;
    std::vector<GemFacetRecord> preform;
};

// Parses .gem bytes. Fails (false, `out` untouched) when the data ends anywhere before the
// trailer's last text (a list, a record or the trailer cut short), when a record's |nx|
// exceeds 10, when any number is not finite, when a coordinate exceeds kMaxCoordinate, or on
// a vertex marker other than 0 or 1. The preform block is read only when `readPreform` is
// set; a block cut short fails too. On failure `endedEarly`, when given, tells whether the data
// ran out (a file cut short) rather than holding a value no design has.
bool parseGemBytes(const std::uint8_t* data, std::size_t length, bool readPreform, GemFileData& out,
                   bool* endedEarly = nullptr);

// Little-endian field writer.
class GemByteWriter {
public:
    void putI32(std::int32_t value);
    void putF64(double value);
    void putU8(std::uint8_t value);
    void putBytes(const std::string& bytes);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace lapizor_files
