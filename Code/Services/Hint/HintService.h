#pragma once
// HintService: one hint per word not found yet, in the puzzle's order: the word without its last letter
// and " _" for the hidden one. Computed from PuzzleService on every call, so hints follow the current
// puzzle and the words found so far; the service keeps no state. The same words also come as counts:
// by first letter and length, and by their first two letters.
#include "Code/Services/Hint/Library/HintGrid.h"
#include "Code/Services/ServiceSingleton.h"

#include <string>
#include <vector>

namespace Code::Services::Hint {

class HintService : public ServiceSingleton<HintService> {
public:
    static constexpr const char* HiddenLetterMarker = " _";

    HintService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    std::vector<std::string> GetRemainingWords() const;
    // The words still to find, counted by first letter and length, and by their first two letters.
    Library::HintGrid GetRemainingGrid() const;
    std::vector<Library::Beginning> GetRemainingBeginnings() const;

private:
    static std::string HideWord(const std::string& remainingWord);
    static int GetRevealLetterCount(int wordLength);

    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Hint
