// CurlMulti in the browser: the same interface and rules on the page's fetch(). Each transfer is one
// fetch with an AbortController; its reply (any status) or its failure waits in a queue that the frame
// pump delivers, so tasks complete inside a frame as with libcurl. The browser decodes gzip and deflate
// and checks TLS itself; a route rewrites the address's host and port, since a page can only reach a
// host by its name. The time-out is the engine's own, on the monotonic clock.
#include "Engine/Core/Debug.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/CurlMulti.h"

#include <cstdlib>
#include <emscripten.h>

namespace Engine::Net::Detail {

namespace {

// What the page's fetch ended with, waiting for the next pump.
struct Finished {
    std::uint64_t Id = 0;
    bool Replied = false;
    int Status = 0;
    std::string Headers; // "name: value\r\n" lines
    std::string Body;
    std::string Error;
};

std::vector<Finished>& Arrivals() {
    static std::vector<Finished> arrivals;
    return arrivals;
}

// The address after the first matching route: "https://host:443/x" -> "https://Address:TargetPort/x".
std::string Routed(const std::string& url, const std::vector<HttpRoute>& routes) {
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const std::string scheme = url.substr(0, schemeEnd);
    const auto authorityStart = schemeEnd + 3;
    const auto pathStart = url.find_first_of("/?#", authorityStart);
    std::string authority =
        url.substr(authorityStart, pathStart == std::string::npos ? pathStart : pathStart - authorityStart);
    std::string host = authority;
    int port = scheme == "http" ? 80 : 443;
    if (auto colon = authority.rfind(':');
        colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        host = authority.substr(0, colon);
        port = std::atoi(authority.c_str() + colon + 1);
    }
    for (const auto& route : routes) {
        if ((!route.Host.empty() && route.Host != host) || route.Port != port)
            continue;
        const std::string target =
            (route.Address.empty() ? host : route.Address) + ":" + std::to_string(route.TargetPort);
        return scheme + "://" + target + (pathStart == std::string::npos ? "" : url.substr(pathStart));
    }
    return url;
}

} // namespace

// Called by the page's script when a fetch has ended; the texts are copied before it frees them.
extern "C" EMSCRIPTEN_KEEPALIVE void TessaryFetchEnded(double id, int replied, int status,
                                                       const char* headers, const char* body, int bodyLength,
                                                       const char* error) {
    Finished f;
    f.Id = static_cast<std::uint64_t>(id);
    f.Replied = replied != 0;
    f.Status = status;
    f.Headers = headers ? headers : "";
    if (body && bodyLength > 0)
        f.Body.assign(body, static_cast<size_t>(bodyLength));
    f.Error = error ? error : "";
    Arrivals().push_back(std::move(f));
}

// clang-format off
EM_JS(void, TessaryFetchStart,
      (double id, const char* method, const char* url, const char* headers, const char* body, int bodyLength), {
    const names = UTF8ToString(headers).split(String.fromCharCode(10));
    const init = {method: UTF8ToString(method), headers: {}, redirect: "follow", cache: "no-store"};
    for (let i = 0; i + 1 < names.length; i += 2)
        init.headers[names[i]] = names[i + 1];
    if (bodyLength > 0)
        init.body = HEAPU8.slice(body, body + bodyLength);
    const controller = new AbortController();
    init.signal = controller.signal;
    Module.tessaryFetches = Module.tessaryFetches || new Map();
    Module.tessaryFetches.set(id, controller);
    function report(replied, status, headerText, bytes, error) {
        if (!Module.tessaryFetches.delete(id))
            return; // abandoned meanwhile
        const h = allocateUTF8(headerText);
        const e = allocateUTF8(error);
        const b = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, b);
        _TessaryFetchEnded(id, replied, status, h, b, bytes.length, e);
        _free(h);
        _free(e);
        _free(b);
    }
    fetch(UTF8ToString(url), init).then(function(response) {
        return response.arrayBuffer().then(function(buffer) {
            let headerText = "";
            response.headers.forEach(function(value, name) {
                headerText += name + ": " + value + String.fromCharCode(13, 10);
            });
            report(1, response.status, headerText, new Uint8Array(buffer), "");
        });
    }).catch(function(error) {
        report(0, 0, "", new Uint8Array(0), String((error && error.message) || error));
    });
});

EM_JS(void, TessaryFetchAbort, (double id), {
    const controller = Module.tessaryFetches && Module.tessaryFetches.get(id);
    if (controller) {
        Module.tessaryFetches.delete(id);
        controller.abort();
    }
});
// clang-format on

struct CurlMulti::Transfer : TransferState {
    double Deadline = 0; // monotonic seconds
    std::chrono::milliseconds Timeout{0};
};

CurlMulti::CurlMulti() = default;

CurlMulti::~CurlMulti() {
    ReleaseAll();
}

Task<HttpResponse> CurlMulti::Start(TransferOrder order) {
    if (order.Token.IsCancellationRequested())
        return Canceled();

    auto t = std::make_unique<Transfer>();
    Stamp(*t, order);
    t->Timeout = order.Timeout;
    t->Deadline = Time::MonotonicSeconds() + static_cast<double>(order.Timeout.count()) / 1000.0;

    // Header names and values alternate, one a line; a field may carry no line break.
    std::string headers;
    for (const auto& [name, value] : order.Headers.Fields())
        headers += name + "\n" + value + "\n";
    std::string body;
    if (order.Method == HttpMethod::Post) {
        const HttpContent content = order.Content.value_or(HttpContent{});
        body = content.Text;
        headers += "Content-Type\n" + content.ContentType() + "\n";
    }
    const std::string url = Routed(order.Url, order.Routes);
    TessaryFetchStart(static_cast<double>(t->Id), order.Method == HttpMethod::Post ? "POST" : "GET",
                      url.c_str(), headers.c_str(), body.data(), static_cast<int>(body.size()));

    return Admit(std::move(t));
}

void CurlMulti::Detach(TransferState& t) {
    TessaryFetchAbort(static_cast<double>(t.Id)); // nothing if it has ended
}

void CurlMulti::Wait(int) {
    // The page cannot block: replies arrive between frames.
}

void CurlMulti::Collect(TransferOutcomes& outcomes) {
    std::vector<Finished> arrivals;
    arrivals.swap(Arrivals());
    for (auto& f : arrivals) {
        auto t = Release(f.Id);
        if (!t)
            continue;
        if (f.Replied) {
            HttpResponse response;
            response.StatusCode = f.Status;
            response.Body = std::move(f.Body);
            size_t start = 0;
            while (start < f.Headers.size()) {
                auto end = f.Headers.find("\r\n", start);
                if (end == std::string::npos)
                    end = f.Headers.size();
                std::string line = f.Headers.substr(start, end - start);
                if (auto colon = line.find(": "); colon != std::string::npos) {
                    try {
                        response.Headers.Add(line.substr(0, colon), line.substr(colon + 2));
                    } catch (const Error&) {
                        // A malformed field is dropped, as in the native transport.
                    }
                }
                start = end + 2;
            }
            outcomes.Replied.emplace_back(t->Completion, std::move(response));
        } else {
            outcomes.Failed.emplace_back(
                t->Completion, std::make_exception_ptr(
                                   HttpRequestError("request failed: " + t->Url + " (" + f.Error + ")")));
        }
    }

    const double now = Time::MonotonicSeconds();
    std::vector<std::uint64_t> late;
    for (auto& [id, t] : Transfers())
        if (now >= static_cast<const Transfer&>(*t).Deadline)
            late.push_back(id);
    for (auto id : late) {
        auto released = Release(id);
        auto& t = static_cast<Transfer&>(*released);
        outcomes.Failed.emplace_back(
            t.Completion, std::make_exception_ptr(
                              HttpRequestError("the request timed out: " + t.Url + " (no reply within " +
                                               std::to_string(t.Timeout.count()) + " ms)")));
    }
}

} // namespace Engine::Net::Detail
