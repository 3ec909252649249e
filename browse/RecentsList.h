#pragma once
// The recents list: the last RECENTS_LIMIT designs opened or saved, newest first, design files by
// their full path and DataVue designs by category and number, kept in the file "recents" of the
// documents folder in the settings file's line format:
//
//   S FILE_<i> <full path>                       or   S FILE_<i> datavue <category> <index> <name>
//   I DATE_<i> <stamp>                                (blanks of the name written as '*')
//
// The file is outside input: it is read only up to RECENTS_FILE_LIMIT bytes, every "datavue" value
// is checked (four fields, numbers in range, the name cut to its limit) and an entry that does not
// hold up is dropped. A save sets every entry in memory, then writes the file once (a temporary
// file and a rename), so a crash never leaves a short list. Paths compare exactly (letter case
// counts on this system). UI thread only; the summary fields are filled by the recents browser.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "browse/DesignThumbnail.h"
#include "core/settings/ConfigFile.h"

constexpr int RECENTS_LIMIT = 32;
constexpr std::size_t RECENT_NAME_LIMIT = 63;
constexpr std::size_t RECENTS_FILE_LIMIT = 1 << 20;

enum RecentKind : int { RECENT_FILE = 0, RECENT_DATAVUE = 1 };

struct RecentEntry {
    int kind = RECENT_FILE;
    std::string path;            // files: the absolute path, at most CONFIG_MAX_TEXT characters
    std::string name;            // at most RECENT_NAME_LIMIT characters
    int category = 0, index = 0; // DataVue designs
    int32_t stamp = 0;           // recentsTimestamp
    DesignThumbnail summary;     // its title unused; segmentCount 0 until filled
};

// Seconds since the start of 2000 with every year counted as 365 days, from a local broken-down
// time (year since 1900, day of the year from 0, hour, minute, second). Computed in 64 bits and
// narrowed to 32 with wrap-around, as the file has always stored it (it turns negative in 2069).
int32_t recentsStampOf(const std::tm& local);
// The stamp of the recents clock's current local time.
int32_t recentsTimestamp();
// The local time the stamps are taken from; an empty function restores the system clock (tests).
void setRecentsClock(std::function<std::tm()> clock);

// Newest first: negative when a is newer than b, 0 for the same stamp (the sort keeps the order).
int compareRecentEntries(const RecentEntry& a, const RecentEntry& b);

// "Last opened just now", "... %d minute%s ago", hours, days, months (2628300 s), "... over a year
// ago"; "" for a stamp after now (a clock set back), however little after.
std::string recentAgeText(int32_t stamp, int32_t now);
std::string recentAgeText(int32_t stamp);

// "Location: " and the folder of the path (up to its last '/') as the file system writes it, each
// run of '/' as one.
std::string recentFileLocation(const std::string& path);

// What loading asks of the world outside the file (the fuzzer and tests fake both).
struct RecentsChecks {
    std::function<bool(int category, int index)> hasDatavueDesign;
    std::function<bool(const std::string& path)> fileReadable;
};

// A file path can be opened for reading.
bool recentFileReadable(const std::string& path);

class RecentsList {
public:
    RecentsList() : store(CONFIG_TYPE_NONE) { }

    // Reads the file (at most RECENTS_FILE_LIMIT bytes) into the store, then the list from the
    // store: FILE_0 to FILE_31 in the file's order, each kept when it exists and its stamp is
    // above 0.
    void load(const std::string& path, const RecentsChecks& checks);
    void loadFromStore(const RecentsChecks& checks);
    // The file entry with exactly this path stamped now, else a new one; sorted, cut to 32 and
    // saved. A relative path is made absolute first; one longer than the store holds is not added.
    // False when nothing was added.
    bool addFile(const std::string& path);
    // The DataVue entry of this category and index stamped now, else a new one (name cut to 63).
    void addDatavueDesign(const std::string& name, int category, int index);
    // Entry i stamped now and moved to the front, so that it stays ahead of an entry stamped in
    // the same second before it.
    void stampNow(std::size_t i);
    // Newest first (entries of one second in their order), at most RECENTS_LIMIT.
    void sortAndTrim();
    // Every entry into the store, then one write; an empty list leaves the file as it was.
    void save();

    std::vector<RecentEntry> entries;
    ConfigFile store;
};

// "datavue <category> <index> <name>" of a stored value into the entry; false when a field is
// missing or out of range.
bool parseRecentDatavueValue(const char* value, RecentEntry& entry);
