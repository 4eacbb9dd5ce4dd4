#pragma once
// PlatformAuthentication: a node of the boot tree. Its own behaviour arrives with its feature; until then its
// boot step completes at once.
#include "Code/Services/ServiceSingleton.h"

namespace Code::Services::Platform {

class PlatformAuthentication : public ServiceSingleton<PlatformAuthentication> {
public:
    PlatformAuthentication();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Platform
