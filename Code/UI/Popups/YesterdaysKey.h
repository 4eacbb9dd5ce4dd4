#pragma once
// YesterdaysKey: the previous game day's puzzle revealed: its letters, how many of its words the player
// found, and every valid word with the found ones marked. Only a device that fetched yesterday's
// selection yesterday has the key; otherwise the popup says so.
#include "Code/UI/Library/Popups/ClosablePopupBase.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Popups {

class YesterdaysKey : public Library::Popups::ClosablePopupBase {
public:
    static constexpr const char* PuzzleDescriptionLabel = "PuzzleDescriptionLabel";
    static constexpr const char* FoundWordCountLabel = "FoundWordCountLabel";
    static constexpr const char* ValidWordsContainer = "ValidWordsContainer";
    static constexpr const char* ValidWordLineClass = "validWordLine";
    static constexpr const char* FoundWordClass = "foundWord";

protected:
    void OnAdded() override;

private:
    Engine::Task<void> SetPuzzle();

    Engine::UI::ElementRef<Engine::UI::Label> _puzzleDescriptionLabel;
    Engine::UI::ElementRef<Engine::UI::Label> _foundWordCountLabel;
    Engine::UI::ElementRef<> _validWordsContainer;
};

} // namespace Code::UI::Popups
