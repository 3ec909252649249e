#pragma once
// Paths the tests use: the sample designs, the source tree and a private home folder.
#include <string>

namespace testing_support {

// The folder of sample designs in the checkout (tests/files/samples, or LAPIZOR_FIXTURES).
std::string fixturesDir();

// Full path of a sample design, e.g. fixturePath("smallest-square.asc"). A missing file is the
// caller's failure to report, never a reason to skip.
std::string fixturePath(const std::string& relative);

// The source tree (for generated resources and golden files).
std::string sourceDir();

// The build tree.
std::string binaryDir();

// A fresh temporary folder, removed when the object dies. While it lives, HOME and the
// XDG folders point into it, so no test touches the real home folder.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string savedHome_, savedConfig_, savedData_, savedCache_;
};

// A fresh temporary folder, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace testing_support
