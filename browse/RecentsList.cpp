/*
 * Keeps the recently opened designs in memory and mirrors them to a numbered key and value store.
 * Loading turns each stored pair of value and stamp into an entry and drops those the caller's
 * checks reject. Adding a design stamps or inserts its entry at the front, then sorts, trims and
 * saves, in that order, so the front place decides between equal stamps and the file gets the
 * trimmed list. Stamps come from a replaceable clock, and the age texts are worked out from their
 * differences.
 */
#include "browse/RecentsList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browse/DatavueIndex.h"
#include "platform/DocumentsRoot.h"

namespace {

constexpr int64_t SECONDS_PER_YEAR = 31536000, SECONDS_PER_DAY = 86400;
// Twelve of these months are 525660 minutes, just more than the year of 525600, so the month count
// stops at 11 before the text changes to "over a year".
constexpr int64_t MINUTES_PER_HOUR = 60, MINUTES_PER_DAY = 1440, MINUTES_PER_MONTH = 43805, MINUTES_PER_YEAR = 525600;

std::tm systemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

// Returned by reference so that setRecentsClock can assign to the one stored function; while it is
// empty, recentsTimestamp takes the system's local time.
std::function<std::tm()>& recentsClock()
{
    static std::function<std::tm()> clock;
    return clock;
}

std::string countText(const char* unit, int64_t count)
{
    char text[64];
    std::snprintf(text, sizeof text, "Last opened %lld %s%s ago", static_cast<long long>(count), unit,
                  count == 1 ? "" : "s");
    return text;
}

// A whole number token in [low, high]; false for anything else (no partial or overflowing read).
bool parseBoundedInt(const std::string& token, long low, long high, int& out)
{
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12x" leaves end at the 'x' and fails;
    // a number too large for a long sets errno, which is why it is cleared beforehand. On failure
    // out keeps its value.
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

std::vector<std::string> blankSeparatedTokens(const char* text, std::size_t most)
{
    std::vector<std::string> tokens;
    const char* p = text;
    // Stops once enough tokens are found, so whatever follows the last one wanted is ignored. Runs
    // of blanks and trailing blanks yield no empty tokens.
    while (*p && tokens.size() < most) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        if (p > start)
            tokens.emplace_back(start, p);
    }
    return tokens;
}

std::string nameOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, RECENT_NAME_LIMIT);
}

std::string storedValue(const RecentEntry& entry)
{
    if (entry.kind == RECENT_FILE)
        return entry.path;
    std::string name = entry.name;
    // The name must stay a single token, since parseRecentDatavueValue splits the value at blanks
    // and reads the name from the fourth token alone.
    std::replace(name.begin(), name.end(), ' ', '*');
    return "datavue " + std::to_string(entry.category) + " " + std::to_string(entry.index) + " " + name;
}

std::string indexedKey(const char* prefix, int i) { return prefix + std::to_string(i); }

} // namespace

// ---- Stamps and ages ----

int32_t recentsStampOf(const std::tm& local)
{
    // For 2 January 2024, 00:01:00, this gives 24 * 31536000 + 1 * 86400 + 60 = 756950460. The
    // factors are widened first so that no product is computed in 32 bits.
    const int64_t seconds = (int64_t(local.tm_year) - 100) * SECONDS_PER_YEAR +
                            int64_t(local.tm_yday) * SECONDS_PER_DAY + int64_t(local.tm_hour) * 3600 +
                            int64_t(local.tm_min) * 60 + int64_t(local.tm_sec);
    return int32_t(uint32_t(uint64_t(seconds)));
}

int32_t recentsTimestamp() { return recentsStampOf(recentsClock() ? recentsClock()() : systemLocalTime()); }

void setRecentsClock(std::function<std::tm()> clock) { recentsClock() = std::move(clock); }

int compareRecentEntries(const RecentEntry& a, const RecentEntry& b)
{
    // The sign of b - a, without the overflow of a 32-bit difference.
    return (b.stamp > a.stamp) - (b.stamp < a.stamp);
}

std::string recentAgeText(int32_t stamp, int32_t now)
{
    // Widened before subtracting, as two 32-bit stamps of opposite sign can lie further apart than
    // 32 bits hold.
    const int64_t seconds = int64_t(now) - int64_t(stamp);
    if (seconds < 0)
        return "";
    // Each unit is rounded down: 119 seconds is 1 minute, and 90 minutes is "1 hour ago".
    const int64_t minutes = seconds / 60;
    if (minutes == 0)
        return "Last opened just now";
    if (minutes < MINUTES_PER_HOUR)
        return countText("minute", minutes);
    if (minutes < MINUTES_PER_DAY)
        return countText("hour", minutes / MINUTES_PER_HOUR);
    if (minutes < MINUTES_PER_MONTH)
        return countText("day", minutes / MINUTES_PER_DAY);
    if (minutes < MINUTES_PER_YEAR)
        return countText("month", minutes / MINUTES_PER_MONTH);
    return "Last opened over a year ago";
}

std::string recentAgeText(int32_t stamp) { return recentAgeText(stamp, recentsTimestamp()); }

std::string recentFileLocation(const std::string& path)
{
    // The folder as the file system names it: '/' separates, a backslash is part of a name.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string location = "Location: ";
    for (char c : folder)
        if (!(c == '/' && location.back() == '/'))
            location += c;
    return location;
}

bool recentFileReadable(const std::string& path)
{
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool parseRecentDatavueValue(const char* value, RecentEntry& entry)
{
    const std::vector<std::string> tokens = blankSeparatedTokens(value, 4);
    // Filled in a local entry and moved out only at the end, so a rejected value leaves the
    // caller's entry untouched. "datavue 3 12 Star*Cut" gives category 3, index 12 and the name
    // "Star Cut".
    RecentEntry parsed;
    parsed.kind = RECENT_DATAVUE;
    if (tokens.size() < 4 || tokens[0].compare(0, 7, "datavue") != 0 ||
        !parseBoundedInt(tokens[1], 1, DATAVUE_CATEGORY_COUNT - 1, parsed.category) ||
        !parseBoundedInt(tokens[2], 0, INT32_MAX, parsed.index))
        return false;
    parsed.name = tokens[3].substr(0, RECENT_NAME_LIMIT);
    std::replace(parsed.name.begin(), parsed.name.end(), '*', ' ');
    parsed.path = value;
    entry = std::move(parsed);
    return true;
}

// ---- The list ----

void RecentsList::load(const std::string& path, const RecentsChecks& checks)
{
    store.load(path, RECENTS_FILE_LIMIT);
    loadFromStore(checks);
}

void RecentsList::loadFromStore(const RecentsChecks& checks)
{
    entries.clear();
    for (int i = 0; i < RECENTS_LIMIT; ++i) {
        const char* value = store.getString(indexedKey("FILE_", i).c_str(), nullptr);
        // A missing number is skipped and does not end the list, so entries after a gap are still
        // read.
        if (!value)
            continue;
        RecentEntry entry;
        bool exists = false;
        if (std::strncmp(value, "datavue", 7) == 0) {
            // The value is parsed before the check is asked, so the check sees only a category and
            // index in range. A check that is not set counts as "does not exist".
            exists = parseRecentDatavueValue(value, entry) && checks.hasDatavueDesign &&
                     checks.hasDatavueDesign(entry.category, entry.index);
        } else {
            entry.path = value;
            entry.name = nameOfPath(entry.path);
            exists = checks.fileReadable && checks.fileReadable(entry.path);
        }
        // A missing date reads as 0 and so drops the entry below, as a negative stamp does.
        entry.stamp = store.getInt(indexedKey("DATE_", i).c_str(), 0);
        if (exists && entry.stamp > 0)
            entries.push_back(std::move(entry));
    }
}

bool RecentsList::addFile(const std::string& given)
{
    // Made absolute before the search, because entries are matched by exact text and a relative
    // spelling would add a second entry for the same file.
    const std::string path = absolutePath(given);
    if (path.empty() || path.size() > CONFIG_MAX_TEXT)
        return false;
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const RecentEntry& e) { return e.kind == RECENT_FILE && e.path == path; });
    if (same != entries.end()) {
        stampNow(std::size_t(same - entries.begin()));
    } else {
        RecentEntry entry;
        entry.path = path;
        entry.name = nameOfPath(path);
        entry.stamp = recentsTimestamp();
        // Inserted at the front so that the stable sort leaves it ahead of an entry with the same
        // stamp.
        entries.insert(entries.begin(), std::move(entry));
    }
    sortAndTrim();
    save();
    return true;
}

void RecentsList::addDatavueDesign(const std::string& name, int category, int index)
{
    // Category and index alone identify the design; an entry that is found keeps the name it
    // already has.
    const auto same = std::find_if(entries.begin(), entries.end(), [&](const RecentEntry& e) {
        return e.kind == RECENT_DATAVUE && e.category == category && e.index == index;
    });
    if (same != entries.end()) {
        stampNow(std::size_t(same - entries.begin()));
    } else {
        RecentEntry entry;
        entry.kind = RECENT_DATAVUE;
        entry.name = name.substr(0, RECENT_NAME_LIMIT);
        entry.category = category;
        entry.index = index;
        entry.stamp = recentsTimestamp();
        entries.insert(entries.begin(), std::move(entry));
    }
    sortAndTrim();
    save();
}

void RecentsList::stampNow(std::size_t i)
{
    if (i >= entries.size())
        return;
    entries[i].stamp = recentsTimestamp();
    // Moves one entry and keeps the order of the others: with i = 2, A B C D becomes C A B D.
    std::rotate(entries.begin(), entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(i) + 1);
}

void RecentsList::sortAndTrim()
{
    // The sort must be stable, or the front place given by stampNow and the inserts would be lost
    // among equal stamps. After the clock is set back, an entry just stamped can still land behind
    // ones with later stamps.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecentEntry& a, const RecentEntry& b) { return compareRecentEntries(a, b) < 0; });
    if (entries.size() > std::size_t(RECENTS_LIMIT))
        entries.resize(std::size_t(RECENTS_LIMIT));
}

void RecentsList::save()
{
    if (entries.empty())
        return;
    // Entries are renumbered from 0, so the old keys go first; otherwise a list that became
    // shorter would leave its former higher numbers behind.
    store.clearEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        store.putString(indexedKey("FILE_", int(i)).c_str(), storedValue(entries[i]).c_str());
        store.putInt(indexedKey("DATE_", int(i)).c_str(), entries[i].stamp);
    }
    store.save();
}
