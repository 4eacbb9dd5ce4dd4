/*
 * Writes into a data folder the files that a boot looks for: consent answers, preferences, the
 * selection of a day, its puzzle and the words found. SeedTodaysPuzzle ties these together,
 * seeding the privacy answers first unless told otherwise and then a day for each of two moments.
 * A selection is filed under its day and holds a puzzle id, and that id names the puzzle's file
 * and the found words' file, so the ids must agree.
 */
#include "tests/support/SeedData.h"

#include "Code/Services/PuzzleSelection/Library/Selection.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Sdk/Consent/ConsentStore.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

namespace Tests {

namespace {
// Entries of another shape are skipped, but text that is not JSON throws. The set keeps an id once
// even when several profiles list it.
void AddTemplateIds(const std::string& consentSection, std::set<std::string>& ids) {
    auto consent = nlohmann::json::parse(consentSection);
    if (consent.is_object() && consent.contains("services") && consent["services"].is_array())
        for (auto& service : consent["services"])
            if (service.is_object() && service.contains("templateId") && service["templateId"].is_string())
                ids.insert(service["templateId"].get<std::string>());
}
} // namespace

void SeedPrivacyAnswers(const std::string& dataPath) {
    std::set<std::string> ids;
    // Without a loaded configuration the ids come from the profile files alone.
    if (Engine::Configuration::IsLoaded())
        if (auto section = Engine::Configuration::FindJson("consent"))
            AddTemplateIds(*section, ids);
    // Read besides the loaded profile, so that the answers also cover a boot that runs under
    // either of these. A profile that has no file or no consent section adds nothing.
    for (const char* profile : {"production", "local"}) {
        auto path = Engine::Configuration::ConfigDirectory() + "/" + profile + ".json";
        if (Engine::Files::Exists(path))
            if (auto j = nlohmann::json::parse(Engine::Files::ReadAllText(path)); j.contains("consent"))
                AddTemplateIds(j["consent"].dump(), ids);
    }
    Sdk::Consent::StoredAnswers answers;
    for (auto& id : ids)
        answers.Services[id] = true;
    answers.OptedOut = false;
    Sdk::Consent::ConsentStore(dataPath + "/consent").Save(answers);

    const std::string prefsPath = dataPath + "/prefs.json";
    // Preferences already in the folder are kept; only the accepted terms version is set on top of
    // them.
    auto prefs = Engine::Files::Exists(prefsPath)
                     ? nlohmann::json::parse(Engine::Files::ReadAllText(prefsPath))
                     : nlohmann::json::object();
    // Taken from TermsService itself, so the seeded answer stays current when the version of the
    // terms is raised.
    prefs[Code::Services::ToSPP::TermsService::VersionKey] = Code::Services::ToSPP::TermsService::Version;
    Engine::Files::CreateDirectory(dataPath);
    Engine::Files::WriteAllText(prefsPath, prefs.dump());
    // The running process may have read its preferences (of this folder) already; every change is
    // written through, so reading again loses nothing.
    Engine::PlayerPrefs::Reload();
}

// The puzzle must have an id: it is written into the selection and dereferenced for the file name.
void SeedDay(const std::string& dataPath, const std::string& day,
             const Code::Services::PuzzleStorage::Library::Puzzle& puzzle) {
    using Code::Util::JsonHelper;
    Engine::Files::CreateDirectory(dataPath + "/selection-cache");
    Engine::Files::CreateDirectory(dataPath + "/puzzle-cache");
    Engine::Files::WriteAllText(
        dataPath + "/selection-cache/" + day + ".json",
        JsonHelper::ToJson(Code::Services::PuzzleSelection::Library::Selection{day, puzzle.Id}));
    Engine::Files::WriteAllText(dataPath + "/puzzle-cache/" + *puzzle.Id + ".json",
                                JsonHelper::ToJson(puzzle));
}

// The id must be the one the puzzle was seeded under, such as the one SeedTodaysPuzzle returns.
void SeedFoundWords(const std::string& dataPath, const std::string& puzzleId,
                    const std::vector<std::string>& words) {
    Engine::Files::CreateDirectory(dataPath + "/found-words");
    Engine::Files::WriteAllText(dataPath + "/found-words/" + puzzleId + ".json",
                                Code::Util::JsonHelper::ToJson(words));
}

std::string SeedTodaysPuzzle(const std::string& dataPath, Engine::UtcTime utc, FirstStart firstStart) {
    if (firstStart == FirstStart::Done)
        SeedPrivacyAnswers(dataPath);
    using Code::Services::PuzzleSelection::PuzzleSelectionService;
    std::string first;
    // At 04:59 UTC the second moment is 05:01, which belongs to the next game day, so two days are
    // seeded. At noon both moments give the same day and the second pass writes the same files
    // again.
    for (auto when : {utc, utc + std::chrono::minutes(2)}) {
        const std::string day = PuzzleSelectionService::GameDay(when);
        const std::string id = "seed-" + day;
        // Set in the first pass only, as the caller is promised the id for utc's own day.
        if (first.empty())
            first = id;
        // Every word is made of these seven letters and contains "a"; "placent" uses all seven.
        SeedDay(dataPath, day,
                Code::Services::PuzzleStorage::Library::Puzzle{
                    id, "a", std::vector<std::string>{"t", "p", "n", "l", "e", "c"},
                    std::vector<std::string>{"plan", "plant", "planet", "placent"}});
    }
    return first;
}

} // namespace Tests
