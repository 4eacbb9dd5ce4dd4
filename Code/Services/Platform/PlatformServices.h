#pragma once
// PlatformServices: starts the platform service core, which every other platform service needs.
#include "Code/Services/ServiceSingleton.h"

namespace Code::Services::Platform {

class PlatformServices : public ServiceSingleton<PlatformServices> {
public:
    PlatformServices();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    // Fails (through ReportError) with "error initializing platform services." when the core fails.
    Engine::Task<void> InitializeService() override;

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Platform
