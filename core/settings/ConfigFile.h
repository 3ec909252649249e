#pragma once
// The settings store: typed key/value entries kept in file order and backed by a small text file,
// one entry a line: a type letter, the key and the value ("I WINDOW_WIDTH 1280").
//
// Every reader asks with a default of its own, so a missing file or key yields the defaults. Every
// change rewrites the whole file at once (a temporary file in the same folder, then a rename, so a
// failed or interrupted write leaves the previous file whole). Keys are compared without regard to
// case; a getter sees only the first entry of its own type. The reader treats the file as hostile:
// damaged entries are dropped one by one and the rest is still read.
//
// Not thread-safe: the store of the program's settings is used on the UI thread only.
#include <array>
#include <string>
#include <vector>

// In-memory type of an entry; the file letter of each is in configTypeLetter.
enum ConfigValueType {
    CONFIG_TYPE_NONE = -1,
    CONFIG_TYPE_BOOL = 0,      // B
    CONFIG_TYPE_INT = 1,       // I
    CONFIG_TYPE_STRING = 2,    // S
    CONFIG_TYPE_FLOAT = 3,     // F
    CONFIG_TYPE_COLOR = 4,     // C: RGBA, 0..255 in the file, 0..1 in memory
    CONFIG_TYPE_TEXRECT = 5,   // U: x, y, w, h; x and w over 512, y and h over 256 in memory
    CONFIG_TYPE_REFERENCE = 6, // R: a copy of an earlier entry (only ever seen in a file)
};

// Keys and string values keep at most this many characters.
constexpr size_t CONFIG_MAX_TEXT = 259;

using ConfigColor = std::array<float, 4>;

struct ConfigEntry {
    ConfigValueType type = CONFIG_TYPE_NONE;
    std::string key;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    ConfigColor colorValue {}; // C and U
    std::string stringValue;
};

class ConfigFile {
public:
    // defaultType: the type of entries whose line starts with the key instead of a type letter;
    // CONFIG_TYPE_NONE makes the reader skip such tokens until the next type letter.
    explicit ConfigFile(ConfigValueType defaultType = CONFIG_TYPE_NONE);
    ~ConfigFile() = default; // never writes

    // Stores the path (for later saves, also when the file is missing) and reads the file.
    // False when the file cannot be opened; the entries are then left empty.
    bool load(const std::string& path);
    // The same for a file of outside origin: one larger than maxBytes is not read (a debugLog
    // line, the entries empty, the file left as it is) and yields false.
    bool load(const std::string& path, size_t maxBytes);

    bool getBool(const char* key, bool defaultValue) const;
    void setBool(const char* key, bool value);
    int getInt(const char* key, int defaultValue) const;
    void setInt(const char* key, int value);
    float getFloat(const char* key, float defaultValue) const;
    void setFloat(const char* key, float value);
    // The stored text itself (valid until that entry changes or the store dies), else defaultValue.
    const char* getString(const char* key, const char* defaultValue) const;
    // Keeps at most CONFIG_MAX_TEXT characters. Line breaks and backslashes are written escaped
    // ("\n", "\r", "\\"), so the value reads back as the same single entry.
    void setString(const char* key, const char* value);
    // Matches an entry of type C or U; a new entry gets type C.
    ConfigColor getColor(const char* key, const ConfigColor& defaultValue) const;
    void setColor(const char* key, const ConfigColor& value);

    // Changes in memory only, for a caller that replaces many entries and then writes them with
    // one save(): every entry gone; a text or integer entry set as the setters set it.
    void clearEntries() { entries_.clear(); }
    void putString(const char* key, const char* value);
    void putInt(const char* key, int value);

    // Deletes the first entry with the key, of any type, then rewrites the file (always).
    void remove(const char* key);
    // Rewrites the whole file. On failure logs "Can't open config file for writing" and keeps the
    // previous file and the entries in memory. Returns whether the file was written.
    bool save();

    const std::string& path() const { return path_; }
    const std::vector<ConfigEntry>& entries() const { return entries_; }

private:
    const ConfigEntry* find(const char* key, ConfigValueType type) const;
    // The entry a setter of `type` updates: the first of that type and key, or a new one at the end.
    // Null when the key cannot be stored (empty, or holding blanks or line breaks).
    ConfigEntry* entryForSet(const char* key, ConfigValueType type);
    void parse(const std::string& text);

    ConfigValueType defaultType_;
    std::vector<ConfigEntry> entries_;
    std::string path_;
};

// The file letter of a type ('B', 'I', 'S', 'F', 'C', 'U', 'R'), '?' for none.
char configTypeLetter(ConfigValueType type);

// The program's settings, "%sLapizor/config" under the documents root. Created and loaded by the
// shell at start-up before anything reads a setting, deleted at exit after the main screen (whose
// render panel writes into it as it dies). UI thread only.
extern ConfigFile* appConfig;
