/*
 * Finds the reason by elimination: first whether the path can be read and holds bytes, then
 * whether the parser chosen by the name's ending accepts them, and last how many cuts they ask
 * for. No answer means success, so the result makes sense only after a load was refused.
 * designFileProblemText turns the answer, with the system error if there is one, into a sentence.
 */
#include "core/files/DesignFileProblem.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/files/AscText.h"
#include "core/files/FileSupport.h"
#include "core/files/GemBinary.h"
#include "core/files/LpzXml.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/StringUtil.h"

namespace {

using namespace lapizor_files;

// 4096 as "4,096".
std::string groupedThousands(std::size_t value)
{
    std::string digits = formatText("%zu", value);
    // Works from the right, so an inserted comma never shifts a position still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

DesignFileProblem cutsProblem(std::size_t cuts)
{
    return designFileCutsAllowed(cuts) ? DesignFileProblem::NOT_DESIGN : DesignFileProblem::TOO_MANY_CUTS;
}

DesignFileProblem gemProblem(const std::vector<std::uint8_t>& bytes)
{
    GemFileData data;
    bool endedEarly = false;
    if (!parseGemBytes(bytes.data(), bytes.size(), true, data, &endedEarly))
        return endedEarly ? DesignFileProblem::ENDS_EARLY : DesignFileProblem::NOT_DESIGN;
    // Facets and preform planes count together against the one limit.
    return cutsProblem(data.facets.size() + data.preform.size());
}

DesignFileProblem ascProblem(const std::vector<std::uint8_t>& bytes)
{
    AscFileData data;
    // The teeth are only counted here, not turned into angles, so the starting gear serves just to
    // let tier lines before any "g" line parse.
    if (!parseAscText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 96, data))
        return DesignFileProblem::NOT_DESIGN;
    // One cut per tooth, as the .asc reader counts: lines of 8 and 16 teeth make 24.
    std::size_t cuts = 0;
    for (const AscTierLine& line : data.tiers)
        cuts += line.teeth.size();
    return cutsProblem(cuts);
}

DesignFileProblem lpzProblem(const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    LpzFileData data;
    if (!parseLpzText(text.data(), text.size(), data)) {
        // The root opened but never closed: the writer was stopped, or the copy is half.
        const bool opened = text.find("<Lapizor") != std::string::npos;
        // With both tags present the fault lies inside the document, so the file does not count as
        // cut short.
        return opened && text.find("</Lapizor>") == std::string::npos ? DesignFileProblem::ENDS_EARLY
                                                                      : DesignFileProblem::NOT_DESIGN;
    }
    std::size_t cuts = 0;
    for (const LpzTier& tier : data.tiers)
        cuts += tier.facets.size();
    return cutsProblem(cuts);
}

} // namespace

DesignFileProblem findDesignFileProblem(const std::string& path, int* systemError)
{
    // Set first, so that the returns below that are not read failures leave 0.
    if (systemError)
        *systemError = 0;
    std::vector<std::uint8_t> bytes;
    // The status's error is the system's own (errno's value), as the read's is.
    std::error_code statusError;
    const bool folder = std::filesystem::is_directory(std::filesystem::status(path, statusError));
    // Successful calls need not reset errno, so an older value could otherwise be reported as this
    // read's error.
    errno = 0;
    if (statusError || folder || !readWholeFile(path, bytes)) {
        // A status error comes first, then the folder, because in both cases the read was never
        // tried and errno says nothing about it.
        if (systemError)
            *systemError = statusError ? statusError.value() : folder ? EISDIR : errno;
        return DesignFileProblem::CANNOT_READ;
    }
    if (bytes.empty())
        return DesignFileProblem::EMPTY;
    // The name's ending alone picks the parser, so a binary design renamed to .asc is judged as
    // text.
    if (endsWithNoCase(path, ".gem"))
        return gemProblem(bytes);
    if (endsWithNoCase(path, ".asc"))
        return ascProblem(bytes);
    if (endsWithNoCase(path, ".lpz"))
        return lpzProblem(bytes);
    return DesignFileProblem::NOT_DESIGN;
}

std::string designFileProblemText(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string name = "\"" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "\"";
    int error = 0;
    switch (findDesignFileProblem(path, &error)) {
    case DesignFileProblem::CANNOT_READ:
        // An error of 0 means no cause is known, and the sentence then ends without one.
        return name + " cannot be read" + (error ? std::string(": ") + std::strerror(error) : std::string()) + ".";
    case DesignFileProblem::EMPTY: return name + " is empty.";
    case DesignFileProblem::ENDS_EARLY: return name + " ends early: it is not a whole design file.";
    case DesignFileProblem::TOO_MANY_CUTS:
        return name + " asks for more than " + groupedThousands(DESIGN_FILE_CUT_LIMIT) + " cuts.";
    case DesignFileProblem::NOT_DESIGN: break;
    }
    return name + " is not a design file.";
}
