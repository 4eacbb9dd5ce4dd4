#pragma once
// EnvironmentService: the values that tie this build to its backend and describe it. Environment name,
// backend domain, user-pool app-client id and the link shared with the player's rank come from the
// configuration profile; version and platform are read when the service boots (the first one booted).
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
    // The address shared with a rank, where friends get the game; empty when the profile names none
    // (the text is then shared alone).
    const std::string& GetShareLink() const { return _shareLink; }

    static constexpr const char* ProductionEnvironment = "production";
    static constexpr const char* Platform = "Android";

private:
    std::optional<std::string> _version;
    std::optional<std::string> _platform;
    std::string _environment;
    std::string _domain;
    std::string _cognitoClientId;
    std::string _shareLink;
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Environment
