/*
 * Fills in the completionist popup and handles its share button. The day is stored once while the
 * popup is drawn, and each click builds the text from that stored day and hands it to RankShare.
 */
#include "Code/UI/Popups/CompletionistPopup.h"

#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Code/UI/Modals/RankShare.h"

namespace Code::UI::Popups {

using Library::Elements::RequireRef;

std::string CompletionistPopup::ShareText(const std::string& date) {
    return Modals::MenuModal::ShareText("The Completionist", 100, date);
}

void CompletionistPopup::OnAdded() {
    _day = Services::PuzzleSelection::PuzzleSelectionService::Instance()->GetDate();
    _shareButton = RequireRef<Engine::UI::Button>(*Instance(), ShareButton, "completionist popup");
    Bindings().Bind(*_shareButton, [this] { OnShareButtonClicked(); });
    // The note is optional, unlike the share button: without it in the template the reference
    // stays empty and a click skips the message.
    if (auto* note = Instance()->Q<Engine::UI::Label>(ShareNoteLabel))
        _shareNote = Engine::UI::MakeRef(*note);
    ClosablePopupBase::OnAdded();
}

void CompletionistPopup::OnShareButtonClicked() {
    const bool copied = Modals::RankShare::Send(ShareText(_day));
    if (auto* note = _shareNote.Get(); note && copied)
        note->SetText(Modals::MenuModal::ClipboardMessage);
}

} // namespace Code::UI::Popups
