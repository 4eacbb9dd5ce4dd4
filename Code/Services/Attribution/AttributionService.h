#pragma once
// AttributionService: reports the install and sign-in milestones to the attribution service, only
// while the player consents (template id from the configuration profile). With consent at boot it
// starts the SDK and sends "af_complete_registration" on every registration and "af_login" on every
// sign-in (refreshes too); withdrawing consent, or opting out of selling and sharing, stops the SDK. A
// consent given later in the run takes effect at the next start.
#include "Code/Services/ServiceSingleton.h"
#include "Sdk/Attribution/AttributionSdk.h"

#include <string>

namespace Code::Services::Attribution {

class AttributionService : public ServiceSingleton<AttributionService> {
public:
    static constexpr const char* LoginEvent = "af_login";
    static constexpr const char* CompleteRegistrationEvent = "af_complete_registration";
    static constexpr const char* RequestResponseTag = "AttributionRequestResponse";

    AttributionService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

protected:
    void OnDestroy() override;

private:
    // Consented, and the player has not opted out of selling or sharing.
    bool MayReport() const;
    void OnConsentsChanged();
    void InitializeAttributionEvents();
    void OnAuthSignIn();
    void OnAuthSignUp();
    void OnRequestResponse(Sdk::Attribution::AttributionSdk* sender,
                           const Sdk::Attribution::AttributionEventArgs& data);

    const std::string TemplateId; // consent template id of the attribution service
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Attribution
