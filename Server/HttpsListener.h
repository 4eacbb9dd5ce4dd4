#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

struct ssl_ctx_st;

namespace Server {

// HTTPS on 127.0.0.1 in front of an httplib request router. httplib's own TLS server reads requests
// one byte per SSL_read and gives every open connection a thread of its own; here each connection
// reads through a buffer, and a connection waiting between requests is parked in epoll, so a few
// threads serve many keep-alive clients and Stop closes idle connections at once.
class HttpsListener {
public:
    struct Settings {
        int Port = 0; // 0 picks a free one
        int Threads = 8;
        std::chrono::seconds KeepAlive{5}; // an idle connection is closed after this
        std::chrono::seconds IoTimeout{5}; // a stalled read or write inside a request
        std::size_t RequestsPerConnection = 100000;
    };

    // Loads the certificate chain and key; throws when they do not load or match.
    HttpsListener(const std::filesystem::path& certificate, const std::filesystem::path& key,
                  Settings settings);
    ~HttpsListener();
    HttpsListener(const HttpsListener&) = delete;
    HttpsListener& operator=(const HttpsListener&) = delete;

    // Where handlers, logger and limits are set, before Start.
    httplib::Server& Http();

    // Binds and starts accepting; returns the port. Throws when the port cannot be had.
    int Start();
    // Stops accepting, closes idle connections, lets running requests finish and joins every thread.
    void Stop();

private:
    struct Connection;
    class Router;

    void AcceptLoop();
    void PollLoop();
    void WorkLoop();
    void Serve(std::unique_ptr<Connection> connection);
    void Park(std::unique_ptr<Connection> connection);
    void Enqueue(std::unique_ptr<Connection> connection);

    Settings _settings;
    std::unique_ptr<Router> _router;
    ssl_ctx_st* _tls = nullptr;
    int _listenFd = -1;
    int _epollFd = -1;
    int _wakeFd = -1;
    std::atomic<bool> _stopping{false};

    std::mutex _mutex;
    std::condition_variable _work;
    std::deque<std::unique_ptr<Connection>> _ready;
    std::atomic<std::size_t> _readyCount{0};
    std::unordered_map<int, std::unique_ptr<Connection>> _parked;
    std::set<int> _active;

    std::thread _acceptor;
    std::thread _poller;
    std::vector<std::thread> _workers;
};

} // namespace Server
