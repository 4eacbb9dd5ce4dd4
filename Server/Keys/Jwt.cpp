/*
 * Builds and checks tokens of three base64url parts joined by dots: header, claims, signature. The
 * signature covers the first two parts as encoded text, so Decode verifies the received characters
 * and never serialises the JSON again. The claims are parsed only after the signature holds.
 */
#include "Server/Keys/Jwt.h"

#include "Server/Crypto/Crypto.h"

namespace Server {

std::string Jwt::Encode(const SigningKey& key, const nlohmann::json& claims) {
    nlohmann::json header = {{"kid", key.KeyId()}, {"alg", "RS256"}, {"typ", "JWT"}};
    std::string signingInput =
        Crypto::Base64UrlEncode(header.dump()) + "." + Crypto::Base64UrlEncode(claims.dump());
    return signingInput + "." + Crypto::Base64UrlEncode(key.Sign(signingInput));
}

std::optional<nlohmann::json> Jwt::Decode(const SigningKey& key, std::string_view token) {
    std::size_t first = token.find('.');
    // Passes npos on when there is no first dot, since npos + 1 would wrap to 0 and search from
    // the start. Exactly two dots pass: "a.b.c" gives 1 and 3, while "a.b" and "a.b.c.d" are
    // refused.
    std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    auto headerText = Crypto::Base64UrlDecode(token.substr(0, first));
    auto claimsText = Crypto::Base64UrlDecode(token.substr(first + 1, second - first - 1));
    auto signature = Crypto::Base64UrlDecode(token.substr(second + 1));
    if (!headerText || !claimsText || !signature) {
        return std::nullopt;
    }
    // With exceptions off, malformed text yields a discarded value, which is_object turns away.
    auto header = nlohmann::json::parse(*headerText, nullptr, false);
    if (!header.is_object() || !HasClaim(header, "alg", "RS256") || !HasClaim(header, "kid", key.KeyId())) {
        return std::nullopt;
    }
    if (!key.Verify(token.substr(0, second), *signature)) {
        return std::nullopt;
    }
    auto claims = nlohmann::json::parse(*claimsText, nullptr, false);
    if (!claims.is_object()) {
        return std::nullopt;
    }
    return claims;
}

bool Jwt::IsUnexpired(const nlohmann::json& claims, std::int64_t nowSeconds) {
    auto exp = claims.find("exp");
    // A missing, fractional or textual exp counts as expired, and so does one equal to
    // `nowSeconds`.
    return exp != claims.end() && exp->is_number_integer() && exp->get<std::int64_t>() > nowSeconds;
}

bool Jwt::HasClaim(const nlohmann::json& claims, const char* name, std::string_view value) {
    auto claim = claims.find(name);
    return claim != claims.end() && claim->is_string() && claim->get_ref<const std::string&>() == value;
}

} // namespace Server
