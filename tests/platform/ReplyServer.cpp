/*
 * Serves one scripted connection on a thread of its own: the constructor opens the listening
 * socket and starts serve(), which accepts, reads the request, answers as the mode says and waits
 * for the client to close. stop() raises stopping_, which ends the waits in waitReadable(), and
 * joins the thread. request_ has no lock, so it may be read only after that join, which is why
 * stop() is what returns it.
 */
#include "tests/platform/ReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testing_support {

int listenOnLoopback(int* port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one and getsockname tells which.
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

ReplyServer::ReplyServer(std::string reply, Mode mode) : reply_(std::move(reply)), mode_(mode)
{
    listener_ = listenOnLoopback(&port_);
    thread_ = std::thread([this] { serve(); });
}

std::string ReplyServer::stop()
{
    // The thread uses listener_, so it is joined before the socket is closed. A second call, such
    // as the destructor's, finds nothing left to join or close.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
    return request_;
}

// Waits in 50 ms steps for the socket; false when the test asks the server to stop.
bool ReplyServer::waitReadable(int s)
{
    while (!stopping_) {
        pollfd p {s, POLLIN, 0};
        if (poll(&p, 1, 50) > 0)
            return true;
    }
    return false;
}

void ReplyServer::serve()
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
        // With MSG_NOSIGNAL a client that has gone causes an error here, not a SIGPIPE that would
        // end the test program.
        for (char b : reply_)
            send(client, &b, 1, MSG_NOSIGNAL);
    } else {
        send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
    shutdown(client, SHUT_WR);
    // Until the client closes (its reads must not see a reset).
    while (waitReadable(client) && recv(client, &c, 1, 0) > 0) { }
    ::close(client);
}

std::string ok200(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace testing_support
