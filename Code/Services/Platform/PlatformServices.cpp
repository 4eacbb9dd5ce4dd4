#include "Code/Services/Platform/PlatformServices.h"

namespace Code::Services::Platform {

PlatformServices::PlatformServices() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> PlatformServices::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::Platform
