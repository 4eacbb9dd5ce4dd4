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
    static constexpr const char* SettingsButton = "SettingsButton";
    static constexpr const char* HelpButton = "HelpButton";
    static constexpr const char* YesterdaysKeyButton = "YesterdaysKeyButton";
    static constexpr const char* ProgressContainer = "ProgressContainer";
    static constexpr const char* FoundProgress = "FoundProgress";
    static constexpr const char* FoundContainer = "FoundContainer";
    static constexpr const char* ShareButton = "ShareButton";
    static constexpr const char* MessageLabel = "MessageLabel";
    static constexpr const char* WordContainer = "WordContainer";
    static constexpr const char* EnterButton = "EnterButton";
    static constexpr const char* KeyboardOuter1 = "KeyboardOuter1Label";
    static constexpr const char* KeyboardOuter2 = "KeyboardOuter2Label";
    static constexpr const char* KeyboardOuter3 = "KeyboardOuter3Label";
    static constexpr const char* KeyboardOuter4 = "KeyboardOuter4Label";
    static constexpr const char* KeyboardOuter5 = "KeyboardOuter5Label";
    static constexpr const char* KeyboardOuter6 = "KeyboardOuter6Label";
    static constexpr const char* KeyboardCenter = "KeyboardCenter";
    static constexpr const char* EraseButton = "EraseButton";
    static constexpr const char* ClearButton = "ClearButton";
    static constexpr const char* ShuffleButton = "ShuffleButton";
    static constexpr const char* HintButton = "HintButton";
    static constexpr const char* StatsButton = "StatsButton";
    static constexpr const char* ScreenName = "main screen"; // how a missing element's message names it

    static constexpr const char* CenterClass = "center"; // a typed letter that is the centre one
    static constexpr const char* ValidClass = "valid";   // enter: the typed word is listed, not found
    // On the typed word when it is long: smaller letters, then smaller still (the floor), then it scrolls.
    static constexpr const char* LongWordClass = "word--long";
    static constexpr const char* LongerWordClass = "word--longer";
    static constexpr std::size_t LongWordLetters = 9;
    static constexpr std::size_t LongerWordLetters = 12;
    static constexpr const char* VisibleClass = "visible";     // message line and progress block shown
    static constexpr const char* ErrorClass = "error";         // message line: a rejection
    static constexpr const char* CelebrateClass = "celebrate"; // message line: praise
    static constexpr const char* BlueClass = "blue";           // help: not opened yet
    static constexpr const char* FoundWordClass = "found-word";
    static constexpr const char* FilledClass = "filled"; // the found list holds a word (covers its hint)

    static constexpr int OuterKeyCount = WordEntry::OuterKeyCount;
    static constexpr int MessageMilliseconds = 3000;
    static constexpr int RankChangeMilliseconds = 500;
    // The bar glides to each new value; the rank change keeps its 500 ms beats.
    static constexpr int BarGlideMilliseconds = 400;
    static constexpr int BarDrainMilliseconds = 200;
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
