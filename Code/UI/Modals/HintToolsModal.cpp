/*
 * Keeps the page in view current while the tools are open. Both puzzle events lead to RefreshPage,
 * which asks the active tab to rebuild itself; the base class runs the tabs.
 */
#include "Code/UI/Modals/HintToolsModal.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/UI/Modals/HintToolsPage.h"
#include "Engine/Core/Detached.h"

namespace Code::UI::Modals {

using Services::Puzzle::PuzzleService;

void HintToolsModal::OnAdded() {
    auto& close = Library::Elements::Require<Engine::UI::Button>(*Instance(), CloseButton, "hint tools");
    _bindings.Bind(close, [this] { OnCloseClicked(); });
    if (auto* document = GetUIManager()->Document())
        _escape.PressOnEscape(*document, close);
    auto& puzzle = *PuzzleService::Instance();
    // The word itself is ignored, since the page recounts from the services.
    _wordFoundToken = puzzle.ValidWordSubmitted.Add([this](std::string) { RefreshPage(); });
    _puzzleChangedToken = puzzle.PuzzleChanged.Add([this] { RefreshPage(); });
    TabbedModalBase::OnAdded();
}

void HintToolsModal::OnRemoved() {
    // The service may be gone by now, and then there is nothing to unsubscribe from.
    if (auto* puzzle = PuzzleService::Instance()) {
        puzzle->ValidWordSubmitted.Remove(_wordFoundToken);
        puzzle->PuzzleChanged.Remove(_puzzleChangedToken);
    }
    _bindings.UnbindAll();
    _escape.Stop();
    TabbedModalBase::OnRemoved();
}

// With no active tab, or one that is not a HintToolsPage, the cast gives null and nothing is
// refreshed.
void HintToolsModal::RefreshPage() {
    // A page that is fading out is refreshed too: the last choice draws afresh when its fade ends.
    if (auto* page = dynamic_cast<HintToolsPage*>(ActiveTab()))
        page->Refresh();
}

void HintToolsModal::OnCloseClicked() {
    Engine::RunDetached(*GetUIManager(), GetUIManager()->ShowHints());
}

} // namespace Code::UI::Modals
