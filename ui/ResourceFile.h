#pragma once
// Reading the UI resources ("controls.tga", "frosted.tga", "uitext.fnt", "uitext_0.tga").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Zero bytes kept after the content, so that readers scanning for a terminating zero
// (the font description's block loop) always stop inside the buffer.
constexpr size_t RESOURCE_PADDING = 32;
// A resource larger than this is refused rather than read whole into memory.
constexpr size_t RESOURCE_MAX_BYTES = 64u * 1024u * 1024u;

struct ResourceBytes {
    std::vector<uint8_t> bytes; // the content followed by RESOURCE_PADDING zero bytes
    size_t length = 0;          // the content's length, without the padding
    const uint8_t* data() const { return bytes.data(); }
};

// The folder the resources are read from, ending in '/': "../res/drawable/" relative to the
// current directory (the executable's folder) unless set otherwise (tests point it elsewhere).
const std::string& resourceFolder();
void setResourceFolder(const std::string& folder);

// Reads "<resourceFolder><name>.<extension>" whole; none when it cannot be opened or read, or
// when it is larger than RESOURCE_MAX_BYTES.
std::optional<ResourceBytes> readResourceFile(const std::string& name, const std::string& extension);
