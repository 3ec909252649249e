#include "tests/support/TestEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

bool displayRequired()
{
    const char* value = std::getenv("LAPIZOR_REQUIRE_DISPLAY");
    return value && std::strcmp(value, "1") == 0;
}

bool displayPresent()
{
    const char* value = std::getenv("DISPLAY");
    return value && *value;
}

namespace {

// Runs localedef with an argument vector (no shell), its output discarded.
bool runLocaledef(const std::string& target)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "localedef", i = "-i", source = "de_DE", f = "-f", charmap = "UTF-8";
    std::string output = target;
    char* argv[] = {program.data(), i.data(), source.data(), f.data(), charmap.data(), output.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "localedef", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

CommaLocale::CommaLocale()
{
    if (!runLocaledef(folder_.path() + "/de_DE.UTF-8"))
        return;
    if (const char* saved = std::getenv("LOCPATH")) {
        hadLocPath_ = true;
        savedLocPath_ = saved;
    }
    setenv("LOCPATH", folder_.path().c_str(), 1);
    active_ = true;
    ok_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

void CommaLocale::restore()
{
    if (!active_)
        return;
    std::setlocale(LC_NUMERIC, "C");
    if (hadLocPath_)
        setenv("LOCPATH", savedLocPath_.c_str(), 1);
    else
        unsetenv("LOCPATH");
    active_ = false;
}

} // namespace testing_support
