#pragma once
// Puts a day's selection and puzzle into a data folder's caches, so a boot finds today's puzzle
// without any network (the boot tests of the whole game would otherwise spend a minute in retries).
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Engine/Core/Time.h"

#include <string>
#include <vector>

namespace Tests {

enum class FirstStart { Done, Pending };

// The selection of day (naming puzzle) and puzzle in the caches, as a download leaves them.
void SeedDay(const std::string& dataPath, const std::string& day,
             const Code::Services::PuzzleStorage::Library::Puzzle& puzzle);
// The words the player has found in the puzzle puzzleId.
void SeedFoundWords(const std::string& dataPath, const std::string& puzzleId,
                    const std::vector<std::string>& words);

// Seeds the game day of utc and of two minutes later (a boot that starts just before 05:00 UTC still
// finds its day). Returns the puzzle id seeded for utc's day. Unless told Pending, the player has also
// been through the first start (SeedPrivacyAnswers).
std::string SeedTodaysPuzzle(const std::string& dataPath, Engine::UtcTime utc,
                             FirstStart firstStart = FirstStart::Done);

// The player has accepted the terms and granted every service of the loaded profile and the shipped
// profiles in the consent dialog: a boot waits for neither.
void SeedPrivacyAnswers(const std::string& dataPath);

} // namespace Tests
