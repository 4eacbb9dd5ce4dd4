/*
 * Checks once whether words remain, shows or hides the praise to match, and passes the same answer
 * to the derived page's Fill, so that praise and content can't disagree within a refresh.
 */
#include "Code/UI/Modals/HintToolsPage.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Modals {

void HintToolsPage::Refresh() {
    auto* root = Instance();
    if (!root)
        return;
    const bool remaining = !Services::Puzzle::PuzzleService::Instance()->GetRemainingWords().empty();
    auto& praise = Library::Elements::Require<Engine::UI::Label>(*root, PraiseName(), "hint tools page");
    praise.SetText(PraiseText);
    praise.Style().SetDisplay(remaining ? Engine::UI::DisplayMode::None : Engine::UI::DisplayMode::Flex);
    Fill(*root, remaining);
}

} // namespace Code::UI::Modals
