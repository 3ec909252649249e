/*
 * Runs a program with its standard output and error sent to two temporary files, waits for it to
 * end, then reads both files back into the result. Waiting before reading works because files,
 * unlike pipes, never fill up and block the child. An empty argument vector returns a result that
 * has not started.
 */
#include "tests/support/RunTool.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

// An unnamed temporary file for a child's output: files need no reader thread, however much the
// child prints.
int openCaptureFile()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lapizor-tool-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    // The name goes at once while the open descriptor keeps the data, so no file stays behind even
    // if the test crashes.
    if (fd >= 0)
        unlink(pattern.c_str());
    return fd;
}

std::string readAll(int fd)
{
    std::string text;
    // The child wrote through a duplicate that shares this file offset, so it stands after the
    // output and must go back to 0.
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0)
        return text;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

} // namespace

ToolResult runTool(const std::vector<std::string>& argv)
{
    ToolResult result;
    if (argv.empty())
        return result;
    const int outFd = openCaptureFile(), errFd = openCaptureFile();
    std::vector<std::string> copies(argv);
    std::vector<char*> pointers;
    for (std::string& arg : copies)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            // A failed exec can show up only as a child that exits with 127, so that status counts
            // as not started.
            result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    result.out = readAll(outFd);
    result.err = readAll(errFd);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    return result;
}

} // namespace testing_support
