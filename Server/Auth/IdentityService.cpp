/*
 * Creates anonymous players and issues their tokens over HTTP. Both sign-in and resume end in
 * SendIdentity, which signs a fresh access token with the service's key and returns it beside the
 * session token. Sessions live in the database, while access tokens are not stored:
 * IsValidAccessToken judges them by their claims and the clock alone.
 */
#include "Server/Auth/IdentityService.h"

#include "Server/Crypto/Crypto.h"
#include "Server/Http/HttpJson.h"
#include "Server/Keys/Jwt.h"

namespace Server {

namespace {

constexpr std::size_t SessionTokenBytes = 32;

} // namespace

// identity_sessions holds what Crypto::TokenKey makes of a session token, not the token itself, so
// every lookup must derive the key the same way. It has no expiry column, and a session's age
// plays no part in resuming it.
IdentityService::IdentityService(Database& database, const ServerClock& clock, const SigningKey& key,
                                 Settings settings)
    : _database(database), _clock(clock), _key(key), _settings(std::move(settings)) {
    _database.ExecuteScript(R"(
        CREATE TABLE IF NOT EXISTS identity_players (
            player_id TEXT PRIMARY KEY,
            created_at INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS identity_sessions (
            token_key TEXT PRIMARY KEY,
            player_id TEXT NOT NULL REFERENCES identity_players(player_id),
            created_at INTEGER NOT NULL);
    )");
}

void IdentityService::Handle(const HttpRequest& req, HttpResponse& res) {
    // The two POST paths answer 405 to another method, whereas the key-set path falls through to
    // 404.
    if (req.path == "/v1/anonymous" || req.path == "/v1/session") {
        if (req.method != "POST") {
            HttpJson::Error(res, 405, "method not allowed");
        } else if (req.path == "/v1/anonymous") {
            SignInAnonymously(res);
        } else {
            ResumeSession(req, res);
        }
    } else if (req.path == "/.well-known/jwks.json" && req.method == "GET") {
        HttpJson::Send(res, 200, {{"keys", nlohmann::json::array({_key.PublicJwk()})}});
    } else {
        HttpJson::Error(res, 404, "not found");
    }
}

void IdentityService::SignInAnonymously(HttpResponse& res) {
    std::string playerId = Crypto::RandomAlphanumeric(PlayerIdLength);
    std::string sessionToken = Crypto::RandomToken(SessionTokenBytes);
    std::int64_t now = _clock.NowSeconds();
    // The player row goes in first because the session row references it.
    _database.Execute("INSERT INTO identity_players (player_id, created_at) VALUES (?, ?)", {playerId, now});
    _database.Execute("INSERT INTO identity_sessions (token_key, player_id, created_at) VALUES (?, ?, ?)",
                      {Crypto::TokenKey(sessionToken), playerId, now});
    SendIdentity(res, playerId, sessionToken);
}

void IdentityService::ResumeSession(const HttpRequest& req, HttpResponse& res) {
    auto body = HttpJson::ParseObject(req.body);
    // A malformed body, a missing or empty token and an unknown token all get the same 401, so the
    // answer does not tell them apart.
    auto sessionToken = body ? HttpJson::StringMember(*body, "sessionToken") : std::nullopt;
    if (!sessionToken || sessionToken->empty()) {
        HttpJson::Error(res, 401, "invalid session");
        return;
    }
    auto rows = _database.Query("SELECT player_id FROM identity_sessions WHERE token_key = ?",
                                {Crypto::TokenKey(*sessionToken)});
    if (rows.empty()) {
        HttpJson::Error(res, 401, "invalid session");
        return;
    }
    // The session token goes back unchanged; only the access token is new.
    SendIdentity(res, Database::Text(rows[0][0]), *sessionToken);
}

void IdentityService::SendIdentity(HttpResponse& res, const std::string& playerId,
                                   const std::string& sessionToken) {
    // One clock reading feeds both iat and exp: at 1000 with a lifetime of 3600, exp is 4600. The
    // random jti keeps two tokens issued in the same second distinct.
    std::int64_t now = _clock.NowSeconds();
    std::int64_t lifetime = _settings.AccessTokenLifetime.count();
    nlohmann::json claims = {{"iss", _settings.Issuer}, {"sub", playerId},
                             {"token_use", "access"},   {"iat", now},
                             {"exp", now + lifetime},   {"jti", Crypto::NewUuid()}};
    HttpJson::Send(res, 200,
                   {{"playerId", playerId},
                    {"accessToken", Jwt::Encode(_key, claims)},
                    {"sessionToken", sessionToken},
                    {"expiresIn", lifetime}});
}

// The null test must come first, as the claim checks dereference the result. Requiring the subject
// to match stops one player's token from passing for another's.
bool IdentityService::IsValidAccessToken(std::string_view token, std::string_view playerId) const {
    auto claims = Jwt::Decode(_key, token);
    return claims && Jwt::HasClaim(*claims, "iss", _settings.Issuer) &&
           Jwt::HasClaim(*claims, "sub", playerId) && Jwt::HasClaim(*claims, "token_use", "access") &&
           Jwt::IsUnexpired(*claims, _clock.NowSeconds());
}

} // namespace Server
