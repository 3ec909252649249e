/*
 * Finds the folders tests read from and makes the temporary ones they write to. Paths are looked
 * up at every call, and an environment variable wins over the compiled-in folder. fixturesDir()
 * builds on sourceDir(), so LAPIZOR_SOURCE moves the samples too unless LAPIZOR_FIXTURES is set.
 */
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

std::string envOr(const char* name, const std::string& fallback)
{
    // A variable set to an empty string still counts as set and hides the fallback.
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

std::string makeTempDir()
{
    // mkdtemp overwrites the six X in place, so afterwards this string is the path of the new
    // folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "lapizor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void restoreEnv(const char* name, const std::string& saved)
{
    if (saved.empty())
        unsetenv(name);
    else
        setenv(name, saved.c_str(), 1);
}

} // namespace

// The build also compiles the two trees in, for test binaries run by hand without the variables.
#ifndef LAPIZOR_SOURCE_DIR
#define LAPIZOR_SOURCE_DIR "."
#endif
#ifndef LAPIZOR_BINARY_DIR
#define LAPIZOR_BINARY_DIR "."
#endif
std::string sourceDir() { return envOr("LAPIZOR_SOURCE", LAPIZOR_SOURCE_DIR); }
std::string binaryDir() { return envOr("LAPIZOR_BINARY", LAPIZOR_BINARY_DIR); }

std::string fixturesDir() { return envOr("LAPIZOR_FIXTURES", sourceDir() + "/tests/files/samples"); }

std::string fixturePath(const std::string& relative) { return fixturesDir() + "/" + relative; }

// The old values are read in the initialiser list, before the body overwrites the variables.
TempHome::TempHome()
    : path_(makeTempDir()), savedHome_(envOr("HOME", "")), savedConfig_(envOr("XDG_CONFIG_HOME", "")),
      savedData_(envOr("XDG_DATA_HOME", "")), savedCache_(envOr("XDG_CACHE_HOME", ""))
{
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
}

TempHome::~TempHome()
{
    restoreEnv("HOME", savedHome_);
    restoreEnv("XDG_CONFIG_HOME", savedConfig_);
    restoreEnv("XDG_DATA_HOME", savedData_);
    restoreEnv("XDG_CACHE_HOME", savedCache_);
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TempDir::TempDir() : path_(makeTempDir()) { }

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testing_support
