#include "Code/Services/ToSPP/TermsService.h"

#include "Engine/Core/Configuration.h"

namespace Code::Services::ToSPP {

TermsService::TermsService() : _dependsOn(std::nullopt) {}

std::string TermsService::TermsURL() { return Engine::Configuration::GetString("privacy.termsUrl"); }
std::string TermsService::PrivacyURL() { return Engine::Configuration::GetString("privacy.privacyUrl"); }

Engine::Task<void> TermsService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::ToSPP
