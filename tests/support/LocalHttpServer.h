#pragma once
// A tiny HTTP peer on 127.0.0.1 for tests: one canned reply per connection, in order, and a
// record of every request it read.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bq::test {

constexpr int kWaitMilliseconds = 5000; // bound on every wait; the server stops by itself

inline std::string reply(int status, const std::string& reason, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// A loopback port where nothing listens: one that was just free (bound, then closed unheard).
inline int refusedLoopbackPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Serves one canned reply per connection, in order, on a loopback port. An empty reply holds
// the connection open without answering until the client gives up.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback";
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // True once every reply has been sent (and its connection closed).
    bool finished() const { return finished_; }

private:
    static bool readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, kWaitMilliseconds) == 1;
    }

    // Reads one request: the header block, then as many body bytes as Content-Length says.
    static std::string readRequest(int fd) {
        std::string text;
        char buffer[4096];
        size_t wanted = std::string::npos;
        while (text.size() < wanted && readable(fd)) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
            size_t headerEnd = text.find("\r\n\r\n");
            if (wanted == std::string::npos && headerEnd != std::string::npos) {
                size_t body = 0;
                size_t field = text.find("Content-Length: ");
                if (field != std::string::npos && field < headerEnd) body = std::strtoul(text.c_str() + field + 16, nullptr, 10);
                wanted = headerEnd + 4 + body;
            }
        }
        return text;
    }

    void serve() {
        for (const std::string& canned : replies_) {
            if (!readable(listener_)) break;
            int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) break;
            std::string request = readRequest(connection);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (canned.empty()) {
                char sink[256];
                while (readable(connection) && ::recv(connection, sink, sizeof sink, 0) > 0) {
                }
            } else {
                ::send(connection, canned.data(), canned.size(), MSG_NOSIGNAL);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
        finished_ = true;
    }

    std::vector<std::string> replies_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::atomic<bool> finished_{false};
};

} // namespace bq::test
