/*
 * Settles the tracking permission during start-up: it reads the current status, asks the player
 * only if that is undetermined, and holds the task until an answer arrives. The _isInitialized
 * flag ends both waits, first set by the status check and then by the prompt's callback.
 */
#include "Code/Services/ATT/AttService.h"

#include "Engine/Core/Scheduler.h"
#include "Sdk/Consent/ConsentManager.h"

namespace Code::Services::ATT {

using Sdk::Consent::ConsentManager;
using Sdk::Consent::TrackingAuthorizationStatus;

AttService::AttService() : _dependsOn(std::nullopt) {}

Engine::Task<void> AttService::InitializeService() {
    ReportProgress(0.1f, "checking ATT status.");
    GetAttStatus();
    while (!_isInitialized)
        co_await Engine::NextFrame();
    if (_showPrompt) {
        // Must be cleared before the prompt is requested. If the callback ran at once and the flag
        // were cleared afterwards, the answer would be lost and the loop below would never end.
        _isInitialized = false;
        PromptAttPopup();
    }
    while (!_isInitialized)
        co_await Engine::NextFrame();
    ReportProgress(1, "ATT framework loaded.");
}

void AttService::GetAttStatus() {
    // The consent client reports Authorized where the platform has no tracking framework to ask.
    switch (ConsentManager::GetTrackingAuthorizationStatus()) {
    case TrackingAuthorizationStatus::NotDetermined:
        _showPrompt = true;
        break;
    case TrackingAuthorizationStatus::Authorized:
        _isAuthorized = true;
        break;
    // A refusal leaves _isAuthorized untouched and needs no prompt.
    case TrackingAuthorizationStatus::Denied:
    case TrackingAuthorizationStatus::Restricted:
        break;
    }
    _isInitialized = true;
}

void AttService::PromptAttPopup() {
    ReportProgress(0.5f, "surfacing ATT popup.");
    // The answer may come after this component is gone, so the callback holds a handle and does
    // nothing when it yields null.
    Engine::ComponentHandle<AttService> self(this);
    ConsentManager::RequestTrackingAuthorization([self](TrackingAuthorizationStatus status) {
        if (auto* att = self.Get())
            att->OnPromptAnswered(status);
    });
}

void AttService::OnPromptAnswered(TrackingAuthorizationStatus status) {
    if (status == TrackingAuthorizationStatus::Authorized)
        _isAuthorized = true;
    _isInitialized = true;
}

} // namespace Code::Services::ATT
