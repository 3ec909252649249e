/*
 * Reads from the environment whether a display is set or required, and switches the process to a
 * decimal comma and back. CommaLocale touches LOCPATH only once localedef has built the locale, so
 * after a failed build restore() has nothing to undo.
 */
#include "tests/support/TestEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "tests/support/RunTool.h"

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

// localedef's output is of no use here: only whether it built the locale.
bool runLocaledef(const std::string& target)
{
    return runTool({"localedef", "-i", "de_DE", "-f", "UTF-8", target}).ok();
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
    // Set before setlocale is tried: LOCPATH has changed by now, so restore() must put it back
    // even when ok_ ends up false.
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
