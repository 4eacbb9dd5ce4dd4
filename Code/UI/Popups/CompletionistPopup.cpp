#include "Code/UI/Popups/CompletionistPopup.h"

#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Plugins/TavikShare/Share.h"

namespace Code::UI::Popups {

using Library::Elements::RequireRef;
using Plugins::TavikShare::Share;

std::string CompletionistPopup::ShareText(const std::string& date) {
    return Modals::MenuModal::ShareText("The Completionist", 100, date);
}

void CompletionistPopup::OnAdded() {
    _day = Services::PuzzleSelection::PuzzleSelectionService::Instance()->GetDate();
    _shareButton = RequireRef<Engine::UI::Button>(*Instance(), ShareButton, "completionist popup");
    Bindings().Bind(*_shareButton, [this] { OnShareButtonClicked(); });
    if (auto* note = Instance()->Q<Engine::UI::Label>(ShareNoteLabel))
        _shareNote = Engine::UI::MakeRef(*note);
    ClosablePopupBase::OnAdded();
}

void CompletionistPopup::OnShareButtonClicked() {
    Share::ShareMessage(ShareText(_day),
                        Services::Environment::EnvironmentService::Instance()->GetShareLink());
    if (auto* note = _shareNote.Get(); note && Share::CopiesToClipboard())
        note->SetText(Modals::MenuModal::ClipboardMessage);
}

} // namespace Code::UI::Popups
