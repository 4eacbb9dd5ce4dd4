/*
 * Runs an HTTPS server inside the test process and answers each GET or POST from a table keyed by
 * host and path. The constructor makes certificates, binds a free port and starts a listening
 * thread; from then on requests arrive on the server's threads while the test's thread calls Set,
 * Requests and ClearRequests, so one mutex guards the table, the record and the stop flag. Each
 * request is copied into a SeenRequest and passed through Answer, and the Reply is copied back
 * into the library's response.
 */
#include "tests/data/HttpsTestServer.h"

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <stdexcept>

namespace Tests::Data {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

HttpsTestServer::HttpsTestServer()
    : _certificates(
          {std::string("selection.") + Domain, std::string("puzzle.") + Domain, std::string("*.") + Domain}) {
    _server = std::make_unique<httplib::SSLServer>(_certificates.CertificateFile().c_str(),
                                                   _certificates.KeyFile().c_str());
    if (!_server->is_valid())
        throw std::runtime_error("test https server: invalid certificate");
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        SeenRequest seen;
        seen.Method = req.method;
        seen.Path = req.target;
        seen.Body = req.body;
        // If a header is repeated, the last value read is the one kept.
        for (const auto& [name, value] : req.headers)
            seen.Headers[Lower(name)] = value;
        std::string host = req.get_header_value("Host");
        // "puzzle.tessary.test:443" becomes "puzzle.tessary.test"; with no colon, find gives npos
        // and the whole name stays.
        seen.Host = host.substr(0, host.find(':'));
        Reply reply = Answer(seen);
        res.status = reply.Status;
        for (const auto& [name, value] : reply.Headers)
            res.set_header(name.c_str(), value);
        res.set_content(reply.Body, reply.ContentType.c_str());
    };
    _server->set_tcp_nodelay(true); // else each small reply waits out a delayed ACK
    _server->Get(".*", handle);
    _server->Post(".*", handle);
    // Binding happens here and not on the new thread, so the port is known, and a failure can be
    // thrown, before the constructor returns.
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0)
        throw std::runtime_error("test https server: can't bind");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Waits about a second at most for the listener, so that a test's first request finds it
    // running.
    for (int i = 0; i < 500 && !_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HttpsTestServer::~HttpsTestServer() {
    {
        // Held replies must be let go before the join: the listening thread ends only when its
        // handlers have, and a held one would otherwise sit out its time limit.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _released.notify_all();
    _server->stop();
    _thread.join();
}

std::string HttpsTestServer::Profile() const {
    return std::string(R"({"environment":"test","backend":{"domain":")") + Domain +
           R"("},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz","region":"eu-west-1"},)"
           R"("platform":{"identityEndpoint":"https://identity.tessary.test","consentTemplateId":"hK3mP9-xA"},)"
           R"("http":{"caFile":")" +
           CaFile() + R"(","routes":[")" + RouteFor(std::string("selection.") + Domain) + R"(",")" +
           RouteFor(std::string("puzzle.") + Domain) + R"("]}})";
}

std::string HttpsTestServer::RouteFor(const std::string& host) const {
    return host + ":443:127.0.0.1:" + std::to_string(_port);
}

void HttpsTestServer::Set(const std::string& host, const std::string& path, Reply reply) {
    Set(host, path, [reply](const SeenRequest&) { return reply; });
}

void HttpsTestServer::Set(const std::string& host, const std::string& path,
                          std::function<Reply(const SeenRequest&)> handler) {
    std::lock_guard lock(_mutex);
    _routes[host + path] = std::move(handler);
}

Reply HttpsTestServer::Answer(const SeenRequest& request) {
    std::unique_lock lock(_mutex);
    // Recorded before the lookup, so requests answered with 404 count too.
    _seen.push_back(request);
    auto it = _routes.find(request.Host + request.Path);
    if (it == _routes.end())
        return Reply(404, "no such route", "text/plain");
    // The handler is copied and then run without the lock. It may therefore call Set or Requests
    // itself, and replacing its route meanwhile does no harm; but two requests can run it at once,
    // so any state it keeps must allow for that.
    auto handler = it->second;
    lock.unlock();
    Reply reply = handler(request);
    if (reply.Hold) {
        lock.lock();
        // The flag is checked before waiting, so a stop that came first is not missed; without a
        // stop the reply goes out after ten seconds.
        _released.wait_for(lock, std::chrono::seconds(10), [this] { return _stopping; });
    }
    return reply;
}

std::vector<SeenRequest> HttpsTestServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _seen;
}

size_t HttpsTestServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _seen.size();
}

void HttpsTestServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _seen.clear();
}

} // namespace Tests::Data
