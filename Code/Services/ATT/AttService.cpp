#include "Code/Services/ATT/AttService.h"

namespace Code::Services::ATT {

AttService::AttService() : _dependsOn(std::nullopt) {}

Engine::Task<void> AttService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::ATT
