#pragma once
// Why a design file was refused, for the second line of "Could not load file". The readers
// answer only yes or no; this looks at the bytes again (parsing, never cutting a plane), so it
// is cheap even for a file far over the cut limit. Any thread; the file is not trusted.
#include <string>

enum class DesignFileProblem {
    CANNOT_READ,   // it cannot be opened or read (a folder, no permission, gone, too large)
    EMPTY,         // it holds no byte
    NOT_DESIGN,    // its bytes are no design of its kind (or its name ends in no design extension)
    ENDS_EARLY,    // a binary or XML design cut short
    TOO_MANY_CUTS, // more plane cuts than DESIGN_FILE_CUT_LIMIT (core/geometry/PlaneCut.h)
};

// The problem of a file that loadDesignFile refused. A file whose bytes parse and stay within
// the cut limit still failed on what they hold, so it is NOT_DESIGN. `systemError`, when given,
// receives the errno of CANNOT_READ (0 otherwise).
DesignFileProblem findDesignFileProblem(const std::string& path, int* systemError = nullptr);

// The message's second line: the file's name (no folder) in quotes and the reason, one sentence.
std::string designFileProblemText(const std::string& path);
