/*
 * Turns .asc bytes into an AscFileData in stages: bytes to lines, lines to tokens, and each line
 * to a value chosen by its first token. The order of lines matters, because a "g" line sets the
 * gear state that every following tier line copies into itself. Those copies let indexAngle
 * convert a tooth later without the file's state. formatAscTooth serves the opposite direction,
 * giving the writer the text of a tooth.
 */
#include "core/files/AscText.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/files/FileSupport.h"

namespace lapizor_files {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// atof semantics: what does not convert reads as 0.
double numberOf(const std::string& token)
{
    double value = 0;
    parseDouble(token.c_str(), value);
    return value;
}

// Text of an "H" or "F" line: every token after the first, each followed by one blank.
std::string headerText(const std::vector<std::string>& tokens)
{
    std::string text;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        text += tokens[i];
        text += ' ';
    }
    // The cap counts the blank that follows the last token.
    if (text.size() > 255)
        text.resize(255);
    return text;
}

bool gearIsValid(int gear) { return gear >= kMinGear && gear <= kMaxGear; }

// Reads the items of an "a" line. False when a number is not finite.
bool parseTierLine(const std::vector<std::string>& tokens, const AscFileData& gear, AscTierLine& tier)
{
    // Copied now, because a later "g" line changes the shared gear but must not move teeth already
    // read.
    tier.gear = gear.gear;
    tier.gearDirection = gear.gearDirection;
    tier.location = gear.location;
    double writtenDepth = 0;
    if (tokens.size() > 1) {
        tier.angle = numberOf(tokens[1]);
        // The text is tested as well as the number, since "-0.000000" converts to a zero that is
        // not below 0.
        tier.pavilion = tokens[1][0] == '-' || tier.angle < 0;
    }
    if (tokens.size() > 2)
        writtenDepth = numberOf(tokens[2]);
    // Older files write the flat culet as a table at a negative distance: the bottom plane.
    if (!tier.pavilion && tier.angle == 0 && writtenDepth < 0)
        tier.pavilion = true;
    // The sign was needed only for the culet test above: "a 0 -0.5" becomes a pavilion tier at
    // depth 0.5 with tier angle 180.
    tier.depth = std::fabs(writtenDepth);
    if (!std::isfinite(tier.angle) || !std::isfinite(tier.depth) || tier.depth > kMaxCoordinate)
        return false;
    // Only an item's first character selects its kind. A 'G' item takes the rest of the line, so a
    // name or tooth written after it becomes note text.
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token[0] == 'n') {
            if (i + 1 < tokens.size())
                tier.name = tokens[++i];
        } else if (token[0] == 'G') {
            for (++i; i < tokens.size(); ++i) {
                tier.note += tokens[i];
                tier.note += ' ';
            }
        } else {
            double tooth = numberOf(token);
            if (!std::isfinite(tooth))
                return false;
            tier.teeth.push_back(tooth);
        }
    }
    return true;
}

} // namespace

std::vector<std::string> splitAscLines(const char* text, std::size_t length)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    // The length is tested first, so that a shorter input is not read past its end.
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        i = 3;
    std::string line;
    // Dropping empty lines also handles CR LF: the CR ends the line and the LF then ends an empty
    // one.
    auto endLine = [&]() {
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    while (i < length) {
        char c = text[i++];
        bool tierLine = !line.empty() && line[0] == 'a';
        if (isLineEnd(c)) {
            if (!tierLine) {
                endLine();
                continue;
            }
            // A tier line may go on on the next line: skip one more line-end character,
            // then end the line only before another tier line or a footer.
            if (i < length && isLineEnd(text[i]))
                ++i;
            // "a 45 0.5 96", CR LF, " 12 24" becomes one tier line with teeth 96, 12 and 24,
            // because the character after the line end is a blank.
            if (i >= length || text[i] == 'a' || text[i] == 'F')
                endLine();
            continue;
        }
        // Tested before the character is added, so a line of another kind never grows past the
        // limit.
        if (!tierLine && line.size() >= kAscLineLimit)
            endLine();
        line += c;
    }
    // Keeps a last line that has no line end; after a finished line this adds nothing.
    endLine();
    return lines;
}

std::vector<std::string> splitAscTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // The test fails only at trailing blanks, so no token is ever empty; the parser relies on
        // this when it reads a token's first character.
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool parseAscText(const char* text, std::size_t length, int startGear, AscFileData& out)
{
    AscFileData data;
    data.gear = startGear;
    int headerCount = 0, footerCount = 0;
    for (const std::string& line : splitAscLines(text, length)) {
        std::vector<std::string> tokens = splitAscTokens(line);
        if (tokens.empty())
            continue;
        const std::string& kind = tokens[0];
        if (kind == "GemCad") {
            float version = tokens.size() > 1 ? static_cast<float>(numberOf(tokens[1])) : 0.0f;
            // Written as a negation so that a NaN version fails too; a missing version counts as 0
            // and also fails.
            if (!(version >= 4.2f))
                return false;
            data.hasVersion = true;
        } else if (kind == "g") {
            int gear = 0;
            if (tokens.size() > 1)
                parseInt(tokens[1].c_str(), gear);
            // INT_MIN has no positive counterpart in an int, so it must be refused before
            // std::abs.
            if (gear == INT_MIN)
                return false;
            const double location = tokens.size() > 2 ? numberOf(tokens[2]) : 0.0;
            if (!std::isfinite(location))
                return false;
            data.gearDirection = gear < 0 ? -1 : 1;
            gear = std::abs(gear);
            if (!gearIsValid(gear))
                return false;
            data.gear = gear;
            // Drops whole turns and keeps the sign: location 100 on 96 teeth becomes 4. The gear
            // is already known to be valid, so the divisor is not 0.
            data.location = std::fmod(location, gear);
        } else if (kind == "y") {
            int symmetry = 0;
            if (tokens.size() > 1)
                parseInt(tokens[1].c_str(), symmetry);
            data.hasSymmetry = true;
            data.symmetry = symmetry;
            data.mirror = tokens.size() > 2 && (tokens[2][0] == 'y' || tokens[2][0] == 'Y');
        } else if (kind == "I") {
            double index = tokens.size() > 1 ? numberOf(tokens[1]) : 0.0;
            if (!std::isfinite(index))
                return false;
            data.hasRefractiveIndex = true;
            data.refractiveIndex = static_cast<float>(index);
            // Checked again after narrowing: 1e300 is finite as a double but too large for a
            // float.
            if (!std::isfinite(data.refractiveIndex))
                return false;
        } else if (kind == "H") {
            // Slots fill in file order, and a bare "H" still uses one up, so later texts keep
            // their places. Lines after the fourth are dropped.
            if (headerCount < 4)
                data.headers[headerCount++] = headerText(tokens);
        } else if (kind == "F") {
            if (footerCount < 4)
                data.footers[footerCount++] = headerText(tokens);
        } else if (kind == "a") {
            // A "g" line's gear was checked when read, so this catches a bad starting gear, which
            // indexAngle would later divide by.
            if (!gearIsValid(data.gear))
                return false;
            AscTierLine tier;
            if (!parseTierLine(tokens, data, tier))
                return false;
            data.tiers.push_back(std::move(tier));
        }
    }
    out = std::move(data);
    return true;
}

double AscTierLine::indexAngle(double tooth) const
{
    // Reduced mod gear first, so that no written tooth, however large, loses the angle's digits.
    const double onOurGear = std::fmod(gearDirection * (tooth - location), gear);
    // On 96 teeth, counter-clockwise with location 0, tooth 24 gives 90°, or 270° on the pavilion.
    // The result is not brought into 0 to 360: a clockwise gear gives -90° for the same tooth, and
    // pavilion tooth 0 gives 360°.
    return (pavilion ? gear - onOurGear : onOurGear) * 360.0 / gear;
}

// Keeps file order and duplicates, one angle for each tooth.
std::vector<double> AscTierLine::indexAngles() const
{
    std::vector<double> angles;
    angles.reserve(teeth.size());
    for (double tooth : teeth)
        angles.push_back(indexAngle(tooth));
    return angles;
}

std::string formatAscTooth(double tooth, int gear)
{
    double shown = std::floor(tooth * 100.0 + 0.5) / 100.0;
    if (shown == 0)
        shown = gear;
    // Measured on the unrounded tooth: 12.04 prints as "12" and 12.3 as "12.3". On 96 teeth, 0.004
    // rounds to 0 and prints as "96".
    double offWhole = std::fabs(tooth - std::floor(tooth + 0.5));
    return offWhole > 0.05 ? formatText("%.01f", shown) : formatText("%.0f", shown);
}

} // namespace lapizor_files
