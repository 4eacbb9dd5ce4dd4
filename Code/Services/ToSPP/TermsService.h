#pragma once
// TermsService: a node of the boot tree. Its own behaviour arrives with its feature; until then its boot
// step completes at once.
#include "Code/Services/ServiceSingleton.h"

#include <string>

namespace Code::Services::ToSPP {

class TermsService : public ServiceSingleton<TermsService> {
public:
    TermsService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // The addresses of the legal pages (profile settings privacy.termsUrl and privacy.privacyUrl).
    static std::string TermsURL();
    static std::string PrivacyURL();

    // The current terms must be accepted before play goes on (the UI shows the terms popup).
    static inline Engine::Event<> NeedsTermsAcceptance;

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::ToSPP
