/*
 * Answers real socket connections with canned responses, so fetching code can be tested inside one
 * process. The constructor listens before it starts the accept thread, so Url works as soon as the
 * object exists. Tests fill the route table with Set and read RequestCount while requests run, and
 * one mutex guards the routes, the counts and the list of connection threads. The destructor sets
 * a stop flag that the accept, read and delay loops check.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hs::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 with a free port, for tests of real
// fetches. Each path answers with a fixed status and body, after an
// optional delay; a route may also drop the connection without answering.
// Unknown paths answer 404. One thread accepts; each connection gets its own.
class LoopbackHttpServer {
public:
    // Tests fill this by position, as in {200, "", 0, true}, so the order of the fields matters.
    struct Route {
        int status = 200;
        std::string body;
        double delaySeconds = 0;
        bool dropConnection = false;
    };

    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0) throw std::runtime_error("socket");
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, and getsockname below reads back which one it
        // was for Url.
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            throw std::runtime_error("bind/listen");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, because AcceptLoop uses the listener and also members declared after
        // acceptor_, which must all exist by then.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer() {
        // Set before the join, since AcceptLoop returns only once it sees the flag.
        stopping_ = true;
        acceptor_.join();
        ::close(listener_);
        std::lock_guard lock(mutex_);
        for (std::thread& t : connections_) t.join();
    }

    void Set(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        // Replaces an earlier route for the path. A request that has already copied its route
        // still gets the old answer.
        routes_[path] = std::move(route);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    int RequestCount(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }

private:
    void AcceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at the stop flag, where a bare accept would block
            // until a client came.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, client] { Serve(client); });
        }
    }

    void Serve(int client) {
        std::string request;
        char buffer[2048];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reads up to the blank line that ends the headers, and a request body is not waited for.
        // A silent client is given up after 5 s.
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
               !stopping_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        std::string path;
        std::size_t space = request.find(' ');
        // For "GET /config HTTP/1.1" the spaces are at 3 and 11, so 7 characters from position 4
        // give /config. A query string would stay part of the path.
        if (space != std::string::npos) path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
        Route route{404, "not found"};
        {
            std::lock_guard lock(mutex_);
            // Counted before the answer goes out, so a client that has its reply is already in the
            // count. Unknown and dropped paths count too.
            ++counts_[path];
            auto it = routes_.find(path);
            // Copied under the lock, so the delay and the sending below do not hold up Set or
            // other requests.
            if (it != routes_.end()) route = it->second;
        }
        auto wakeAt = std::chrono::steady_clock::now() + std::chrono::duration<double>(route.delaySeconds);
        // Waits in 5 ms pieces so that a long delay ends early when the server stops.
        while (std::chrono::steady_clock::now() < wakeAt && !stopping_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!route.dropConnection) {
            std::string response = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nContent-Length: " +
                                   std::to_string(route.body.size()) +
                                   "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + route.body;
            std::size_t sent = 0;
            while (sent < response.size()) {
                // send may take only part of the data, so the loop goes on from `sent`.
                // MSG_NOSIGNAL makes a closed connection an error result instead of a signal that
                // would end the process.
                ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> counts_;
};

}  // namespace hs::testing
