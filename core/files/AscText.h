#pragma once
// The GemCad text format (.asc) below the design: splitting the input into lines, the
// lines into tokens, and the tokens into header values and tier lines. Nothing here
// touches a Design, so the parser can be tested and fuzzed on its own; AscFile.cpp cuts
// the tiers it returns into a stone.
//
// Input is untrusted: any byte sequence is accepted, every line is bounded by the input,
// numbers are converted in the C locale, and a non-finite number fails the parse.
#include <cstddef>
#include <string>
#include <vector>

namespace lapizor_files {

// Lines longer than this are split (the rest is read as a further line), except tier
// ("a") lines, which are kept whole so that no tooth is lost.
constexpr std::size_t kAscLineLimit = 1023;

// One "a" line: a tier cut at once.
struct AscTierLine {
    double angle = 0;          // the first number as written (negative: pavilion side)
    bool pavilion = false;     // written with a leading '-' (so -0.000000 is a flat bottom), or
                               // the flat culet "a 0 -d" of older files
    double depth = 0;          // absolute value of the second number
    std::vector<double> teeth; // index positions in teeth as written, in file order
    std::string name;          // the token after an 'n' item; empty when none
    std::string note;          // every token after a 'G' item, each followed by one blank
    int gear = 0;              // teeth of the gear in force when the line was read (positive)
    int gearDirection = 1;     // its "g" line's sign: 1 counts counter-clockwise, -1 clockwise
    double location = 0;       // its "g" line's index location (the tooth at the bottom)

    // The tier angle in degrees from +z: pavilion lines give the written angle + 180.
    double tierAngle() const { return pavilion ? angle + 180.0 : angle; }
    // The index angle (degrees) of a written tooth. A tooth i points at
    // 90° − 360°·(i − location)/(signed gear) in the file's frame, whose y axis is ours reversed;
    // that is the tooth direction·(i − location), taken mod gear, on our counter-clockwise
    // gear, and from the other side on the pavilion.
    double indexAngle(double tooth) const;
    std::vector<double> indexAngles() const;
};

struct AscFileData {
    int gear = 0;          // teeth of the gear after the last "g" line (or the starting gear)
    int gearDirection = 1; // that line's sign and index location (see AscTierLine)
    double location = 0;
    bool mirror = false;     // the "y" line's second item is 'y': mirror-image symmetry
    bool hasVersion = false; // a "GemCad" line was read
    bool hasSymmetry = false;
    int symmetry = 8;
    bool hasRefractiveIndex = false;
    float refractiveIndex = 1.54f;
    std::string headers[4]; // title, header1, header2, header3
    std::string footers[4]; // footer1..footer4
    std::vector<AscTierLine> tiers;
};

// Splits raw .asc bytes into lines: a carriage return or line feed ends a line, empty
// lines are dropped, a UTF-8 byte-order mark at the start is skipped. A line beginning
// with 'a' continues across a line end unless the next line begins with 'a' or 'F'.
std::vector<std::string> splitAscLines(const char* text, std::size_t length);

// Splits a line into tokens at runs of blanks and tabs.
std::vector<std::string> splitAscTokens(const std::string& line);

// Parses .asc bytes. `startGear` converts the teeth of tier lines met before any "g"
// line. Fails (false, `out` untouched) on a "GemCad" version below 4.2, a gear of 0 or
// outside kMinGear..kMaxGear, a tier line while the gear is not valid, a non-finite number
// or a depth beyond kMaxCoordinate; every other malformed line is ignored or read as 0.
bool parseAscText(const char* text, std::size_t length, int startGear, AscFileData& out);

// The text a tier line shows for one index position `tooth` on `gear` teeth: rounded to
// 0.01, 0 shown as the gear, one decimal when more than 0.05 from a whole tooth.
std::string formatAscTooth(double tooth, int gear);

} // namespace lapizor_files
