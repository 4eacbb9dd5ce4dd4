/*
 * Keeps one set of user pool tokens in memory and renews it on demand. Each token read first goes
 * through CheckAndRefreshTokenIfExpired, which returns at once, refreshes, or logs in through the
 * platform. Direct answers, answered challenges and refreshes all end in AuthSuccess, which stores
 * the tokens and raises SignedIn. The frame update and the return from a pause run the same check
 * in the background. InitializeService only builds the client that the logins need, so it has to
 * run before the first token request.
 */
#include "Code/Services/Authentication/AuthenticationService.h"

#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Guarded.h"
#include "Sdk/UserPool/UserPoolErrors.h"

#include <algorithm>

namespace Code::Services::Authentication {

namespace UserPool = Sdk::UserPool;
using Platform::PlatformAuthentication;

namespace {
PlatformAuthentication& Platform() {
    auto* platform = ServiceSingleton<PlatformAuthentication>::Instance();
    // Turns a missing platform service into an error that the callers' try blocks wrap, instead of
    // a null dereference.
    if (!platform)
        throw Engine::Error("platform authentication is not available.");
    return *platform;
}
} // namespace

AuthenticationService::AuthenticationService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Platform::PlatformAuthentication>(),
                                          ServiceType::Of<Environment::EnvironmentService>()}) {}

Engine::Task<void> AuthenticationService::InitializeService() {
    UserPool::UserPoolClientConfig config;
    // Without a configured region the default that the config object was constructed with stays in
    // force.
    config.Region = Engine::Configuration::FindString("userPool.region").value_or(config.Region);
    config.Endpoint = Engine::Configuration::FindString("userPool.endpoint").value_or("");
    _cognitoService = std::make_unique<UserPool::UserPoolClient>(std::move(config));
    ReportProgress(1, "initiating tavik authentication...");
    return Engine::Task<void>::CompletedTask();
}

Engine::Task<std::string> AuthenticationService::GetIdToken() {
    co_await CheckAndRefreshTokenIfExpired();
    // Read only after the check has finished, so a token renewed during the wait is the one
    // returned.
    co_return _idToken;
}

Engine::Task<std::string> AuthenticationService::GetTokenType() {
    co_await CheckAndRefreshTokenIfExpired();
    co_return _tokenType;
}

UserPool::UserPoolClient& AuthenticationService::PoolClient() {
    if (!_cognitoService)
        throw Engine::Error("the user pool client is not initialized.");
    return *_cognitoService;
}

const std::string& AuthenticationService::ClientId() const {
    return ServiceSingleton<Environment::EnvironmentService>::Instance()->GetCognitoClientId();
}

Engine::Task<void> AuthenticationService::CheckAndRefreshTokenIfExpired() {
    // The expiry starts at the minimum time, so the first call counts as expired. With no refresh
    // token yet, it goes on to the platform login.
    if (!(Engine::Time::UtcNow() > _currentTokenExpiresAt))
        co_return;
    Engine::Debug::Log("[AUTH] refreshing...");
    if (!_refreshToken.empty() && Engine::Time::UtcNow() < _refreshTokenExpiresAt)
        co_await RefreshAuth();
    else
        co_await AuthenticateWithPlatform();
}

Engine::Task<void> AuthenticationService::AuthenticateWithPlatform() {
    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the registration runs after the try block.
    bool userNotFound = false;
    try {
        auto& client = PoolClient();
        auto playerId = co_await Platform().GetPlatformPlayerId();
        auto accessToken = co_await Platform().GetAccessToken();
        Engine::Debug::Log("playerId: " + playerId);
        UserPool::InitiateAuthRequest request;
        request.AuthFlow = "CUSTOM_AUTH";
        request.AuthParameters["USERNAME"] = playerId;
        request.ClientId = ClientId();
        auto answer = co_await client.InitiateAuthAsync(std::move(request));
        // Tokens in the answer end the login at once. Otherwise the custom challenge is the one
        // step supported, and an empty or different challenge name throws.
        if (answer.AuthenticationResult)
            AuthSuccess(*answer.AuthenticationResult);
        else if (!answer.ChallengeName.empty() && answer.ChallengeName == ChallengeType)
            co_await RespondToCustomChallenge(answer.Session, playerId, accessToken);
        else
            throw Engine::Error("error authentication, challenge type not supported: " +
                                answer.ChallengeName);
    } catch (const UserPool::UserNotFoundException&) {
        userNotFound = true;
    } catch (...) {
        Engine::ThrowWrapped("error authenticating, authentication init failed.");
    }
    if (userNotFound) {
        Engine::Debug::Log("user not found, registering new user.");
        co_await RegisterWithPlatform();
        // A failed registration throws out of this method, so the login is repeated only after the
        // sign-up has gone through. The repeated call fetches the player id and access token
        // again.
        co_await AuthenticateWithPlatform();
    }
}

// Signs up under the same platform player id that the login sends as USERNAME, which is how the
// repeated login finds the new user. No tokens are stored here; SignedUp is therefore raised
// before the SignedIn of the login that follows.
Engine::Task<void> AuthenticationService::RegisterWithPlatform() {
    try {
        auto& client = PoolClient();
        auto playerId = co_await Platform().GetPlatformPlayerId();
        // Never needed again: logins answer the custom challenge.
        UserPool::SignUpRequest request;
        request.ClientId = ClientId();
        request.Username = playerId;
        request.Password = Util::StringUtils::CreateRandomString(8);
        co_await client.SignUpAsync(std::move(request));
        OnSignUp();
    } catch (...) {
        Engine::ThrowWrapped("error authenticating, registration failed.");
    }
}

// The strings are taken by value so that the coroutine owns them while it is suspended.
Engine::Task<void> AuthenticationService::RespondToCustomChallenge(std::string session, std::string playerId,
                                                                   std::string token) {
    try {
        UserPool::RespondToAuthChallengeRequest request;
        request.ChallengeName = ChallengeType;
        request.ClientId = ClientId();
        request.ChallengeResponses = {{"USERNAME", playerId}, {"ANSWER", token}};
        request.Session = session;
        // The client is used without a check because the caller, AuthenticateWithPlatform, has
        // already obtained it through PoolClient, which throws when there is none.
        auto answer = co_await _cognitoService->RespondToAuthChallengeAsync(std::move(request));
        if (answer.AuthenticationResult)
            AuthSuccess(*answer.AuthenticationResult);
    } catch (...) {
        Engine::ThrowWrapped("error authenticating, failure responding to challenge raised.");
    }
}

Engine::Task<void> AuthenticationService::RefreshAuth() {
    try {
        // A refresh is a sign-in too: none without the player's consent, also after a withdrawal mid-run.
        Platform().RequireSignInConsent();
        auto& client = PoolClient();
        UserPool::InitiateAuthRequest request;
        request.AuthFlow = "REFRESH_TOKEN_AUTH";
        request.AuthParameters["REFRESH_TOKEN"] = _refreshToken;
        request.ClientId = ClientId();
        bool refused = false;
        // The inner try catches just the pool's refusal. Any other failure, such as a lost
        // connection, goes to the outer handler and leaves the refresh token in place for a later
        // attempt.
        try {
            auto answer = co_await client.InitiateAuthAsync(std::move(request));
            if (answer.AuthenticationResult) {
                AuthSuccess(*answer.AuthenticationResult);
                co_return;
            }
        } catch (const UserPool::NotAuthorizedException&) {
            refused = true;
        }
        if (refused) {
            // The pool will not take this refresh token again (revoked or past its life): trying it
            // until it is 29 days old would fail every time, so it goes, and the platform logs in.
            Engine::Debug::Log("refresh token refused; signing in again.");
            _refreshToken.clear();
            _refreshTokenExpiresAt = Engine::UtcTime::min();
        }
        // Reached after a refusal and also when the pool answered without tokens; in the second
        // case the stored refresh token is kept.
        co_await AuthenticateWithPlatform();
    } catch (...) {
        Engine::ThrowWrapped("error refreshing authenticating, authentication init failed.");
    }
}

void AuthenticationService::AuthSuccess(const UserPool::AuthenticationResultType& result) {
    const auto now = Engine::Time::UtcNow();
    _tokenType = result.TokenType;
    _idToken = result.IdToken;
    // A token of 3600 s counts as expired after 3300 s, one of 400 s after 200 s.
    _currentTokenExpiresAt = now + std::chrono::seconds(result.ExpiresIn - RefreshMargin(result.ExpiresIn));
    // Opens the background checks in Update and OnApplicationPause. Until then they return early,
    // so they cannot cause a login before the first one that was asked for.
    _tokenExpiryIsSet = true;
    // An answer may come without a refresh token. The old one then stays with its old expiry, so
    // its 29 days count from when it was received and not from the latest refresh.
    if (!result.RefreshToken.empty()) {
        _refreshToken = result.RefreshToken;
        _refreshTokenExpiresAt = now + std::chrono::days(RefreshTokenExpiresInDays);
    }
    // Raised last, so handlers find the new tokens and expiry times already stored.
    OnSignIn();
}

int AuthenticationService::RefreshMargin(int expiresIn) {
    // A short-lived token would otherwise count as expired the moment it arrives, and every request
    // would log in again.
    return std::min(RefreshThreshold, std::max(expiresIn, 0) / 2);
}

void AuthenticationService::OnSignIn() {
    Engine::InvokeGuarded(SignedIn, {"error invoking signin event: "});
}

void AuthenticationService::OnSignUp() {
    Engine::InvokeGuarded(SignedUp, {"error invoking signup event: "});
}

void AuthenticationService::Update() {
    if (!_tokenExpiryIsSet)
        return;
    _accTime += Engine::Time::DeltaTime();
    if (_accTime > CheckAuthInterval) {
        // Reset before the check starts, so a slow check is not started again on every following
        // frame.
        _accTime = 0;
        Engine::RunDetached(*this, CheckInBackground());
    }
}

void AuthenticationService::OnApplicationPause(bool paused) {
    if (paused || !_tokenExpiryIsSet)
        return;
    // Real time runs on during a pause while frame time may not, so the token can be past its
    // expiry long before the interval in Update is reached.
    Engine::RunDetached(*this, CheckInBackground());
}

Engine::Task<void> AuthenticationService::CheckInBackground() {
    try {
        co_await CheckAndRefreshTokenIfExpired();
    } catch (...) {
        // Nobody waits for it; the expiry stays in the past, so the next check or request tries again.
    }
}

} // namespace Code::Services::Authentication
