#pragma once
// TermsService: the boot holds here until the player has accepted the current terms of service and
// privacy policy. The accepted version is kept in the preference store ("tospp_version"), so the terms
// popup shows on the first start and again only when Version is raised.
#include "Code/Services/ServiceSingleton.h"

#include <string>

namespace Code::Services::ToSPP {

class TermsService : public ServiceSingleton<TermsService> {
public:
    static constexpr std::int32_t Version = 1;
    static constexpr const char* LastUpdated = "2023-11-15";
    static constexpr const char* VersionKey = "tospp_version";

    TermsService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    // Completes once the terms are accepted; fails if raising NeedsTermsAcceptance fails.
    Engine::Task<void> InitializeService() override;
    // Records the acceptance, then raises TermsAccepted (a failing listener's error reaches the caller).
    // Fails with "error saving terms acceptance." when it cannot be stored; nothing is recorded then.
    void AcceptTerms();
    // True while the boot step waits for the player to accept the terms.
    bool IsWaitingForAcceptance() const { return _waiting; }

    // The addresses of the legal pages (profile settings privacy.termsUrl and privacy.privacyUrl).
    static std::string TermsURL();
    static std::string PrivacyURL();

    // The current terms must be accepted before play goes on (the UI shows the terms popup).
    static inline Engine::Event<> NeedsTermsAcceptance;
    // The acceptance has been stored.
    static inline Engine::Event<> TermsAccepted;

private:
    bool NeedToShow() const;

    const ServiceTypes _dependsOn;
    bool _waiting = false;
};

} // namespace Code::Services::ToSPP
