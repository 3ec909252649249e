// The environment ctest gives every discovered test: LAPIZOR_TEST_ENVIRONMENT names, comma
// separated, the variables the build listed for the tests (cmake/LapizorHelpers.cmake), and each
// of them must arrive, not only the first. A binary run by hand has no such list to check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

TEST(TestEnvironment, EveryVariableTheBuildListsReachesTheTest)
{
    const char* list = std::getenv("LAPIZOR_TEST_ENVIRONMENT");
    if (!list)
        GTEST_SKIP() << "run outside ctest: no list of variables to check";
    std::istringstream names(list);
    std::string name;
    int count = 0;
    while (std::getline(names, name, ',')) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::getenv(name.c_str()), nullptr);
        ++count;
    }
    EXPECT_GE(count, 3); // the fixtures, the source tree and the build tree at least
}

} // namespace
