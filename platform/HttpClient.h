#pragma once
// A minimal blocking HTTP/1.1 GET over one TCP connection (IPv4), for the version check.
//
// Everything the server sends is untrusted: lines are cut at 511 bytes, the status must be
// "HTTP/1.x" and exactly three digits, and a body is at most HTTP_MAX_BODY bytes, refused before
// anything is allocated. Connect, send and every receive give up after HTTP_TIMEOUT_SECONDS, so a
// silent server cannot hold the caller for ever. The request never raises SIGPIPE.
//
// One HttpRequest belongs to one thread; requests on different threads share nothing.
#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

// A negative result of the client; a non-negative result is the HTTP status.
enum HttpError : int {
    HTTP_ERROR_RESOLVE = -1, // the host name cannot be resolved
    HTTP_ERROR_SOCKET = -2,  // no socket could be created
    HTTP_ERROR_CONNECT = -3, // the connection cannot be made (or timed out)
    HTTP_ERROR_SEND = -4,    // the request was not sent in full
    // -5 is not used.
    HTTP_ERROR_RECEIVE = -6,     // the connection ended, failed or timed out in a status or header line
    HTTP_ERROR_STATUS_LINE = -7, // the status line is not "HTTP/1.x" and a three-digit status
    HTTP_ERROR_NO_RESULT = -8,   // no place for the result was given
    HTTP_ERROR_NO_LENGTH = -9,   // a 200 answer without a positive content-length
    HTTP_ERROR_NO_MEMORY = -10,  // the body is larger than HTTP_MAX_BODY (or could not be allocated)
    HTTP_ERROR_SHORT_BODY = -11, // the body ended (or timed out) before content-length bytes arrived
};

constexpr int HTTP_TIMEOUT_SECONDS = 10;
constexpr int HTTP_MAX_BODY = 4096;
constexpr size_t HTTP_MAX_LINE = 511;
constexpr size_t HTTP_MAX_PATH = 256;
extern const char* const HTTP_USER_AGENT;

// The system calls a request makes, replaceable so that tests can make each of them fail.
struct HttpSteps {
    // The first IPv4 address of the host; false when it has none.
    bool (*resolve)(const char* host, in_addr* address);
    // A new TCP socket, or -1.
    int (*openSocket)();
    // One send of the whole request; the bytes sent or -1.
    ssize_t (*sendRequest)(int socket, const char* data, size_t size);
};

// getaddrinfo (AF_INET), socket (AF_INET, SOCK_STREAM) and send with MSG_NOSIGNAL.
HttpSteps systemHttpSteps();

class HttpRequest {
public:
    HttpRequest() = default;
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // The server of the next request.
    std::string httpHost;
    int httpPort = 80;
    HttpSteps steps = systemHttpSteps();

    // The exact text sent for a path (without its leading '/'; at most 256 characters are used).
    std::string requestText(const std::string& path) const;

    // Connects, sends the request and reads the status line. Returns the status with the
    // connection open for the caller, or an HttpError with the connection closed.
    int sendGetRequest(const std::string& path);

    // sendGetRequest; on 200 reads the headers and exactly content-length bytes into *body and
    // their count into *length. Any other status is returned with the connection closed. On
    // HTTP_ERROR_SHORT_BODY *body and *length hold the bytes that did arrive; on every other
    // failure *body is empty and *length 0. Null out-pointers give HTTP_ERROR_NO_RESULT before any
    // connection is made.
    int downloadToBuffer(const std::string& path, std::vector<char>* body, int* length);

    void closeConnection();

private:
    // One line without its CR bytes and LF, cut at HTTP_MAX_LINE bytes (the rest of a longer
    // line is read and dropped); false when the connection ends, fails or times out first.
    bool readLine(std::string& line);
    // The header lines up to the empty one; *contentLength is the last content-length, -1 without
    // one. False when the connection ends, fails or times out first.
    bool readHeaders(int* contentLength);

    int socket_ = -1;
};

// Parses a status line: "HTTP/1." digits, blanks, exactly three digits, then the end or a blank.
// Returns the status or HTTP_ERROR_STATUS_LINE.
int parseStatusLine(const std::string& line);

// The value of a "content-length:" header line (its name in any case), saturated to the range
// -1..HTTP_MAX_BODY + 1; false when the line is another header or holds no number.
bool parseContentLength(const std::string& line, int* value);
