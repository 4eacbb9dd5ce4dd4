/*
 * Fills the hint screen when it is added: the found count, the close and tools buttons, then one
 * label for each hint. Both buttons ask the UI manager for another screen, and OnRemoved releases
 * the clicks and the Escape key.
 */
#include "Code/UI/Modals/HintModal.h"

#include "Code/Services/Hint/HintService.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Engine/Core/Detached.h"

namespace Code::UI::Modals {

using Library::Elements::Require;
using Library::Elements::RequireRef;

void HintModal::OnAdded() {
    auto& count = Require<Engine::UI::Label>(*Instance(), FoundWordCount, "hint screen");
    _foundWordCount = Engine::UI::MakeRef(count);
    auto& puzzle = *Services::Puzzle::PuzzleService::Instance();
    // With 12 of 40 words found this reads "Found Words: 12 / 40". It is set once, when the screen
    // is added.
    count.SetText("Found Words: " + std::to_string(puzzle.GetFoundWords().size()) + " / " +
                  std::to_string(puzzle.GetValidWords().size()));
    _closeButton = RequireRef<Engine::UI::Button>(*Instance(), CloseButton, "hint screen");
    _bindings.Bind(*_closeButton, [this] { OnCloseClicked(); });
    // Escape presses the close button itself, so both ways out run OnCloseClicked. Without a
    // document the button still works.
    if (auto* document = GetUIManager()->Document())
        _escape.PressOnEscape(*document, *_closeButton);
    _bindings.Bind(Require<Engine::UI::Button>(*Instance(), HintToolsButton, "hint screen"),
                   [this] { OnHintToolsClicked(); });
    _remainingContainer = RequireRef(*Instance(), RemainingContainer, "hint screen");
    SetRemainingWords();
}

void HintModal::SetRemainingWords() {
    auto* container = _remainingContainer.Get();
    // Emptied first, so filling again can't double the hints.
    container->Clear();
    for (const auto& hint : Services::Hint::HintService::Instance()->GetRemainingWords()) {
        auto label = std::make_unique<Engine::UI::Label>(hint);
        label->AddClass(HintClass);
        container->Add(std::move(label));
    }
    container->Style().SetDisplay(Engine::UI::DisplayMode::Flex);
}

void HintModal::OnCloseClicked() {
    // Started on the manager, which carries out the move, and not on this screen, which is being
    // left.
    Engine::RunDetached(*GetUIManager(), GetUIManager()->ShowMainMenu());
}

void HintModal::OnHintToolsClicked() {
    Engine::RunDetached(*GetUIManager(), GetUIManager()->ShowHintTools());
}

void HintModal::OnRemoved() {
    _bindings.UnbindAll();
    _escape.Stop();
}

} // namespace Code::UI::Modals
