#include "tests/support/SeedData.h"

#include "Code/Services/PuzzleSelection/Library/Selection.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Files.h"

#include <chrono>

namespace Tests {

std::string SeedTodaysPuzzle(const std::string& dataPath, Engine::UtcTime utc) {
    using Code::Services::PuzzleSelection::PuzzleSelectionService;
    std::string first;
    for (auto when : {utc, utc + std::chrono::minutes(2)}) {
        const std::string day = PuzzleSelectionService::GameDay(when);
        const std::string id = "seed-" + day;
        if (first.empty())
            first = id;
        Code::Services::PuzzleSelection::Library::Selection selection{day, id};
        Code::Services::PuzzleStorage::Library::Puzzle puzzle{
            id, "a", std::vector<std::string>{"t", "p", "n", "l", "e", "c"},
            std::vector<std::string>{"plan", "plant", "planet", "placent"}};
        Engine::Files::CreateDirectory(dataPath + "/selection-cache");
        Engine::Files::CreateDirectory(dataPath + "/puzzle-cache");
        Engine::Files::WriteAllText(dataPath + "/selection-cache/" + day + ".json",
                                    Code::Util::JsonHelper::ToJson(selection));
        Engine::Files::WriteAllText(dataPath + "/puzzle-cache/" + id + ".json",
                                    Code::Util::JsonHelper::ToJson(puzzle));
    }
    return first;
}

} // namespace Tests
