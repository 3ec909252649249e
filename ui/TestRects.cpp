/*
 * Gathers a frame's rectangles as lines of text and, at the flush, compares them with the text
 * last written, so an unchanged frame opens no file. The comparison is of the whole text, so the
 * same rectangles added in another order count as a change.
 */
#include "ui/TestRects.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string& collecting()
{
    static std::string text;
    return text;
}

std::string& written()
{
    static std::string text;
    return text;
}

const char* rectsFile()
{
    const char* path = std::getenv(TEST_RECTS_ENV_NAME);
    return path && path[0] ? path : nullptr;
}

} // namespace

bool testRectsEnabled() { return rectsFile() != nullptr; }

void addTestRect(float x1, float y1, float x2, float y2, const std::string& label)
{
    if (!testRectsEnabled())
        return;
    char line[96];
    std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f ", double(x1), double(y1), double(x2), double(y2));
    collecting() += line + label + "\n";
}

void flushTestRects()
{
    if (!testRectsEnabled())
        return;
    if (collecting() != written()) {
        // A reader never sees half a frame: the lines go to a temporary file that replaces the old.
        const std::string temporary = std::string(rectsFile()) + ".tmp";
        if (std::FILE* f = std::fopen(temporary.c_str(), "wb")) {
            const bool ok = std::fwrite(collecting().data(), 1, collecting().size(), f) == collecting().size();
            // The frame counts as written only once the close and the rename succeed too; after a
            // failure the old text stays, so the next differing frame tries again.
            if (std::fclose(f) == 0 && ok && std::rename(temporary.c_str(), rectsFile()) == 0)
                written() = collecting();
        }
    }
    collecting().clear();
}

const std::string& lastTestRectsText() { return written(); }
