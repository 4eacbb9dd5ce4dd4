/*
 * Runs httplib's request handling over blocking TLS connections on the loopback address. The
 * acceptor puts each new connection in _ready; a worker takes it, does the handshake, answers its
 * requests and parks it once it goes quiet; the poller watches parked sockets with epoll, queues
 * those that wake and drops those idle too long. Connections travel as unique_ptrs, so each has
 * one holder at a time, and _mutex guards _ready, _parked and _active. Stop ends the threads in
 * the order acceptor, poller, workers.
 */
#include "Server/HttpsListener.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Server {

namespace {

constexpr int ListenBacklog = 1024;
// A TLS record carries at most 16 KiB of plaintext, so one SSL_read can empty a whole record into
// the buffer.
constexpr std::size_t ReadBufferSize = 16 * 1024;
constexpr std::size_t WriteFlushSize = 64 * 1024;
// Upper bound on one epoll_wait, so idle connections are checked about twice a second even when no
// socket wakes the poller.
constexpr int PollIntervalMs = 500;
// A busy client sends its next request within microseconds of the answer; waiting this long for it
// on the same thread saves the trip through epoll and another thread.
constexpr int LingerMs = 2;

// A write to a connection the client has closed must fail with EPIPE, not end the process (the game
// embeds this). SIGPIPE for a write is sent to the writing thread, so blocking it there is enough.
void BlockBrokenPipeSignal() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// With 0 it only asks and does not wait. A hang-up or socket error also counts as readable; the
// read that follows then reports it.
bool ReadableWithin(int fd, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) > 0;
}

void AddressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    // A failed lookup or an address that is not IPv4 leaves ip empty and port 0.
    if (rc == 0 && address.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    }
    ip = text;
}

// One TLS connection as httplib sees it: reads come out of a buffer filled by whole SSL_reads, and
// writes are gathered until the next read, so a response leaves in one TLS record where it fits.
class TlsStream : public httplib::Stream {
public:
    TlsStream(SSL* ssl, int fd, int timeoutMs) : _ssl(ssl), _fd(fd), _timeoutMs(timeoutMs) {}

    bool is_readable() const override {
        // Checked before poll, which sees only the socket and would wait out the time-out for
        // bytes that are already decrypted.
        if (HasBufferedInput()) {
            return true;
        }
        pollfd p{_fd, POLLIN, 0};
        return ::poll(&p, 1, _timeoutMs) > 0;
    }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        if (_begin == _end) {
            // The gathered answer must leave before this blocks for input: a client waiting for it
            // would send nothing more, and both sides would wait.
            if (!Flush()) {
                return -1;
            }
            int n = SSL_read(_ssl, _in.data(), static_cast<int>(_in.size()));
            if (n <= 0) {
                return -1;
            }
            _begin = 0;
            _end = static_cast<std::size_t>(n);
        }
        // May return less than asked. With 100 bytes buffered, a read of 60 returns 60, and the
        // next read of 60 returns the remaining 40; only the one after that calls SSL_read again.
        std::size_t count = std::min(size, _end - _begin);
        std::memcpy(ptr, _in.data() + _begin, count);
        _begin += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        _out.append(ptr, size);
        // Bytes count as written once they are gathered. Two writes of 40000 show it: the first
        // stays in _out, the second brings it to 80000, past 65536, and sends everything.
        if (_out.size() >= WriteFlushSize && !Flush()) {
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(_fd, false, ip, port); }
    socket_t socket() const override { return _fd; }

    bool Flush() {
        std::size_t sent = 0;
        while (sent < _out.size()) {
            int n = SSL_write(_ssl, _out.data() + sent, static_cast<int>(_out.size() - sent));
            if (n <= 0) {
                // The unsent rest is discarded, so a later Flush starts from an empty buffer.
                _out.clear();
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        _out.clear();
        return true;
    }

    // Input can sit in _in or, already decrypted, inside OpenSSL. Neither shows up in poll or
    // epoll, so a connection parked while this is true could wait for an event that does not come.
    bool HasBufferedInput() const { return _begin < _end || SSL_pending(_ssl) > 0; }

private:
    SSL* _ssl;
    int _fd;
    int _timeoutMs;
    std::array<char, ReadBufferSize> _in{};
    std::size_t _begin = 0;
    std::size_t _end = 0;
    std::string _out;
};

} // namespace

// httplib's request handling (parsing, routing, limits, compression, logging) without its sockets.
class HttpsListener::Router : public httplib::Server {
public:
    // Reads and answers one request; false when the connection is done.
    bool ServeOne(httplib::Stream& stream, bool closeAfter, bool& closedByClient) {
        return process_request(stream, closeAfter, closedByClient, [](httplib::Request&) {});
    }
};

// Owns the socket and its SSL state; destroying it closes the connection. Stream only borrows
// both.
struct HttpsListener::Connection {
    Connection(int fd, SSL* ssl, int timeoutMs) : Fd(fd), Ssl(ssl), Stream(ssl, fd, timeoutMs) {}
    // Idle connections dropped by the poller or by Stop just close; see SendCloseNotify.
    ~Connection() {
        // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it and the
        // next line has to.
        SSL_free(Ssl);
        ::close(Fd);
    }
    // Only on a connection without errors, from a thread that blocks SIGPIPE.
    void SendCloseNotify() {
        SSL_shutdown(Ssl);
        ERR_clear_error();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd;
    SSL* Ssl;
    TlsStream Stream;
    bool Handshaken = false;
    std::size_t Served = 0;
    std::chrono::steady_clock::time_point IdleSince;
};

HttpsListener::HttpsListener(const std::filesystem::path& certificate, const std::filesystem::path& key,
                             Settings settings)
    : _settings(settings), _router(std::make_unique<Router>()) {
    _tls = SSL_CTX_new(TLS_server_method());
    if (!_tls || SSL_CTX_set_min_proto_version(_tls, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(_tls, certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(_tls, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(_tls) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // SSL_CTX_free accepts null.
        SSL_CTX_free(_tls);
        throw std::runtime_error("cannot load the server certificate " + certificate.string());
    }
    // Lets a blocking SSL_read carry on past records without application data. Otherwise it could
    // return early, and TlsStream::read would take that for a failure.
    SSL_CTX_set_mode(_tls, SSL_MODE_AUTO_RETRY);
    SSL_CTX_set_options(_tls, SSL_OP_NO_RENEGOTIATION);
}

HttpsListener::~HttpsListener() {
    Stop();
    SSL_CTX_free(_tls);
}

httplib::Server& HttpsListener::Http() {
    return *_router;
}

int HttpsListener::Start() {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(_settings.Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname overwrites address with the bound one, so a configured port 0 becomes the port
    // the kernel picked, which Start returns.
    if (_listenFd < 0 || ::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listenFd, ListenBacklog) != 0 ||
        getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved before close, which may change errno.
        std::string reason = std::strerror(errno);
        if (_listenFd >= 0) {
            ::close(_listenFd);
            _listenFd = -1;
        }
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(_settings.Port) + ": " +
                                 reason);
    }
    _epollFd = epoll_create1(EPOLL_CLOEXEC);
    _wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN;
    // This descriptor is not in _parked, so its event merely makes PollLoop return from epoll_wait
    // and test _stopping again.
    wake.data.fd = _wakeFd;
    if (_epollFd < 0 || _wakeFd < 0 || epoll_ctl(_epollFd, EPOLL_CTL_ADD, _wakeFd, &wake) != 0) {
        std::string reason = std::strerror(errno);
        for (int* fd : {&_listenFd, &_epollFd, &_wakeFd}) {
            if (*fd >= 0) {
                ::close(*fd);
            }
            *fd = -1;
        }
        throw std::runtime_error("cannot watch connections: " + reason);
    }

    // Must precede the threads: a worker that finds the flag set and the queue empty returns at
    // once. After a Stop the flag is still set.
    _stopping = false;
    for (int i = 0; i < std::max(1, _settings.Threads); ++i) {
        _workers.emplace_back([this] { WorkLoop(); });
    }
    _poller = std::thread([this] { PollLoop(); });
    _acceptor = std::thread([this] { AcceptLoop(); });
    return ntohs(address.sin_port);
}

void HttpsListener::Stop() {
    // A negative _listenFd means not running, so a repeated Stop, or one after a failed Start,
    // does nothing; the destructor relies on this.
    if (_listenFd < 0) {
        return;
    }
    _stopping = true;
    // Wakes the blocked accept().
    ::shutdown(_listenFd, SHUT_RDWR);
    // Acceptor and poller are joined before the lists are cleared, so neither can still be handing
    // over a connection.
    _acceptor.join();
    std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(_wakeFd, &one, sizeof one);
    _poller.join();
    {
        std::lock_guard lock(_mutex);
        _parked.clear();
        _ready.clear();
        // Requests still reading a slow client end now rather than at their time-out.
        for (int fd : _active) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    // _stopping was set without the mutex, but the lock taken since then ensures that a worker has
    // either seen the flag or is already waiting and gets this call.
    _work.notify_all();
    for (auto& worker : _workers) {
        worker.join();
    }
    _workers.clear();
    ::close(_listenFd);
    ::close(_epollFd);
    ::close(_wakeFd);
    _listenFd = _epollFd = _wakeFd = -1;
}

void HttpsListener::AcceptLoop() {
    // IoTimeout counts seconds: a value of 5 gives 5 s here and 5000 ms for the stream's poll
    // below.
    timeval timeout{static_cast<time_t>(_settings.IoTimeout.count()), 0};
    while (!_stopping) {
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
                continue;
            }
            // Stop's shutdown of the listening socket makes accept4 fail with an error not listed
            // above, which ends the thread.
            break;
        }
        int yes = 1;
        // Answers are already gathered in the stream, so Nagle's algorithm would only delay their
        // last small segment.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // The socket stays blocking; these two bound each receive and send, also those inside
        // SSL_accept, SSL_read and SSL_write.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        SSL* ssl = SSL_new(_tls);
        if (!ssl || SSL_set_fd(ssl, fd) != 1) {
            // No Connection owns the pair yet, so both are released by hand.
            SSL_free(ssl);
            ::close(fd);
            continue;
        }
        Enqueue(std::make_unique<Connection>(fd, ssl, static_cast<int>(_settings.IoTimeout.count() * 1000)));
    }
}

void HttpsListener::Enqueue(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(_mutex);
        // Tested under the mutex, so nothing enters _ready after Stop has cleared it; the refused
        // connection is closed by its unique_ptr.
        if (_stopping) {
            return;
        }
        _ready.push_back(std::move(connection));
        // Copy of the queue's size that Serve reads without the lock.
        _readyCount = _ready.size();
    }
    _work.notify_one();
}

void HttpsListener::PollLoop() {
    std::array<epoll_event, 64> events{};
    while (!_stopping) {
        int count = epoll_wait(_epollFd, events.data(), static_cast<int>(events.size()), PollIntervalMs);
        // Collected under the lock but queued after it is released, because Enqueue locks _mutex
        // itself.
        std::vector<std::unique_ptr<Connection>> woken;
        {
            std::lock_guard lock(_mutex);
            for (int i = 0; i < count; ++i) {
                auto parked = _parked.find(events[static_cast<std::size_t>(i)].data.fd);
                if (parked != _parked.end()) {
                    woken.push_back(std::move(parked->second));
                    _parked.erase(parked);
                }
            }
            // Idle too long: closing is the connection's destructor.
            auto now = std::chrono::steady_clock::now();
            // Runs after the woken connections have left _parked, so one whose next request has
            // just arrived is not dropped for its age.
            for (auto it = _parked.begin(); it != _parked.end();) {
                if (now - it->second->IdleSince >= _settings.KeepAlive) {
                    epoll_ctl(_epollFd, EPOLL_CTL_DEL, it->first, nullptr);
                    it = _parked.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& connection : woken) {
            Enqueue(std::move(connection));
        }
    }
}

void HttpsListener::WorkLoop() {
    BlockBrokenPipeSignal();
    while (true) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock lock(_mutex);
            _work.wait(lock, [this] { return _stopping || !_ready.empty(); });
            if (_ready.empty()) {
                return;
            }
            connection = std::move(_ready.front());
            _ready.pop_front();
            _readyCount = _ready.size();
            // Same lock as the pop: Stop finds the connection either in _ready or in _active, not
            // in between.
            _active.insert(connection->Fd);
        }
        // Serve takes the connection and may destroy it, so the number is copied first.
        int fd = connection->Fd;
        Serve(std::move(connection));
        std::lock_guard lock(_mutex);
        _active.erase(fd);
    }
}

void HttpsListener::Serve(std::unique_ptr<Connection> connection) {
    if (!connection->Handshaken) {
        if (SSL_accept(connection->Ssl) != 1) {
            ERR_clear_error();
            return;
        }
        connection->Handshaken = true;
        // A client that has sent nothing yet goes to epoll instead of holding this thread.
        if (!connection->Stream.HasBufferedInput() && !ReadableWithin(connection->Fd, 0)) {
            Park(std::move(connection));
            return;
        }
    }
    // Requests already sent (pipelined) are answered before the connection waits again; so is the
    // next one if it comes soon and no other connection is waiting for a thread.
    while (true) {
        // With a limit of 100, the 100th request raises Served to 100 and is answered as the last
        // one.
        bool last = _stopping || ++connection->Served >= _settings.RequestsPerConnection;
        bool closedByClient = false;
        // The answer may still sit in the stream's buffer; it has to be sent before the connection
        // can be parked.
        bool ok = _router->ServeOne(connection->Stream, last, closedByClient) && connection->Stream.Flush();
        if (!ok) {
            ERR_clear_error();
            return;
        }
        if (closedByClient || last) {
            connection->SendCloseNotify();
            return;
        }
        if (connection->Stream.HasBufferedInput()) {
            continue;
        }
        // The count is only a hint, so a relaxed read will do: a stale value costs a short linger
        // or an early Park.
        if (_readyCount.load(std::memory_order_relaxed) > 0 || !ReadableWithin(connection->Fd, LingerMs)) {
            break;
        }
    }
    Park(std::move(connection));
}

void HttpsListener::Park(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(_mutex);
    if (_stopping) {
        return;
    }
    int fd = connection->Fd;
    connection->IdleSince = std::chrono::steady_clock::now();
    epoll_event event{};
    // One event disarms the descriptor, so the poller is not woken again while a worker reads from
    // it. EPOLLRDHUP also wakes it when the client closes its side.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = fd;
    _parked.emplace(fd, std::move(connection));
    // A descriptor parked before is still registered, though disarmed, and needs MOD; on the first
    // parking MOD fails and ADD registers it. If both fail, erasing the entry closes the
    // connection, as no event could wake it.
    if (epoll_ctl(_epollFd, EPOLL_CTL_MOD, fd, &event) != 0 &&
        epoll_ctl(_epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
        _parked.erase(fd);
    }
}

} // namespace Server
