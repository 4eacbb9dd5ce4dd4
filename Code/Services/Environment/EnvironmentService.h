#pragma once
// EnvironmentService: the values that tie this build to its backend and describe it. Environment name,
// backend domain and user-pool app-client id come from the configuration profile; version and
// platform are read when the service boots (the first one booted).
#include "Code/Services/ServiceSingleton.h"

#include <optional>
#include <string>

namespace Code::Services::Environment {

class EnvironmentService : public ServiceSingleton<EnvironmentService> {
public:
    EnvironmentService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    bool IsProduction() const;
    // "1.4.2-57 (Android) - production"
    std::string GetBuildPointer() const;
    const std::string& GetDomain() const { return _domain; }
    const std::string& GetCognitoClientId() const { return _cognitoClientId; }

    static constexpr const char* ProductionEnvironment = "production";
    static constexpr const char* Platform = "Android";

private:
    std::optional<std::string> _version;
    std::optional<std::string> _platform;
    std::string _environment;
    std::string _domain;
    std::string _cognitoClientId;
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Environment
