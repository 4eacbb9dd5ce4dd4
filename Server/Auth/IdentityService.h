#pragma once

#include "Server/Http/HttpMessage.h"
#include "Server/Keys/SigningKey.h"
#include "Server/Store/Database.h"
#include "Server/Time/ServerClock.h"

#include <chrono>
#include <string>
#include <string_view>

namespace Server {

// Player identity (identity.<domain>): anonymous players with a stable id per installation, a
// long-lived session token that brings the same player back, and short-lived access tokens
// (RS256 JWTs, subject = player id) that the user pool accepts as the custom-challenge answer.
//
//   POST /v1/anonymous                      -> {"playerId","accessToken","sessionToken","expiresIn"}
//   POST /v1/session {"sessionToken": …}    -> the same form, same player, fresh access token
//   GET  /.well-known/jwks.json             -> the public key
class IdentityService {
public:
    struct Settings {
        std::string Issuer;
        std::chrono::seconds AccessTokenLifetime{3600};
    };

    static constexpr std::size_t PlayerIdLength = 28;

    IdentityService(Database& database, const ServerClock& clock, const SigningKey& key, Settings settings);

    void Handle(const HttpRequest& req, HttpResponse& res);

    // A current access token of this service whose subject is `playerId`.
    bool IsValidAccessToken(std::string_view token, std::string_view playerId) const;

private:
    void SignInAnonymously(HttpResponse& res);
    void ResumeSession(const HttpRequest& req, HttpResponse& res);
    void SendIdentity(HttpResponse& res, const std::string& playerId, const std::string& sessionToken);

    Database& _database;
    const ServerClock& _clock;
    const SigningKey& _key;
    Settings _settings;
};

} // namespace Server
