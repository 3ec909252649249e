#pragma once
// What a test needs of the machine it runs on: a display, a locale with a decimal comma.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"

namespace testing_support {

// Whether this run must have a display: scripts/test.sh sets LAPIZOR_REQUIRE_DISPLAY=1 (and
// starts Xvfb), so that a test that needs a display fails there rather than skipping.
bool displayRequired();

// Whether a display is set (DISPLAY).
bool displayPresent();

// Leaves a test that needs a display and has none: a failure when one is required, else a skip
// with the reason.
#define LAPIZOR_LEAVE_WITHOUT_DISPLAY(reason)                                                                          \
    do {                                                                                                               \
        if (testing_support::displayRequired())                                                                        \
            GTEST_FAIL() << (reason) << " (a display is required)";                                                    \
        else                                                                                                           \
            GTEST_SKIP() << (reason);                                                                                  \
    } while (0)

// A German locale (decimal comma) compiled by localedef into a private folder and made the
// numeric locale while the object lives (LOCPATH points at the folder). ok() is false when
// localedef cannot build it here; restore() (also run by the destructor) puts back the "C"
// numeric locale and LOCPATH.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale() { restore(); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return ok_; }
    void restore();

private:
    TempDir folder_;
    std::string savedLocPath_;
    bool hadLocPath_ = false;
    bool ok_ = false;
    bool active_ = false;
};

// Sets or removes an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        hadValue_ = old != nullptr;
        if (old)
            saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadValue_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool hadValue_ = false;
    std::string saved_;
};

} // namespace testing_support
