/*
 * Decides which cross-origin requests a browser page may make and read. The allowed origin is not
 * stored whole: AllowedOrigin rebuilds it for each request from the fixed page host and the port
 * in the Host header, and FromAllowedOrigin compares the Origin header with it. AnswerPreflight
 * and Decorate both rest on that comparison.
 */
#include "Server/Http/CorsPolicy.h"

#include "Server/Http/HttpJson.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Server {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Whether every header the preflight names is one the game sends.
bool HeadersAllowed(const std::string& requested) {
    // An absent or empty list names nothing and is allowed. " X-Amz-Target" is trimmed and lowered
    // before it is compared.
    std::istringstream names(requested);
    for (std::string name; std::getline(names, name, ',');) {
        name = Lower(Trim(name));
        if (!name.empty() && name != "authorization" && name != "content-type" && name != "x-amz-target")
            return false;
    }
    return true;
}

} // namespace

CorsPolicy::CorsPolicy(std::string pageHost) : _pageHost(std::move(pageHost)) {}

std::string CorsPolicy::AllowedOrigin(const HttpRequest& req) const {
    const std::string host = req.get_header_value("Host");
    const auto colon = host.rfind(':');
    // A last colon with ']' after it belongs to an IPv6 literal: "[::1]" has no port, "[::1]:8443"
    // has ":8443".
    const bool hasPort = colon != std::string::npos && host.find(']', colon) == std::string::npos &&
                         colon + 1 < host.size() &&
                         std::all_of(host.begin() + static_cast<std::ptrdiff_t>(colon) + 1, host.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; });
    const std::string port = hasPort ? host.substr(colon) : std::string();
    // Browsers leave the default https port out of Origin, so ":443" must go or the comparison
    // would fail.
    return "https://" + _pageHost + (port == ":443" ? std::string() : port);
}

bool CorsPolicy::FromAllowedOrigin(const HttpRequest& req) const {
    // An origin is compared whole: scheme, host and port, as the browser sends it.
    return req.has_header("Origin") && req.get_header_value("Origin") == AllowedOrigin(req);
}

bool CorsPolicy::AnswerPreflight(const HttpRequest& req, HttpResponse& res) const {
    // A plain OPTIONS request lacks this header; it is left to the caller with `res` untouched.
    if (req.method != "OPTIONS" || !req.has_header("Access-Control-Request-Method"))
        return false;
    const std::string method = req.get_header_value("Access-Control-Request-Method");
    res = HttpResponse();
    // Set before the decision, so that caches keep refusals apart by origin too.
    res.set_header("Vary", "Origin");
    if (!FromAllowedOrigin(req) || (method != "GET" && method != "POST") ||
        !HeadersAllowed(req.get_header_value("Access-Control-Request-Headers"))) {
        HttpJson::Error(res, 403, "cross-origin request not allowed");
        return true;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Origin", AllowedOrigin(req));
    res.set_header("Access-Control-Allow-Methods", AllowedMethods);
    res.set_header("Access-Control-Allow-Headers", AllowedHeaders);
    res.set_header("Access-Control-Max-Age", "600");
    return true;
}

void CorsPolicy::Decorate(const HttpRequest& req, HttpResponse& res) const {
    // Needed even without a matching origin, or a cache could hand this reply to the allowed page
    // without its CORS headers. set_header adds and does not replace, so a second call would
    // repeat it.
    res.set_header("Vary", "Origin");
    if (!FromAllowedOrigin(req))
        return;
    res.set_header("Access-Control-Allow-Origin", AllowedOrigin(req));
    res.set_header("Access-Control-Expose-Headers", ExposedHeaders);
}

} // namespace Server
