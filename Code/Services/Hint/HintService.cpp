/*
 * Turns the words PuzzleService still reports as remaining into hints, either as masked words or
 * as counts, recomputed on every call.
 */
#include "Code/Services/Hint/HintService.h"

#include "Code/Services/Puzzle/PuzzleService.h"

namespace Code::Services::Hint {

// The getters use PuzzleService::Instance() directly, so the puzzle service has to be booted
// first.
HintService::HintService() : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Puzzle::PuzzleService>()}) {}

Engine::Task<void> HintService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

std::vector<std::string> HintService::GetRemainingWords() const {
    std::vector<std::string> hints;
    for (const auto& word : Puzzle::PuzzleService::Instance()->GetRemainingWords())
        hints.push_back(HideWord(word));
    return hints;
}

Library::HintGrid HintService::GetRemainingGrid() const {
    return Library::HintGrid::Of(Puzzle::PuzzleService::Instance()->GetRemainingWords());
}

std::vector<Library::Beginning> HintService::GetRemainingBeginnings() const {
    return Library::Beginning::Of(Puzzle::PuzzleService::Instance()->GetRemainingWords());
}

// Shows every letter but the last: "bread" has length 5 and reveal 4, which gives "brea _". For an
// empty word reveal is -1, but the loop never runs and the hint is empty.
std::string HintService::HideWord(const std::string& remainingWord) {
    const int length = static_cast<int>(remainingWord.size());
    const int reveal = GetRevealLetterCount(length);
    std::string hint;
    for (int i = 0; i < length; ++i) {
        if (i < reveal)
            hint += remainingWord[static_cast<size_t>(i)];
        else
            hint += HiddenLetterMarker;
    }
    return hint;
}

int HintService::GetRevealLetterCount(int wordLength) {
    return wordLength - 1;
}

} // namespace Code::Services::Hint
