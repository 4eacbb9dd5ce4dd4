#pragma once
// AttService: settles whether the game may track the player across apps. A status check, then, when
// the check asks for it, the tracking-authorisation prompt of the consent client; the boot waits for the
// outcome. Where the platform has no tracking framework (the desktop, Android) the check settles it at
// once: authorised, no prompt.
#include "Code/Services/ServiceSingleton.h"
#include "Sdk/Consent/ConsentTypes.h"

namespace Code::Services::ATT {

class AttService : public ServiceSingleton<AttService> {
public:
    // What the tracking information is for, as a tracking prompt would say it.
    static constexpr const char* AttPromptMessage =
        "Your data is used to measure which of our ads bring new players, never to show you ads in the game.";

    AttService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    bool IsAuthorized() const { return _isAuthorized; }

private:
    void GetAttStatus();
    void PromptAttPopup();
    void OnPromptAnswered(Sdk::Consent::TrackingAuthorizationStatus status);

    const ServiceTypes _dependsOn;
    bool _isInitialized = false;
    bool _showPrompt = false;
    bool _isAuthorized = false;
};

} // namespace Code::Services::ATT
