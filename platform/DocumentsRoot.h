#pragma once
// The documents root named by the registry value RootPath, and the program's folders under it.
#include <string>

// Maximum length of a path, terminating zero included.
constexpr int LAPIZOR_MAX_PATH = 260;

// The documents root, ending in '/'; empty when the registry names none (every data path is then
// relative to the current directory). Set once at start-up on the UI thread; read everywhere.
extern char documentsRoot[LAPIZOR_MAX_PATH];

// Makes documentsRoot the given folder with a '/' added when it ends in neither '\' nor '/'.
// A value that does not fit (with its '/') leaves the root empty and yields false.
bool setDocumentsRoot(const std::string& folder);

// "%sLapizor/" followed by the relative path, under documentsRoot.
std::string documentsPath(const std::string& relative);

// Creates a folder and its missing parents; an existing folder is no error.
bool createFolder(const std::string& path);

// Creates "Lapizor/", "Lapizor/Designs/", "Lapizor/LightingModels/" and "Lapizor/Animations/"
// under documentsRoot. False when one of them could not be made.
bool createDocumentsFolders();

// The executable's full path ("" when unknown).
std::string executablePath();
// The folder part of a path (up to its last '/' or '\'), "" when it has none.
std::string folderOfPath(const std::string& path);
// Makes the folder the current directory; false when that fails.
bool changeCurrentDirectory(const std::string& folder);
// An absolute form of a path relative to the current directory (unchanged when absolute or empty).
std::string absolutePath(const std::string& path);
