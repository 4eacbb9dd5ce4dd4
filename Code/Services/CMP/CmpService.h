#pragma once
// CmpService: the player's privacy choices, through the consent client (Sdk/Consent). Its boot step
// shows the consent dialog when consent must be collected, otherwise applies the stored answers, and
// completes once a consent list has been applied. Afterwards it answers whether a data-processing
// service (by template id) may run, and reopens the detailed settings on request.
#include "Code/Services/ServiceSingleton.h"
#include "Engine/Core/Event.h"
#include "Sdk/Consent/ConsentTypes.h"

#include <map>
#include <string>
#include <vector>

namespace Code::Services::CMP {

class CmpService : public ServiceSingleton<CmpService> {
public:
    static constexpr const char* StatusBarColor = "#F3F3FB";

    CmpService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    // Completes when the first consent list has been applied.
    Engine::Task<void> InitializeService() override;

    // Whether the data-processing service with this template id may run. Before initialisation it logs
    // "CMP not initialized" and answers false. Virtual so that tests can stand a double in.
    virtual bool HasConsent(const std::string& templateId) const;
    // A consent list has been applied (HasConsent answers from it). Virtual for the same doubles.
    virtual bool IsInitialized() const { return _isInitialized; }
    // The US-privacy opt-out ("Do not sell or share"); false while the client has no such data.
    virtual bool OptedDoNotSell() const;
    // Opens the detailed privacy settings; the answer is applied like the first one.
    virtual void ShowPrivacySettings();

    // Raised each time a consent list has been applied.
    Engine::Event<> ConsentsChanged;

private:
    static Sdk::Consent::BannerSettings GetBannerSettings();
    void OnInitialize(const Sdk::Consent::ReadyStatus& status);
    void OnError(const std::string& errorMessage);
    void ApplyConsent(const std::vector<Sdk::Consent::ServiceConsent>& consents);
    void ShowFirstLayer();
    void ShowSecondLayer();
    void OnUserResponse(const Sdk::Consent::UserResponse& response);

    const ServiceTypes _dependsOn;
    bool _isInitialized = false;
    std::exception_ptr _dialogFailure; // the first layer could not be drawn

    std::map<std::string, Sdk::Consent::ServiceConsent> _serviceConsents;
};

} // namespace Code::Services::CMP
