/*
 * Turns the profile's "consent" section into a ConsentConfiguration, checking it as it goes.
 * FromProfile takes the services in list order, has Text fetch the required strings of each, and
 * rejects malformed or repeated template ids. The checks report through Fail, which throws, so a
 * caller gets either a complete configuration or none.
 */
#include "Sdk/Consent/ConsentConfiguration.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Core/Error.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

namespace Sdk::Consent {

namespace {
constexpr const char* DefaultTrackingMessage =
    "Tessary would like to use information about your activity in other apps and on websites to measure "
    "which of its ads bring new players.";

[[noreturn]] void Fail(const std::string& what) {
    throw Engine::Error("consent configuration of profile " + Engine::Configuration::ProfileName() + ": " +
                        what);
}

// Returns a required string of one service; a missing, non-string or empty value fails. The index
// counts from 0 but the message from 1, so index 0 is reported as "service 1".
std::string Text(const nlohmann::json& entry, const char* key, std::size_t index) {
    if (!entry.contains(key) || !entry[key].is_string() || entry[key].get<std::string>().empty())
        Fail("service " + std::to_string(index + 1) + " has no \"" + key + "\"");
    return entry[key].get<std::string>();
}
} // namespace

bool ConsentConfiguration::IsValidTemplateId(const std::string& templateId) {
    if (templateId.size() != TemplateIdLength)
        return false;
    for (char ch : templateId) {
        // std::isalnum is undefined for negative values, which a plain char may hold; the limit of
        // 128 keeps out letters that a locale might add.
        const auto c = static_cast<unsigned char>(ch);
        if (!(c < 128 && std::isalnum(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

ConsentConfiguration ConsentConfiguration::FromProfile() {
    auto section = Engine::Configuration::FindJson("consent");
    if (!section)
        Fail("the \"consent\" section is missing");
    auto json = nlohmann::json::parse(*section);
    if (!json.is_object() || !json.contains("services") || !json["services"].is_array() ||
        json["services"].empty())
        Fail("\"consent.services\" must be a non-empty list");

    ConsentConfiguration config;
    std::set<std::string> seen;
    const auto& services = json["services"];
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (!services[i].is_object())
            Fail("service " + std::to_string(i + 1) + " is not an object");
        ConsentServiceSettings service{Text(services[i], "templateId", i), Text(services[i], "name", i),
                                       Text(services[i], "purpose", i)};
        if (!IsValidTemplateId(service.TemplateId))
            Fail("template id \"" + service.TemplateId + "\" of \"" + service.Name +
                 "\" is not 9 letters, digits, '-' or '_'");
        // Answers are stored by template id, so two services with one id would share a single
        // answer.
        if (!seen.insert(service.TemplateId).second)
            Fail("template id \"" + service.TemplateId + "\" is listed twice");
        config.Services.push_back(std::move(service));
    }
    if (json.contains("askTrackingAuthorization")) {
        if (!json["askTrackingAuthorization"].is_boolean())
            Fail("\"consent.askTrackingAuthorization\" must be true or false");
        config.AskTrackingAuthorization = json["askTrackingAuthorization"].get<bool>();
    }
    // The default applies when the key is absent; an empty string in the profile stays empty.
    config.TrackingMessage = json.value("trackingMessage", std::string(DefaultTrackingMessage));
    return config;
}

} // namespace Sdk::Consent
