#pragma once
// The version check: once per start a background thread asks the maker's server for the number
// of the current release and sets updateAvailable when it is above this release's. Nothing is
// shown to the user from the thread; the UI thread notices the flag in its frame loop.
//
// The server is UPDATE_CHECK_URL, or LAPIZOR_UPDATE_URL when that is set; LAPIZOR_NO_UPDATE_CHECK=1
// turns the check off (no thread, no request, no log line). Every run under test sets one of them.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

// 0 at the start of the check, 1 once the server's number is above CURRENT_RELEASE_NUMBER
// (platform/Version.h).
// Written once by the check thread, read by the UI thread.
extern std::atomic<uint8_t> updateAvailable;

constexpr const char* UPDATE_URL_ENV = "LAPIZOR_UPDATE_URL";
constexpr const char* NO_UPDATE_CHECK_ENV = "LAPIZOR_NO_UPDATE_CHECK";

// A split "http://host[:port][/path]" URL; the path is without its leading '/'.
struct HttpUrl {
    std::string host;
    int port = 80;
    std::string path;
};

// "http://" in any case, the host up to ':' or '/', a decimal port 1..65535 after a ':', the path
// after the next '/'. False for anything else, and for blanks or control characters anywhere (they
// would end up in the request's lines).
bool splitHttpUrl(const std::string& url, HttpUrl* out);

// The URL the check asks, or "" when LAPIZOR_NO_UPDATE_CHECK turns the check off.
std::string updateCheckUrl();

// The number at the start of a body ("1200"), read as a decimal integer; 0 without one.
int releaseNumberOf(const std::vector<char>& body);

// The check itself: one GET of the URL with the given system steps, updateAvailable set or left
// clear, and one log line "Update check: R N F" (R the result of downloadToBuffer, 0 when the URL
// makes no request; N the number read, 0 without a 200 answer; F the flag). Returns 0. A scripted
// run (LAPIZOR_UNATTENDED) also gets "Update request: MS ms" before it, the request's time from
// its connection to its result on the program's own clock, so that a script can judge the
// time-out without the delays of a loaded machine.
int updateCheckThread(const std::string& url, HttpSteps steps = systemHttpSteps());

// Starts updateCheckThread on a detached thread that nothing waits for, at start-up or exit.
// False when the check is turned off or no thread could be made. Turned off in a scripted run, it
// logs "Update request: none": from then on no request can come.
bool startUpdateCheck();

// Whether a check started by startUpdateCheck has not yet logged its result (the exit's log says
// so: the program ends without waiting for it).
bool updateCheckRunning();

// True once each time updateAvailable has become set since the previous call. UI thread only.
bool updateAvailableBecameSet();
