/*
 * Turns requests into transfer orders, joining a client's default headers, time-out and id with
 * the process-wide settings, and hands them to the shared transport. GetAsync and PostAsync go
 * through SendAsync, which starts the request at once or, while a hold is waiting, parks it in a
 * coroutine that looks again every frame. Both paths end in Start, which reads the CA file and
 * routes only then, so settings made by the hold's opening step reach the parked requests.
 * Settings and hold share one static without a lock, so they belong to the main thread.
 */
#include "Engine/Net/HttpClient.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Net/CurlMulti.h"
#include "Engine/Net/HttpStatus.h"

namespace Engine::Net {

namespace {
// A hold on requests while the server they go to starts (HoldRequestsUntil). Main thread only.
struct Hold {
    std::shared_future<void> Ready;
    std::function<void()> Opened;
    std::exception_ptr Failure; // set once Ready failed: every request from then on fails
    bool Waiting = false;       // Ready not seen yet
};
struct Settings {
    // Unset means the profile decides; a value set here wins over it.
    std::optional<std::string> CaFile;
    std::vector<HttpRoute> Routes;
    Hold Held;
};
Settings& CodeSettings() {
    static Settings settings;
    return settings;
}
// Ids start at 1 and are not reused, so abandoning one client's transfers cannot hit those of
// another.
std::uint64_t NextClientId() {
    static std::uint64_t next = 1;
    return next++;
}
} // namespace

std::string HttpResponse::StatusName() const {
    return HttpStatus::Name(StatusCode);
}

namespace {
// A profile may shorten the default time-out ("http.timeoutSeconds"), e.g. so a fault test need not wait
// 100 s for every stalled reply.
std::chrono::milliseconds ProfileTimeout() {
    if (!Configuration::IsLoaded())
        return HttpClient::DefaultTimeout;
    auto text = Configuration::FindString("http.timeoutSeconds");
    if (!text)
        return HttpClient::DefaultTimeout;
    try {
        size_t used = 0;
        // used is the count of characters read, so trailing text is refused: "2.5" gives 2500 ms,
        // while "5s" stops after one character and fails. Text that is no number makes stod throw,
        // which the empty catch turns into the same error below.
        double seconds = std::stod(*text, &used);
        if (used == text->size() && seconds > 0 && seconds <= 3600)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    } catch (const std::exception&) {
    }
    throw Error("http.timeoutSeconds of profile " + Configuration::ProfileName() +
                " must be a number of seconds from 0 to 3600, not " + *text);
}
} // namespace

HttpClient::HttpClient() : _timeout(ProfileTimeout()), _id(NextClientId()) {}

// Transfers still in the book are released here, but their tasks fail during the next pump, so no
// awaiting code resumes inside this destructor.
HttpClient::~HttpClient() {
    Detail::CurlMulti::Instance().AbandonOwner(_id);
}

void HttpClient::SetAuthorization(const std::string& scheme, const std::string& parameter) {
    _defaultHeaders.Set("Authorization", scheme + " " + parameter);
}

Task<HttpResponse> HttpClient::GetAsync(std::string url, CancellationToken token) {
    return SendAsync(HttpMethod::Get, std::move(url), std::nullopt, std::move(token));
}

Task<HttpResponse> HttpClient::PostAsync(std::string url, HttpContent content, CancellationToken token) {
    return SendAsync(HttpMethod::Post, std::move(url), std::move(content), std::move(token));
}

namespace {

size_t& HeldRequests() {
    static size_t count = 0;
    return count;
}

// True once the hold is over (opened, or failed); runs its opening step the first time it sees it ready.
bool HoldEnded() {
    Hold& hold = CodeSettings().Held;
    if (!hold.Waiting)
        return true;
    if (hold.Ready.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // Cleared before the opening step runs, so the step happens once, and a request sent from
    // within it starts at once instead of finding the hold still waiting.
    hold.Waiting = false;
    try {
        hold.Ready.get();
        if (hold.Opened)
            hold.Opened();
    } catch (...) {
        // Holds an error of the awaited start or of the opening step itself; Start turns it into
        // the failure of every request until a new hold or ResetSettings clears it.
        hold.Failure = std::current_exception();
    }
    return true;
}

[[noreturn]] void ThrowHoldFailure(const std::exception_ptr& failure) {
    try {
        // Rethrown so that it is the current exception, which throw_with_nested then attaches to
        // the HttpRequestError.
        std::rethrow_exception(failure);
    } catch (...) {
        std::throw_with_nested(HttpRequestError("the server did not start, so no request can reach it."));
    }
}

} // namespace

Task<HttpResponse> HttpClient::SendAsync(HttpMethod method, std::string url,
                                         std::optional<HttpContent> content, CancellationToken token) {
    // Not a coroutine: headers, time-out and id are read from the client during this call, and a
    // parked request gets copies. Later changes to the client do not alter it.
    if (!HoldEnded())
        return SendWhenReleased(method, std::move(url), std::move(content), std::move(token), _defaultHeaders,
                                _timeout, _id);
    return Start(method, std::move(url), std::move(content), std::move(token), _defaultHeaders, _timeout,
                 _id);
}

Task<HttpResponse> HttpClient::SendWhenReleased(HttpMethod method, std::string url,
                                                std::optional<HttpContent> content, CancellationToken token,
                                                HttpHeaders headers, std::chrono::milliseconds timeout,
                                                std::uint64_t owner) {
    // Counts the parked request, since the transport's book does not know it yet;
    // ActiveRequestCount adds the two.
    ++HeldRequests();
    try {
        while (!HoldEnded()) {
            token.ThrowIfCancellationRequested();
            co_await NextFrame();
        }
        // The loop may end in the same frame in which the token was cancelled, so the token is
        // checked once more before the start.
        token.ThrowIfCancellationRequested();
    } catch (...) {
        --HeldRequests();
        throw;
    }
    // Leaves the held count before Start books the transfer, so the request is not counted twice.
    --HeldRequests();
    co_return co_await Start(method, std::move(url), std::move(content), std::move(token), headers, timeout,
                             owner);
}

Task<HttpResponse> HttpClient::Start(HttpMethod method, std::string url, std::optional<HttpContent> content,
                                     CancellationToken token, const HttpHeaders& headers,
                                     std::chrono::milliseconds timeout, std::uint64_t owner) {
    Detail::TransferOrder order;
    // What goes wrong while the order is filled, such as a failed hold or a malformed route in the
    // profile, comes back as a failed task rather than an exception at the call.
    try {
        if (const std::exception_ptr& failure = CodeSettings().Held.Failure)
            ThrowHoldFailure(failure);
        order.Method = method;
        order.Url = std::move(url);
        order.Headers = headers;
        order.Content = std::move(content);
        order.Timeout = timeout;
        order.CaFile = EffectiveCaFile();
        order.Routes = EffectiveRoutes();
        order.Owner = owner;
        order.Token = std::move(token);
    } catch (...) {
        return Task<HttpResponse>::FromException(std::current_exception());
    }
    return Detail::CurlMulti::Instance().Start(std::move(order));
}

void HttpClient::HoldRequestsUntil(std::shared_future<void> ready, std::function<void()> opened) {
    Hold& hold = CodeSettings().Held;
    hold.Ready = std::move(ready);
    hold.Opened = std::move(opened);
    // A new hold forgets the failure of an earlier one, so requests can succeed again.
    hold.Failure = nullptr;
    // A future without shared state cannot be waited on, so it counts as no hold.
    hold.Waiting = hold.Ready.valid();
}

void HttpClient::SetCaFile(std::optional<std::string> path) {
    CodeSettings().CaFile = std::move(path);
}

void HttpClient::SetRoutes(std::vector<HttpRoute> routes) {
    CodeSettings().Routes = std::move(routes);
}

void HttpClient::ResetSettings() {
    // Replaces the hold too: Waiting becomes false, and parked requests start on their next look
    // without the opening step having run.
    CodeSettings() = Settings{};
}

std::optional<std::string> HttpClient::EffectiveCaFile() {
    if (CodeSettings().CaFile)
        return CodeSettings().CaFile;
    if (Configuration::IsLoaded())
        return Configuration::FindString("http.caFile");
    return std::nullopt;
}

std::vector<HttpRoute> HttpClient::EffectiveRoutes() {
    // The first route that matches is taken: code before the profile.
    std::vector<HttpRoute> routes = CodeSettings().Routes;
    if (Configuration::IsLoaded())
        for (const auto& text : Configuration::GetStringList("http.routes"))
            routes.push_back(HttpRoute::Parse(text));
    return routes;
}

size_t HttpClient::ActiveRequestCount() {
    return Detail::CurlMulti::Instance().ActiveCount() + HeldRequests();
}

void HttpClient::WaitForActivity(int timeoutMs) {
    Hold& hold = CodeSettings().Held;
    // Parked requests have nothing on the network, so the wait is on the server's future; it only
    // waits, and leaves running the opening step to HoldEnded.
    if (HeldRequests() > 0 && hold.Waiting && timeoutMs > 0) {
        hold.Ready.wait_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    Detail::CurlMulti::Instance().Wait(timeoutMs);
}

} // namespace Engine::Net
