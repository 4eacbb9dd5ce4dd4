#include "Sdk/Consent/ConsentStore.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"

#include <nlohmann/json.hpp>

namespace Sdk::Consent {

using nlohmann::json;

ConsentStore::ConsentStore(std::string folder) : _folder(std::move(folder)) {}

std::string ConsentStore::Path() const {
    return _folder + "/" + FileName;
}

std::string ConsentStore::DefaultFolder() {
    return Engine::Application::PersistentDataPath() + "/consent";
}

StoredAnswers ConsentStore::Load() const {
    StoredAnswers answers;
    if (!Engine::Files::Exists(Path()))
        return answers;
    try {
        auto j = json::parse(Engine::Files::ReadAllText(Path()));
        for (auto& [id, granted] : j.at("services").items())
            answers.Services[id] = granted.get<bool>();
        if (j.contains("optedOut"))
            answers.OptedOut = j["optedOut"].get<bool>();
        if (j.contains("tracking")) {
            int status = j["tracking"].get<int>();
            if (status < 0 || status > 3)
                throw Engine::Error("tracking status out of range: " + std::to_string(status));
            answers.Tracking = static_cast<TrackingAuthorizationStatus>(status);
        }
    } catch (const std::exception& e) {
        Engine::Debug::LogError("consent: stored answers unreadable, asking again: " + Path() + ": " +
                                e.what());
        return StoredAnswers{};
    }
    return answers;
}

void ConsentStore::Save(const StoredAnswers& answers) const {
    json j;
    j["services"] = json::object();
    for (auto& [id, granted] : answers.Services)
        j["services"][id] = granted;
    if (answers.OptedOut)
        j["optedOut"] = *answers.OptedOut;
    if (answers.Tracking)
        j["tracking"] = static_cast<int>(*answers.Tracking);
    Engine::Files::CreateDirectory(_folder);
    Engine::Files::WriteAllText(Path(), j.dump(2) + "\n");
}

} // namespace Sdk::Consent
