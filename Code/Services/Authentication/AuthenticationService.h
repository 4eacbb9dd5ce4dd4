#pragma once
// AuthenticationService: keeps the user-pool tokens that the backend requests carry (Request asks for the
// token type, then the ID token, before every request). Until sign-in is built both getters fail with
// "not signed in.", so every authorised request fails honestly instead of going out without a token.
#include "Code/Services/ServiceSingleton.h"

#include <string>

namespace Code::Services::Authentication {

class AuthenticationService : public ServiceSingleton<AuthenticationService> {
public:
    AuthenticationService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // Virtual so that request tests can stand in a token source.
    virtual Engine::Task<std::string> GetTokenType();
    virtual Engine::Task<std::string> GetIdToken();

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Authentication
