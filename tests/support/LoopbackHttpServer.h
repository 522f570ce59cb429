/*
 * Listens on a loopback socket and answers HTTP requests for as long as the object lives. An
 * accepting thread hands each connection to a thread of its own, which reads up to the blank line
 * after the headers, parses and records the request, then sends what the handler returns and
 * closes. The handler therefore runs on connection threads, possibly several at once, so state it
 * shares needs its own locking. The threads share the stop flag, which ends their waits, and the
 * request list, which is guarded by the mutex.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 inside the test process, for the libcurl client's tests.
// Each connection is answered by the handler with a raw response (status line, headers, body), or
// held open without a word (Reply::silent) until the server stops.  Every request is recorded.
//
//   LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
//       return LoopbackHttpServer::Reply::Text(200, "hello");
//   });
//   std::string url = server.Url("/path");
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    struct Request {
        std::string method, path;
        std::map<std::string, std::string> headers;  // names in lower case
        bool Has(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
    };
    struct Reply {
        std::string raw;
        bool silent = false;
        // Each extra header must bring its own CRLF, since the blank line ending the headers
        // follows directly. The length counts bytes: "hello" gives Content-Length: 5.
        static Reply Text(int code, const std::string& body, const std::string& extraHeaders = {}) {
            return {"HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body,
                    false};
        }
        static Reply Redirect(const std::string& location) {
            return Text(302, "", "Location: " + location + "\r\n");
        }
        static Reply Silent() { return {"", true}; }
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    // The acceptor is joined first, so the list of connection threads can no longer grow while it
    // is walked. A handler that never returns would block here.
    ~LoopbackHttpServer() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& t : connections_) t.join();
        ::close(fd_);
    }

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Request> Requests() {
        std::lock_guard l(m_);
        return requests_;
    }

private:
    void Accept() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms timeout bounds how long a set stop flag goes unnoticed; a plain blocking
            // accept could wait forever.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            connections_.emplace_back([this, c] { Serve(c); });
        }
    }
    void Serve(int c) {
        std::string in;
        char buf[4096];
        // The headers may arrive in several pieces, so reading goes on until the blank line, a
        // closed connection or the stop.
        while (!stop_ && in.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
        }
        Request req = Parse(in);
        {
            // Recorded before the handler runs, so a client that has its reply finds its request
            // in the list.
            std::lock_guard l(m_);
            requests_.push_back(req);
        }
        Reply reply = handler_(req);
        if (reply.silent) {
            while (!stop_) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) break;
            }
        } else {
            size_t sent = 0;
            while (sent < reply.raw.size()) {
                // One send may take only part of the bytes. MSG_NOSIGNAL turns a client that hung
                // up into an error here instead of a SIGPIPE that would end the test process.
                ssize_t n = ::send(c, reply.raw.data() + sent, reply.raw.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        ::close(c);
    }
    static Request Parse(const std::string& in) {
        Request r;
        size_t lineEnd = in.find("\r\n");
        std::string first = in.substr(0, lineEnd);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4.
        // Without a second space the path stays empty.
        size_t s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
        if (s1 != std::string::npos) r.method = first.substr(0, s1);
        if (s2 != std::string::npos) r.path = first.substr(s1 + 1, s2 - s1 - 1);
        size_t pos = lineEnd == std::string::npos ? in.size() : lineEnd + 2;
        while (pos < in.size()) {
            size_t e = in.find("\r\n", pos);
            if (e == std::string::npos || e == pos) break;
            std::string line = in.substr(pos, e - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                // A repeated header keeps its last value.
                r.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = e + 2;
        }
        return r;
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex m_;
    std::vector<Request> requests_;
};
