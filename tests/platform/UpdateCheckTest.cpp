// The version check: the URL split and where the URL comes from, the flag and the log line for
// each answer of a server thread on 127.0.0.1, the background start and the frame loop's view of
// the flag. Nothing leaves the loopback address.
#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/DebugLog.h"
#include "platform/MessageBox.h"
#include "platform/ShellRequests.h"
#include "platform/UpdateCheck.h"
#include "tests/platform/ReplyServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

using testing_support::ok200;
using testing_support::ReplyServer;
using testing_support::ScopedEnv;

TEST(UpdateCheck, UrlSplit)
{
    // The scheme is matched without regard to case, the host keeps its spelling, a missing port
    // means 80 and the path loses its leading slash. Ports run from 1 to 65535, so 0 and 65536 sit
    // just outside, and the twenty-digit one would overflow even 64 bits. Spaces and line breaks
    // are refused because the path becomes part of the request line.
    const struct {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"HTTP://127.0.0.1", true, "127.0.0.1", 80, ""},
        {"http://h:8080/a/b", true, "h", 8080, "a/b"},
        {"hTtP://Example.org/current_version", true, "Example.org", 80, "current_version"},
        {"http://h:81", true, "h", 81, ""},
        {"http://h/", true, "h", 80, ""},
        {"ftp://x/", false, "", 0, ""},
        {"http:/x/", false, "", 0, ""},
        {"http://", false, "", 0, ""},
        {"http:///path", false, "", 0, ""},
        {"http://h:/a", false, "", 0, ""},
        {"http://h:0/a", false, "", 0, ""},
        {"http://h:65536/a", false, "", 0, ""},
        {"http://h:99999999999999999999/a", false, "", 0, ""},
        {"http://h:80x/a", false, "", 0, ""},
        {"http://h/a b", false, "", 0, ""},
        {"http://h/a\r\nX-Injected: 1", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrl split;
        // A marker value: a refused URL must leave the caller's structure as it was.
        split.host = "unchanged";
        ASSERT_EQ(splitHttpUrl(c.url, &split), c.ok);
        if (!c.ok) {
            EXPECT_EQ(split.host, "unchanged");
            continue;
        }
        EXPECT_EQ(split.host, c.host);
        EXPECT_EQ(split.port, c.port);
        EXPECT_EQ(split.path, c.path);
    }
}

TEST(UpdateCheck, UrlComesFromTheEnvironment)
{
    // The switch wins over a URL from the environment, and its value counts: "0" leaves the check
    // on. An empty result means that no check is to be made.
    const struct {
        const char* off;
        const char* url;
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, UPDATE_CHECK_URL},
        {"0", nullptr, UPDATE_CHECK_URL},
        {nullptr, "http://127.0.0.1:9/v", "http://127.0.0.1:9/v"},
        {"1", "http://127.0.0.1:9/v", ""},
        {"1", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.off ? c.off : "-") + " " + (c.url ? c.url : "-"));
        ScopedEnv off(NO_UPDATE_CHECK_ENV, c.off);
        ScopedEnv url(UPDATE_URL_ENV, c.url);
        EXPECT_EQ(updateCheckUrl(), c.expected);
    }
    // The rows above compare with the constant itself, so only this line pins its text.
    EXPECT_EQ(std::string(UPDATE_CHECK_URL), "http://www.morvantic.com/current_version");
}

// The lines the check logs, collected from any thread.
std::mutex logMutex;
// Guarded by logMutex, since a background check may add a line while the test reads them.
std::vector<std::string> logLines;
void collectLine(const char* line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(line);
}

// Sends the log to logLines for as long as it lives, then puts the former sink back. The lines are
// shared by all captures, and each new one starts by clearing them.
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
        previous_ = setDebugLogSink(&collectLine);
    }
    ~LogCapture() { setDebugLogSink(previous_); }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // logging.
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return logLines;
    }
    // The lines once there is one.
    std::vector<std::string> waitForLine()
    {
        // A wait that fails is recorded without ending the test, and the lines present by then are
        // returned.
        EXPECT_TRUE(testing_support::waitFor([&] { return !lines().empty(); }, "the check's log line"));
        return lines();
    }

private:
    DebugLogSink previous_;
};

TEST(UpdateCheck, BodyDecidesTheFlagAndTheLogLine)
{
    // The log line holds the status, the number read from the body and the flag. The flag is set
    // from 1101 up, so 1100 leaves it 0. Text without a number counts as 0, and a number too large
    // for an int is held at 2147483647. A body without a Content-Length is not used, even with
    // status 200.
    const struct {
        std::string reply;
        const char* line;
        uint8_t flag;
    } cases[] = {
        {ok200("1200"), "Update check: 200 1200 1", 1},
        {ok200("1101"), "Update check: 200 1101 1", 1},
        {ok200("1100"), "Update check: 200 1100 0", 0},
        {ok200("1100\n"), "Update check: 200 1100 0", 0},
        {ok200("abc"), "Update check: 200 0 0", 0},
        {ok200("99999999999999"), "Update check: 200 2147483647 1", 1},
        {"HTTP/1.1 404 Not Found\r\n\r\n", "Update check: 404 0 0", 0},
        {"HTTP/1.1 200 OK\r\n\r\n1200", "Update check: -9 0 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row needs its own server, because one server answers a single connection.
        ReplyServer server(c.reply);
        LogCapture log;
        updateAvailable = 1; // the check starts by clearing it
        EXPECT_EQ(updateCheckThread(server.url()), 0);
        EXPECT_EQ(updateAvailable.load(), c.flag);
        EXPECT_EQ(log.lines(), std::vector<std::string> {c.line});
    }
    LogCapture log;
    // The URL can't be split, so the check ends before any connection, yet still logs its line
    // with zeros.
    updateCheckThread("ftp://127.0.0.1/current_version");
    EXPECT_EQ(log.lines(), std::vector<std::string> {"Update check: 0 0 0"}) << "no request";
    updateAvailable = 0;
}

TEST(UpdateCheck, StartsInTheBackgroundOnlyWhenTurnedOn)
{
    ReplyServer server(ok200("1200"));
    {
        ScopedEnv off(NO_UPDATE_CHECK_ENV, "1");
        // The URL leads to a running server, so the switch alone must be what stops the check.
        ScopedEnv url(UPDATE_URL_ENV, server.url().c_str());
        LogCapture log;
        EXPECT_FALSE(startUpdateCheck());
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(server.connections(), 0);
    }
    // The server answers one connection: a check started above after all would take it, and the
    // one below would log no reply or a second line.
    ScopedEnv off(NO_UPDATE_CHECK_ENV, nullptr);
    ScopedEnv url(UPDATE_URL_ENV, server.url().c_str());
    LogCapture log;
    EXPECT_TRUE(startUpdateCheck());
    // The check runs on another thread, so its log line is the sign that it has finished. The flag
    // is read right after, which means the check must set the flag before it logs.
    EXPECT_EQ(log.waitForLine(), std::vector<std::string> {"Update check: 200 1200 1"});
    EXPECT_EQ(updateAvailable.load(), 1);
    // stop() joins the server's thread and hands over the request; the search at position 0 asks
    // whether it starts with this line.
    EXPECT_EQ(server.stop().rfind("GET /current_version HTTP/1.1\r\n", 0), 0u);
    updateAvailable = 0;
}

// A scripted run learns the request's time on the program's clock and, with the check turned off,
// that no request will come; a run of a user's gets neither line.
TEST(UpdateCheck, AScriptedRunLogsTheRequestsTimeAndACheckTurnedOff)
{
    ReplyServer server(ok200("1100"));
    {
        ScopedEnv unattended(UNATTENDED_ENV, "1");
        LogCapture log;
        updateCheckThread(server.url());
        const std::vector<std::string> lines = log.lines();
        // The request's time must be logged before the result. The size is asserted first because
        // the lines below index into the list.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("Update request: [0-9]+ ms"))) << lines[0];
        EXPECT_EQ(lines[1], "Update check: 200 1100 0");
    }
    {
        ScopedEnv unattended(UNATTENDED_ENV, "1");
        ScopedEnv off(NO_UPDATE_CHECK_ENV, "1");
        LogCapture log;
        EXPECT_FALSE(startUpdateCheck());
        // This line has to be logged before startUpdateCheck returns, as nothing here waits for
        // it.
        EXPECT_EQ(log.lines(), std::vector<std::string> {"Update request: none"});
    }
    ScopedEnv unattended(UNATTENDED_ENV, nullptr);
    // The first server has already used up its one connection.
    ReplyServer second(ok200("1100"));
    LogCapture log;
    updateCheckThread(second.url());
    EXPECT_EQ(log.lines(), std::vector<std::string> {"Update check: 200 1100 0"});
    ScopedEnv off(NO_UPDATE_CHECK_ENV, "1");
    EXPECT_FALSE(startUpdateCheck());
    // The same capture still holds the line from the run before, so an unchanged list shows that
    // the refused start logged nothing.
    EXPECT_EQ(log.lines(), std::vector<std::string> {"Update check: 200 1100 0"});
    updateAvailable = 0;
}

TEST(UpdateCheck, FrameLoopSeesTheFlagBecomeSetOnce)
{
    updateAvailable = 0;
    // The function remembers the flag from its last call. Calling it with the flag at 0 drops what
    // earlier tests left, so that the first 1 below counts as a change.
    updateAvailableBecameSet();
    // The answer is true only on the pass where the flag goes from 0 to 1. Staying at 1 gives
    // false, and after a return to 0 the next 1 counts again.
    const struct {
        uint8_t flag;
        bool becameSet;
    } passes[] = {{0, false}, {1, true}, {1, false}, {1, false}, {0, false}, {1, true}};
    for (const auto& p : passes) {
        updateAvailable = p.flag;
        EXPECT_EQ(updateAvailableBecameSet(), p.becameSet);
    }
    updateAvailable = 0;
    // Leaves the remembered value at 0 as well, not just the flag.
    updateAvailableBecameSet();
}

} // namespace
