/*
 * Starts the attribution SDK at boot if the consent service allows it, then forwards the static
 * sign-up and sign-in events of the authentication service to the SDK as named events. Each later
 * consent change runs the same permission check, which can stop a running SDK but not start one.
 * The handlers sit on objects that other code shares, so teardown removes them one by one.
 */
#include "Code/Services/Attribution/AttributionService.h"

#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/CMP/CmpService.h"
#include "Engine/Core/Configuration.h"

namespace Code::Services::Attribution {

using Authentication::AuthenticationService;
using CMP::CmpService;
using Sdk::Attribution::AttributionSdk;

AttributionService::AttributionService()
    // A profile without it consents to nothing.
    : TemplateId(Engine::Configuration::FindString("attribution.consentTemplateId").value_or("")),
      _dependsOn(std::vector<ServiceType>{ServiceType::Of<CmpService>()}) {}

Engine::Task<void> AttributionService::InitializeService() {
    ReportProgress(0.1f, "loading attribution framework.");
    auto* cmp = ServiceSingleton<CmpService>::Instance();
    // Subscribed whatever the check below says. If the SDK was not started here, a later change
    // finds it uninitialised and does nothing.
    cmp->ConsentsChanged.Add(this, &AttributionService::OnConsentsChanged);
    if (MayReport()) {
        auto& sdk = AttributionSdk::Instance();
        sdk.InitSdk(Engine::Configuration::GetString("attribution.devKey"),
                    Engine::Configuration::GetString("attribution.appId"));
        // Added before Start, so a response to a request that Start makes finds the handler in
        // place.
        sdk.RequestResponse.Add(this, &AttributionService::OnRequestResponse);
        sdk.Start();
        InitializeAttributionEvents();
        ReportProgress(1, "attribution framework loaded.");
    } else {
        ReportProgress(0.1f, "attribution framework does not have permission.");
    }
    return Engine::Task<void>::CompletedTask();
}

// The events are static, so subscribing needs no AuthenticationService instance.
void AttributionService::InitializeAttributionEvents() {
    AuthenticationService::SignedUp.Add(this, &AttributionService::OnAuthSignUp);
    AuthenticationService::SignedIn.Add(this, &AttributionService::OnAuthSignIn);
}

void AttributionService::OnAuthSignIn() {
    AttributionSdk::Instance().SendEvent(LoginEvent);
}

void AttributionService::OnAuthSignUp() {
    AttributionSdk::Instance().SendEvent(CompleteRegistrationEvent);
}

bool AttributionService::MayReport() const {
    // "Do not sell or share" takes attribution away as a withdrawal of its consent does.
    auto* cmp = ServiceSingleton<CmpService>::Instance();
    // Without a consent service the answer is no, so nothing starts.
    return cmp && cmp->HasConsent(TemplateId) && !cmp->OptedDoNotSell();
}

void AttributionService::OnConsentsChanged() {
    auto& sdk = AttributionSdk::Instance();
    // Stop is reached once per withdrawal: if the player first withdraws consent and then also
    // opts out of selling, the second change finds the SDK stopped already.
    if (!MayReport() && sdk.IsInitialized() && !sdk.IsStopped())
        sdk.Stop(true);
}

void AttributionService::OnRequestResponse(AttributionSdk* sender,
                                           const Sdk::Attribution::AttributionEventArgs& data) {
    // The event hands over the base argument type; arguments of another kind are ignored.
    if (auto* response = dynamic_cast<const Sdk::Attribution::AttributionRequestResponseEventArgs*>(&data))
        sender->Log(RequestResponseTag, " status code " + std::to_string(response->StatusCode));
}

void AttributionService::OnDestroy() {
    // The consent service may already be gone at teardown, hence the null check.
    if (auto* cmp = ServiceSingleton<CmpService>::Instance())
        cmp->ConsentsChanged.Remove(this, &AttributionService::OnConsentsChanged);
    AuthenticationService::SignedUp.Remove(this, &AttributionService::OnAuthSignUp);
    AuthenticationService::SignedIn.Remove(this, &AttributionService::OnAuthSignIn);
    AttributionSdk::Instance().RequestResponse.Remove(this, &AttributionService::OnRequestResponse);
}

} // namespace Code::Services::Attribution
