#pragma once
// HttpClient: HTTP and HTTPS requests whose tasks resume on the main thread. The module's one entry.
//
// Contract:
// - Requests run on libcurl's multi interface, driven by a frame pump of the Scheduler: the engine starts
//   no thread for them, and every task of a request completes inside a frame, on the main thread.
// - Each request has its own connection handle, released when the request ends in any way: a reply, a
//   failure, a time-out, cancellation through its token, or the end of its client. A request still in
//   flight when its client goes fails with OperationCanceledError during the next frame.
// - A reply of any status is a result (check StatusCode); only a request that got no reply fails, with
//   HttpRequestError (no connection, TLS failure, time-out).
// - Replies compressed with gzip or deflate are decoded. TLS peer and host verification are always on.
// - Time-out: 100 s for the whole exchange, or the profile's "http.timeoutSeconds", unless SetTimeout
//   says otherwise.
// - Transport settings (trusted CA file, routes that send a host:port to another address) come from the
//   configuration profile ("http.caFile", "http.routes": ["host:443:127.0.0.1:8443", …]) and from code
//   (SetCaFile, SetRoutes); code wins for the CA file, and its routes are tried before the profile's.
// - A server that is still starting (an embedded one on a thread of its own) may hold requests back:
//   they wait, a frame at a time, until it is ready, and then start with the settings it set; when it
//   could not start they fail with HttpRequestError carrying its error.
#include "Engine/Core/CancellationToken.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Task.h"
#include "Engine/Net/HttpHeaders.h"
#include "Engine/Net/HttpMessage.h"
#include "Engine/Net/HttpRoute.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {

class HttpClient {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout = DefaultHttpTimeout;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sent with every request of this client.
    HttpHeaders& DefaultRequestHeaders() { return _defaultHeaders; }
    void SetAuthorization(const std::string& scheme, const std::string& parameter);

    std::chrono::milliseconds Timeout() const { return _timeout; }
    void SetTimeout(std::chrono::milliseconds timeout) { _timeout = timeout; }

    Task<HttpResponse> GetAsync(std::string url, CancellationToken token = {});
    Task<HttpResponse> PostAsync(std::string url, HttpContent content, CancellationToken token = {});
    Task<HttpResponse> SendAsync(HttpMethod method, std::string url, std::optional<HttpContent> content,
                                 CancellationToken token = {});

    // Process-wide transport settings set in code (e.g. for a local backend on a port chosen at run time).
    static void SetCaFile(std::optional<std::string> path);
    static void SetRoutes(std::vector<HttpRoute> routes);
    static void ResetSettings();
    // From now on requests wait until ready is set (checked once a frame, on the main thread); then
    // opened runs once, on the main thread, before the first of them starts, and may set the CA file
    // and routes. A ready holding an exception fails the waiting and every later request with an
    // HttpRequestError wrapping it. ResetSettings ends the hold.
    static void HoldRequestsUntil(std::shared_future<void> ready, std::function<void()> opened);
    // What a request started now would use: code settings over the configuration profile.
    static std::optional<std::string> EffectiveCaFile();
    static std::vector<HttpRoute> EffectiveRoutes();

    // Requests in flight, over all clients, those held back included.
    static size_t ActiveRequestCount();
    // Waits up to timeoutMs for network activity of the requests in flight, or for the server that
    // holds requests back to be ready (returns at once when there are none); a runtime with nothing
    // else to do may call this instead of sleeping.
    static void WaitForActivity(int timeoutMs);

private:
    // Waits for the hold to end, then starts the request with the settings of that moment.
    static Task<HttpResponse> SendWhenReleased(HttpMethod method, std::string url,
                                               std::optional<HttpContent> content, CancellationToken token,
                                               HttpHeaders headers, std::chrono::milliseconds timeout,
                                               std::uint64_t owner);
    static Task<HttpResponse> Start(HttpMethod method, std::string url, std::optional<HttpContent> content,
                                    CancellationToken token, const HttpHeaders& headers,
                                    std::chrono::milliseconds timeout, std::uint64_t owner);

    HttpHeaders _defaultHeaders;
    std::chrono::milliseconds _timeout = DefaultTimeout;
    std::uint64_t _id;
};

} // namespace Engine::Net
