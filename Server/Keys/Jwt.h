#pragma once

#include "Server/Keys/SigningKey.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

// Compact JSON Web Tokens signed with RS256; the only algorithm accepted on reading.
class Jwt {
public:
    static std::string Encode(const SigningKey& key, const nlohmann::json& claims);
    // The claims of a token whose header names RS256 and this key, and whose signature holds;
    // nullopt otherwise. Claims such as exp, iss and aud are the caller's to check.
    static std::optional<nlohmann::json> Decode(const SigningKey& key, std::string_view token);

    // exp is a number of seconds after `nowSeconds`.
    static bool IsUnexpired(const nlohmann::json& claims, std::int64_t nowSeconds);
    // `name` holds exactly the string `value`.
    static bool HasClaim(const nlohmann::json& claims, const char* name, std::string_view value);
};

} // namespace Server
