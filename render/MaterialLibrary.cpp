/*
 * Keeps a vector of materials and a UI list in step, index for index, with a file as their lasting
 * form. Loading appends to both, so the methods that reload empty both first. Saving goes out to
 * the file and comes back through loadMaterials, so memory then holds the rounded values of the
 * text. An unusable file is moved aside and replaced by the built-in library before anything is
 * appended.
 */
#include "render/MaterialLibrary.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/files/DesignFileSeams.h"
#include "core/model/AtomicFile.h"
#include "core/model/Design.h"
#include "core/model/Seam.h"
#include "platform/DocumentsRoot.h"
#include "platform/PathKind.h"
#include "ui/UIPropertyList.h"

namespace {

// A library of thousands of materials is far below this; a larger file is not read.
constexpr std::streamoff MAX_MATERIALS_FILE_BYTES = 16 * 1024 * 1024;

// The whole file, or false when it is missing, unreadable or too large.
bool readWholeFile(const std::string& path, std::string& out)
{
    // Only a regular file is opened: a FIFO would wait for a writer for ever.
    if (pathKind(path) != PathKind::FILE)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure, hence the test for a negative size before the conversion to
    // size_t.
    if (size < 0 || size > MAX_MATERIALS_FILE_BYTES)
        return false;
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !file.read(&bytes[0], size))
        return false;
    out = std::move(bytes);
    return true;
}

bool readLibrary(const std::string& path, std::vector<Material>& out, unsigned& version)
{
    std::string text;
    return readWholeFile(path, text) && parseMaterialsText(text.data(), text.size(), out, version);
}

// The values are compared without tolerance, so a design with ri 1.546 does not match an entry
// that was written and read back as 1.55.
bool sameValues(const Material& m, const DesignRenderInfo& info)
{
    return m.color[0] == info.color[0] && m.color[1] == info.color[1] && m.color[2] == info.color[2] &&
           m.clarity == info.clarity && m.density == info.density && m.dispersion == info.dispersion &&
           m.refractiveIndex == info.refractiveIndex;
}

} // namespace

MaterialLibrary::MaterialLibrary(std::string path) : path_(std::move(path)) { }

std::string MaterialLibrary::defaultMaterialsPath() { return documentsPath("materials.xml"); }

bool MaterialLibrary::keepUnreadableFile() const
{
    int error = 0;
    // Only ENOENT shows that there is nothing to keep. After any other error a file may still be
    // there, and loadMaterials then writes nothing.
    if (pathKind(path_, false, &error) == PathKind::NONE)
        return error == ENOENT;
    // The rename replaces an earlier ".bak", so one backup exists at a time.
    return std::rename(path_.c_str(), (path_ + ".bak").c_str()) == 0;
}

bool MaterialLibrary::loadMaterials(UIPropertyList& list)
{
    std::vector<Material> read;
    unsigned version = 0;
    if (!readLibrary(path_, read, version)) {
        // The user's file is never overwritten: it is moved aside first, or nothing is written.
        if (!keepUnreadableFile() || !replaceFileAtomically(path_, builtinMaterialsText()))
            return false;
        read.clear();
        if (!readLibrary(path_, read, version))
            return false;
    }
    if (version > MATERIALS_FILE_VERSION)
        seam<NewerVersionWarningSeam>().showNewerVersionWarning();
    for (Material& material : read) {
        // The list takes the name first, because the move below leaves the material's string
        // unspecified.
        list.addEntry(material.name.c_str());
        materials.push_back(std::move(material));
    }
    return true;
}

int MaterialLibrary::selectDesignMaterial(const DesignRenderInfo& info, UIPropertyList& list)
{
    int index = -1;
    for (size_t i = 0; i < materials.size() && index < 0; ++i)
        if (strcasecmp(materials[i].name.c_str(), info.material) == 0 && sameValues(materials[i], info))
            index = static_cast<int>(i);
    if (index < 0) {
        Material fromFile;
        fromFile.name = FROM_FILE_MATERIAL_NAME;
        fromFile.refractiveIndex = info.refractiveIndex;
        fromFile.dispersion = info.dispersion;
        for (int c = 0; c < 3; ++c)
            fromFile.color[c] = info.color[c];
        fromFile.color[3] = 1;
        fromFile.clarity = info.clarity;
        fromFile.density = info.density;
        // Emptying both also drops an earlier "(from file)" entry, so these do not pile up. The
        // new entry has to go in before loadMaterials appends the file's, as index 0 is returned
        // for it; it stands even if that load fails.
        materials.clear();
        list.entries.clear();
        materials.push_back(fromFile);
        list.addEntry(fromFile.name.c_str());
        loadMaterials(list);
        index = 0;
    }
    list.selectedIndex = index;
    return index;
}

bool MaterialLibrary::saveMaterial(const std::string& name, const Material& values, UIPropertyList& list)
{
    Material saved = values;
    saved.name = name.substr(0, MATERIAL_NAME_LIMIT);
    std::vector<Material> library = materials;
    library.push_back(saved);
    if (!replaceFileAtomically(path_, materialsFileText(library)))
        return false;

    // With "(from file)", A and B in memory, saving C writes A, B and C, so C comes back at index
    // 2 and not 3. Hence the search by name below.
    materials.clear();
    list.entries.clear();
    loadMaterials(list);
    // The saved material is the last of its name: the file ends with it.
    for (size_t i = materials.size(); i-- > 0;)
        if (materials[i].name == saved.name) {
            list.selectedIndex = static_cast<int>(i);
            return true;
        }
    if (list.selectedIndex >= static_cast<int>(list.entries.size()))
        list.selectedIndex = 0;
    return true;
}

int MaterialLibrary::resetMaterialIndex() const
{
    // The names form the outer loop, so "Default" wins wherever it stands: with "Quartz" at 0 and
    // "default" at 5 the result is 5.
    for (const char* name : {"Default", "Quartz"})
        for (size_t i = 0; i < materials.size(); ++i)
            if (strcasecmp(materials[i].name.c_str(), name) == 0)
                return static_cast<int>(i);
    return -1;
}
