/*
 * Asks a web server for a release number in the background and compares it with this program's
 * own. startUpdateCheck picks the URL and gives a copy to a detached thread, where
 * updateCheckThread splits it, downloads the body and raises updateAvailable for a higher number.
 * The two sides meet in two atomics, that flag and checkRunning, so neither waits for the other.
 */
#include "platform/UpdateCheck.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "core/settings/DebugLog.h"
#include "platform/MessageBox.h"
#include "platform/ShellRequests.h"
#include "platform/Version.h"

std::atomic<uint8_t> updateAvailable {0};

namespace {

std::atomic<bool> checkRunning {false};

bool hasControlOrBlank(const std::string& text)
{
    // Unsigned, so that a byte such as 0xC3 compares as 195; as a negative char it would pass for
    // a control character.
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f)
            return true;
    return false;
}

bool scriptedRun()
{
    const char* unattended = std::getenv(UNATTENDED_ENV);
    return unattended && unattended[0];
}

} // namespace

bool splitHttpUrl(const std::string& url, HttpUrl* out)
{
    static const char scheme[] = "http://";
    const size_t schemeSize = sizeof scheme - 1;
    if (url.size() < schemeSize || hasControlOrBlank(url))
        return false;
    for (size_t i = 0; i < schemeSize; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;

    // Filled aside and copied out at the end, so a refused URL leaves *out untouched.
    HttpUrl split;
    // With neither ':' nor '/' the search gives npos, which the minimum turns into the end of the
    // text.
    const size_t hostEnd = std::min(url.find_first_of(":/", schemeSize), url.size());
    split.host = url.substr(schemeSize, hostEnd - schemeSize);
    if (split.host.empty())
        return false;
    size_t at = hostEnd;
    if (at < url.size() && url[at] == ':') {
        const size_t portStart = ++at;
        long port = 0;
        // The limit is tested before each digit, so port never passes 655359 and cannot overflow:
        // "99999999" stops at 99999 and is refused below.
        while (at < url.size() && url[at] >= '0' && url[at] <= '9' && port <= 65535)
            port = port * 10 + (url[at++] - '0');
        if (at == portStart || port < 1 || port > 65535 || (at < url.size() && url[at] != '/'))
            return false;
        split.port = int(port);
    }
    if (at < url.size())
        split.path = url.substr(at + 1); // after the '/'
    *out = split;
    return true;
}

std::string updateCheckUrl()
{
    const char* off = std::getenv(NO_UPDATE_CHECK_ENV);
    if (off && off[0] && std::string(off) != "0")
        return "";
    const char* url = std::getenv(UPDATE_URL_ENV);
    return url && url[0] ? url : UPDATE_CHECK_URL;
}

int releaseNumberOf(const std::vector<char>& body)
{
    const std::string text(body.begin(), body.end()); // zero-terminated, whatever the body holds
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll stops at the limits of long long and the clamp at those of int, so an oversized
    // number stays large instead of wrapping to a small or negative one.
    return int(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

int updateCheckThread(const std::string& url, HttpSteps steps)
{
    updateAvailable = 0;
    HttpRequest request;
    request.steps = steps;
    HttpUrl split;
    int result = 0;
    int number = 0;
    if (splitHttpUrl(url, &split)) {
        request.httpHost = split.host;
        request.httpPort = split.port;
        std::vector<char> body;
        int length = 0;
        const auto asked = std::chrono::steady_clock::now();
        result = request.downloadToBuffer(split.path, &body, &length);
        if (scriptedRun()) {
            const auto took = std::chrono::steady_clock::now() - asked;
            debugLog("Update request: %lld ms",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        }
        if (result == 200) {
            number = releaseNumberOf(body);
            if (number > CURRENT_RELEASE_NUMBER)
                updateAvailable = 1;
        }
    }
    debugLog("Update check: %d %d %d", result, number, int(updateAvailable.load()));
    return 0;
}

bool updateCheckRunning() { return checkRunning.load(); }

bool startUpdateCheck()
{
    const std::string url = updateCheckUrl();
    if (url.empty()) {
        if (scriptedRun())
            debugLog("Update request: none");
        return false;
    }
    // checkRunning is raised before the thread exists. Raised afterwards, it could overwrite the
    // false of a check that had already ended and then stay up.
    try {
        // Owns its own copy of the URL and its request: nothing it touches dies at exit.
        checkRunning.store(true);
        std::thread([url] {
            updateCheckThread(url);
            checkRunning.store(false);
        }).detach();
    } catch (const std::system_error&) {
        checkRunning.store(false);
        return false;
    }
    return true;
}

bool updateAvailableBecameSet()
{
    static uint8_t seen = 0;
    const uint8_t now = updateAvailable.load();
    // Reports only the change from 0 to 1: polls that read 0, 1, 1 return false, true, false.
    const bool becameSet = now && !seen;
    seen = now;
    return becameSet;
}
