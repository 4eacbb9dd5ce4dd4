#include "Code/Services/ToSPP/TermsService.h"

namespace Code::Services::ToSPP {

TermsService::TermsService() : _dependsOn(std::nullopt) {}

Engine::Task<void> TermsService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::ToSPP
