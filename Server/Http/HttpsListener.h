#pragma once

#include "Server/Http/HttpMessage.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Server {

// HTTPS/1.1 on 127.0.0.1, event-driven: a small fixed pool of threads, each running its own event
// loop, accepts, handshakes, reads and writes asynchronously, so idle or slow clients hold no thread.
// Every step has a deadline: the handshake, a whole request (header and body, from its first byte),
// the wait for the next request on a kept connection, and the write of an answer. Header and body
// sizes are limited for every framing; a request that breaks the limits or the framing is answered
// (413, 431 or 400) and its connection closed. Handlers run on the pool's threads.
class HttpsListener {
public:
    struct Settings {
        int Port = 0; // 0 picks a free one
        int Threads = 4;
        std::chrono::milliseconds HandshakeTimeout{5000};
        std::chrono::milliseconds RequestTimeout{5000};
        std::chrono::milliseconds KeepAlive{5000}; // an idle connection is closed after this
        std::chrono::milliseconds WriteTimeout{5000};
        std::size_t HeaderLimit = 16 * 1024;
        std::size_t BodyLimit = 64 * 1024;
        std::size_t RequestsPerConnection = 100000;
        // How long accepting pauses when the process has no file handle left.
        std::chrono::milliseconds AcceptBackoff{100};
        // Requests whose handler costs CPU time (signing, hashing) are handled, and their answers
        // compressed, by tasks given to Background, so the event loops only move bytes. Both unset:
        // every request is handled on its loop.
        std::function<bool(const HttpRequest&)> IsCostly;
        std::function<void(std::function<void()>)> Background;
    };

    // What the transport can vouch for about one exchange: never a header value or a body. Method
    // is one of the known methods or empty; Path is empty when the request line did not parse.
    struct Exchange {
        std::string_view Method;
        std::string_view Path;
        std::string_view Host; // raw Host header of a parsed request: for matching, not for logging
        int Status = 0;
        std::size_t Bytes = 0;                 // body bytes sent
        std::chrono::microseconds Duration{0}; // from the request's first byte
    };

    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    using Logger = std::function<void(const Exchange&)>;

    // Loads the certificate chain and key; throws when they do not load or match.
    HttpsListener(const std::filesystem::path& certificate, const std::filesystem::path& key,
                  Settings settings, Handler handler, Logger logger);
    ~HttpsListener();
    HttpsListener(const HttpsListener&) = delete;
    HttpsListener& operator=(const HttpsListener&) = delete;

    // Binds and starts accepting; returns the port. Throws when the port cannot be had.
    int Start();
    // Stops accepting, closes idle and half-read connections, lets requests being handled finish
    // their answer, and joins every thread.
    void Stop();

private:
    class Session;
    struct Worker;
    struct Shared;

    void Accept();

    std::shared_ptr<Shared> _shared;
    std::vector<std::unique_ptr<Worker>> _workers;
    std::size_t _nextWorker = 0;
    bool _started = false;
};

} // namespace Server
