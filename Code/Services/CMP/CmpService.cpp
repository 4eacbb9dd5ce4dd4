/*
 * Asks the consent SDK for the player's choices and keeps them by template id for other services
 * to query. Boot waits in InitializeService while SDK callbacks move things on: either the
 * consents delivered with the ready status are applied, or the first dialog opens and its answer
 * is applied. ApplyConsent ends the wait. The privacy settings opened later feed their answer
 * through the same path.
 */
#include "Code/Services/CMP/CmpService.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Guarded.h"
#include "Engine/Core/Scheduler.h"
#include "Sdk/Consent/ConsentManager.h"

namespace Code::Services::CMP {

using Sdk::Consent::ConsentManager;

CmpService::CmpService() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> CmpService::InitializeService() {
    ReportProgress(0.1f, "loading consent platform.");
    // The callbacks hold a handle instead of the raw pointer, so one that arrives after the
    // component is gone finds null and does nothing.
    Engine::ComponentHandle<CmpService> self(this);
    ConsentManager::Initialize(
        [self](const Sdk::Consent::ReadyStatus& status) {
            if (auto* cmp = self.Get())
                cmp->OnInitialize(status);
        },
        [self](const std::string& error) {
            if (auto* cmp = self.Get())
                cmp->OnError(error);
        });
    // The flag is tested before the first wait, so if the SDK calls back during Initialize no
    // frame is lost.
    while (!_isInitialized) {
        // A dialog that cannot be drawn would leave the player nothing to answer: the step fails.
        if (_dialogFailure)
            std::rethrow_exception(_dialogFailure);
        co_await Engine::NextFrame();
    }
    ReportProgress(1, "privacy framework loaded.");
}

bool CmpService::HasConsent(const std::string& templateId) const {
    if (!_isInitialized) {
        Engine::Debug::LogError("CMP not initialized");
        return false;
    }
    auto it = _serviceConsents.find(templateId);
    // A template id with no stored entry counts as not consented.
    return it != _serviceConsents.end() && it->second.Status;
}

bool CmpService::OptedDoNotSell() const {
    auto data = ConsentManager::GetUsPrivacyData();
    // When the SDK has no US privacy data, the player counts as not opted out.
    return data && data->OptedOut;
}

void CmpService::ShowPrivacySettings() {
    ShowSecondLayer();
}

Sdk::Consent::BannerSettings CmpService::GetBannerSettings() {
    Sdk::Consent::BannerSettings settings;
    settings.DisableSystemBackButton = true;
    settings.StatusBarColor = StatusBarColor;
    settings.Layout = Sdk::Consent::FirstLayerLayout::PopupCenter;
    settings.SecondLayerShowCloseButton = true;
    settings.VariantName = "";
    return settings;
}

void CmpService::OnInitialize(const Sdk::Consent::ReadyStatus& status) {
    // No dialog is needed here: the status already carries the consents, and applying them
    // completes the boot step.
    if (!status.ShouldCollectConsent) {
        ApplyConsent(status.Consents);
        return;
    }
    ReportProgress(0.25f, "requesting privacy settings.");
    ShowFirstLayer();
}

void CmpService::OnError(const std::string& errorMessage) {
    ReportError(std::make_exception_ptr(Engine::Error("error initializing cmp: " + errorMessage)));
}

void CmpService::ApplyConsent(const std::vector<Sdk::Consent::ServiceConsent>& consents) {
    ReportProgress(0.5f, "applying privacy settings.");
    for (const auto& consent : consents) {
        // Entries are merged by id. A later answer overwrites the ids it lists, and ids it leaves
        // out keep their earlier status.
        _serviceConsents[consent.TemplateId] = consent;
        Engine::Debug::Log("consent: " + consent.TemplateId + " " + (consent.Status ? "True" : "False"));
    }
    // Raised after the loop, so handlers do not run against a half-updated map.
    Engine::InvokeGuarded(ConsentsChanged, {"error invoking consents changed: ", Engine::ErrorText::Message});
    // Stays true from here on; later answers only update the map and notify.
    _isInitialized = true;
    ReportProgress(0.5f, "privacy settings applied.");
}

void CmpService::ShowFirstLayer() {
    Engine::ComponentHandle<CmpService> self(this);
    try {
        ConsentManager::ShowFirstLayer(GetBannerSettings(),
                                       [self](const Sdk::Consent::UserResponse& response) {
                                           if (auto* cmp = self.Get())
                                               cmp->OnUserResponse(response);
                                       });
    } catch (...) {
        try {
            // Wraps the SDK's error as the nested cause of an InstallationError. The throw is
            // caught at once because it serves only to obtain an exception pointer.
            // InitializeService rethrows that pointer from its wait loop, since an exception
            // leaving this method could end up in the SDK callback that called it instead of in
            // the boot step.
            std::throw_with_nested(InstallationError("error showing the consent dialog."));
        } catch (...) {
            _dialogFailure = std::current_exception();
        }
        ReportError(_dialogFailure);
    }
}

void CmpService::ShowSecondLayer() {
    Engine::ComponentHandle<CmpService> self(this);
    try {
        ConsentManager::ShowSecondLayer(GetBannerSettings(),
                                        [self](const Sdk::Consent::UserResponse& response) {
                                            if (auto* cmp = self.Get())
                                                cmp->OnUserResponse(response);
                                        });
    } catch (const std::exception& e) {
        // The settings popup has no other way to hear of it; the game goes on without the dialog.
        Engine::Debug::LogError("error showing privacy settings: " + Engine::DescribeError(e));
    }
}

// Both dialog layers end here, so a change made in the settings raises ConsentsChanged just as the
// first answer does.
void CmpService::OnUserResponse(const Sdk::Consent::UserResponse& response) {
    ApplyConsent(response.Consents);
}

} // namespace Code::Services::CMP
