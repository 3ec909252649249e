/*
 * Fetches a small body with a plain HTTP GET. downloadToBuffer drives the whole exchange:
 * sendGetRequest resolves, connects, sends and reads the status line, readHeaders consumes the
 * header lines, and the body is then read from the same socket. The steps share socket_, where -1
 * means no connection. sendGetRequest leaves it open after any well-formed status, so a direct
 * caller ends it with closeConnection, another request or the destructor.
 */
#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

const char* const HTTP_USER_AGENT = "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                    "Chrome/45.0.2454.101 Safari/537.36";

namespace {

bool resolveWithGetaddrinfo(const char* host, in_addr* address)
{
    // getaddrinfo requires the unused hint fields to be zero or null, hence the empty braces.
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    if (found->ai_family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in)) {
        *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ok = true;
    }
    // The address was copied out by value above, so the list can go whether or not it was usable.
    freeaddrinfo(found);
    return ok;
}

int openTcpSocket() { return ::socket(AF_INET, SOCK_STREAM, 0); }

ssize_t sendWithoutSigpipe(int socket, const char* data, size_t size)
{
    // Writing to a connection the peer has closed would otherwise raise SIGPIPE, which by default
    // ends the process; with the flag send just returns -1.
    return ::send(socket, data, size, MSG_NOSIGNAL);
}

bool setTimeouts(int socket)
{
    // The limit applies to each single recv or send, not to the exchange as a whole.
    timeval limit {};
    limit.tv_sec = HTTP_TIMEOUT_SECONDS;
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

// connect() that gives up after HTTP_TIMEOUT_SECONDS; the socket is blocking again afterwards.
bool connectWithTimeout(int socket, const sockaddr_in& address)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // A non-blocking connect normally reports EINPROGRESS; the socket becomes writable once the
    // attempt has been decided.
    if (!connected && errno == EINPROGRESS) {
        pollfd waitFor {socket, POLLOUT, 0};
        int ready;
        do
            ready = poll(&waitFor, 1, HTTP_TIMEOUT_SECONDS * 1000);
        while (ready < 0 && errno == EINTR);
        // A failed attempt also wakes poll, so only SO_ERROR tells success from refusal. A ready
        // of 0 is the time-out.
        int error = 0;
        socklen_t size = sizeof error;
        connected = ready == 1 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // On failure the socket may stay non-blocking; sendGetRequest closes it in that case.
    return connected && fcntl(socket, F_SETFL, flags) == 0;
}

// recv() that retries when a signal interrupts it; 0 at the end, -1 on failure or time-out.
ssize_t receive(int socket, char* into, size_t size)
{
    ssize_t got;
    do
        got = ::recv(socket, into, size, 0);
    while (got < 0 && errno == EINTR);
    return got;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

HttpSteps systemHttpSteps() { return {&resolveWithGetaddrinfo, &openTcpSocket, &sendWithoutSigpipe}; }

int parseStatusLine(const std::string& line)
{
    static const char prefix[] = "HTTP/1.";
    // sizeof counts the terminating NUL, so the prefix is 7 characters.
    const size_t prefixSize = sizeof prefix - 1;
    if (line.compare(0, prefixSize, prefix) != 0)
        return HTTP_ERROR_STATUS_LINE;
    size_t at = prefixSize;
    const size_t minorStart = at;
    while (at < line.size() && isDigit(line[at]))
        ++at;
    if (at == minorStart || at >= line.size() || !isBlank(line[at]))
        return HTTP_ERROR_STATUS_LINE;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    // at never passes line.size(), so the unsigned subtraction cannot wrap, and the length is
    // tested before the three characters are indexed.
    if (line.size() - at < 3 || !isDigit(line[at]) || !isDigit(line[at + 1]) || !isDigit(line[at + 2]))
        return HTTP_ERROR_STATUS_LINE;
    // "HTTP/1.1 200" passes without a reason phrase; "HTTP/1.1 2000" is refused.
    if (at + 3 < line.size() && !isBlank(line[at + 3]))
        return HTTP_ERROR_STATUS_LINE;
    return (line[at] - '0') * 100 + (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
}

// *value is untouched when the result is false; readHeaders relies on this, since it passes every
// header line through here.
bool parseContentLength(const std::string& line, int* value)
{
    static const char name[] = "content-length:";
    const size_t nameSize = sizeof name - 1;
    if (line.size() < nameSize)
        return false;
    for (size_t i = 0; i < nameSize; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return false;
    size_t at = nameSize;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
        ++at;
    // Any negative number becomes -1 and "-0" becomes 0; downloadToBuffer refuses both as no
    // length.
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-'))
        negative = line[at++] == '-';
    if (at >= line.size() || !isDigit(line[at]))
        return false;
    // Saturate rather than overflow: anything above the limit is refused alike.
    long long number = 0;
    // With the limit at 4096, "99999" runs 9, 99, 999, 4097, 4097. Text after the digits is
    // ignored.
    for (; at < line.size() && isDigit(line[at]); ++at)
        number = std::min<long long>(number * 10 + (line[at] - '0'), HTTP_MAX_BODY + 1);
    *value = negative ? (number == 0 ? 0 : -1) : int(number);
    return true;
}

HttpRequest::~HttpRequest() { closeConnection(); }

void HttpRequest::closeConnection()
{
    // The -1 check makes repeated calls harmless, which the error paths depend on.
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

std::string HttpRequest::requestText(const std::string& path) const
{
    // The path is inserted as given, without percent-encoding; the empty line at the end closes
    // the request.
    return "GET /" + path.substr(0, HTTP_MAX_PATH) + " HTTP/1.1\r\nHost: " + httpHost +
           "\r\nUser-Agent: " + HTTP_USER_AGENT + "\r\n\r\n";
}

bool HttpRequest::readLine(std::string& line)
{
    line.clear();
    for (;;) {
        char c;
        // Reads byte by byte so that nothing after the LF is taken: the body is later received
        // straight from the socket.
        if (receive(socket_, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        // Bytes over the limit are dropped but the loop runs on to the LF, so the next call starts
        // at a line boundary.
        if (c != '\r' && line.size() < HTTP_MAX_LINE)
            line += c;
    }
}

int HttpRequest::sendGetRequest(const std::string& path)
{
    // A previous call may have left its connection open; overwriting socket_ would leak it.
    closeConnection();
    in_addr host {};
    if (!steps.resolve(httpHost.c_str(), &host))
        return HTTP_ERROR_RESOLVE;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    address.sin_port = htons(uint16_t(httpPort));

    socket_ = steps.openSocket();
    if (socket_ < 0)
        return HTTP_ERROR_SOCKET;
    const int on = 1;
    setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (!setTimeouts(socket_) || !connectWithTimeout(socket_, address)) {
        closeConnection();
        return HTTP_ERROR_CONNECT;
    }

    const std::string request = requestText(path);
    // A partial send counts as failure; there is no loop for the remainder.
    if (steps.sendRequest(socket_, request.data(), request.size()) != ssize_t(request.size())) {
        closeConnection();
        return HTTP_ERROR_SEND;
    }

    std::string statusLine;
    if (!readLine(statusLine)) {
        closeConnection();
        return HTTP_ERROR_RECEIVE;
    }
    const int status = parseStatusLine(statusLine);
    // Parsed statuses lie in 0..999, so a negative value can only be the parse error.
    if (status < 0)
        closeConnection();
    return status;
}

bool HttpRequest::readHeaders(int* contentLength)
{
    *contentLength = -1;
    std::string line;
    for (;;) {
        if (!readLine(line))
            return false;
        // readLine drops the CR, so a bare CR LF arrives here as an empty line.
        if (line.empty())
            return true;
        parseContentLength(line, contentLength);
    }
}

int HttpRequest::downloadToBuffer(const std::string& path, std::vector<char>* body, int* length)
{
    if (!body || !length)
        return HTTP_ERROR_NO_RESULT;
    // Cleared before anything can fail, so the early returns below leave an empty result.
    body->clear();
    *length = 0;
    const int status = sendGetRequest(path);
    // Takes both HttpError values and statuses such as 404.
    if (status != 200) {
        closeConnection();
        return status;
    }

    int contentLength = -1;
    int result = 200;
    if (!readHeaders(&contentLength))
        result = HTTP_ERROR_RECEIVE;
    else if (contentLength <= 0)
        result = HTTP_ERROR_NO_LENGTH;
    else if (contentLength > HTTP_MAX_BODY)
        result = HTTP_ERROR_NO_MEMORY; // refused before anything is allocated
    if (result != 200) {
        closeConnection();
        return result;
    }

    try {
        body->resize(size_t(contentLength));
    } catch (const std::bad_alloc&) {
        closeConnection();
        return HTTP_ERROR_NO_MEMORY;
    }
    int arrived = 0;
    while (arrived < contentLength) {
        // Asks only for what is still missing, so the buffer cannot overrun.
        const ssize_t got = receive(socket_, body->data() + arrived, size_t(contentLength - arrived));
        if (got <= 0) {
            result = HTTP_ERROR_SHORT_BODY;
            break;
        }
        arrived += int(got);
    }
    // Cuts off the unfilled tail: if 60 of 100 bytes arrived, the size and *length are both 60.
    body->resize(size_t(arrived));
    *length = arrived;
    closeConnection();
    return result;
}
