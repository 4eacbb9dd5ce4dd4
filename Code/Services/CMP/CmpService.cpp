#include "Code/Services/CMP/CmpService.h"

namespace Code::Services::CMP {

CmpService::CmpService() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> CmpService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::CMP
