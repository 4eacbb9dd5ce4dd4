/*
 * Reads the backend and sharing values from the configuration at construction, fills in version
 * and platform at boot, and answers later queries from those stored values.
 */
#include "Code/Services/Environment/EnvironmentService.h"

#include "Engine/Core/Configuration.h"
#include "Plugins/TavikRuntimeVersion/RuntimeVersion.h"

namespace Code::Services::Environment {

EnvironmentService::EnvironmentService()
    : _environment(Engine::Configuration::GetString("environment")),
      _domain(Engine::Configuration::GetString("backend.domain")),
      _cognitoClientId(Engine::Configuration::GetString("userPool.clientId")),
      _shareLink(Engine::Configuration::FindString("share.link").value_or("")), _dependsOn(std::nullopt) {}

Engine::Task<void> EnvironmentService::InitializeService() {
    _version = Plugins::TavikRuntimeVersion::RuntimeVersion::GetVersion();
    _platform = Platform;
    ReportProgress(1, "environment configuration loaded.");
    return Engine::Task<void>::CompletedTask();
}

// The match is exact and case-sensitive: "Production" would not count.
bool EnvironmentService::IsProduction() const {
    return _environment == ProductionEnvironment;
}

// Before the boot step version and platform are unset and read as empty text, so a production
// build gives " () - production" until then.
std::string EnvironmentService::GetBuildPointer() const {
    return _version.value_or("") + " (" + _platform.value_or("") + ") - " + _environment;
}

} // namespace Code::Services::Environment
