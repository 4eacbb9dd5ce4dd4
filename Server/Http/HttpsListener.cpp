#include "Server/Http/HttpsListener.h"

#include "Server/Http/HttpJson.h"
#include "Server/Http/TlsStream.h"

// Asio's reactor, compiled into this file from its headers, trips GCC's null-dereference analysis on a
// pointer it has already checked (its own code, not ours); the rest of the file keeps the warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/range/iterator_range.hpp>
#pragma GCC diagnostic pop
#include <cctype>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <zlib.h>

namespace Server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int ListenBacklog = 1024;
constexpr std::size_t ReadChunk = 16 * 1024;
// After the last answer the TLS close waits this long at most for the client's close_notify.
constexpr std::chrono::milliseconds CloseTimeout{1000};

// What connections free (their TLS state, their answers) stays in the allocator's per-thread pools
// unless it is asked to hand it back: a short while after connections end, at most once per loop
// in this time, it is asked.
constexpr std::chrono::milliseconds TrimDelay{500};

// The methods the handlers are offered; anything else is answered 400 and logged as "-".
std::string_view KnownMethod(http::verb verb) {
    switch (verb) {
    case http::verb::get:
        return "GET";
    case http::verb::head:
        return "HEAD";
    case http::verb::post:
        return "POST";
    case http::verb::put:
        return "PUT";
    case http::verb::patch:
        return "PATCH";
    case http::verb::delete_:
        return "DELETE";
    case http::verb::options:
        return "OPTIONS";
    default:
        return {};
    }
}

std::string_view Std(beast::string_view text) {
    return {text.data(), text.size()};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::multimap<std::string, std::string> QueryParameters(std::string_view query) {
    std::multimap<std::string, std::string> params;
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) {
            continue;
        }
        std::size_t equals = pair.find('=');
        params.emplace(PercentDecode(pair.substr(0, equals), true),
                       equals == std::string_view::npos ? std::string()
                                                        : PercentDecode(pair.substr(equals + 1), true));
    }
    return params;
}

bool HasToken(std::string_view list, std::string_view token) {
    return http::token_list(beast::string_view(list.data(), list.size()))
        .exists(beast::string_view(token.data(), token.size()));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return beast::iequals(beast::string_view(a.data(), a.size()), beast::string_view(b.data(), b.size()));
}

bool IsHostCharacter(char c) {
    // A registered name as RFC 3986 allows it; no '@', so userinfo never passes.
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-._~!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// host [":" port], the host a registered name or an IP literal in brackets.
bool IsValidHost(std::string_view text) {
    std::size_t end = 0;
    if (!text.empty() && text.front() == '[') {
        end = text.find(']');
        if (end == std::string_view::npos || end == 1 ||
            text.substr(1, end - 1).find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
            return false;
        }
        ++end;
    } else {
        while (end < text.size() && IsHostCharacter(text[end])) {
            ++end;
        }
        if (end == 0) {
            return false;
        }
    }
    std::string_view port = text.substr(end);
    if (port.empty()) {
        return true;
    }
    return port.front() == ':' && port.size() <= 6 &&
           port.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// The request target in one of the forms a server accepts: origin ("/path?query"), absolute
// ("https://host/path?query": its host stands for the Host header) or "*" for OPTIONS.
struct Target {
    std::string_view Path; // with the query
    std::string_view Host; // from an absolute target, else empty
    const char* Error = nullptr;
};

Target CheckTarget(std::string_view target, http::verb method) {
    Target checked;
    if (!target.empty() && target.front() == '/') {
        checked.Path = target;
        return checked;
    }
    if (target == "*" && method == http::verb::options) {
        checked.Path = target;
        return checked;
    }
    std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || !(EqualsIgnoringCase(target.substr(0, scheme), "https") ||
                                              EqualsIgnoringCase(target.substr(0, scheme), "http"))) {
        checked.Error = "malformed request target";
        return checked;
    }
    std::string_view rest = target.substr(scheme + 3);
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) {
        checked.Error = "credentials in the request target";
        return checked;
    }
    if (!IsValidHost(authority)) {
        checked.Error = "malformed host in the request target";
        return checked;
    }
    checked.Host = authority;
    checked.Path = end == std::string_view::npos ? std::string_view("/") : rest.substr(end);
    if (checked.Path.front() != '/') {
        checked.Error = "malformed request target";
    }
    return checked;
}

// A body is framed by chunked as the last transfer coding or by Content-Length; any other coding
// leaves its end unknown, so the rest of the connection cannot be trusted.
bool IsChunkedLast(const http::request_parser<http::string_body>::value_type& message) {
    std::string_view last;
    int chunked = 0;
    for (const auto& field :
         boost::make_iterator_range(message.equal_range(http::field::transfer_encoding))) {
        for (const auto& coding : http::token_list(field.value())) {
            last = Std(coding);
            chunked += EqualsIgnoringCase(last, "chunked") ? 1 : 0;
        }
    }
    return chunked == 1 && EqualsIgnoringCase(last, "chunked");
}

// Whether an Accept-Encoding value asks for gzip: by name (or x-gzip) or through "*", with q > 0.
bool AcceptsGzip(std::string_view header) {
    std::optional<bool> named;
    std::optional<bool> any;
    while (!header.empty()) {
        std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        std::size_t semicolon = item.find(';');
        std::string_view coding = item.substr(0, semicolon);
        auto trim = [](std::string_view text) {
            std::size_t first = text.find_first_not_of(" \t");
            std::size_t last = text.find_last_not_of(" \t");
            return first == std::string_view::npos ? std::string_view()
                                                   : text.substr(first, last + 1 - first);
        };
        coding = trim(coding);
        bool wanted = true;
        for (std::string_view params = semicolon == std::string_view::npos ? std::string_view()
                                                                           : item.substr(semicolon + 1);
             !params.empty();) {
            std::size_t next = params.find(';');
            std::string_view param = trim(params.substr(0, next));
            params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
            if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
                // q is at most three decimals: any digit other than 0 makes it positive.
                std::string_view value = param.substr(2);
                wanted = value.find_first_of("123456789") != std::string_view::npos;
            }
        }
        if (EqualsIgnoringCase(coding, "gzip") || EqualsIgnoringCase(coding, "x-gzip")) {
            named = named.value_or(false) || wanted;
        } else if (coding == "*") {
            any = wanted;
        }
    }
    return named ? *named : any.value_or(false);
}

bool IsCompressible(std::string_view type) {
    type = type.substr(0, type.find(';'));
    return type.rfind("text/", 0) == 0 || type == "application/json";
}

std::optional<std::string> Gzip(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

bool IsOutOfHandles(const ErrorCode& error) {
    using boost::system::errc::errc_t;
    return error == errc_t::too_many_files_open || error == errc_t::too_many_files_open_in_system ||
           error == errc_t::no_buffer_space || error == errc_t::not_enough_memory;
}

} // namespace

struct HttpsListener::Shared {
    Settings Config;
    Handler Handle;
    Logger Log;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> Tls{SSL_CTX_new(TLS_server_method()), &SSL_CTX_free};
    std::atomic<bool> Stopping{false};
};

// One event loop and its thread. Sessions register here (only ever touched from this thread), so
// Stop can reach them; the set outlives the loop, whose teardown destroys the last sessions.
struct HttpsListener::Worker {
    std::unordered_set<Session*> Sessions;
    asio::io_context Context{1};
    asio::executor_work_guard<asio::io_context::executor_type> Guard{Context.get_executor()};
    // Made at start: the first makes the loop's event machinery, which needs file handles of its
    // own, so running out of handles later cannot fail inside a loop.
    asio::steady_timer Backoff{Context};
    // After large answers end, the allocator is asked to hand their freed memory back.
    asio::steady_timer Trim{Context};
    bool TrimPending = false;
    std::optional<tcp::acceptor> Acceptor; // on the first worker only
    std::thread Thread;
};

// One connection, start to end: handshake, then per request wait for its first byte, read header
// and body within one deadline, handle, write; loop or close.
class HttpsListener::Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Shared& shared, Worker& worker)
        : _shared(shared), _worker(worker), _stream(std::move(socket), shared.Tls.get()),
          _deadline(worker.Context), _buffer(shared.Config.HeaderLimit + ReadChunk) {
        _worker.Sessions.insert(this);
    }
    ~Session() {
        _worker.Sessions.erase(this);
        if (!_worker.TrimPending && !_shared.Stopping) {
            ReturnFreedMemory(_worker, _shared.Config.Background);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run() {
        if (_shared.Stopping) {
            return;
        }
        _phase = Phase::Handshake;
        Expire(_shared.Config.HandshakeTimeout);
        _stream.AsyncHandshake([self = shared_from_this()](ErrorCode error) {
            if (!error) {
                self->AwaitRequest();
            }
        });
    }

    // From Stop, on this session's thread. An answer being made in the background or written is
    // finished; everything else ends here.
    void Interrupt() {
        Disarm();
        if (_phase != Phase::Writing && _phase != Phase::Handling) {
            CloseSocket();
        }
    }

private:
    // On the worker pool when there is one: with a large heap the allocator takes milliseconds.
    static void ReturnFreedMemory(Worker& worker,
                                  const std::function<void(std::function<void()>)>& background) {
#if defined(__GLIBC__)
        worker.TrimPending = true;
        worker.Trim.expires_after(TrimDelay);
        worker.Trim.async_wait([&worker, background](ErrorCode error) {
            worker.TrimPending = false;
            if (error) {
                return;
            }
            if (background) {
                background([] { malloc_trim(0); });
            } else {
                malloc_trim(0);
            }
        });
#else
        (void)worker;
        (void)background;
#endif
    }

    enum class Phase { Handshake, Idle, Reading, Handling, Writing, Closing };

    tcp::socket& Socket() { return _stream.socket(); }

    void CloseSocket() {
        ErrorCode ignored;
        Socket().close(ignored);
    }

    // One deadline at a time, for what the phase waits on. Past it the socket is closed, failing
    // whatever waits; a request's deadline only cancels the read, so 408 can still be sent.
    void Expire(Clock::duration after) {
        ++_deadlineArmed;
        _deadline.expires_after(after);
        _deadline.async_wait([weak = weak_from_this(), armed = _deadlineArmed](ErrorCode error) {
            auto self = weak.lock();
            // A deadline replaced after it fired but before this ran is no longer this phase's.
            if (error || !self || self->_deadlineArmed != armed) {
                return;
            }
            ErrorCode ignored;
            if (self->_phase == Phase::Reading) {
                self->_timedOut = true;
                self->Socket().cancel(ignored);
            } else {
                self->Socket().close(ignored);
            }
        });
    }

    void Disarm() {
        ++_deadlineArmed;
        _deadline.cancel();
    }

    void AwaitRequest() {
        _phase = Phase::Idle;
        // An answer may have been a megabyte: a kept connection holds none of the last exchange.
        _parser.reset();
        _out = std::string();
        if (_buffer.size() > 0) {
            ReadHeader();
            return;
        }
        // The read buffer is made when the next request's first bytes are there.
        _buffer.shrink_to_fit();
        Expire(_shared.Config.KeepAlive);
        _stream.AsyncWaitReadable([self = shared_from_this()](ErrorCode error) {
            if (!error) {
                self->ReadHeader();
            }
        });
    }

    void ReadHeader() {
        _phase = Phase::Reading;
        _firstByte = Clock::now();
        _target = {};
        _host = {};
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_shared.Config.HeaderLimit));
        _parser->body_limit(_shared.Config.BodyLimit);
        _timedOut = false;
        Expire(_shared.Config.RequestTimeout);
        http::async_read_header(
            _stream, _buffer, *_parser,
            [self = shared_from_this()](ErrorCode error, std::size_t) { self->OnHeader(error); });
    }

    void OnHeader(const ErrorCode& error) {
        if (error) {
            Reject(error);
            return;
        }
        auto& message = _parser->get();
        std::size_t hosts = message.count(http::field::host);
        if (hosts > 1) {
            Answer(400, "more than one Host header", true);
            return;
        }
        if (hosts == 0 ? message.version() >= 11 : !IsValidHost(Std(message[http::field::host]))) {
            Answer(400, hosts == 0 ? "missing Host header" : "malformed Host header", true);
            return;
        }
        if (message.count(http::field::transfer_encoding) > 0 &&
            (message.version() < 11 || !IsChunkedLast(message))) {
            Answer(400, "unsupported transfer coding", true);
            return;
        }
        Target target = CheckTarget(Std(message.target()), message.method());
        if (target.Error) {
            Answer(400, target.Error, true);
            return;
        }
        _target = target.Path;
        _host = target.Host.empty() ? Std(message[http::field::host]) : target.Host;
        if (_parser->is_done()) {
            Handle();
            return;
        }
        // The client waits for this before it sends the body; a body over the limit by its
        // Content-Length has been refused with the header already.
        if (HasToken(Std(message[http::field::expect]), "100-continue")) {
            _out = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(_stream, asio::buffer(_out),
                              [self = shared_from_this()](ErrorCode e, std::size_t) {
                                  if (!e) {
                                      self->ReadBody();
                                  }
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(_stream, _buffer, *_parser,
                         [self = shared_from_this()](ErrorCode error, std::size_t) {
                             if (error) {
                                 self->Reject(error);
                             } else {
                                 self->Handle();
                             }
                         });
    }

    // A request that broke a limit, the framing or its deadline. Nothing of it is logged but the
    // method, when it is a known one; the connection is not used again.
    void Reject(const ErrorCode& error) {
        Disarm();
        if (_timedOut && !_shared.Stopping) {
            Answer(408, "request timeout", true);
        } else if (error == http::error::body_limit) {
            Answer(413, "request body too large", true);
        } else if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            Answer(431, "request header too large", true);
        } else if (error.category() == http::make_error_code(http::error::bad_method).category() &&
                   error != http::error::end_of_stream && error != http::error::partial_message) {
            Answer(400, "malformed request", true);
        }
        // Otherwise the client went away or the listener is stopping.
    }

    void Handle() {
        auto& message = _parser->get();
        std::string_view method = KnownMethod(message.method());
        if (method.empty()) {
            Answer(400, "unknown method", true);
            return;
        }
        bool head = message.method() == http::verb::head;
        std::string_view target = _target;
        std::size_t query = target.find('?');

        HttpRequest request;
        // HEAD is GET without the body.
        request.method = head ? "GET" : std::string(method);
        request.path = PercentDecode(target.substr(0, query), false);
        if (query != std::string_view::npos) {
            request.params = QueryParameters(target.substr(query + 1));
        }
        for (const auto& field : message) {
            if (field.name() != http::field::host) {
                request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
            }
        }
        if (!_host.empty()) {
            request.headers.emplace("Host", std::string(_host));
        }
        request.body = std::move(message.body());

        bool close =
            !message.keep_alive() || _shared.Stopping || ++_served >= _shared.Config.RequestsPerConnection;
        auto encoding = message.find(http::field::accept_encoding);
        bool gzip = encoding != message.end() && AcceptsGzip(Std(encoding->value()));
        const Settings& config = _shared.Config;
        if (config.Background && config.IsCostly && config.IsCostly(request)) {
            // Stop lets a request being handled finish its answer, so the loop must wait for it.
            _phase = Phase::Handling;
            auto task = [self = shared_from_this(), request = std::move(request), gzip, head, close,
                         loop = asio::make_work_guard(_worker.Context)]() mutable {
                auto response = std::make_shared<HttpResponse>(self->Respond(request, gzip));
                // The session moves on to its loop: were the last reference dropped here, the session
                // would end on this thread and touch its loop's session set from outside it.
                asio::post(loop.get_executor(), [self = std::move(self), response, head, close] {
                    self->Send(*response, head, close);
                });
            };
            config.Background(std::move(task));
            return;
        }
        Send(Respond(request, gzip), head, close);
    }

    // The handler's answer, compressed when that was asked for and pays. Runs on any thread.
    HttpResponse Respond(const HttpRequest& request, bool gzip) const {
        HttpResponse response;
        try {
            _shared.Handle(request, response);
        } catch (...) {
            response = HttpResponse();
            HttpJson::Error(response, 500, "internal error");
        }
        auto type = response.headers.find("Content-Type");
        if (gzip && !response.body.empty() && type != response.headers.end() &&
            IsCompressible(type->second)) {
            // Tiny bodies grow by gzip's header and trailer: those go as they are.
            if (auto packed = Gzip(response.body); packed && packed->size() < response.body.size()) {
                response.body = std::move(*packed);
                response.set_header("Content-Encoding", "gzip");
            }
        }
        return response;
    }

    void Answer(int status, std::string_view message, bool close) {
        HttpResponse response;
        HttpJson::Error(response, status, message);
        Send(response, false, close);
    }

    void Send(const HttpResponse& response, bool head, bool close) {
        _out.clear();
        _out += "HTTP/1.1 ";
        _out += std::to_string(response.status);
        _out += ' ';
        _out += Std(http::obsolete_reason(static_cast<http::status>(response.status)));
        _out += "\r\n";
        for (const auto& [name, value] : response.headers) {
            _out += name;
            _out += ": ";
            _out += value;
            _out += "\r\n";
        }
        _out += "Content-Length: ";
        _out += std::to_string(response.body.size());
        _out += close ? "\r\nConnection: close\r\n\r\n" : "\r\n\r\n";
        std::size_t bodyBytes = head ? 0 : response.body.size();
        if (!head) {
            _out += response.body;
        }
        LogExchange(response.status, bodyBytes);

        _phase = Phase::Writing;
        Expire(_shared.Config.WriteTimeout);
        asio::async_write(_stream, asio::buffer(_out),
                          [self = shared_from_this(), close](ErrorCode error, std::size_t) {
                              if (error) {
                                  return;
                              }
                              if (close || self->_shared.Stopping) {
                                  self->Close();
                              } else {
                                  self->AwaitRequest();
                              }
                          });
    }

    // A graceful close: the answer is out; close_notify and a half-close end the sending side, then
    // what the client still sends (the rest of a refused body) is read and dropped for a short while,
    // so closing never resets the connection before the client has read the answer. A stopping
    // listener does not wait for the client.
    void Close() {
        if (_shared.Stopping) {
            CloseSocket();
            return;
        }
        _phase = Phase::Closing;
        _lingerEnd =
            Clock::now() + std::min<std::chrono::milliseconds>(CloseTimeout, _shared.Config.WriteTimeout);
        Expire(_lingerEnd - Clock::now());
        // The client's close_notify, if it sends one, is read and dropped with the rest.
        _stream.AsyncShutdown([self = shared_from_this()](ErrorCode) { self->Linger(); });
    }

    void Linger() {
        ErrorCode ignored;
        Socket().shutdown(tcp::socket::shutdown_send, ignored);
        Discard();
    }

    void Discard() {
        if (!Socket().is_open() || Clock::now() >= _lingerEnd) {
            CloseSocket();
            return;
        }
        _buffer.clear();
        Socket().async_read_some(_buffer.prepare(ReadChunk),
                                 [self = shared_from_this()](ErrorCode error, std::size_t) {
                                     if (error) {
                                         self->CloseSocket();
                                     } else {
                                         self->Discard();
                                     }
                                 });
    }

    void LogExchange(int status, std::size_t bytes) {
        if (!_shared.Log) {
            return;
        }
        Exchange exchange;
        exchange.Status = status;
        exchange.Bytes = bytes;
        exchange.Duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - _firstByte);
        // Only a target that passed its checks is logged, never what a refused one carried.
        if (_parser && _parser->is_header_done()) {
            exchange.Method = KnownMethod(_parser->get().method());
            if (!exchange.Method.empty() && !_target.empty()) {
                exchange.Path = _target.substr(0, _target.find('?'));
                exchange.Host = _host;
            }
        }
        _shared.Log(exchange);
    }

    Shared& _shared;
    Worker& _worker;
    TlsStream _stream;
    asio::steady_timer _deadline;
    std::uint64_t _deadlineArmed = 0;
    bool _timedOut = false;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::string _out;
    // Of the request being answered, checked; they point into the parser's message.
    std::string_view _target;
    std::string_view _host;
    Phase _phase = Phase::Handshake;
    Clock::time_point _firstByte;
    Clock::time_point _lingerEnd;
    std::size_t _served = 0;
};

HttpsListener::HttpsListener(const std::filesystem::path& certificate, const std::filesystem::path& key,
                             Settings settings, Handler handler, Logger logger)
    : _shared(std::make_shared<Shared>()) {
    _shared->Config = settings;
    _shared->Handle = std::move(handler);
    _shared->Log = std::move(logger);
    SSL_CTX* tls = _shared->Tls.get();
    if (tls == nullptr || SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(tls, certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(tls) != 1) {
        throw std::runtime_error("cannot load the server certificate " + certificate.string());
    }
    ERR_clear_error();
    SSL_CTX_set_options(tls, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    // Record buffers exist only while a record is in flight, so idle connections keep none; a write
    // may end after any whole record and go on from where the buffer has moved.
    SSL_CTX_set_mode(tls, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                              SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Whatever the socket holds is read at once, so a request costs one read, not one per record part.
    SSL_CTX_set_read_ahead(tls, 1);
}

HttpsListener::~HttpsListener() {
    Stop();
}

int HttpsListener::Start() {
    int threads = std::max(1, _shared->Config.Threads);
    for (int i = 0; i < threads; ++i) {
        _workers.push_back(std::make_unique<Worker>());
    }
    Worker& first = *_workers.front();
    auto& acceptor = first.Acceptor.emplace(first.Context);
    ErrorCode error;
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(),
                           static_cast<unsigned short>(_shared->Config.Port));
    acceptor.open(endpoint.protocol(), error);
    if (!error) {
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor.bind(endpoint, error);
    }
    if (!error) {
        acceptor.listen(ListenBacklog, error);
    }
    if (error) {
        _workers.clear();
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(_shared->Config.Port) + ": " +
                                 error.message());
    }
    int port = acceptor.local_endpoint().port();
    _started = true;
    Accept();
    for (auto& worker : _workers) {
        worker->Thread = std::thread([context = &worker->Context] {
            // What a handler throws ends its session, not the loop.
            while (true) {
                try {
                    context->run();
                    return;
                } catch (const std::exception&) {
                }
            }
        });
    }
    return port;
}

void HttpsListener::Accept() {
    Worker& first = *_workers.front();
    Worker& target = *_workers[_nextWorker++ % _workers.size()];
    first.Acceptor->async_accept(
        target.Context, [this, &first, &target](ErrorCode error, tcp::socket socket) {
            if (_shared->Stopping || error == asio::error::operation_aborted) {
                return;
            }
            if (IsOutOfHandles(error)) {
                // Waiting lets connections end and free their handles; retrying at once only spins.
                first.Backoff.expires_after(_shared->Config.AcceptBackoff);
                first.Backoff.async_wait([this](ErrorCode e) {
                    if (!e && !_shared->Stopping) {
                        Accept();
                    }
                });
                return;
            }
            if (!error) {
                ErrorCode ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                asio::post(target.Context, [shared = _shared, &target, s = std::move(socket)]() mutable {
                    std::make_shared<Session>(std::move(s), *shared, target)->Run();
                });
            }
            Accept();
        });
}

void HttpsListener::Stop() {
    if (!_started) {
        return;
    }
    _started = false;
    _shared->Stopping = true;
    Worker& first = *_workers.front();
    asio::post(first.Context, [&first] {
        ErrorCode ignored;
        first.Acceptor->close(ignored);
        first.Backoff.cancel();
    });
    for (auto& worker : _workers) {
        asio::post(worker->Context, [w = worker.get()] {
            // A pending return of memory need not hold the loop open.
            w->Trim.cancel();
            for (Session* session : w->Sessions) {
                session->Interrupt();
            }
        });
        worker->Guard.reset();
    }
    for (auto& worker : _workers) {
        worker->Thread.join();
    }
    _workers.clear();
}

} // namespace Server
