/*
 * Builds the sentence a player shares and hands it to the share plugin. TextForProgress fills Text
 * from the puzzle and the selected day, while Send takes finished text, so a caller can share its
 * own title and date too.
 */
#include "Code/UI/Modals/RankShare.h"

#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Plugins/TavikShare/Share.h"

namespace Code::UI::Modals {

using Services::Puzzle::TitleLadder;

std::string RankShare::Text(const std::string& title, int percentage, const std::string& date) {
    return "I have achieved the title " + title + " (" + std::to_string(percentage) + "%) on Tessary on " +
           date + " puzzle. Can you beat me? Download now! ";
}

std::string RankShare::TextForProgress() {
    // Read once, so the title and the percentage describe the same progress.
    const float p = Services::Puzzle::PuzzleService::Instance()->GetProgress();
    return Text(TitleLadder::GetTitle(p), TitleLadder::RoundUpToPercentage(p),
                Services::PuzzleSelection::PuzzleSelectionService::Instance()->GetDate());
}

// The result tells which way the platform shares, not whether the sharing succeeded.
bool RankShare::Send(const std::string& text) {
    Plugins::TavikShare::Share::ShareMessage(
        text, Services::Environment::EnvironmentService::Instance()->GetShareLink());
    return Plugins::TavikShare::Share::CopiesToClipboard();
}

} // namespace Code::UI::Modals
