#pragma once
// ConsentConfiguration: the consent account's settings, read from the configuration profile's "consent"
// section: the data-processing services the dialog covers (template id, name, purpose) and whether
// this platform asks for tracking authorisation.
//
//   "consent": {
//     "services": [ { "templateId": "hK3mP9-xA", "name": "Player sign-in", "purpose": "..." } ],
//     "askTrackingAuthorization": false,
//     "trackingMessage": "..."
//   }
#include <string>
#include <vector>

namespace Sdk::Consent {

struct ConsentServiceSettings {
    std::string TemplateId;
    std::string Name;
    std::string Purpose;
};

struct ConsentConfiguration {
    static constexpr std::size_t TemplateIdLength = 9;

    std::vector<ConsentServiceSettings> Services;
    bool AskTrackingAuthorization = false;
    std::string TrackingMessage;

    // Reads the loaded profile; throws Engine::Error with a text that names the faulty setting.
    static ConsentConfiguration FromProfile();
    // 9 characters, each a letter, a digit, '-' or '_'.
    static bool IsValidTemplateId(const std::string& templateId);
};

} // namespace Sdk::Consent
