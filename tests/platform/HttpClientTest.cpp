// The HTTP client and the version check against a scripted server thread on 127.0.0.1: the
// request text, every kind of reply (also one byte at a time), the time-outs, the failing system
// steps, the URL split and the log line of the check. Nothing leaves the loopback address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/DebugLog.h"
#include "platform/HttpClient.h"
#include "platform/ShellRequests.h"
#include "platform/UpdateCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 with a port of the system's choice.
int listenOnLoopback(int* port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 4) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return s;
}

// Accepts one connection, reads the request up to its empty line, writes the scripted reply
// (or nothing, when silent) and shuts down its writing side. It polls a stop flag, so it never
// outlives its test.
class ReplyServer {
public:
    enum Mode { WHOLE, ONE_BYTE_AT_A_TIME, SILENT };

    explicit ReplyServer(std::string reply, Mode mode = WHOLE) : reply_(std::move(reply)), mode_(mode)
    {
        listener_ = listenOnLoopback(&port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~ReplyServer() { stop(); }

    int port() const { return port_; }
    std::string url(const std::string& path = "current_version") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    // Ends the server and returns what it read.
    std::string stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
        return request_;
    }
    int connections() const { return connections_; }

private:
    // Waits up to 50 ms for the socket; false when the test asks the server to stop.
    bool waitReadable(int s)
    {
        while (!stopping_) {
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 50) > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        if (listener_ < 0 || !waitReadable(listener_))
            return;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        ++connections_;
        char c;
        while (request_.find("\r\n\r\n") == std::string::npos && waitReadable(client) && recv(client, &c, 1, 0) == 1)
            request_ += c;
        if (mode_ == SILENT) {
            while (!stopping_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (mode_ == ONE_BYTE_AT_A_TIME) {
            for (char b : reply_)
                send(client, &b, 1, MSG_NOSIGNAL);
        } else {
            send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        }
        shutdown(client, SHUT_WR);
        // Until the client closes (its reads must not see a reset).
        while (waitReadable(client) && recv(client, &c, 1, 0) > 0) {
        }
        ::close(client);
    }

    std::string reply_;
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::string request_;
    std::thread thread_;
};

HttpRequest& pointAt(HttpRequest& request, const ReplyServer& server)
{
    request.httpHost = "127.0.0.1";
    request.httpPort = server.port();
    return request;
}

std::string ok200(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HttpClient, RequestIsTheExactTextWithTheHostAlone)
{
    ASSERT_EQ(std::string(HTTP_USER_AGENT).size(), 109u);
    ReplyServer server("HTTP/1.1 404 Not Found\r\n\r\n");
    HttpRequest request;
    std::vector<char> body;
    int length = -1;
    EXPECT_EQ(pointAt(request, server).downloadToBuffer("current_version", &body, &length), 404);
    const std::string seen = server.stop();
    EXPECT_EQ(seen, "GET /current_version HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + std::string(HTTP_USER_AGENT) +
                        "\r\n\r\n");
    EXPECT_EQ(seen.size(), 173u);

    ReplyServer longPath("HTTP/1.1 404 Not Found\r\n\r\n");
    HttpRequest second;
    EXPECT_EQ(pointAt(second, longPath).downloadToBuffer(std::string(300, 'p'), &body, &length), 404);
    const std::string line = longPath.stop();
    EXPECT_EQ(line.substr(0, line.find("\r\n")), "GET /" + std::string(256, 'p') + " HTTP/1.1");
}

TEST(HttpClient, RepliesGiveTheirResults)
{
    const std::string longReason(600, 'x');
    const struct {
        const char* what;
        std::string reply;
        int result;
        std::string body;
    } cases[] = {
        {"upper-case header name", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 4\r\n\r\n1200", 200, "1200"},
        {"HTTP/1.0 and other headers", "HTTP/1.0 200 OK\r\nServer: x\r\ncontent-length:4\r\nX: y\r\n\r\n1100", 200, "1100"},
        {"not found", "HTTP/1.1 404 Not Found\r\n\r\n", 404, ""},
        {"no content-length", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n1200", HTTP_ERROR_NO_LENGTH, ""},
        {"content-length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", HTTP_ERROR_NO_LENGTH, ""},
        {"negative content-length", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n1200", HTTP_ERROR_NO_LENGTH, ""},
        {"the last content-length counts", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\n1200", 200, "1200"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 4\n\n1201", 200, "1201"},
        {"not HTTP", "FOO 200\r\n\r\n", HTTP_ERROR_STATUS_LINE, ""},
        {"HTTP/2", "HTTP/2 200\r\n\r\n", HTTP_ERROR_STATUS_LINE, ""},
        {"signed status", "HTTP/1.1 -3\r\n\r\n", HTTP_ERROR_STATUS_LINE, ""},
        {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", HTTP_ERROR_STATUS_LINE, ""},
        {"four-digit status", "HTTP/1.1 2000 OK\r\n\r\n", HTTP_ERROR_STATUS_LINE, ""},
        {"immediate close", "", HTTP_ERROR_RECEIVE, ""},
        {"close inside a header", "HTTP/1.1 200 OK\r\nContent-Le", HTTP_ERROR_RECEIVE, ""},
        {"close inside the status line", "HTTP/1.1 20", HTTP_ERROR_RECEIVE, ""},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n12", HTTP_ERROR_SHORT_BODY, "12"},
        {"2 GB asked", "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n1200", HTTP_ERROR_NO_MEMORY, ""},
        {"beyond any int", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n1", HTTP_ERROR_NO_MEMORY, ""},
        {"one above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n1", HTTP_ERROR_NO_MEMORY, ""},
        {"the largest body", ok200(std::string(4096, '7')), 200, std::string(4096, '7')},
        {"status line past 511 bytes", "HTTP/1.1 404 " + longReason + "\r\n\r\n", 404, ""},
        {"header past 511 bytes", "HTTP/1.1 200 OK\r\nX: " + longReason + "\r\nContent-Length: 1\r\n\r\n9", 200, "9"},
    };
    for (const auto& c : cases) {
        for (ReplyServer::Mode mode : {ReplyServer::WHOLE, ReplyServer::ONE_BYTE_AT_A_TIME}) {
            SCOPED_TRACE(std::string(c.what) + (mode == ReplyServer::WHOLE ? "" : ", one byte at a time"));
            ReplyServer server(c.reply, mode);
            HttpRequest request;
            std::vector<char> body;
            int length = -1;
            EXPECT_EQ(pointAt(request, server).downloadToBuffer("current_version", &body, &length), c.result);
            EXPECT_EQ(std::string(body.begin(), body.end()), c.body);
            EXPECT_EQ(length, int(c.body.size()));
            if (c.result == HTTP_ERROR_NO_MEMORY) {
                EXPECT_EQ(body.capacity(), 0u) << "nothing allocated";
            }
        }
    }
}

TEST(HttpClient, StatusLineAndContentLengthParsing)
{
    const struct {
        const char* line;
        int status;
    } statusLines[] = {
        {"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 404", 404}, {"HTTP/1.1\t301 Moved", 301}, {"HTTP/1.1  500 x", 500},
        {"HTTP/1.1 200OK", HTTP_ERROR_STATUS_LINE}, {"HTTP/1. 200", HTTP_ERROR_STATUS_LINE},
        {"HTTP/1.1", HTTP_ERROR_STATUS_LINE}, {"http/1.1 200", HTTP_ERROR_STATUS_LINE},
        {"HTTP/1.x 200", HTTP_ERROR_STATUS_LINE}, {"", HTTP_ERROR_STATUS_LINE},
    };
    for (const auto& c : statusLines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseStatusLine(c.line), c.status);
    }
    const struct {
        const char* line;
        bool counts;
        int value;
    } lengths[] = {
        {"Content-Length: 12", true, 12}, {"content-length:12 junk", true, 12}, {"CONTENT-LENGTH:   +7", true, 7},
        {"Content-Length: -0", true, 0}, {"Content-Length: -12", true, -1}, {"Content-Length: 4096", true, 4096},
        {"Content-Length: 2147483648", true, 4097}, {"Content-Length: x", false, 0}, {"Content-Length:", false, 0},
        {"Content-Length : 4", false, 0}, {"Content-Type: 4", false, 0},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.line);
        int value = 0;
        EXPECT_EQ(parseContentLength(c.line, &value), c.counts);
        EXPECT_EQ(value, c.value);
    }
}

TEST(HttpClient, ClosedPortAndMissingResultPlace)
{
    int port = 0;
    const int s = listenOnLoopback(&port);
    ASSERT_GE(s, 0);
    ::close(s);
    HttpRequest request;
    request.httpHost = "127.0.0.1";
    request.httpPort = port;
    std::vector<char> body;
    int length = 0;
    EXPECT_EQ(request.downloadToBuffer("current_version", &body, &length), HTTP_ERROR_CONNECT);

    ReplyServer server(ok200("1200"));
    HttpRequest unplaced;
    pointAt(unplaced, server);
    EXPECT_EQ(unplaced.downloadToBuffer("current_version", nullptr, &length), HTTP_ERROR_NO_RESULT);
    EXPECT_EQ(unplaced.downloadToBuffer("current_version", &body, nullptr), HTTP_ERROR_NO_RESULT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    EXPECT_EQ(server.connections(), 0);
}

bool failResolve(const char*, in_addr*) { return false; }
int failSocket() { return -1; }
ssize_t sendAllButOne(int socket, const char* data, size_t size) { return send(socket, data, size - 1, MSG_NOSIGNAL); }
ssize_t failSend(int, const char*, size_t) { return -1; }

TEST(HttpClient, FailingSystemStepsGiveTheirErrors)
{
    const HttpSteps system = systemHttpSteps();
    const struct {
        const char* what;
        HttpSteps steps;
        int result;
    } cases[] = {
        {"no address", {&failResolve, system.openSocket, system.sendRequest}, HTTP_ERROR_RESOLVE},
        {"no socket", {system.resolve, &failSocket, system.sendRequest}, HTTP_ERROR_SOCKET},
        {"short send", {system.resolve, system.openSocket, &sendAllButOne}, HTTP_ERROR_SEND},
        {"failed send", {system.resolve, system.openSocket, &failSend}, HTTP_ERROR_SEND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyServer server(ok200("1200"));
        HttpRequest request;
        pointAt(request, server).steps = c.steps;
        std::vector<char> body;
        int length = 0;
        EXPECT_EQ(request.downloadToBuffer("current_version", &body, &length), c.result);
        EXPECT_TRUE(body.empty());
    }
}

TEST(HttpClient, SilentServerTimesOut)
{
    ReplyServer server("", ReplyServer::SILENT);
    HttpRequest request;
    std::vector<char> body;
    int length = 0;
    const auto start = Clock::now();
    EXPECT_EQ(pointAt(request, server).downloadToBuffer("current_version", &body, &length), HTTP_ERROR_RECEIVE);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_NEAR(seconds, HTTP_TIMEOUT_SECONDS, 1.0);
}

TEST(UpdateCheck, UrlSplit)
{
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

// Sets or removes an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        hadValue_ = old != nullptr;
        if (old)
            saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadValue_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool hadValue_ = false;
    std::string saved_;
};

TEST(UpdateCheck, UrlComesFromTheEnvironment)
{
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
    EXPECT_EQ(std::string(UPDATE_CHECK_URL), "http://www.morvantic.com/current_version");
}

// The lines the check logs, collected from any thread.
std::mutex logMutex;
std::vector<std::string> logLines;
void collectLine(const char* line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(line);
}

class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
        previous_ = setDebugLogSink(&collectLine);
    }
    ~LogCapture() { setDebugLogSink(previous_); }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return logLines;
    }
    // The lines once there is one, waiting up to the given time.
    std::vector<std::string> waitForLine(double seconds)
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (lines().empty() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return lines();
    }

private:
    DebugLogSink previous_;
};

TEST(UpdateCheck, BodyDecidesTheFlagAndTheLogLine)
{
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
        ReplyServer server(c.reply);
        LogCapture log;
        updateAvailable = 1; // the check starts by clearing it
        EXPECT_EQ(updateCheckThread(server.url()), 0);
        EXPECT_EQ(updateAvailable.load(), c.flag);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    LogCapture log;
    updateCheckThread("ftp://127.0.0.1/current_version");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Update check: 0 0 0"}) << "no request";
    updateAvailable = 0;
}

TEST(UpdateCheck, StartsInTheBackgroundOnlyWhenTurnedOn)
{
    ReplyServer server(ok200("1200"));
    {
        ScopedEnv off(NO_UPDATE_CHECK_ENV, "1");
        ScopedEnv url(UPDATE_URL_ENV, server.url().c_str());
        LogCapture log;
        EXPECT_FALSE(startUpdateCheck());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(server.connections(), 0);
    }
    ScopedEnv off(NO_UPDATE_CHECK_ENV, nullptr);
    ScopedEnv url(UPDATE_URL_ENV, server.url().c_str());
    LogCapture log;
    EXPECT_TRUE(startUpdateCheck());
    EXPECT_EQ(log.waitForLine(5), std::vector<std::string>{"Update check: 200 1200 1"});
    EXPECT_EQ(updateAvailable.load(), 1);
    EXPECT_EQ(server.stop().rfind("GET /current_version HTTP/1.1\r\n", 0), 0u);
    updateAvailable = 0;
}

TEST(UpdateCheck, FrameLoopSeesTheFlagBecomeSetOnce)
{
    updateAvailable = 0;
    updateAvailableBecameSet();
    const struct {
        uint8_t flag;
        bool becameSet;
    } passes[] = {{0, false}, {1, true}, {1, false}, {1, false}, {0, false}, {1, true}};
    for (const auto& p : passes) {
        updateAvailable = p.flag;
        EXPECT_EQ(updateAvailableBecameSet(), p.becameSet);
    }
    updateAvailable = 0;
    updateAvailableBecameSet();
}

} // namespace
