/*
 * Wires up the two buttons that the day-change popups share. One closes the popup; the other runs
 * a detached coroutine that destroys this popup and then asks the UI manager for the next one.
 */
#include "Code/UI/Popups/DayChangePopup.h"

#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Engine/Core/Detached.h"

namespace Code::UI::Popups {

using Engine::UI::Button;
using Engine::UI::DisplayMode;
using Library::Elements::RequireRef;

void DayChangePopup::OnAdded() {
    ClosablePopupBase::OnAdded();
    _continueButton = RequireRef<Button>(*Instance(), ContinueButton, "day-change popup");
    _yesterdayButton = RequireRef<Button>(*Instance(), YesterdayButton, "day-change popup");
    Bindings().Bind(*_continueButton, [this] { Close(); });
    // Checked once, while the popup is drawn. The display is set either way, so the template's own
    // value does not matter.
    const bool hasYesterday =
        Services::PuzzleSelection::PuzzleSelectionService::Instance()->HasYesterdaysSelection();
    _yesterdayButton->Style().SetDisplay(hasYesterday ? DisplayMode::Flex : DisplayMode::None);
    Bindings().Bind(*_yesterdayButton, [this] { Engine::RunDetached(*this, OnYesterdayButtonClicked()); });
}

Engine::Task<void> DayChangePopup::OnYesterdayButtonClicked() {
    // A second tap during the fade-out (or one after continue) finds the popup closing: yesterday's key
    // opens once.
    if (IsClosing() || !IsDrawn())
        co_return;
    // Fetched before Destroy, because after that await only this local pointer is used and no
    // member of the popup is touched.
    auto* manager = GetUIManager();
    co_await Destroy();
    co_await manager->ShowPopup("YesterdaysKeyPopup", std::make_shared<Library::Popups::PopupParameters>());
}

} // namespace Code::UI::Popups
