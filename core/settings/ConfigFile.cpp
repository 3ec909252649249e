/*
 * Holds typed key/value settings in memory and mirrors them to a text file with one entry per
 * line: a type letter, a key and a value. Loading reads the whole file into a string, and a cursor
 * walks it token by token, dropping an entry whose value does not convert and going on from there.
 * Lookups scan the entries in order and the first match wins. The set methods change or append an
 * entry and rewrite the file at once, while the put methods leave that to a later save. The path
 * comes from the last load, so load must run before anything is saved, even if the file does not
 * exist yet.
 */
#include "core/settings/ConfigFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/model/AtomicFile.h"
#include "core/model/NumberText.h"
#include "core/settings/DebugLog.h"

// Starts out null, so it must be set before anything reads settings through it.
ConfigFile* appConfig = nullptr;

namespace {

// Longest token or rest of line the reader takes in one piece.
constexpr size_t MAX_TOKEN = 1023;
// 1/255, the factor from a file colour component to 0..1.
constexpr float COLOR_FROM_BYTE = 0.003921569f;

// A fixed ASCII set, so that splitting into tokens does not change with the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Folds ASCII letters only; other bytes pass unchanged, so accented letters in keys must match
// exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool sameKey(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// The inverse of configTypeLetter, in either case. A letter added here needs its place there too,
// or saved entries will not load with the same type.
ConfigValueType typeFromLetter(char c)
{
    switch (upper(c)) {
    case 'B': return CONFIG_TYPE_BOOL;
    case 'I': return CONFIG_TYPE_INT;
    case 'S': return CONFIG_TYPE_STRING;
    case 'F': return CONFIG_TYPE_FLOAT;
    case 'C': return CONFIG_TYPE_COLOR;
    case 'U': return CONFIG_TYPE_TEXRECT;
    case 'R': return CONFIG_TYPE_REFERENCE;
    default: return CONFIG_TYPE_NONE;
    }
}

// Keys are single tokens: a key with blanks or line breaks could not be read back as itself.
bool storableKey(const char* key)
{
    // The length limit matches the cut that parse makes on keys, so a stored key is found again
    // under its full name after a reload.
    if (!key || !*key || std::strlen(key) > CONFIG_MAX_TEXT)
        return false;
    for (const char* p = key; *p; ++p)
        if (isSpace(*p))
            return false;
    return true;
}

// Line breaks would split the entry, so they are written as "\n" and "\r"; a backslash as "\\".
std::string escapeText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The inverse of escapeText; a backslash before any other character stays as it is.
std::string unescapeText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Pairs are consumed from the left, so an escaped backslash followed by n gives a
        // backslash and an n, not a line break. A lone backslash at the very end is kept.
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                out += next == '\\' ? '\\' : next == 'n' ? '\n' : '\r';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Reads the file's text token by token, like the C stream functions would, but independently of
// the locale and without ever reading past the end.
class Cursor {
public:
    // Keeps a reference, not a copy: the text must outlive the cursor and stay unchanged.
    explicit Cursor(const std::string& text) : text_(text) { }

    size_t position() const { return pos_; }
    void seek(size_t pos) { pos_ = pos; }
    bool atEnd()
    {
        skipSpace();
        return pos_ >= text_.size();
    }

    // Next whitespace-separated token of at most MAX_TOKEN characters; empty at the end.
    std::string token()
    {
        skipSpace();
        size_t start = pos_;
        // A longer run is cut at MAX_TOKEN and its remainder comes back as the next token.
        while (pos_ < text_.size() && !isSpace(text_[pos_]) && pos_ - start < MAX_TOKEN)
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Reads an optional sign and digits, and stops at the first other character: "12ab" gives 12
    // and leaves "ab". On failure out is untouched and the cursor stands before the number.
    bool readInt(int& out)
    {
        skipSpace();
        size_t start = pos_, p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
            negative = text_[p++] == '-';
        long long value = 0;
        size_t digitsStart = p;
        while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
            value = value * 10 + (text_[p] - '0');
            // Stops before value can overflow. The limit is one above INT_MAX because the sign is
            // applied later: 2147483648 must pass here so that -2147483648 can be read.
            if (value > 1LL + INT_MAX)
                break;
            ++p;
        }
        // A digit still waiting at p means the loop broke off on a number that is too large, which
        // is refused whole rather than cut short.
        if (p == digitsStart || (p < text_.size() && text_[p] >= '0' && text_[p] <= '9')) {
            pos_ = start;
            return false;
        }
        value = negative ? -value : value;
        if (value < INT_MIN || value > INT_MAX) {
            pos_ = start;
            return false;
        }
        out = int(value);
        pos_ = p;
        return true;
    }

    // A finite decimal number ("0.7", "-3", "1e3"); the decimal point is always '.'.
    bool readFloat(float& out)
    {
        skipSpace();
        size_t start = pos_, p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
            negative = text_[p++] == '-';
        // Only plain decimal numbers convert here (no inf, nan or hexadecimal).
        if (p >= text_.size() || !((text_[p] >= '0' && text_[p] <= '9') || text_[p] == '.')) {
            pos_ = start;
            return false;
        }
        double value = 0.0;
        const char* end = scanDecimal(text_.c_str() + p, value);
        // The magnitude is checked while still a double, because a value beyond float's range must
        // not reach the narrowing below.
        if (!end || !std::isfinite(value) || std::fabs(value) > 3.4e38) {
            pos_ = start;
            return false;
        }
        out = float(negative ? -value : value);
        // end points into text_'s own buffer, so the difference is the index just after the
        // number.
        pos_ = size_t(end - text_.c_str());
        return true;
    }

    // The rest of the current line, leading blanks and tabs skipped, at most MAX_TOKEN characters.
    std::string restOfLine()
    {
        // Skips blanks and tabs but no line breaks, so an entry with nothing after its key yields
        // an empty string instead of taking the next line.
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r' && pos_ - start < MAX_TOKEN)
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    void skipSpace()
    {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }

    const std::string& text_;
    size_t pos_ = 0;
};

bool readFourFloats(Cursor& cursor, float out[4])
{
    for (int i = 0; i < 4; ++i)
        if (!cursor.readFloat(out[i]))
            return false;
    return true;
}

// Converting a float outside int's range is undefined in C++, so such values are clamped first and
// NaN becomes 0.
int truncateToInt(float value)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, lands here
    // too.
    if (!(value > float(INT_MIN)))
        return value != value ? 0 : INT_MIN;
    // INT_MAX has no exact float; 2147483648 is the nearest one and already too large to convert.
    if (value >= 2147483648.0f)
        return INT_MAX;
    return int(value);
}

std::string formatValue(const ConfigEntry& e)
{
    switch (e.type) {
    case CONFIG_TYPE_BOOL: return e.boolValue ? "TRUE" : "FALSE";
    case CONFIG_TYPE_INT: return std::to_string(e.intValue);
    case CONFIG_TYPE_STRING: return escapeText(e.stringValue);
    case CONFIG_TYPE_FLOAT: return formatFixed(e.floatValue, 6);
    // Components are held as 0..1 and written as 0..255: a 128 in the file is held as about 0.502
    // and comes back as about 128.
    case CONFIG_TYPE_COLOR: {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += (i ? " " : "") + formatFixed(e.colorValue[i] * 255.0f, 0);
        return s;
    }
    case CONFIG_TYPE_TEXRECT: {
        // The inverse of the rect scale in parse. These are powers of two, so ordinary whole
        // coordinates survive exactly: 37 is held as 37/512, and times 512 it is 37 again before
        // the truncation.
        const float scale[4] = {512.0f, 256.0f, 512.0f, 256.0f};
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += (i ? " " : "") + std::to_string(truncateToInt(e.colorValue[i] * scale[i]));
        return s;
    }
    default: return std::string();
    }
}

} // namespace

char configTypeLetter(ConfigValueType type)
{
    // Indexed by the enum's value, so the order of the letters must follow the order of
    // ConfigValueType.
    static const char letters[] = "BISFCUR";
    return (type >= 0 && type <= CONFIG_TYPE_REFERENCE) ? letters[type] : '?';
}

ConfigFile::ConfigFile(ConfigValueType defaultType) : defaultType_(defaultType) { }

bool ConfigFile::load(const std::string& path) { return load(path, SIZE_MAX); }

bool ConfigFile::load(const std::string& path, size_t maxBytes)
{
    path_ = path.substr(0, CONFIG_MAX_TEXT);
    // Old entries go before the file is opened, so a failed load leaves the settings empty, with
    // path_ already pointing at the new file.
    entries_.clear();
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // text never grows past maxBytes, so the subtraction cannot wrap. With a limit of 5000, a
        // first piece of 4096 leaves room for 904; a file of exactly the limit is accepted.
        if (n > maxBytes - text.size()) {
            std::fclose(f);
            debugLog("Config file larger than %zu bytes not read: %s", maxBytes, path_.c_str());
            return false;
        }
        text.append(buffer, n);
    }
    std::fclose(f);
    parse(text);
    return true;
}

void ConfigFile::parse(const std::string& text)
{
    Cursor cursor(text);
    while (!cursor.atEnd()) {
        size_t tokenStart = cursor.position();
        std::string token = cursor.token();
        ConfigEntry e;
        // Only a one-character token can be a type letter. Even with a default type, a key such as
        // "b" is therefore taken as the letter for a bool.
        e.type = token.size() == 1 ? typeFromLetter(token[0]) : CONFIG_TYPE_NONE;
        if (e.type != CONFIG_TYPE_NONE) {
            if (cursor.atEnd())
                break;
            e.key = cursor.token();
        } else if (defaultType_ == CONFIG_TYPE_NONE) {
            continue; // no type letter: resynchronise on the next one
        } else {
            // The token was the key itself, so the cursor goes back and reads it again as one,
            // with the default type.
            cursor.seek(tokenStart);
            e.key = cursor.token();
            e.type = defaultType_;
        }
        e.key.resize(std::min(e.key.size(), CONFIG_MAX_TEXT));

        // On a failed conversion the cursor is back before the value, which is then read again
        // as a possible type letter.
        bool ok = false;
        size_t valueStart = cursor.position();
        switch (e.type) {
        case CONFIG_TYPE_BOOL: {
            std::string word = cursor.token();
            for (char& c : word)
                c = upper(c);
            ok = word == "TRUE" || word == "FALSE";
            e.boolValue = word == "TRUE";
            break;
        }
        case CONFIG_TYPE_INT: ok = cursor.readInt(e.intValue); break;
        case CONFIG_TYPE_FLOAT: ok = cursor.readFloat(e.floatValue); break;
        case CONFIG_TYPE_COLOR:
        case CONFIG_TYPE_TEXRECT: {
            float v[4];
            ok = readFourFloats(cursor, v);
            const float color[4] = {COLOR_FROM_BYTE, COLOR_FROM_BYTE, COLOR_FROM_BYTE, COLOR_FROM_BYTE};
            const float rect[4] = {1 / 512.0f, 1 / 256.0f, 1 / 512.0f, 1 / 256.0f};
            const float* scale = e.type == CONFIG_TYPE_COLOR ? color : rect;
            for (int i = 0; i < 4; ++i)
                e.colorValue[i] = v[i] * scale[i];
            break;
        }
        case CONFIG_TYPE_STRING: {
            std::string rest = cursor.restOfLine();
            // An entry with no text after its key is dropped, so looking it up gives the caller's
            // default.
            ok = !rest.empty();
            e.stringValue = unescapeText(rest);
            e.stringValue.resize(std::min(e.stringValue.size(), CONFIG_MAX_TEXT));
            break;
        }
        case CONFIG_TYPE_REFERENCE: {
            std::string target = cursor.restOfLine();
            while (!target.empty() && (target.back() == ' ' || target.back() == '\t'))
                target.pop_back();
            // Only entries above this one can be targets. The entry becomes a full copy of its
            // target, type included, under its own key; later changes to the target do not reach
            // it, and save writes it as an ordinary value.
            for (const ConfigEntry& earlier : entries_) {
                if (!target.empty() && sameKey(earlier.key, target.c_str())) {
                    std::string key = e.key;
                    e = earlier;
                    e.key = key;
                    ok = true;
                    break;
                }
            }
            break;
        }
        default: break;
        }
        if (!ok) {
            // Strings and references have consumed their own line, so reading goes on after it
            // instead of taking their text for new entries.
            if (e.type != CONFIG_TYPE_STRING && e.type != CONFIG_TYPE_REFERENCE)
                cursor.seek(valueStart);
            continue;
        }
        entries_.push_back(e);
    }
}

const ConfigEntry* ConfigFile::find(const char* key, ConfigValueType type) const
{
    if (!key)
        return nullptr;
    for (const ConfigEntry& e : entries_) {
        // A colour lookup also accepts a texture rectangle, as both keep their four numbers in
        // colorValue. Other types must match exactly, so one key can have separate entries of
        // different types.
        bool typeMatches =
            type == CONFIG_TYPE_COLOR ? (e.type == CONFIG_TYPE_COLOR || e.type == CONFIG_TYPE_TEXRECT) : e.type == type;
        if (typeMatches && sameKey(e.key, key))
            return &e;
    }
    return nullptr;
}

// Finds the entry to write or appends a new one; null means the key cannot be stored, and the
// callers then change and save nothing. The pointer is meant for immediate use, before entries_
// changes again.
ConfigEntry* ConfigFile::entryForSet(const char* key, ConfigValueType type)
{
    if (!storableKey(key)) {
        debugLog("Config key not stored: \"%s\"", key ? key : "(null)");
        return nullptr;
    }
    if (const ConfigEntry* found = find(key, type))
        return const_cast<ConfigEntry*>(found);
    ConfigEntry e;
    e.type = type;
    e.key = key;
    entries_.push_back(e);
    return &entries_.back();
}

bool ConfigFile::getBool(const char* key, bool defaultValue) const
{
    const ConfigEntry* e = find(key, CONFIG_TYPE_BOOL);
    return e ? e->boolValue : defaultValue;
}

void ConfigFile::setBool(const char* key, bool value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_BOOL)) {
        e->boolValue = value;
        save();
    }
}

int ConfigFile::getInt(const char* key, int defaultValue) const
{
    const ConfigEntry* e = find(key, CONFIG_TYPE_INT);
    return e ? e->intValue : defaultValue;
}

void ConfigFile::setInt(const char* key, int value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_INT)) {
        e->intValue = value;
        save();
    }
}

float ConfigFile::getFloat(const char* key, float defaultValue) const
{
    const ConfigEntry* e = find(key, CONFIG_TYPE_FLOAT);
    return e ? e->floatValue : defaultValue;
}

void ConfigFile::setFloat(const char* key, float value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_FLOAT)) {
        e->floatValue = value;
        save();
    }
}

const char* ConfigFile::getString(const char* key, const char* defaultValue) const
{
    const ConfigEntry* e = find(key, CONFIG_TYPE_STRING);
    // Points into the entry's own text, so callers must not keep it across a change to the
    // settings.
    return e ? e->stringValue.c_str() : defaultValue;
}

void ConfigFile::setString(const char* key, const char* value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_STRING)) {
        // Null is stored as an empty string, and longer text is cut to the limit that parse also
        // applies.
        e->stringValue = value ? std::string(value).substr(0, CONFIG_MAX_TEXT) : std::string();
        save();
    }
}

// Changes memory only, as putInt does, so that several values can be written with one save; the
// caller must call save afterwards.
void ConfigFile::putString(const char* key, const char* value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_STRING))
        e->stringValue = value ? std::string(value).substr(0, CONFIG_MAX_TEXT) : std::string();
}

void ConfigFile::putInt(const char* key, int value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_INT))
        e->intValue = value;
}

ConfigColor ConfigFile::getColor(const char* key, const ConfigColor& defaultValue) const
{
    const ConfigEntry* e = find(key, CONFIG_TYPE_COLOR);
    return e ? e->colorValue : defaultValue;
}

void ConfigFile::setColor(const char* key, const ConfigColor& value)
{
    if (ConfigEntry* e = entryForSet(key, CONFIG_TYPE_COLOR)) {
        // An existing texture rectangle found under this key keeps its type, so save will scale
        // these values by 512 and 256 rather than 255.
        e->colorValue = value;
        save();
    }
}

void ConfigFile::remove(const char* key)
{
    // Removes the first entry with the key, whatever its type. Leaving the loop right after erase
    // matters, as the iterator is no longer valid.
    for (auto it = entries_.begin(); key && it != entries_.end(); ++it) {
        if (sameKey(it->key, key)) {
            entries_.erase(it);
            break;
        }
    }
    // Runs even when nothing matched or key is null, so the file is rewritten in any case.
    save();
}

// Writes the whole file anew from the entries, so anything parse skipped is gone from it
// afterwards. The type letter is written even for entries that were read through the default type.
bool ConfigFile::save()
{
    std::string text;
    for (const ConfigEntry& e : entries_) {
        text += configTypeLetter(e.type);
        text += ' ';
        text += e.key;
        text += ' ';
        text += formatValue(e);
        text += '\n';
    }
    // The mode 0600 lets only the file's owner read and write it. On failure the changed values
    // stay in memory, and the next save tries again with all of them.
    if (!replaceFileAtomically(path_, text, 0600)) {
        debugLog("Can't open config file for writing");
        return false;
    }
    return true;
}
