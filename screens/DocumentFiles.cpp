/*
 * Picks a writer from a path's ending, forms document names and dates, and loads designs with an
 * attempt to close an open solid. Writers return ints, which designWriteSucceeded reduces to yes
 * or no. A load reads the file first and then repairs the same design.
 */
#include "screens/DocumentFiles.h"

#include <strings.h>

#include <cstring>

#include "core/files/GemcadFiles.h"
#include "core/files/LpzFile.h"
#include "core/files/MeshExport.h"
#include "core/model/Design.h"

bool pathEndsWith(const std::string& path, const char* extension)
{
    const std::size_t n = std::strlen(extension);
    // The length is tested first, or the subtraction would point before the start of a short path.
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

int exportDesign(const char* path)
{
    // A null path becomes empty text, which matches no ending, so no writer receives null.
    const std::string p = path ? path : "";
    if (pathEndsWith(p, ".gem"))
        return writeGemFile(path);
    if (pathEndsWith(p, ".asc"))
        return writeAscFile(path);
    if (pathEndsWith(p, ".obj"))
        return exportObj(path);
    if (pathEndsWith(p, ".stl"))
        return exportStl(path);
    if (pathEndsWith(p, ".dxf"))
        return exportDxf(path);
    return EXPORT_UNKNOWN_ENDING;
}

bool designWriteSucceeded(int result)
{
    return result != EXPORT_UNKNOWN_ENDING && (result & FILE_WRITE_FAILED) == 0 && result != FILE_WRITE_NOTHING;
}

std::string designFileName(const char* designName, const char* extension)
{
    const std::string base = designName && designName[0] ? designName : "Untitled";
    return base + "." + extension;
}

std::string lpzSavePath(const std::string& chosen) { return pathEndsWith(chosen, ".lpz") ? chosen : chosen + ".lpz"; }

std::string monthYearText(const std::tm& date)
{
    static const char* const MONTHS[12] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    // A month outside 0 to 11 falls back to January. tm_year counts from 1900, so 124 gives 2024.
    const int month = date.tm_mon >= 0 && date.tm_mon < 12 ? date.tm_mon : 0;
    return std::string(MONTHS[month]) + " " + std::to_string(date.tm_year + 1900);
}

namespace {

std::time_t fixedDocumentTime = 0;

} // namespace

void setDocumentTimeForTests(std::time_t moment) { fixedDocumentTime = moment; }

std::string currentMonthYearText()
{
    const std::time_t now = fixedDocumentTime ? fixedDocumentTime : std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return monthYearText(local);
}

namespace {

int facetSum(const DesignMetrics& m) { return m.pavilionFacetCount + m.girdleFacetCount + m.crownFacetCount; }

} // namespace

void repairOpenSolid(Design& design)
{
    if (design.isClosedLocked())
        return;
    // The rebuild works on a copy, so a failed attempt leaves the design as loaded. The two locks
    // are never held together.
    Design copy(design);
    bool closed = false;
    {
        MutexGuard guard(copy.lock);
        copy.rebuildFromCuts(true);
        closed = copy.isClosed();
    }
    int loadedFacets = 0;
    {
        MutexGuard guard(design.lock);
        loadedFacets = facetSum(design.metrics);
    }
    if (!closed || facetSum(copy.metrics) != loadedFacets)
        return;
    MutexGuard guard(design.lock);
    design.copyFrom(copy);
    // The mesh is rebuilt under the same lock, so no holder of it meets the new solid with the old
    // mesh.
    design.buildMesh();
}

bool loadDesignRepairingSolid(Design& design, const char* path)
{
    if (!path || !loadDesignFile(design, path, true))
        return false;
    // A solid that stays open is still a successful load.
    repairOpenSolid(design);
    return true;
}
