#pragma once
// The desktop's trash (the freedesktop.org layout), where a deleted file goes so that a file
// manager can put it back. A file on the home trash's device goes to $XDG_DATA_HOME/Trash
// (~/.local/share/Trash without the variable); one on another device to $topdir/.Trash/$uid when
// the mount's administrator made a sticky, unlinked $topdir/.Trash, else to $topdir/.Trash-$uid.
// Each trash holds files/ and info/; info/<name>.trashinfo records where a file came from.
#include <ctime>
#include <string>

// The RFC 2396 escaping of a path as Path= holds it: every byte but the unreserved ones
// (letters, digits, "-_.!~*'()") and '/' as "%XX".
std::string percentEncodePath(const std::string& path);
// The inverse; a '%' without two hex digits stays as it is.
std::string percentDecodePath(const std::string& text);

// The info file's text for a file trashed from `pathAsRecorded` at `when` (local time).
std::string trashInfoText(const std::string& pathAsRecorded, std::time_t when);

// The trash folder a file would go to (without a trailing '/'), created when missing; empty when
// there is none the file can use.
std::string trashFolderFor(const std::string& absolutePath);
// The trash of a user on the mount at `topdir` (as trashFolderFor picks it for another device):
// $topdir/.Trash/$uid when $topdir/.Trash is a sticky folder and not a link, else
// $topdir/.Trash-$uid; either created when missing and used only when it is a folder (not a
// link) of this user. Empty when neither can be used.
std::string mountTrashFolder(const std::string& topdir);

// Moves a file (or a link; never a folder) into the trash: the info file is created first, and
// exclusively, under a free name (name, name.2, ...), written and synced; then the file is
// renamed into files/ under that name, which never replaces anything; when that fails the info
// file is removed again and the file stays where it was. `trashedAs` gets the path in files/.
// `renameStep` moves the file (tests make it fail; it sets errno as rename(2) does).
using EntryRename = bool (*)(const std::string& from, const std::string& to);
bool moveToTrash(const std::string& path, std::string* trashedAs = nullptr, EntryRename renameStep = nullptr);
