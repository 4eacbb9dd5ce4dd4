/*
 * Turns the player's answers into a small JSON object on disk and back. Loading takes the file
 * whole or not at all: a missing file, or a fault while reading it, gives an empty StoredAnswers
 * rather than a half-filled one. Both ways of saving build their text through Prepare and differ
 * in how it is written. Nothing is cached here, so each load reads the disk again.
 */
#include "Sdk/Consent/ConsentStore.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/DamagedFile.h"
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
        // Unlike the other two keys this one is required. Prepare writes it even when no service
        // is stored, so its absence marks a file that Save did not make.
        if (!j.is_object() || !j.contains("services") || !j["services"].is_object())
            throw Engine::Error("no services object");
        for (auto& [id, granted] : j.at("services").items())
            answers.Services[id] = granted.get<bool>();
        if (j.contains("optedOut"))
            answers.OptedOut = j["optedOut"].get<bool>();
        if (j.contains("tracking")) {
            int status = j["tracking"].get<int>();
            // Checked before the cast, which would accept a number with no enumerator: 3 becomes
            // Restricted, 4 is thrown as a fault.
            if (status < 0 || status > 3)
                throw Engine::Error("tracking status out of range: " + std::to_string(status));
            answers.Tracking = static_cast<TrackingAuthorizationStatus>(status);
        }
    } catch (const Engine::IoError& e) {
        // A failed read says nothing about the content, so the file stays where it is, unlike
        // below.
        Engine::Debug::LogError(std::string("consent: stored answers unreadable, asking again: ") + e.what());
        return StoredAnswers{};
    } catch (const std::exception& e) {
        Engine::DamagedFile::SetAside(Path(), std::string("not the stored consent answers (") + e.what() +
                                                  "); asking again");
        return StoredAnswers{};
    }
    return answers;
}

std::string ConsentStore::Prepare(const StoredAnswers& answers) const {
    json j;
    j["services"] = json::object();
    for (auto& [id, granted] : answers.Services)
        j["services"][id] = granted;
    // An unanswered question leaves its key out, so Load gives back an empty optional and not a
    // false.
    if (answers.OptedOut)
        j["optedOut"] = *answers.OptedOut;
    if (answers.Tracking)
        j["tracking"] = static_cast<int>(*answers.Tracking);
    Engine::Files::CreateDirectory(_folder);
    return j.dump(2) + "\n";
}

void ConsentStore::Save(const StoredAnswers& answers) const {
    std::string text = Prepare(answers);
    Engine::Files::WriteAllText(Path(), text);
}

Engine::Task<void> ConsentStore::SaveAsync(const StoredAnswers& answers) const {
    // Built during the call, so later changes to the answers do not reach the pending write.
    std::string text = Prepare(answers);
    return Engine::Files::WriteAllTextAsync(Path(), std::move(text));
}

} // namespace Sdk::Consent
