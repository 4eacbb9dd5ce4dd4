#pragma once
// MenuModal: the screen the day's puzzle is played on. Seven letter keys (the centre and six outer
// letters) type a word shown above them, enter submits it; the message line shows a rejection or the
// praise for a find for 3 s; the found words are listed with their points, and the progress bar shows
// the rank reached and the way through it. Buttons open the help, settings, yesterday's-key, progress
// and completionist popups, the statistics popup and the hint screen, and share the rank.
//
// On a desktop the keyboard plays too: a letter of the puzzle (either case) presses its key, Backspace
// erase, Enter enter, Space shuffle; through the same buttons as a tap, so they look and feel pressed.
//
// The screen wires its template and the puzzle's events to the parts it owns: the word entry (keys
// and typed word), the message line, the found-word list and the rank bar; the buttons that open other
// screens are its own.
//
// The screen lives as long as the UI manager; its template copy is made anew at every showing, and
// every showing (and every change of day) starts from a refresh that drops the typed word. The order of
// the outer letters on the keys survives refreshes and puzzles.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Elements/KeyBinding.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Modals/FoundWordsList.h"
#include "Code/UI/Modals/MessageLine.h"
#include "Code/UI/Modals/RankBar.h"
#include "Code/UI/Modals/WordEntry.h"
#include "Engine/Core/Event.h"
#include "Engine/UI/Elements/Button.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Code::UI::Modals {

class MenuModal : public Library::Modals::ModalBase {
public:
    // The elements it finds in its template; those its parts find are named after theirs.
    static constexpr const char* SettingsButton = "SettingsButton";
    static constexpr const char* HelpButton = "HelpButton";
    static constexpr const char* YesterdaysKeyButton = "YesterdaysKeyButton";
    static constexpr const char* ProgressContainer = RankBar::ProgressContainer;
    static constexpr const char* FoundProgress = RankBar::FoundProgress;
    static constexpr const char* FoundContainer = FoundWordsList::FoundContainer;
    static constexpr const char* ShareButton = "ShareButton";
    static constexpr const char* MessageLabel = MessageLine::MessageLabel;
    static constexpr const char* WordContainer = WordEntry::WordContainer;
    static constexpr const char* EnterButton = WordEntry::EnterButton;
    static constexpr const char* KeyboardOuter1 = WordEntry::KeyboardOuter1;
    static constexpr const char* KeyboardOuter2 = WordEntry::KeyboardOuter2;
    static constexpr const char* KeyboardOuter3 = WordEntry::KeyboardOuter3;
    static constexpr const char* KeyboardOuter4 = WordEntry::KeyboardOuter4;
    static constexpr const char* KeyboardOuter5 = WordEntry::KeyboardOuter5;
    static constexpr const char* KeyboardOuter6 = WordEntry::KeyboardOuter6;
    static constexpr const char* KeyboardCenter = WordEntry::KeyboardCenter;
    static constexpr const char* EraseButton = WordEntry::EraseButton;
    static constexpr const char* ClearButton = WordEntry::ClearButton;
    static constexpr const char* ShuffleButton = WordEntry::ShuffleButton;
    static constexpr const char* HintButton = "HintButton";
    static constexpr const char* StatsButton = "StatsButton";
    static constexpr const char* ScreenName = "main screen"; // how a missing element's message names it

    // Looks set on the screen's elements; those of its parts are theirs.
    static constexpr const char* CenterClass = WordEntry::CenterClass;
    static constexpr const char* ValidClass = WordEntry::ValidClass;
    static constexpr const char* LongWordClass = WordEntry::LongWordClass;
    static constexpr const char* LongerWordClass = WordEntry::LongerWordClass;
    static constexpr std::size_t LongWordLetters = WordEntry::LongWordLetters;
    static constexpr std::size_t LongerWordLetters = WordEntry::LongerWordLetters;
    static constexpr const char* VisibleClass = MessageLine::VisibleClass; // also the rank bar's block
    static constexpr const char* ErrorClass = MessageLine::ErrorClass;
    static constexpr const char* CelebrateClass = MessageLine::CelebrateClass;
    static constexpr const char* BlueClass = "blue"; // help: not opened yet
    static constexpr const char* FoundWordClass = FoundWordsList::FoundWordClass;
    static constexpr const char* FilledClass = FoundWordsList::FilledClass;

    static constexpr int OuterKeyCount = WordEntry::OuterKeyCount;
    static constexpr int MessageMilliseconds = MessageLine::MessageMilliseconds;
    static constexpr int RankChangeMilliseconds = RankBar::RankChangeMilliseconds;
    static constexpr int BarGlideMilliseconds = RankBar::BarGlideMilliseconds;
    static constexpr int BarDrainMilliseconds = RankBar::BarDrainMilliseconds;
    static constexpr const char* ClipboardMessage = "Copied to the clipboard!";
    static constexpr const char* SaveFailedMessage = "Couldn't save that word. Try again.";

    MenuModal();
    ~MenuModal() override;

    static bool IsShowing() { return _isShowing; }
    static inline Engine::Event<> MenuAdded;
    static inline Engine::Event<> MenuRemoved;

    // The text a player shares of their rank (RankShare::Text); the popups that share say the same.
    static std::string ShareText(const std::string& title, int percentage, const std::string& date);

    // What has been typed, as shown on the keys (upper case), and the order of the outer letters.
    const std::string& Word() const { return _wordEntry.Word(); }
    const std::array<std::int32_t, OuterKeyCount>& OuterIndices() const { return _wordEntry.OuterIndices(); }

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void OnEnterClicked();
    // Submits the word; a save that fails is said on screen and logged, and nothing counts.
    Engine::Task<void> Submit(std::string word);
    void OnWordFound(std::string foundWord);
    void OnInvalidWord(std::string msg);
    void OnWordNotSaved(const std::string& why);
    void OnPuzzleChanged();
    bool OnKeyDown(const Engine::UI::KeyEvent& key);

    void SetPuzzle();
    void CelebrateWord(const std::string& foundWord);
    Engine::Task<void> AddFoundWord(std::string foundWord);
    void UpdateProgress();
    void OnRankComplete();

    // Navigation
    void OnProgressBarClicked();
    void OnShareButtonClicked();
    void OnHelpClicked();
    void OnSettingsClicked();
    void OnYesterdaysKeyClicked();
    void OnHintClicked();
    void OnStatsClicked();

    static inline bool _isShowing = false;
    Engine::UI::ElementRef<Engine::UI::Button> _settingsButton, _helpButton, _yesterdaysKeyButton,
        _statsButton, _shareButton, _hintButton;

    WordEntry _wordEntry;
    MessageLine _messageLine;
    FoundWordsList _foundWords;
    RankBar _rankBar;
    bool _completionistShown = false;

    Library::Elements::ClickBindings _bindings; // after the rank bar, whose manipulator it detaches
    Library::Elements::KeyBinding _keys;
    Engine::ListenerToken _wordFoundToken = 0, _invalidWordToken = 0, _puzzleChangedToken = 0;
};

} // namespace Code::UI::Modals
