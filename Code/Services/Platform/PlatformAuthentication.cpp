#include "Code/Services/Platform/PlatformAuthentication.h"

#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Engine/Core/Configuration.h"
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
    if (!cmp || !cmp->HasConsent(TemplateId))
        ReportError(
            std::make_exception_ptr(Engine::Error("user has not consented to platform authentication.")));
    ReportProgress(1, "platform authentication initialized.");
    co_return;
}

Engine::Task<std::string> PlatformAuthentication::GetAccessToken() {
    if (!PlayerAuthentication::Instance().IsSignedIn())
        co_await SignInAnonymouslyAsync();
    co_return PlayerAuthentication::Instance().AccessToken();
}

Engine::Task<std::string> PlatformAuthentication::GetPlatformPlayerId() {
    if (!PlayerAuthentication::Instance().IsSignedIn())
        co_await SignInAnonymouslyAsync();
    co_return PlayerAuthentication::Instance().PlayerId();
}

Engine::Task<void> PlatformAuthentication::SignInAnonymouslyAsync() {
    try {
        co_await PlayerAuthentication::Instance().SignInAnonymouslyAsync();
    } catch (...) {
        Engine::ThrowWrapped("platform authentication failed.");
    }
}

} // namespace Code::Services::Platform
