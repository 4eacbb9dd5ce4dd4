/*
 * Shows yesterday's letters, how many words the player found and the list of valid words with the
 * found ones marked. OnAdded looks up the elements and starts SetPuzzle detached, so drawing the
 * popup does not wait for the puzzle. SetPuzzle either writes a message for a day not played and
 * hides the list, or loads the puzzle by its id and then fills in all three elements.
 */
#include "Code/UI/Popups/YesterdaysKey.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Detached.h"

#include <algorithm>

namespace Code::UI::Popups {

using Engine::UI::DisplayMode;
using Engine::UI::Label;
using Engine::UI::VisualElement;
using Library::Elements::RequireRef;
using Util::StringUtils;

namespace {
// The separator goes in front of an item only when the output already has text: "a", "b", "c" with
// ", " gives "a, b, c", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& letters, const std::string& separator) {
    std::string out;
    for (const auto& l : letters)
        out += (out.empty() ? "" : separator) + l;
    return out;
}
} // namespace

void YesterdaysKey::OnAdded() {
    ClosablePopupBase::OnAdded();
    _puzzleDescriptionLabel = RequireRef<Label>(*Instance(), PuzzleDescriptionLabel, "yesterday's key");
    _foundWordCountLabel = RequireRef<Label>(*Instance(), FoundWordCountLabel, "yesterday's key");
    _validWordsContainer = RequireRef(*Instance(), ValidWordsContainer, "yesterday's key");
    Engine::RunDetached(*this, SetPuzzle());
}

Engine::Task<void> YesterdaysKey::SetPuzzle() {
    // The coroutine's own copies of the references, so the test after the await does not depend on
    // the popup's members.
    auto description = _puzzleDescriptionLabel;
    auto count = _foundWordCountLabel;
    auto list = _validWordsContainer;
    auto& selection = *Services::PuzzleSelection::PuzzleSelectionService::Instance();
    // This path ends before the first await, so the references just looked up in OnAdded are used
    // without a test.
    if (!selection.HasYesterdaysSelection()) {
        description->SetText("You didn't play yesterday.");
        count->SetText("Play today to get tomorrow's key!");
        list->Clear();
        list->Style().SetDisplay(DisplayMode::None);
        co_return;
    }
    const std::string id = selection.GetYesterdaysPuzzleId();
    auto puzzle = co_await Services::PuzzleStorage::PuzzleStorageService::Instance()->GetPuzzle(id);
    if (!description || !count || !list)
        co_return; // closed while the puzzle was on its way
    // Looked up by the same id as the puzzle, so both numbers in the count are about the same day.
    const auto found = Services::Puzzle::PuzzleService::Instance()->GetFoundWordsForPuzzle(id);
    // The const reference keeps the temporary from value_or alive until the coroutine ends. A
    // puzzle without a word list counts as having none, which gives "0 possible" and a list with
    // only its heading.
    const auto& validWords = puzzle.ValidWords.value_or(std::vector<std::string>{});
    description->SetText(
        "Yesterday's puzzle had " + StringUtils::ToUpper(puzzle.CenterLetter.value_or("")) +
        " in the center and " +
        StringUtils::ToUpper(Joined(puzzle.OuterLetters.value_or(std::vector<std::string>{}), ", ")) +
        " available.");
    count->SetText("You found " + std::to_string(found.size()) + " words out of " +
                   std::to_string(validWords.size()) + " possible.");
    list->Clear();
    // Set explicitly because the other path hides this container.
    list->Style().SetDisplay(DisplayMode::Flex);
    list->Add(std::make_unique<Label>("Valid words in yesterday's puzzle were:"));
    for (const auto& word : validWords) {
        auto row = std::make_unique<VisualElement>();
        row->AddClass(ValidWordLineClass);
        row->Add(std::make_unique<Label>(StringUtils::ToUpper(word)));
        // Compares the words as stored, before upper-casing, so a difference in case would leave a
        // word unmarked. The upper case is for display only.
        if (std::find(found.begin(), found.end(), word) != found.end()) {
            row->AddClass(FoundWordClass);
            // An empty element that only found rows have. It carries no class of its own, so a
            // style has to reach it through the row.
            row->Add(std::make_unique<VisualElement>());
        }
        list->Add(std::move(row));
    }
}

} // namespace Code::UI::Popups
