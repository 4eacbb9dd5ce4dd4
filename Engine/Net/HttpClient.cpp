#include "Engine/Net/HttpClient.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Net/CurlMulti.h"
#include "Engine/Net/HttpStatus.h"

namespace Engine::Net {

namespace {
struct Settings {
    std::optional<std::string> CaFile;
    std::vector<HttpRoute> Routes;
};
Settings& CodeSettings() {
    static Settings settings;
    return settings;
}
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

Task<HttpResponse> HttpClient::SendAsync(HttpMethod method, std::string url,
                                         std::optional<HttpContent> content, CancellationToken token) {
    Detail::TransferOrder order;
    try {
        order.Method = method;
        order.Url = std::move(url);
        order.Headers = _defaultHeaders;
        order.Content = std::move(content);
        order.Timeout = _timeout;
        order.CaFile = EffectiveCaFile();
        order.Routes = EffectiveRoutes();
        order.Owner = _id;
        order.Token = std::move(token);
    } catch (...) {
        return Task<HttpResponse>::FromException(std::current_exception());
    }
    return Detail::CurlMulti::Instance().Start(std::move(order));
}

void HttpClient::SetCaFile(std::optional<std::string> path) {
    CodeSettings().CaFile = std::move(path);
}

void HttpClient::SetRoutes(std::vector<HttpRoute> routes) {
    CodeSettings().Routes = std::move(routes);
}

void HttpClient::ResetSettings() {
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
    return Detail::CurlMulti::Instance().ActiveCount();
}

void HttpClient::WaitForActivity(int timeoutMs) {
    Detail::CurlMulti::Instance().Wait(timeoutMs);
}

} // namespace Engine::Net
