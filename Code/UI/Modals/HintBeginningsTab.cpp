/*
 * Rebuilds the list of beginnings from the hint service, one chip for each, in the order the
 * service returns them. The base page calls Fill on every refresh, so the list is emptied first.
 */
#include "Code/UI/Modals/HintBeginningsTab.h"

#include "Code/Services/Hint/HintService.h"
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/Util/StringUtils.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Modals {

// Letters "pl" with count 3 give "PL ×3".
std::string HintBeginningsTab::ChipText(const std::string& letters, int count) {
    return Util::StringUtils::ToUpper(letters) + " ×" + std::to_string(count);
}

void HintBeginningsTab::Fill(Engine::UI::VisualElement& root, bool remaining) {
    auto& list = Library::Elements::Require(root, HintBeginningsList, "hint beginnings");
    list.Clear();
    // With nothing left the praise takes the empty list's place.
    list.Style().SetDisplay(remaining ? Engine::UI::DisplayMode::Flex : Engine::UI::DisplayMode::None);
    for (const auto& beginning : Services::Hint::HintService::Instance()->GetRemainingBeginnings()) {
        auto chip = std::make_unique<Engine::UI::Label>(ChipText(beginning.Letters, beginning.Count));
        // The name keeps the letters as the service gave them; only the visible text is put in
        // upper case.
        chip->SetName(ChipName(beginning.Letters));
        chip->AddClass("beginning");
        list.Add(std::move(chip));
    }
}

} // namespace Code::UI::Modals
