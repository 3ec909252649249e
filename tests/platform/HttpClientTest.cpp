// The HTTP client against a scripted server thread on 127.0.0.1: the request text, every kind of
// reply (also one byte at a time), the time-outs and the failing system steps. Nothing leaves the
// loopback address.
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/HttpClient.h"
#include "tests/platform/ReplyServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::listenOnLoopback;
using testing_support::ok200;
using testing_support::ReplyServer;

// Returns the request it was given, not a copy, so a call can be chained onto it and changes made
// through the result stay in the caller's object.
HttpRequest& pointAt(HttpRequest& request, const ReplyServer& server)
{
    request.httpHost = "127.0.0.1";
    request.httpPort = server.port();
    return request;
}

TEST(HttpClient, RequestIsTheExactTextWithTheHostAlone)
{
    // Pinned because the total below depends on it: 31 bytes of request line, 17 of Host, 12 + 109
    // + 2 of User-Agent and 2 for the empty line make 173.
    ASSERT_EQ(std::string(HTTP_USER_AGENT).size(), 109u);
    ReplyServer server("HTTP/1.1 404 Not Found\r\n\r\n");
    HttpRequest request;
    std::vector<char> body;
    int length = -1;
    EXPECT_EQ(pointAt(request, server).downloadToBuffer("current_version", &body, &length), 404);
    const std::string seen = server.stop();
    // The Host line carries no port, although the server listens on one chosen at run time.
    EXPECT_EQ(seen, "GET /current_version HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + std::string(HTTP_USER_AGENT) +
                        "\r\n\r\n");
    EXPECT_EQ(seen.size(), 173u);

    ReplyServer longPath("HTTP/1.1 404 Not Found\r\n\r\n");
    HttpRequest second;
    // A path of 300 characters is cut to 256, not refused. The leading slash is added outside that
    // count.
    EXPECT_EQ(pointAt(second, longPath).downloadToBuffer(std::string(300, 'p'), &body, &length), 404);
    const std::string line = longPath.stop();
    EXPECT_EQ(line.substr(0, line.find("\r\n")), "GET /" + std::string(256, 'p') + " HTTP/1.1");
}

TEST(HttpClient, RepliesGiveTheirResults)
{
    const std::string longReason(600, 'x');
    // Body is what the caller's buffer holds afterwards, also on failure: a short body keeps the 2
    // bytes that came, while the other errors leave it empty. The largest length accepted is 4096,
    // so 4097 fails before any body is read. The two long rows check that the rest of an overlong
    // line is skipped and the next line is still read as a header of its own.
    const struct {
        const char* what;
        std::string reply;
        int result;
        std::string body;
    } cases[] = {
        {"upper-case header name", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 4\r\n\r\n1200", 200, "1200"},
        {"HTTP/1.0 and other headers", "HTTP/1.0 200 OK\r\nServer: x\r\ncontent-length:4\r\nX: y\r\n\r\n1100", 200,
         "1100"},
        {"not found", "HTTP/1.1 404 Not Found\r\n\r\n", 404, ""},
        {"no content-length", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n1200", HTTP_ERROR_NO_LENGTH, ""},
        {"content-length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", HTTP_ERROR_NO_LENGTH, ""},
        {"negative content-length", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n1200", HTTP_ERROR_NO_LENGTH, ""},
        {"the last content-length counts", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\n1200", 200,
         "1200"},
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
        {"beyond any int", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n1", HTTP_ERROR_NO_MEMORY,
         ""},
        {"one above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n1", HTTP_ERROR_NO_MEMORY, ""},
        {"the largest body", ok200(std::string(4096, '7')), 200, std::string(4096, '7')},
        {"status line past 511 bytes", "HTTP/1.1 404 " + longReason + "\r\n\r\n", 404, ""},
        {"header past 511 bytes", "HTTP/1.1 200 OK\r\nX: " + longReason + "\r\nContent-Length: 1\r\n\r\n9", 200, "9"},
    };
    for (const auto& c : cases) {
        // Sent byte by byte, line ends and numbers arrive split over many receives, and the result
        // must be the same as for a reply sent whole.
        for (ReplyServer::Mode mode : {ReplyServer::WHOLE, ReplyServer::ONE_BYTE_AT_A_TIME}) {
            SCOPED_TRACE(std::string(c.what) + (mode == ReplyServer::WHOLE ? "" : ", one byte at a time"));
            ReplyServer server(c.reply, mode);
            HttpRequest request;
            std::vector<char> body;
            // Starts at -1 so that a failing request has to set the length to 0 itself to pass.
            int length = -1;
            EXPECT_EQ(pointAt(request, server).downloadToBuffer("current_version", &body, &length), c.result);
            EXPECT_EQ(std::string(body.begin(), body.end()), c.body);
            EXPECT_EQ(length, int(c.body.size()));
            // A new vector has capacity 0, so any reserve or resize made before the length was
            // checked would remain visible here, even if the vector were cleared later.
            if (c.result == HTTP_ERROR_NO_MEMORY) {
                EXPECT_EQ(body.capacity(), 0u) << "nothing allocated";
            }
        }
    }
}

TEST(HttpClient, EveryCutReplyIsAnError)
{
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1200";
    // The reply is 42 bytes long and its body starts at 38. Cut at 37, the header's last line feed
    // is missing, which is a receive error; cut at 38, the header is complete and the body is
    // short with length 0; cut at 41, three body bytes are kept.
    const size_t bodyStart = reply.size() - 4;
    for (size_t size = 0; size < reply.size(); ++size) {
        SCOPED_TRACE(size);
        ReplyServer server(reply.substr(0, size));
        HttpRequest request;
        std::vector<char> body;
        int length = -1;
        const int result = pointAt(request, server).downloadToBuffer("current_version", &body, &length);
        EXPECT_EQ(result, size < bodyStart ? HTTP_ERROR_RECEIVE : HTTP_ERROR_SHORT_BODY);
        EXPECT_EQ(length, int(body.size()));
    }
}

TEST(HttpClient, StatusLineAndContentLengthParsing)
{
    // The status is exactly three digits followed by white space or the end of the line, so
    // "200OK" is refused. A tab or several spaces may stand before it, but "HTTP" must be in upper
    // case and a digit must follow the dot.
    const struct {
        const char* line;
        int status;
    } statusLines[] = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.0 404", 404},
        {"HTTP/1.1\t301 Moved", 301},
        {"HTTP/1.1  500 x", 500},
        {"HTTP/1.1 200OK", HTTP_ERROR_STATUS_LINE},
        {"HTTP/1. 200", HTTP_ERROR_STATUS_LINE},
        {"HTTP/1.1", HTTP_ERROR_STATUS_LINE},
        {"http/1.1 200", HTTP_ERROR_STATUS_LINE},
        {"HTTP/1.x 200", HTTP_ERROR_STATUS_LINE},
        {"", HTTP_ERROR_STATUS_LINE},
    };
    for (const auto& c : statusLines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseStatusLine(c.line), c.status);
    }
    // Counts tells whether the line is a usable content-length at all; if not, value keeps the 0
    // it had. Numbers outside the range are folded so that they cannot overflow: anything negative
    // becomes -1, and 2147483648 becomes 4097, one above the limit, which downloadToBuffer then
    // turns into HTTP_ERROR_NO_MEMORY. Junk after the digits is ignored, but a space before the
    // colon makes it another header.
    const struct {
        const char* line;
        bool counts;
        int value;
    } lengths[] = {
        {"Content-Length: 12", true, 12},
        {"content-length:12 junk", true, 12},
        {"CONTENT-LENGTH:   +7", true, 7},
        {"Content-Length: -0", true, 0},
        {"Content-Length: -12", true, -1},
        {"Content-Length: 4096", true, 4096},
        {"Content-Length: 2147483648", true, 4097},
        {"Content-Length: x", false, 0},
        {"Content-Length:", false, 0},
        {"Content-Length : 4", false, 0},
        {"Content-Type: 4", false, 0},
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
    // Listening and closing again yields a port number that was free a moment ago, so the connect
    // is refused at once instead of running into a time-out.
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
    // Both result places are required, and a missing one is reported before a connection is made.
    EXPECT_EQ(unplaced.downloadToBuffer("current_version", nullptr, &length), HTTP_ERROR_NO_RESULT);
    EXPECT_EQ(unplaced.downloadToBuffer("current_version", &body, nullptr), HTTP_ERROR_NO_RESULT);
    // The server serves its first connection only: a good request after the two is answered
    // when they made none, and is then the one connection counted.
    HttpRequest placed;
    EXPECT_EQ(pointAt(placed, server).downloadToBuffer("current_version", &body, &length), 200);
    EXPECT_EQ(std::string(body.begin(), body.end()), "1200");
    server.stop();
    EXPECT_EQ(server.connections(), 1);
}

bool failResolve(const char*, in_addr*) { return false; }
int failSocket() { return -1; }
// Really sends the shortened text and returns its count, one less than asked, so the caller has to
// compare the count and not just look for -1. MSG_NOSIGNAL turns a closed peer into an error
// return, where a SIGPIPE would end the test process.
ssize_t sendAllButOne(int socket, const char* data, size_t size) { return send(socket, data, size - 1, MSG_NOSIGNAL); }
ssize_t failSend(int, const char*, size_t) { return -1; }

TEST(HttpClient, FailingSystemStepsGiveTheirErrors)
{
    // Each row replaces one step and keeps the real ones for the rest, so the error can come only
    // from the step named.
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
        // The server has a good reply ready in each row, so an empty body shows that the request
        // stopped at the failed step.
        EXPECT_TRUE(body.empty());
    }
}

// The limits on the socket as the request is sent, in seconds (-1 when they could not be read).
double sentReceiveLimit = -1, sentSendLimit = -1;

// The system keeps the limit as seconds and microseconds: 2 and 500000 give 2.5. A limit that was
// not set reads as 0, which is different from the -1 of a failed call.
double socketLimit(int socket, int option)
{
    timeval limit {};
    socklen_t size = sizeof limit;
    if (getsockopt(socket, SOL_SOCKET, option, &limit, &size) != 0)
        return -1;
    return double(limit.tv_sec) + double(limit.tv_usec) / 1e6;
}

// Notes the limits and then sends for real, so the request goes on to its receive. The values go
// into globals because the step's signature has no place to return them. Limits set only after the
// send would be missed here.
ssize_t sendNotingTheLimits(int socket, const char* data, size_t size)
{
    sentReceiveLimit = socketLimit(socket, SO_RCVTIMEO);
    sentSendLimit = socketLimit(socket, SO_SNDTIMEO);
    return systemHttpSteps().sendRequest(socket, data, size);
}

// A server that never answers: the receive gives up by the socket's own limit, which the request
// set before it sent.
TEST(HttpClient, SilentServerTimesOut)
{
    ReplyServer server("", ReplyServer::SILENT);
    HttpRequest request;
    // Replaces the send step alone; the address and the socket stay the system's own, so the
    // limits read are those of the real connection.
    pointAt(request, server).steps.sendRequest = &sendNotingTheLimits;
    std::vector<char> body;
    int length = 0;
    // A steady clock, so a change of the system time during the wait cannot distort the measure.
    const auto start = Clock::now();
    // A server that closes early gives this same error, so the result alone does not prove a
    // time-out. The elapsed time checked below tells the two apart.
    EXPECT_EQ(request.downloadToBuffer("current_version", &body, &length), HTTP_ERROR_RECEIVE);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(sentReceiveLimit, HTTP_TIMEOUT_SECONDS);
    EXPECT_EQ(sentSendLimit, HTTP_TIMEOUT_SECONDS);
    // Not before the limit (a lower bound only: a slow machine makes the wait longer, never shorter).
    EXPECT_GE(seconds, HTTP_TIMEOUT_SECONDS - 0.5);
}

} // namespace
