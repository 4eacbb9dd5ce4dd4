/*
 * Ties the anonymous platform sign-in to the player's consent. The boot step waits until consent
 * is there but does not sign in itself. The id and token getters check consent on each call, sign
 * in through a shared helper when there is no session yet, and then read the value from the SDK.
 * Consent is asked of CmpService each time and never cached here.
 */
#include "Code/Services/Platform/PlatformAuthentication.h"

#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Guarded.h"
#include "Engine/Core/Scheduler.h"
#include "Sdk/Platform/PlayerAuthentication.h"

namespace Code::Services::Platform {

using Sdk::Platform::PlayerAuthentication;

PlatformAuthentication::PlatformAuthentication()
    // A profile without it consents to nothing.
    : TemplateId(Engine::Configuration::FindString("platform.consentTemplateId").value_or("")),
      _dependsOn(std::vector<ServiceType>{ServiceType::Of<Platform::PlatformServices>(),
                                          ServiceType::Of<CMP::CmpService>()}) {}

Engine::Task<void> PlatformAuthentication::InitializeService() {
    auto* cmp = ServiceSingleton<CMP::CmpService>::Instance();
    // The consent service failed: nobody can be asked, so this step fails as well.
    if (!cmp || !cmp->IsInitialized())
        ReportError(std::make_exception_ptr(SignInConsentMissing()));
    if (!HasSignInConsent()) {
        // The same lines a failed step writes; the screen the player sees names what is missing.
        Engine::Debug::LogError("error in service.");
        Engine::Debug::LogError(std::make_exception_ptr(SignInConsentMissing()));
        // Set before the event is raised, so a listener that asks IsWaitingForConsent already gets
        // true; it is cleared before SignInConsentGranted for the same reason.
        _waitingForConsent = true;
        // A listener's error must not keep the boot from waiting for the player.
        Engine::InvokeGuarded(SignInConsentNeeded, {"error invoking sign-in consent needed: "});
        // Asking once per frame notices the consent whichever way the player grants it, without a
        // listener that would have to be removed afterwards.
        while (!HasSignInConsent())
            co_await Engine::NextFrame();
        _waitingForConsent = false;
        Engine::Debug::Log("platform sign-in consented; the boot goes on.");
        Engine::InvokeGuarded(SignInConsentGranted, {"error invoking sign-in consent granted: "});
    }
    ReportProgress(1, "platform authentication initialized.");
}

bool PlatformAuthentication::HasSignInConsent() const {
    auto* cmp = ServiceSingleton<CMP::CmpService>::Instance();
    // The order matters: the instance may be null, and HasConsent logs a message before
    // initialisation, which the per-frame wait would repeat.
    return cmp && cmp->IsInitialized() && cmp->HasConsent(TemplateId);
}

void PlatformAuthentication::RequireSignInConsent() const {
    if (!HasSignInConsent())
        throw SignInConsentMissing();
}

Engine::Task<std::string> PlatformAuthentication::GetAccessToken() {
    // Checked even when a session already exists, so a withdrawn consent stops the token as well
    // as the sign-in.
    RequireSignInConsent();
    if (!PlayerAuthentication::Instance().IsSignedIn())
        co_await SignInAnonymouslyAsync();
    co_return PlayerAuthentication::Instance().AccessToken();
}

Engine::Task<std::string> PlatformAuthentication::GetPlatformPlayerId() {
    RequireSignInConsent();
    if (!PlayerAuthentication::Instance().IsSignedIn())
        co_await SignInAnonymouslyAsync();
    co_return PlayerAuthentication::Instance().PlayerId();
}

Engine::Task<void> PlatformAuthentication::SignInAnonymouslyAsync() {
    try {
        co_await PlayerAuthentication::Instance().SignInAnonymouslyAsync();
    } catch (...) {
        // ThrowWrapped puts the exception being handled inside the new one, so it has to be called
        // from within the handler.
        Engine::ThrowWrapped("platform authentication failed.");
    }
}

} // namespace Code::Services::Platform
