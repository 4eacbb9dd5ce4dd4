#pragma once
// PlatformAuthentication: the player's platform identity (anonymous sign-in): a stable player id and a
// short-lived access token, which the backend authentication logs in with. Its boot step only checks
// the player's consent to the service (template id from the configuration profile); the sign-in
// happens on the first request for the id or the token.
//
// Without that consent nothing signs in: the id and token requests fail with SignInConsentMissing, and
// the boot step logs the error, raises SignInConsentNeeded (the UI says what is missing and how to
// grant it) and holds the boot until the player grants it, then raises SignInConsentGranted and goes
// on in the same run.
#include "Code/Services/ServiceSingleton.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Event.h"

#include <string>

namespace Code::Services::Platform {

// The player has not consented to the platform sign-in.
class SignInConsentMissing : public Engine::Error {
public:
    SignInConsentMissing() : Engine::Error("user has not consented to platform authentication.") {}
};

class PlatformAuthentication : public ServiceSingleton<PlatformAuthentication> {
public:
    PlatformAuthentication();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    // Completes once the player consents to the sign-in (at once when they already have).
    Engine::Task<void> InitializeService() override;

    // Sign in first when not signed in; failures: "platform authentication failed." with the cause
    // inside, or SignInConsentMissing without consent.
    Engine::Task<std::string> GetAccessToken();
    Engine::Task<std::string> GetPlatformPlayerId();

    // Whether the player consents to the sign-in now (a withdrawal counts at once).
    bool HasSignInConsent() const;
    // Throws SignInConsentMissing without that consent.
    void RequireSignInConsent() const;
    // True while the boot step waits for the player's consent.
    bool IsWaitingForConsent() const { return _waitingForConsent; }

    static inline Engine::Event<> SignInConsentNeeded;
    static inline Engine::Event<> SignInConsentGranted;

private:
    Engine::Task<void> SignInAnonymouslyAsync();

    const std::string TemplateId; // consent template id of the player-authentication service
    const ServiceTypes _dependsOn;
    bool _waitingForConsent = false;
};

} // namespace Code::Services::Platform
