#pragma once
// PlatformAuthentication: the player's platform identity (anonymous sign-in): a stable player id and a
// short-lived access token, which the backend authentication logs in with. Its boot step only checks
// the player's consent to the service (template id from the configuration profile); the sign-in
// happens on the first request for the id or the token.
#include "Code/Services/ServiceSingleton.h"

#include <string>

namespace Code::Services::Platform {

class PlatformAuthentication : public ServiceSingleton<PlatformAuthentication> {
public:
    PlatformAuthentication();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    // Without consent: fails (through ReportError) with "user has not consented to platform authentication.".
    Engine::Task<void> InitializeService() override;

    // Sign in first when not signed in; failures: "platform authentication failed." with the cause inside.
    Engine::Task<std::string> GetAccessToken();
    Engine::Task<std::string> GetPlatformPlayerId();

private:
    Engine::Task<void> SignInAnonymouslyAsync();

    const std::string TemplateId; // consent template id of the player-authentication service
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Platform
