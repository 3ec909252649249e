// Writes the DataVue database of scripts/test-extra-datavue.sh into the folder given: two
// octahedra in category 1, the second's store text running past the end of its store, and a
// gear-96 copy of the first in a lower-case "gaupdate.sto" (later stores win).
#include <cstdio>
#include <string>

#include "tests/support/DatavueFiles.h"

using namespace testing_support;

namespace {

// The octahedron on a 96-tooth gear: the same facets at teeth 96, 24, 48 and 72.
std::string octahedronOnGear96()
{
    std::string text = octahedronAsc();
    const auto replaceAll = [&text](const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll("g 80 0.0", "g 96 0.0");
    replaceAll(" 80 20 40 60 ", " 96 24 48 72 ");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-datavue FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool written =
        writeWorkedDatavueDatabase(folder, true) &&
        writeBytes(folder + "/gaupdate.sto", datavueStoreBytes({{"GA01001.ASC", octahedronOnGear96()}}));
    if (!written) {
        std::perror(folder.c_str());
        return 1;
    }
    return 0;
}
