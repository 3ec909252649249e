/*
 * Starts xdg-open without waiting for it; true means only that the process was started.
 */
#include "platform/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "core/settings/DebugLog.h"

extern char** environ;

bool openWithDefaultHandler(const std::string& target)
{
    std::string program = "xdg-open";
    // No shell is involved, so spaces and quotes in the target need no escaping.
    std::vector<char*> argv {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        debugLog("Cannot start xdg-open for %s (error %d)", target.c_str(), error);
        return false;
    }
    // Collects the child's exit status in the background, so it does not remain a zombie.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}
