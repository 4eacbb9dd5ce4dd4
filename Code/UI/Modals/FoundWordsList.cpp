/*
 * Appends a scored line for a found word and later scrolls to it. Find must come first: until then
 * the list reference is empty and Add returns a line without a list.
 */
#include "Code/UI/Modals/FoundWordsList.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/UI/Library/Elements/ElementLookup.h"

#include <memory>

namespace Code::UI::Modals {

void FoundWordsList::Find(Engine::UI::VisualElement& root, const char* screen) {
    _foundContainer = Library::Elements::RequireRef<Engine::UI::ScrollView>(root, FoundContainer, screen);
}

void FoundWordsList::Clear() {
    if (auto* found = _foundContainer.Get()) {
        found->Clear();
        found->RemoveClass(FilledClass);
    }
}

FoundWordsList::Line FoundWordsList::Add(const std::string& foundWord) {
    Line added{_foundContainer, {}};
    if (!added.List)
        return added;
    // A word scored 9 reads "PLANET (9)"; the word's case is kept as passed.
    const int points = Services::Puzzle::PuzzleService::Instance()->GetScoreForWord(foundWord);
    auto line = std::make_unique<Engine::UI::Label>(foundWord + " (" + std::to_string(points) + ")");
    line->AddClass(FoundWordClass);
    added.Label = Engine::UI::MakeRef(added.List->Add(std::move(line)));
    added.List->AddClass(FilledClass);
    return added;
}

// Judged by the list stored in the line, not by _foundContainer, so a line from an earlier copy of
// the screen never scrolls the new one.
bool FoundWordsList::Reveal(const Line& line) {
    if (line.List && line.Label)
        line.List->ScrollTo(*line.Label);
    return static_cast<bool>(line.List);
}

} // namespace Code::UI::Modals
