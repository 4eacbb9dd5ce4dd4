#include "Code/Services/Platform/PlatformAuthentication.h"

#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Platform/PlatformServices.h"

namespace Code::Services::Platform {

PlatformAuthentication::PlatformAuthentication()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Platform::PlatformServices>(),
                                          ServiceType::Of<CMP::CmpService>()}) {}

Engine::Task<void> PlatformAuthentication::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::Platform
