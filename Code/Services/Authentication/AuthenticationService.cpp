#include "Code/Services/Authentication/AuthenticationService.h"

#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Engine/Core/Error.h"

namespace Code::Services::Authentication {

AuthenticationService::AuthenticationService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Platform::PlatformAuthentication>(),
                                          ServiceType::Of<Environment::EnvironmentService>()}) {}

Engine::Task<void> AuthenticationService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

Engine::Task<std::string> AuthenticationService::GetTokenType() {
    return Engine::Task<std::string>::FromException(std::make_exception_ptr(Engine::Error("not signed in.")));
}

Engine::Task<std::string> AuthenticationService::GetIdToken() {
    return Engine::Task<std::string>::FromException(std::make_exception_ptr(Engine::Error("not signed in.")));
}

} // namespace Code::Services::Authentication
