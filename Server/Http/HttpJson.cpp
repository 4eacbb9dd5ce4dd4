/*
 * Shared helpers between raw HTTP messages and JSON. Replies go through Send, with Error wrapping
 * a message for it; on the request side, bodies and headers are turned into checked values, and
 * unusable input comes back as nullopt instead of an exception.
 */
#include "Server/Http/HttpJson.h"

#include <algorithm>
#include <cctype>

namespace Server {

void HttpJson::Send(HttpResponse& res, int status, const nlohmann::json& body, const char* type) {
    res.status = status;
    // Messages may quote what the client sent; bytes that are not UTF-8 must not stop the answer.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), type);
}

void HttpJson::Error(HttpResponse& res, int status, std::string_view message) {
    Send(res, status, {{"message", message}});
}

std::optional<nlohmann::json> HttpJson::ParseObject(const std::string& body) {
    // With exceptions turned off a syntax error yields a discarded value, which is not an object,
    // so it leaves by the same path as an array or a number.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    return json;
}

std::optional<std::string> HttpJson::StringMember(const nlohmann::json& object, const char* name) {
    auto member = object.find(name);
    if (member == object.end() || !member->is_string()) {
        return std::nullopt;
    }
    return member->get<std::string>();
}

std::string HttpJson::Host(const HttpRequest& req) {
    return Host(req.get_header_value("Host"));
}

std::string HttpJson::Host(std::string_view header) {
    std::string host(header);
    std::size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']') == std::string::npos) {
        host.resize(colon);
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "example.test." names the same host as "example.test". The port must be gone by now, or the
    // dot would not be last.
    if (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    return host;
}

std::optional<std::string> HttpJson::BearerToken(const HttpRequest& req) {
    std::string value = req.get_header_value("Authorization");
    constexpr std::string_view Scheme = "bearer ";
    // At least one character must follow the scheme; this also keeps the loop below within the
    // string.
    if (value.size() <= Scheme.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < Scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != Scheme[i]) {
            return std::nullopt;
        }
    }
    // Extra blanks around the credentials are dropped: "BEARER  abc " gives "abc".
    std::size_t start = value.find_first_not_of(' ', Scheme.size());
    if (start == std::string::npos) {
        return std::nullopt;
    }
    std::size_t end = value.find_last_not_of(" \t");
    return value.substr(start, end + 1 - start);
}

} // namespace Server
