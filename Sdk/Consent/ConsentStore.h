#pragma once
// ConsentStore: the player's answers, kept in one JSON file of the data folder ("consent/answers.json")
// and replaced atomically on every change. A file that cannot be read counts as no answers at all: the
// fault is logged and the player is asked again.
#include "Engine/Core/Task.h"
#include "Sdk/Consent/ConsentTypes.h"

#include <map>
#include <optional>
#include <string>

namespace Sdk::Consent {

struct StoredAnswers {
    std::map<std::string, bool> Services; // template id -> granted
    std::optional<bool> OptedOut;         // US privacy
    std::optional<TrackingAuthorizationStatus> Tracking;
};

class ConsentStore {
public:
    static constexpr const char* FileName = "answers.json";

    // folder: where the file lives (created on the first save).
    explicit ConsentStore(std::string folder);

    StoredAnswers Load() const;
    void Save(const StoredAnswers& answers) const;
    // Save on the file worker, so play does not wait for the disk: saves land in the order they were
    // asked for; the task fails with the write's error.
    Engine::Task<void> SaveAsync(const StoredAnswers& answers) const;
    std::string Path() const;

    // The folder the game's client uses: the persistent data folder + "/consent".
    static std::string DefaultFolder();

private:
    // Makes the folder and returns the file's text.
    std::string Prepare(const StoredAnswers& answers) const;

    std::string _folder;
};

} // namespace Sdk::Consent
