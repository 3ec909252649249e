#pragma once
// The program's version, given once by project(VERSION) in CMakeLists.txt and generated into the
// build (cmake/Version.cpp.in): the text the window title shows ("1.1.0") and the release number
// the version check compares the server's with (major x 1000 + minor x 100 + patch x 10: 1100).

extern const char* const PROGRAM_VERSION_TEXT;
extern const int CURRENT_RELEASE_NUMBER;
