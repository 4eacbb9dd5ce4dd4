#include "Code/Services/Authentication/AuthenticationService.h"

#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"

namespace Code::Services::Authentication {

AuthenticationService::AuthenticationService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Platform::PlatformAuthentication>(),
                                          ServiceType::Of<Environment::EnvironmentService>()}) {}

Engine::Task<void> AuthenticationService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::Authentication
