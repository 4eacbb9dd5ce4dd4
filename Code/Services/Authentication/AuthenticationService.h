#pragma once
// AuthenticationService: a node of the boot tree. Its own behaviour arrives with its feature; until then its
// boot step completes at once.
#include "Code/Services/ServiceSingleton.h"

namespace Code::Services::Authentication {

class AuthenticationService : public ServiceSingleton<AuthenticationService> {
public:
    AuthenticationService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Authentication
