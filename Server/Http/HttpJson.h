#pragma once

#include "Server/Http/HttpMessage.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

// The few request and reply chores every host of the backend shares.
class HttpJson {
public:
    static constexpr const char* JsonType = "application/json";

    static void Send(HttpResponse& res, int status, const nlohmann::json& body, const char* type = JsonType);
    // {"message": …} with `status`.
    static void Error(HttpResponse& res, int status, std::string_view message);
    // The body as a JSON object; nullopt for anything else.
    static std::optional<nlohmann::json> ParseObject(const std::string& body);
    // The string member `name`, or nullopt when it is missing or not a string.
    static std::optional<std::string> StringMember(const nlohmann::json& object, const char* name);
    // The Host header in lower case without its port.
    static std::string Host(const HttpRequest& req);
    static std::string Host(std::string_view header);
    // The credentials of an "Authorization: Bearer …" header (scheme in any letter case).
    static std::optional<std::string> BearerToken(const HttpRequest& req);
};

} // namespace Server
