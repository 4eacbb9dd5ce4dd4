#pragma once
// CmpService: a node of the boot tree. Its own behaviour arrives with its feature; until then its boot
// step completes at once.
#include "Code/Services/ServiceSingleton.h"
#include "Engine/Core/Event.h"

#include <string>

namespace Code::Services::CMP {

class CmpService : public ServiceSingleton<CmpService> {
public:
    CmpService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // Whether the data-processing service with this template id may run.
    virtual bool HasConsent(const std::string& templateId) const;
    // Opens the detailed privacy settings; the answer is applied like the first one.
    virtual void ShowPrivacySettings();

    // Raised each time a consent list has been applied.
    Engine::Event<> ConsentsChanged;

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::CMP
