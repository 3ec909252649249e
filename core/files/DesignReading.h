#pragma once
// The steps every design reader shares: filling a private design, so that a damaged file
// never touches the design the user has, and copying the result in under the target's lock
// only when the whole read has succeeded.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Design;
struct Tier;

namespace lapizor_files {

// Runs `fill` on a fresh private design that starts from the target's gear, name and
// material name, and on success copies tiers, mesh, metrics, texts, name, index settings and
// render values into `target` under its lock, rebuilds its mesh arrays and its scratch, and
// sets its loaded flag. On failure `target` is left exactly as it was.
bool readIntoDesign(Design& target, const std::function<bool(Design&)>& fill);

// readIntoDesign over the whole content of a file: the private design is named after the
// file's title before `fill` parses the bytes. False when the file cannot be read.
bool readFileIntoDesign(Design& target, const char* path,
                        const std::function<bool(Design&, const std::vector<std::uint8_t>&)>& fill);

// The start every reader shares: loaded flag cleared, index settings 0, 8, 0, render values
// at their defaults (the material name kept), texts and ranges cleared.
void resetReaderDefaults(Design& design);

// Symmetry clamped to what the index wheel offers for the design's gear (1 .. gear / 2), and
// mirror and start index to 0 .. gear.
void clampIndexSettings(Design& design);

// Sorts every tier's facets into index order.
void sortFacetsByIndex(Design& design);

// The last step of the GemCad readers: for the design the user edits, weld vertices and sort
// facets; then centre in z, scale to a largest coordinate of 1, build the mesh and measure it.
void finishReadDesign(Design& design, bool interactive);

// The file title of a path (name without folder and extension), at most 255 characters.
std::string fileTitleOf(const std::string& path);

} // namespace lapizor_files
