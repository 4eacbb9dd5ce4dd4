#include "Code/Services/Attribution/AttributionService.h"

#include "Code/Services/CMP/CmpService.h"

namespace Code::Services::Attribution {

AttributionService::AttributionService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<CMP::CmpService>()}) {}

Engine::Task<void> AttributionService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::Attribution
