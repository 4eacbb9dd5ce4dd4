#pragma once
// An HTTPS server on 127.0.0.1 (a port of its own), for tests of everything that talks to the backend.
// It serves with a certificate made at start for the test domain's hosts, answers from a table of
// replies by host and path (404 "no such route" otherwise) and records every request it sees. It runs
// on threads of its own; the game side stays on the test's main thread.
#include "tests/data/TestCertificates.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace Tests::Data {

struct SeenRequest {
    std::string Method;
    std::string Host; // without the port
    std::string Path; // the request target as sent (percent-encoding kept)
    std::string Body;
    std::map<std::string, std::string> Headers; // names in lower case
};

struct Reply {
    Reply(int status, std::string body, std::string contentType = "application/json",
          std::map<std::string, std::string> headers = {})
        : Status(status), Body(std::move(body)), ContentType(std::move(contentType)),
          Headers(std::move(headers)) {}
    // A reply that comes only when the server shuts down (for time-outs and cancellation).
    static Reply Held() {
        Reply r(200, "late", "text/plain");
        r.Hold = true;
        return r;
    }

    int Status;
    std::string Body;
    std::string ContentType;
    std::map<std::string, std::string> Headers;
    bool Hold = false;
};

class HttpsTestServer {
public:
    static constexpr const char* Domain = "tessary.test";

    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return _port; }
    const std::string& CaFile() const { return _certificates.CaFile(); }
    // A configuration profile for the test domain that trusts this server's CA and routes the
    // selection and puzzle hosts (port 443) to it.
    std::string Profile() const;
    // "selection.tessary.test:443:127.0.0.1:<port>"
    std::string RouteFor(const std::string& host) const;

    // The reply for host + path from now on.
    void Set(const std::string& host, const std::string& path, Reply reply);
    // Computed replies, e.g. a different answer per attempt.
    void Set(const std::string& host, const std::string& path,
             std::function<Reply(const SeenRequest&)> handler);
    std::vector<SeenRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();

private:
    Reply Answer(const SeenRequest& request);

    TestCertificates _certificates;
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _stopping = false;
    std::map<std::string, std::function<Reply(const SeenRequest&)>> _routes;
    std::vector<SeenRequest> _seen;
};

} // namespace Tests::Data
