/*
 * Answers a subset of the Cognito user-pool JSON API from database tables. Handle picks the
 * operation from a header, runs it, and turns an ApiError thrown beneath it into a 400 answer.
 * Sign-in takes two calls: InitiateAuth stores a session, and RespondToAuthChallenge consumes it
 * and has IdentityService check the answer before tokens are issued. Tokens that stem from one
 * refresh token share an origin, and revoking records that origin in the database and in _revoked.
 * _verifiedMutex guards both _revoked and the cache of verified ID tokens.
 */
#include "Server/Auth/UserPoolService.h"

#include "Server/Crypto/Crypto.h"
#include "Server/Http/HttpJson.h"
#include "Server/Keys/Jwt.h"

#include <algorithm>
#include <stdexcept>

namespace Server {

namespace {

constexpr std::string_view TargetPrefix = "AWSCognitoIdentityProviderService.";
constexpr const char* AmzJsonType = "application/x-amz-json-1.1";
constexpr const char* ChallengeName = "CUSTOM_CHALLENGE";
constexpr std::size_t SessionBytes = 96;
constexpr std::size_t RefreshTokenBytes = 64;
// This limit and the password minimum are compared with CharacterCount, so they count code points
// and not bytes.
constexpr std::size_t MaxUsernameLength = 128;
constexpr std::size_t MinPasswordLength = 6;

// A Cognito error: sent as HTTP 400 {"__type": Type, "message": …}.
struct ApiError : std::runtime_error {
    ApiError(std::string type, const std::string& message)
        : std::runtime_error(message), Type(std::move(type)) {}
    std::string Type;
};

// Being noreturn, it can end a branch or a whole function that has a return type, as InitiateAuth
// does.
[[noreturn]] void Fail(const char* type, const std::string& message) {
    throw ApiError(type, message);
}

std::string RequiredString(const nlohmann::json& object, const char* name) {
    auto value = HttpJson::StringMember(object, name);
    // An empty string counts as missing, so callers can use the result without testing it again.
    if (!value || value->empty()) {
        Fail("InvalidParameterException", std::string("Missing required parameter ") + name);
    }
    return *value;
}

// A string-to-string map member such as AuthParameters; missing is empty.
nlohmann::json StringMap(const nlohmann::json& object, const char* name) {
    // An explicit null is treated like an absent member. Checking each value here lets callers
    // read the map as strings.
    auto member = object.find(name);
    if (member == object.end() || member->is_null()) {
        return nlohmann::json::object();
    }
    if (!member->is_object()) {
        Fail("SerializationException", std::string(name) + " must be a map of strings");
    }
    for (const auto& [key, value] : member->items()) {
        if (!value.is_string()) {
            Fail("SerializationException", std::string(name) + " must be a map of strings");
        }
    }
    return *member;
}

// Characters, not bytes: the JSON parser has already checked that the text is UTF-8.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx, and every other byte starts a
        // character. "é" is C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, which
        // gives 1.
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }
    return count;
}

// C0 and C1 control characters and DEL: they could forge lines wherever a name is shown.
bool HasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 writes U+0080 to U+009F as C2 80 to C2 9F. So C2 85 is refused, while C2 A0, the
        // no-break space, passes.
        bool c1 = c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (c < 0x20 || c == 0x7f || c1) {
            return true;
        }
    }
    return false;
}

// What a client sent, as an error message repeats it: cut short, so an answer stays small.
std::string Quoted(const std::string& text) {
    constexpr std::size_t MaxQuoted = 128;
    return text.size() <= MaxQuoted ? text : text.substr(0, MaxQuoted) + "...";
}

bool IsAmzJson(const std::string& contentType) {
    // Without a semicolon, find gives npos and substr keeps the whole text. With one,
    // "application/x-amz-json-1.1 ; charset=utf-8" loses its parameter here and the blank before
    // it in the loop.
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && type.back() == ' ') {
        type.pop_back();
    }
    return type == AmzJsonType || type == "application/x-amz-json-1.0";
}

} // namespace

UserPoolService::UserPoolService(Database& database, const ServerClock& clock, const SigningKey& key,
                                 const IdentityService& identity, Settings settings)
    : _database(database), _clock(clock), _key(key), _identity(identity), _settings(std::move(settings)) {
    _database.ExecuteScript(R"(
        CREATE TABLE IF NOT EXISTS pool_users (
            username TEXT PRIMARY KEY,
            sub TEXT NOT NULL UNIQUE,
            password_hash TEXT NOT NULL,
            created_at INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS pool_sessions (
            session_key TEXT PRIMARY KEY,
            username TEXT NOT NULL REFERENCES pool_users(username),
            expires_at INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS pool_refresh_tokens (
            token_key TEXT PRIMARY KEY,
            username TEXT NOT NULL REFERENCES pool_users(username),
            expires_at INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS pool_revoked_origins (
            origin TEXT PRIMARY KEY,
            expires_at INTEGER NOT NULL);
    )");
    // A refresh token keeps its origin, so signing a user out reaches the tokens issued with it (a
    // store made before holds tokens without one: those are deleted, their tokens simply run out).
    if (_database.Query("SELECT 1 FROM pragma_table_info('pool_refresh_tokens') WHERE name = 'origin'")
            .empty()) {
        // SQLite's ADD COLUMN has no IF NOT EXISTS form, hence the look at the table's columns
        // first. The column allows NULL, which rows from before the change keep.
        _database.ExecuteScript("ALTER TABLE pool_refresh_tokens ADD COLUMN origin TEXT");
    }
    _database.ExecuteScript(
        "CREATE INDEX IF NOT EXISTS pool_refresh_tokens_by_user ON pool_refresh_tokens (username)");
    // An entry past its expiry can go, as the tokens it refused have run out themselves. The rest
    // are loaded into memory, so that checking a token needs no query for revocations.
    std::int64_t now = _clock.NowSeconds();
    _database.Execute("DELETE FROM pool_revoked_origins WHERE expires_at <= ?", {now});
    for (const auto& row : _database.Query("SELECT origin, expires_at FROM pool_revoked_origins")) {
        _revoked.emplace(Database::Text(row[0]), Database::Integer(row[1]));
    }
}

// Computed from the refresh token, so a refresh gives its new tokens the same origin as the first
// ones. The prefix keeps the origin, which clients can read in their tokens, different from the
// token_key stored for the same refresh token.
std::string UserPoolService::Origin(const std::string& refreshToken) {
    return Crypto::TokenKey("origin " + refreshToken).substr(0, 32);
}

void UserPoolService::Handle(const HttpRequest& req, HttpResponse& res) {
    std::string jwksPath = "/" + _settings.PoolId + "/.well-known/jwks.json";
    // The key set is served before the request id is set and outside the error mapping, since it
    // is a plain GET and no API operation.
    if (req.method == "GET" && req.path == jwksPath) {
        HttpJson::Send(res, 200, {{"keys", nlohmann::json::array({_key.PublicJwk()})}});
        return;
    }
    res.set_header("x-amzn-RequestId", Crypto::NewUuid());
    // Only ApiError is turned into an answer here; any other exception passes on to the caller of
    // Handle.
    try {
        if (req.method != "POST" || req.path != "/") {
            Fail("UnknownOperationException", "Unknown operation");
        }
        std::string target = req.get_header_value("X-Amz-Target");
        // rfind with position 0 tries the match at the start only, so this is a prefix test.
        if (target.rfind(TargetPrefix, 0) != 0) {
            Fail("UnknownOperationException", "Unknown operation " + Quoted(target));
        }
        std::string name = target.substr(TargetPrefix.size());
        using Answer = nlohmann::json (UserPoolService::*)(const nlohmann::json&);
        struct Operation {
            std::string_view Name;
            Answer Run;
            // GlobalSignOut names no client: its access token carries it.
            bool NamesClient;
        };
        // A new operation needs a row here and a member function of the same shape. With
        // NamesClient false, the function must check the client itself, as GlobalSignOut does
        // through the token's client_id claim.
        static constexpr Operation Operations[] = {
            {"InitiateAuth", &UserPoolService::InitiateAuth, true},
            {"RespondToAuthChallenge", &UserPoolService::RespondToAuthChallenge, true},
            {"SignUp", &UserPoolService::SignUp, true},
            {"RevokeToken", &UserPoolService::RevokeToken, true},
            {"GlobalSignOut", &UserPoolService::GlobalSignOut, false},
        };
        const Operation* operation = std::find_if(std::begin(Operations), std::end(Operations),
                                                  [&](const Operation& o) { return o.Name == name; });
        if (operation == std::end(Operations)) {
            Fail("UnknownOperationException", "Unknown operation " + Quoted(name));
        }
        if (!IsAmzJson(req.get_header_value("Content-Type"))) {
            Fail("SerializationException", std::string("Content-Type must be ") + AmzJsonType);
        }
        auto request = HttpJson::ParseObject(req.body);
        if (!request) {
            Fail("SerializationException", "Request body is not a JSON object");
        }
        auto clientId = HttpJson::StringMember(*request, "ClientId");
        // clientId may be empty here only for an operation that names no client; the others fail
        // on a missing or different id.
        if (operation->NamesClient && (!clientId || *clientId != _settings.ClientId)) {
            Fail("ResourceNotFoundException",
                 "User pool client " + Quoted(clientId.value_or("")) + " does not exist.");
        }
        // The operation finishes before anything is sent, so a failure inside it still gets a
        // complete error answer.
        nlohmann::json answer = (this->*operation->Run)(*request);
        HttpJson::Send(res, 200, answer, AmzJsonType);
    } catch (const ApiError& error) {
        res.set_header("x-amzn-ErrorType", error.Type);
        HttpJson::Send(res, 400, {{"__type", error.Type}, {"message", error.what()}}, AmzJsonType);
    }
}

// Handles both ways to begin: CUSTOM_AUTH opens a session and returns a challenge without tokens,
// while the refresh flows return tokens at once.
nlohmann::json UserPoolService::InitiateAuth(const nlohmann::json& request) {
    std::string flow = RequiredString(request, "AuthFlow");
    nlohmann::json parameters = StringMap(request, "AuthParameters");
    std::int64_t now = _clock.NowSeconds();
    if (flow == "CUSTOM_AUTH") {
        std::string username = RequiredString(parameters, "USERNAME");
        auto user = FindUser(username);
        if (!user) {
            Fail("UserNotFoundException", "User does not exist.");
        }
        std::string session = Crypto::RandomToken(SessionBytes);
        // Expired sessions are cleared whenever a new one is made, so abandoned sign-ins do not
        // pile up.
        _database.Execute("DELETE FROM pool_sessions WHERE expires_at <= ?", {now});
        _database.Execute(
            "INSERT INTO pool_sessions (session_key, username, expires_at) VALUES (?, ?, ?)",
            {Crypto::TokenKey(session), user->Username, now + _settings.SessionLifetime.count()});
        // The session goes to the client in clear, while the table holds only its key.
        // RespondToAuthChallenge derives that key again to find the row.
        return {{"ChallengeName", ChallengeName},
                {"ChallengeParameters", {{"USERNAME", user->Username}}},
                {"Session", session}};
    }
    if (flow == "REFRESH_TOKEN_AUTH" || flow == "REFRESH_TOKEN") {
        std::string refreshToken = RequiredString(parameters, "REFRESH_TOKEN");
        // The comparison is strict: a token whose expires_at equals the current second is already
        // refused.
        auto rows =
            _database.Query("SELECT username FROM pool_refresh_tokens WHERE token_key = ? AND expires_at > ?",
                            {Crypto::TokenKey(refreshToken), now});
        auto user = rows.empty() ? std::nullopt : FindUser(Database::Text(rows[0][0]));
        if (!user) {
            Fail("NotAuthorizedException", "Invalid Refresh Token");
        }
        // Passing false means no new refresh token is stored or returned, so the client keeps
        // using the old one and its expiry does not move.
        return {{"AuthenticationResult", AuthenticationResult(*user, refreshToken, false)},
                {"ChallengeParameters", nlohmann::json::object()}};
    }
    Fail("InvalidParameterException", Quoted(flow) + " flow not enabled for this client");
}

nlohmann::json UserPoolService::RespondToAuthChallenge(const nlohmann::json& request) {
    // Single use: the session is gone whatever the rest of the request holds.
    auto session = HttpJson::StringMember(request, "Session");
    // Deleting and reading in one statement means that of two requests with the same session only
    // one gets the row. The row is kept here and judged further down, after the parameter checks.
    std::vector<Database::Row> rows;
    if (session && !session->empty()) {
        rows =
            _database.Query("DELETE FROM pool_sessions WHERE session_key = ? RETURNING username, expires_at",
                            {Crypto::TokenKey(*session)});
    }
    std::string challenge = RequiredString(request, "ChallengeName");
    if (challenge != ChallengeName) {
        Fail("InvalidParameterException", Quoted(challenge) + " challenge is not supported for this client");
    }
    // Called only for its error: the value was read above, but a missing or empty session must be
    // reported as a missing parameter.
    RequiredString(request, "Session");
    nlohmann::json responses = StringMap(request, "ChallengeResponses");
    std::string username = RequiredString(responses, "USERNAME");
    std::string answer = RequiredString(responses, "ANSWER");
    // The empty test guards rows[0]. The session must also belong to the username given, so one
    // opened for one user cannot finish another's sign-in.
    if (rows.empty() || Database::Integer(rows[0][1]) <= _clock.NowSeconds() ||
        Database::Text(rows[0][0]) != username) {
        Fail("NotAuthorizedException", "Invalid session for the user.");
    }
    auto user = FindUser(username);
    // The answer must be an IdentityService access token whose subject is this username. Sign-in
    // therefore works only for pool users named after their player id.
    if (!user || !_identity.IsValidAccessToken(answer, username)) {
        Fail("NotAuthorizedException", "Incorrect username or password.");
    }
    // The refresh token is created here and passed in with true, which makes AuthenticationResult
    // store it and include it in the answer.
    return {
        {"AuthenticationResult", AuthenticationResult(*user, Crypto::RandomToken(RefreshTokenBytes), true)},
        {"ChallengeParameters", nlohmann::json::object()}};
}

nlohmann::json UserPoolService::SignUp(const nlohmann::json& request) {
    std::string username = RequiredString(request, "Username");
    std::string password = RequiredString(request, "Password");
    if (CharacterCount(username) > MaxUsernameLength) {
        Fail("InvalidParameterException", "Username is longer than 128 characters");
    }
    if (HasControlCharacter(username)) {
        Fail("InvalidParameterException", "Username must not contain control characters");
    }
    // Six characters are needed whatever their size in bytes: "ééé" takes six bytes but counts as
    // three and is refused.
    if (CharacterCount(password) < MinPasswordLength) {
        Fail("InvalidPasswordException", "Password did not conform with policy: Password not long enough");
    }
    std::string sub = Crypto::NewUuid();
    // The primary key decides whether the name is free, and the row count reports it. A SELECT
    // beforehand would leave a gap in which two sign-ups could both find the name unused.
    int added = _database.Execute(
        "INSERT INTO pool_users (username, sub, password_hash, created_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(username) DO NOTHING",
        {username, sub, Crypto::HashPassword(password), _clock.NowSeconds()});
    if (added == 0) {
        Fail("UsernameExistsException", "User already exists");
    }
    // The user is usable at once; no confirmation step follows.
    return {{"UserConfirmed", true}, {"UserSub", sub}};
}

nlohmann::json UserPoolService::RevokeToken(const nlohmann::json& request) {
    std::string token = RequiredString(request, "Token");
    // A JWT joins its parts with dots, so a dot marks an ID or access token. This relies on
    // refresh tokens containing none.
    if (token.find('.') != std::string::npos) {
        Fail("UnsupportedTokenTypeException", "Only refresh tokens can be revoked");
    }
    std::int64_t now = _clock.NowSeconds();
    auto rows = _database.Query("DELETE FROM pool_refresh_tokens WHERE token_key = ? RETURNING username",
                                {Crypto::TokenKey(token)});
    // As token revocation does elsewhere, a token that is unknown or already revoked is no error: the
    // answer tells nothing of which tokens exist.
    if (!rows.empty()) {
        // With the row gone, this token can refresh nothing more, so its newest ID or access token
        // dates from now at the latest. With a lifetime of 3600 and a revocation at 1000, the
        // origin is refused until 4600, which outlasts a token issued at 900 that ends at 4500.
        RevokeOrigins({Origin(token)}, now + _settings.TokenLifetime.count());
    }
    return nlohmann::json::object();
}

nlohmann::json UserPoolService::GlobalSignOut(const nlohmann::json& request) {
    User user = UserOfAccessToken(RequiredString(request, "AccessToken"));
    // Every session of the user ends: its refresh tokens go, and the ID and access tokens issued with
    // them are refused for as long as they could live.
    auto rows = _database.Query("DELETE FROM pool_refresh_tokens WHERE username = ? RETURNING origin",
                                {user.Username});
    std::vector<std::string> origins;
    for (const auto& row : rows) {
        // Rows without an origin hold NULL, for which get_if gives a null pointer, so they are
        // passed over.
        if (const auto* origin = std::get_if<std::string>(&row[0])) {
            origins.push_back(*origin);
        }
    }
    RevokeOrigins(origins, _clock.NowSeconds() + _settings.TokenLifetime.count());
    return nlohmann::json::object();
}

// Checks run from the token itself to its user: issuer, use and client first, then expiry, then
// revocation, and last whether the user still exists. Requiring "access" refuses ID tokens, which
// carry the same issuer and signing key.
UserPoolService::User UserPoolService::UserOfAccessToken(const std::string& token) {
    auto claims = Jwt::Decode(_key, token);
    if (!claims || !Jwt::HasClaim(*claims, "iss", _settings.Issuer) ||
        !Jwt::HasClaim(*claims, "token_use", "access") ||
        !Jwt::HasClaim(*claims, "client_id", _settings.ClientId)) {
        Fail("NotAuthorizedException", "Invalid Access Token");
    }
    if (!Jwt::IsUnexpired(*claims, _clock.NowSeconds())) {
        Fail("NotAuthorizedException", "Access Token has expired");
    }
    if (IsRevoked(*claims)) {
        Fail("NotAuthorizedException", "Access Token has been revoked");
    }
    auto username = HttpJson::StringMember(*claims, "username");
    auto user = username ? FindUser(*username) : std::nullopt;
    if (!user) {
        Fail("UserNotFoundException", "User does not exist.");
    }
    return *user;
}

// The database is written before memory, so a revocation that takes effect here also survives a
// restart. Revoking an origin again replaces its expiry.
void UserPoolService::RevokeOrigins(const std::vector<std::string>& origins, std::int64_t until) {
    for (const std::string& origin : origins) {
        _database.Execute("INSERT INTO pool_revoked_origins (origin, expires_at) VALUES (?, ?) "
                          "ON CONFLICT(origin) DO UPDATE SET expires_at = excluded.expires_at",
                          {origin, until});
    }
    std::unique_lock lock(_verifiedMutex);
    for (const std::string& origin : origins) {
        _revoked[origin] = until;
    }
    // The cache is keyed by whole tokens and does not know their origins, so it is emptied
    // completely. Tokens that are still good are decoded again on their next use.
    _verified.clear();
}

// A token without an origin_jti string counts as not revoked. Only the presence of an origin
// matters, not its expiry, as callers test the token's own expiry separately.
bool UserPoolService::IsRevoked(const nlohmann::json& claims) const {
    auto origin = HttpJson::StringMember(claims, "origin_jti");
    std::shared_lock lock(_verifiedMutex);
    return origin && _revoked.contains(*origin);
}

nlohmann::json UserPoolService::AuthenticationResult(const User& user, const std::string& refreshToken,
                                                     bool issue) {
    std::int64_t now = _clock.NowSeconds();
    std::int64_t lifetime = _settings.TokenLifetime.count();
    // These claims go into both tokens. With the clock at 1000 and a lifetime of 3600, both end at
    // 4600 and share one origin, so a single revocation reaches the pair.
    nlohmann::json common = {{"sub", user.Sub},       {"iss", _settings.Issuer},
                             {"auth_time", now},      {"iat", now},
                             {"exp", now + lifetime}, {"origin_jti", Origin(refreshToken)}};
    // The ID token names the client in aud and the access token in client_id, and token_use
    // differs too. The validity checks rely on this to refuse one kind in place of the other.
    nlohmann::json idClaims = common;
    idClaims["aud"] = _settings.ClientId;
    idClaims["cognito:username"] = user.Username;
    idClaims["token_use"] = "id";
    idClaims["jti"] = Crypto::NewUuid();
    nlohmann::json accessClaims = common;
    accessClaims["client_id"] = _settings.ClientId;
    accessClaims["username"] = user.Username;
    accessClaims["token_use"] = "access";
    accessClaims["scope"] = "aws.cognito.signin.user.admin";
    accessClaims["jti"] = Crypto::NewUuid();

    nlohmann::json result = {{"AccessToken", Jwt::Encode(_key, accessClaims)},
                             {"ExpiresIn", lifetime},
                             {"IdToken", Jwt::Encode(_key, idClaims)},
                             {"TokenType", "Bearer"}};
    // Only a sign-in stores a refresh token. Expired ones are cleared at the same moment, which
    // keeps the table from growing with tokens nobody can use.
    if (issue) {
        _database.Execute("DELETE FROM pool_refresh_tokens WHERE expires_at <= ?", {now});
        _database.Execute(
            "INSERT INTO pool_refresh_tokens (token_key, username, expires_at, origin) VALUES (?, ?, ?, ?)",
            {Crypto::TokenKey(refreshToken), user.Username, now + _settings.RefreshTokenLifetime.count(),
             Origin(refreshToken)});
        result["RefreshToken"] = refreshToken;
    }
    return result;
}

// Returns the row's own username and sub, or nullopt when there is none; each caller chooses the
// error to raise.
std::optional<UserPoolService::User> UserPoolService::FindUser(const std::string& username) {
    auto rows = _database.Query("SELECT username, sub FROM pool_users WHERE username = ?", {username});
    if (rows.empty()) {
        return std::nullopt;
    }
    return User{Database::Text(rows[0][0]), Database::Text(rows[0][1])};
}

// A token seen before is answered from the cache without decoding its signature again. Only valid
// tokens are remembered, so refused ones take no room.
bool UserPoolService::IsValidIdToken(std::string_view token) const {
    std::int64_t now = _clock.NowSeconds();
    {
        std::shared_lock lock(_verifiedMutex);
        auto known = _verified.find(token);
        if (known != _verified.end()) {
            // A cached token needs only its expiry compared, because a revocation empties the
            // cache. An entry that has run out stays and answers false until the next clearing.
            return known->second > now;
        }
    }
    auto claims = Jwt::Decode(_key, token);
    bool valid = claims && Jwt::HasClaim(*claims, "iss", _settings.Issuer) &&
                 Jwt::HasClaim(*claims, "aud", _settings.ClientId) &&
                 Jwt::HasClaim(*claims, "token_use", "id") && Jwt::IsUnexpired(*claims, now);
    if (valid) {
        std::unique_lock lock(_verifiedMutex);
        // Checked under the lock a revocation takes, so a token revoked meanwhile is not remembered.
        auto origin = claims->find("origin_jti");
        // _revoked is read directly because IsRevoked would lock _verifiedMutex again, which this
        // thread already holds exclusively.
        if (origin != claims->end() && origin->is_string() && _revoked.contains(origin->get<std::string>())) {
            return false;
        }
        // Clearing everything at the limit bounds memory without tracking age or use; the cost is
        // one fresh decode for each token still in use.
        if (_verified.size() >= VerifiedLimit) {
            _verified.clear();
        }
        // If another thread has stored the same token meanwhile, emplace leaves that entry alone,
        // and its expiry is the same.
        _verified.emplace(token, claims->at("exp").get<std::int64_t>());
    }
    return valid;
}

} // namespace Server
