#pragma once
// What a path names on the file system, for the screens' own checks before they read or move a
// file (the typed-path dialog, the materials file): POSIX stat, or lstat for the entry itself.
#include <string>

enum class PathKind { NONE, FILE, FOLDER, OTHER }; // FILE: a regular file; NONE: nothing could be asked

// The kind of what the path names, a symbolic link followed (`followLinks`) or taken as itself
// (then OTHER). With NONE, `error` (when given) receives the system's reason (ENOENT: no such
// entry); otherwise it is 0.
PathKind pathKind(const std::string& path, bool followLinks = true, int* error = nullptr);
