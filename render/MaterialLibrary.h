#pragma once
// The render panel's materials: the library file "materials.xml" read into a vector and the
// panel's "Material" list (list index = vector index), saving the panel's values as a new
// material, and matching a loaded design's render values to an entry.
//
// The panel owns one library and calls it from:
//   RenderView::loadMaterials        loadMaterials (construction)
//   RenderView::reset                resetMaterialIndex, then RenderView::selectMaterial
//   RenderView::onEvent              saveMaterial, when the soft keyboard titled
//                                    "Save material as..." closes with a text
//   selectDesignMaterial             selectDesignMaterial, then RenderView::selectMaterial
// UI thread only.
#include <string>
#include <vector>

#include "render/Material.h"

struct DesignRenderInfo;
class UIPropertyList;

class MaterialLibrary {
public:
    // `path` is the library file; by default documentsRoot + "Lapizor/materials.xml".
    explicit MaterialLibrary(std::string path = defaultMaterialsPath());

    static std::string defaultMaterialsPath();

    // Appends the file's materials to `materials` and their names to the list. A missing file,
    // one that is not XML or has no "Lapizor_materials" element is replaced by the built-in
    // library first; an existing one is kept beside it as "materials.xml.bak". A version above
    // 1100 shows the newer-version warning (NewerVersionWarningSeam) and is read all the same.
    // False when the file cannot be read even then (nothing appended).
    bool loadMaterials(UIPropertyList& list);

    // The entry a loaded design's render values select: the first material named like the
    // design's (without regard to case) whose ri, dispersion, colour, clarity and density equal
    // the design's exactly. Without one, the library is emptied, a "(from file)" entry with the
    // design's values is put first and the file read after it (index 0). The list's selection
    // is set; the index is returned for RenderView::selectMaterial.
    int selectDesignMaterial(const DesignRenderInfo& info, UIPropertyList& list);

    // Saves `values` under `name` (63 bytes kept) after the library's materials: the file is
    // rewritten in the written form and read back, and the list selects the saved material by
    // its name (the index it had would name another material once "(from file)" is dropped).
    // The panel's own values stay as they are. When the file cannot be written, false, and the
    // library, the list and its selection are left as they were.
    bool saveMaterial(const std::string& name, const Material& values, UIPropertyList& list);

    // The material RenderView::reset takes: the first named "Default", else the first named
    // "Quartz" (without regard to case); -1 when there is neither.
    int resetMaterialIndex() const;

    std::vector<Material> materials;

private:
    // Moves an unreadable library aside to "<path>.bak"; false when a file is there and stays.
    bool keepUnreadableFile() const;

    std::string path_;
};
