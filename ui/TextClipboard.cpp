#include "ui/TextClipboard.h"

#include "platform/Clipboard.h"

namespace {

ClipboardAccess access = {&setClipboardText, &getClipboardText};

// Length of the UTF-8 sequence that starts with `lead`, 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::string fontTextToUtf8(const char* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8ToFontText(const char* utf8)
{
    std::string out;
    if (!utf8)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        const int n = sequenceLength(*p);
        if (n == 0) {
            out += '?';
            ++p;
            continue;
        }
        unsigned code = n == 1 ? *p : *p & (0x7F >> n);
        int k = 1;
        for (; k < n && (p[k] & 0xC0) == 0x80; ++k)
            code = (code << 6) | (p[k] & 0x3F);
        if (k < n) { // cut short: the bytes read so far stand for one unknown character
            out += '?';
            p += k;
            continue;
        }
        // An over-long form of an ASCII code (a hidden terminator among them) is refused too.
        out += (code <= 0xFF && (n == 1 || code >= 0x80)) ? char(code) : '?';
        p += n;
    }
    return out;
}

void copyFontTextToClipboard(const char* text, size_t length)
{
    if (access.setText)
        access.setText(fontTextToUtf8(text, length).c_str());
}

std::string pasteFontTextFromClipboard() { return utf8ToFontText(access.getText ? access.getText() : nullptr); }

void setClipboardAccessForTests(const ClipboardAccess& a) { access = a; }

void useSystemClipboard() { access = {&setClipboardText, &getClipboardText}; }
