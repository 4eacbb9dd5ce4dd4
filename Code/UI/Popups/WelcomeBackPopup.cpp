/*
 * Adds the word count to what DayChangePopup sets up: the base OnAdded runs first, then the sizes
 * of the puzzle service's found and valid word lists go into the label.
 */
#include "Code/UI/Popups/WelcomeBackPopup.h"

#include "Code/Services/Puzzle/PuzzleService.h"

namespace Code::UI::Popups {

void WelcomeBackPopup::OnAdded() {
    DayChangePopup::OnAdded();
    auto& count =
        Library::Elements::Require<Engine::UI::Label>(*Instance(), FoundWordCountLabel, "welcome-back popup");
    _foundWordCount = Engine::UI::MakeRef(count);
    auto& puzzle = *Services::Puzzle::PuzzleService::Instance();
    count.SetText(std::to_string(puzzle.GetFoundWords().size()) + " / " +
                  std::to_string(puzzle.GetValidWords().size()));
}

} // namespace Code::UI::Popups
