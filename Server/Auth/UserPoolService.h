#pragma once

#include "Server/Auth/IdentityService.h"
#include "Server/Http/HttpMessage.h"
#include "Server/Keys/SigningKey.h"
#include "Server/Store/Database.h"
#include "Server/Time/ServerClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Server {

// The user pool (userpool.<domain>): the subset of the Amazon Cognito user-pool JSON API the game
// uses, for one app client without secret. POST / with Content-Type application/x-amz-json-1.1 and
// X-Amz-Target AWSCognitoIdentityProviderService.<Operation>; errors are HTTP 400 with
// {"__type": "<Name>Exception", "message": …}.
//
//   InitiateAuth CUSTOM_AUTH          -> CUSTOM_CHALLENGE with a single-use Session
//   RespondToAuthChallenge            -> ANSWER must be the player's identity access token
//   InitiateAuth REFRESH_TOKEN_AUTH   -> fresh tokens, no new refresh token
//   SignUp                            -> a confirmed user
//   RevokeToken                       -> the refresh token, and every token issued with it, refused
//                                        from then on
//   GlobalSignOut                     -> an access token in: every refresh token of its user, and
//                                        every token issued with them, refused from then on
//   GET /<pool id>/.well-known/jwks.json -> the key that signs ID and access tokens
class UserPoolService {
public:
    struct Settings {
        std::string ClientId;
        std::string PoolId;
        std::string Issuer; // https://userpool.<domain>/<pool id>
        std::chrono::seconds TokenLifetime{3600};
        std::chrono::seconds RefreshTokenLifetime{std::chrono::hours(24 * 30)};
        std::chrono::seconds SessionLifetime{180};
    };

    UserPoolService(Database& database, const ServerClock& clock, const SigningKey& key,
                    const IdentityService& identity, Settings settings);

    void Handle(const HttpRequest& req, HttpResponse& res);

    // A current ID token of this pool for its app client (the puzzle endpoints' check). A client sends
    // the same token for its whole life, so tokens once verified are remembered with their expiry.
    bool IsValidIdToken(std::string_view token) const;

private:
    struct User {
        std::string Username;
        std::string Sub;
    };

    nlohmann::json InitiateAuth(const nlohmann::json& request);
    nlohmann::json RespondToAuthChallenge(const nlohmann::json& request);
    nlohmann::json SignUp(const nlohmann::json& request);
    nlohmann::json RevokeToken(const nlohmann::json& request);
    nlohmann::json GlobalSignOut(const nlohmann::json& request);

    // The user an access token of this pool and client names; NotAuthorizedException when it is
    // forged, expired or revoked.
    User UserOfAccessToken(const std::string& token);
    // Tokens carrying these origins are refused until `until`, also after a restart.
    void RevokeOrigins(const std::vector<std::string>& origins, std::int64_t until);
    bool IsRevoked(const nlohmann::json& claims) const;

    // ID and access tokens carry the origin of the refresh token they come with (origin_jti), so
    // revoking it reaches them. A new refresh token is stored and returned when `issue` is set.
    nlohmann::json AuthenticationResult(const User& user, const std::string& refreshToken, bool issue);
    // A refresh token's origin, as its tokens carry it: derived, so the token itself is never shown.
    static std::string Origin(const std::string& refreshToken);
    std::optional<User> FindUser(const std::string& username);

    Database& _database;
    const ServerClock& _clock;
    const SigningKey& _key;
    const IdentityService& _identity;
    Settings _settings;

    static constexpr std::size_t VerifiedLimit = 10000;
    mutable std::shared_mutex _verifiedMutex;
    struct TokenHash {
        using is_transparent = void; // looked up by the request's view of the token, without a copy
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // ID token -> exp. Only canonical base64url decodes, so a token has one spelling and one entry.
    mutable std::unordered_map<std::string, std::int64_t, TokenHash, std::equal_to<>> _verified;
    // Origins of revoked refresh tokens -> until when tokens issued with them could live.
    std::unordered_map<std::string, std::int64_t> _revoked;
};

} // namespace Server
