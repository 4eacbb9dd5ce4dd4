#include "Code/Services/CMP/CmpService.h"

namespace Code::Services::CMP {

CmpService::CmpService() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> CmpService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

// The consent dialog arrives with the consent SDK; until then nothing is consented to.
bool CmpService::HasConsent(const std::string&) const { return false; }

void CmpService::ShowPrivacySettings() {}

} // namespace Code::Services::CMP
