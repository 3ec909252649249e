/*
 * Turns the bytes into records in one forward pass of a cursor, and offers the matching field
 * writer. The order of the calls is the format: facet list, trailer, then the optional preform
 * list, which reuses the facet reader. Each helper returns false at the first bad or absent field,
 * and the cursor remembers whether the bytes ran out, which the parser reports to its caller.
 * Results gather in a local record, so the caller's output changes only at the end.
 */
#include "core/files/GemBinary.h"

#include <cmath>
#include <cstring>

#include "core/files/FileSupport.h"

namespace lapizor_files {

namespace {

// Reads little-endian fields from a bounded buffer; every read checks the bytes left.
class GemByteReader {
public:
    GemByteReader(const std::uint8_t* data, std::size_t length) : data_(data), length_(length) { }

    // pos_ never passes length_, because it advances only after has() succeeds, so this unsigned
    // subtraction cannot wrap.
    std::size_t remaining() const { return length_ - pos_; }
    const std::uint8_t* here() const { return data_ + pos_; }
    // Whether a read failed for want of bytes (the file ends early) rather than on a value.
    bool ranOut() const { return ranOut_; }

    bool getU8(std::uint8_t& value)
    {
        if (!has(1))
            return false;
        value = data_[pos_++];
        return true;
    }
    bool getI32(std::int32_t& value)
    {
        if (!has(4))
            return false;
        std::uint32_t bits = 0;
        // Starts with the highest byte and shifts upward, so the result does not depend on the
        // host's byte order: 60 00 00 00 in hex gives 96.
        for (int i = 3; i >= 0; --i)
            bits = (bits << 8) | data_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // A finite f64; false at the end of the data or on nan/inf.
    bool getF64(double& value)
    {
        if (!has(8))
            return false;
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | data_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 8;
        std::memcpy(&value, &bits, sizeof value);
        // A nan or inf has already been consumed here and leaves ranOut_ false, so it is reported
        // as a bad value rather than as a short file.
        return std::isfinite(value);
    }
    bool getBytes(std::size_t count, std::string& out)
    {
        if (!has(count))
            return false;
        out.assign(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return true;
    }
    bool skip(std::size_t count)
    {
        if (!has(count))
            return false;
        pos_ += count;
        return true;
    }

private:
    bool has(std::size_t count)
    {
        // Compares with the bytes left instead of adding count to pos_, a sum that could overflow.
        if (remaining() >= count)
            return true;
        ranOut_ = true;
        return false;
    }

    const std::uint8_t* data_;
    std::size_t length_;
    std::size_t pos_ = 0;
    bool ranOut_ = false;
};

// The vertices of one record, up to and including the end marker 0.
bool readPoints(GemByteReader& in, std::vector<GemPoint>& points)
{
    for (;;) {
        std::int32_t marker = 0;
        if (!in.getI32(marker))
            return false;
        if (marker == 0)
            return true;
        if (marker != 1)
            return false;
        GemPoint p;
        if (!in.getF64(p.x) || !in.getF64(p.y) || !in.getF64(p.z))
            return false;
        if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate || std::fabs(p.z) > kMaxCoordinate)
            return false;
        points.push_back(p);
    }
}

// Facet records up to and including the f64 end marker.
bool readFacetList(GemByteReader& in, std::vector<GemFacetRecord>& facets)
{
    for (;;) {
        GemFacetRecord record;
        if (!in.getF64(record.nx))
            return false;
        // The end marker sits where the next nx would be, so it is tested before the range check,
        // which would refuse -99999.
        if (record.nx == kGemEndOfList)
            return true;
        if (std::fabs(record.nx) > 10)
            return false;
        std::uint8_t textLength = 0;
        if (!in.getF64(record.ny) || !in.getF64(record.nz) || !in.getI32(record.tier) || !in.getU8(textLength) ||
            !in.getBytes(textLength, record.text))
            return false;
        if (!readPoints(in, record.points))
            return false;
        facets.push_back(std::move(record));
    }
}

bool readTrailer(GemByteReader& in, GemFileData& data)
{
    if (!in.getI32(data.symmetry) || !in.getI32(data.mirror) || !in.getI32(data.gear) ||
        !in.getF64(data.refractiveIndex) || !in.skip(12))
        return false;
    for (std::string& text : data.texts) {
        std::uint8_t length = 0;
        if (!in.getU8(length) || !in.getBytes(length, text))
            return false;
    }
    return true;
}

} // namespace

bool parseGemBytes(const std::uint8_t* bytes, std::size_t length, bool readPreform, GemFileData& out, bool* endedEarly)
{
    GemByteReader in(bytes, length);
    GemFileData data;
    const auto fail = [&] {
        if (endedEarly)
            *endedEarly = in.ranOut();
        return false;
    };
    if (!readFacetList(in, data.facets) || !readTrailer(in, data))
        return fail();
    // The length test comes first because the tag bytes must exist before they are looked at. When
    // the tag does not match, leftover bytes are ignored and the parse still succeeds without a
    // preform.
    if (readPreform && in.remaining() >= 8 && in.here()[1] == 'p' && in.here()[2] == 'r' && in.here()[3] == 'e') {
        in.skip(8);
        data.hasPreform = true;
        if (!readFacetList(in, data.preform))
            return fail();
    }
    out = std::move(data);
    return true;
}

void GemByteWriter::putI32(std::int32_t value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Low byte first: 96 is stored as 60 00 00 00 in hex, the bytes getI32 turns back into 96.
    for (int i = 0; i < 4; ++i)
        bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void GemByteWriter::putF64(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void GemByteWriter::putU8(std::uint8_t value) { bytes_ += static_cast<char>(value); }

// Writes no length of its own, so for a counted text the caller puts the count first with putU8,
// which limits the text to 255 bytes.
void GemByteWriter::putBytes(const std::string& bytes) { bytes_ += bytes; }

} // namespace lapizor_files
