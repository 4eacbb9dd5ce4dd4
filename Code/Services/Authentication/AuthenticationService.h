#pragma once
// AuthenticationService: logs the player in to the game's user pool and keeps a fresh ID token for the
// backend requests (Request asks for the token type, then the ID token, before every request).
//
// - The username is the platform player id; the proof is the platform access token, given as the
//   answer to the pool's custom challenge. A player the pool does not know is signed up first (with a
//   random password nobody needs again).
// - Tokens live in memory only. The first token request logs in; later ones are answered from memory
//   until the token is 300 s from its end (half its life for a token of 600 s or less), then it is
//   refreshed with the refresh token (while that is younger than 29 days and the pool takes it) or
//   logged in again through the platform.
// - Nothing signs in, and nothing refreshes, while the player does not consent to the platform sign-in.
// - The token is also checked after every 60 s of frame time and on resume, once signed in.
// - SignedIn is raised after every successful authentication (every refresh too), SignedUp after a
//   registration. No token or password is ever logged.
#include "Code/Services/ServiceSingleton.h"
#include "Code/Util/TokenProvider.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Time.h"
#include "Sdk/UserPool/UserPoolClient.h"

#include <memory>
#include <string>

namespace Code::Services::Authentication {

class AuthenticationService : public ServiceSingleton<AuthenticationService>, public Util::TokenProvider {
public:
    static constexpr const char* ChallengeType = "CUSTOM_CHALLENGE";
    static constexpr int RefreshThreshold = 300; // seconds
    static constexpr int RefreshTokenExpiresInDays = 29;
    static constexpr float CheckAuthInterval = 60.0f; // seconds of frame time

    // Seconds before its end at which a token of that lifetime counts as expired.
    static int RefreshMargin(int expiresIn);

    AuthenticationService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // The backend requests' token provider (request tests stand in a token source by overriding these).
    Engine::Task<std::string> GetIdToken() override;
    Engine::Task<std::string> GetTokenType() override;
    std::shared_ptr<const bool> TokenProviderAlive() const override { return AliveFlag(); }

    static inline Engine::Event<> SignedIn;
    static inline Engine::Event<> SignedUp;

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    Engine::Task<void> CheckAndRefreshTokenIfExpired();
    Engine::Task<void> CheckInBackground();
    Engine::Task<void> AuthenticateWithPlatform();
    Engine::Task<void> RegisterWithPlatform();
    Engine::Task<void> RespondToCustomChallenge(std::string session, std::string playerId, std::string token);
    Engine::Task<void> RefreshAuth();
    void AuthSuccess(const Sdk::UserPool::AuthenticationResultType& result);
    void OnSignIn();
    void OnSignUp();
    // The user pool client made by InitializeService; throws before it.
    Sdk::UserPool::UserPoolClient& PoolClient();
    const std::string& ClientId() const;

    float _accTime = 0;
    std::unique_ptr<Sdk::UserPool::UserPoolClient> _cognitoService;
    Engine::UtcTime _currentTokenExpiresAt = Engine::UtcTime::min();
    std::string _idToken;
    std::string _refreshToken;
    Engine::UtcTime _refreshTokenExpiresAt = Engine::UtcTime::min();
    bool _tokenExpiryIsSet = false;
    std::string _tokenType;
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Authentication
