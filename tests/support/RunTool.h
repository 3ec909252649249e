#pragma once
// Runs an outside tool (ImageMagick, gifsicle, ...) with an argument vector, never a shell, and
// collects what it printed.
#include <string>
#include <vector>

namespace testing_support {

struct ToolResult {
    bool started = false; // false when the program could not be run (not installed)
    int exitStatus = -1;  // the exit status, or -1 when it died of a signal
    std::string out, err;
    bool ok() const { return started && exitStatus == 0; }
};

// argv[0] is looked up in PATH.
ToolResult runTool(const std::vector<std::string>& argv);

} // namespace testing_support
