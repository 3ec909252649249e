#pragma once
// A scripted HTTP server thread on 127.0.0.1 for the client's tests: it accepts one connection,
// reads the request up to its empty line, writes its reply (or nothing, when silent) and shuts
// down its writing side. It polls a stop flag, so it never outlives its test.
#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

// A listening socket on 127.0.0.1 with a port of the system's choice; -1 when none.
int listenOnLoopback(int* port);

class ReplyServer {
public:
    enum Mode { WHOLE, ONE_BYTE_AT_A_TIME, SILENT };

    explicit ReplyServer(std::string reply, Mode mode = WHOLE);
    ~ReplyServer() { stop(); }
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "current_version") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    // Ends the server and returns what it read.
    std::string stop();
    int connections() const { return connections_; }

private:
    bool waitReadable(int s);
    void serve();

    std::string reply_;
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ {false};
    std::atomic<int> connections_ {0};
    std::string request_;
    std::thread thread_;
};

// "HTTP/1.1 200 OK" with the body and its Content-Length.
std::string ok200(const std::string& body);

} // namespace testing_support
