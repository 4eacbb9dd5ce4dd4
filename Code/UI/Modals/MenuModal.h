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
// The screen lives as long as the UI manager; its template copy is made anew at every showing, and
// every showing (and every change of day) starts from a refresh that drops the typed word. The order of
// the outer letters on the keys survives refreshes and puzzles.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Elements/KeyBinding.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Engine/Core/CancellationToken.h"
#include "Engine/Core/Event.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ProgressBar.h"
#include "Engine/UI/Elements/ScrollView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

    static constexpr int OuterKeyCount = 6;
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

    // "I have achieved the title {title} ({percentage}%) on Tessary on {date} puzzle. Can you beat me?
    // Download now! " (with the trailing blank).
    static std::string ShareText(const std::string& title, int percentage, const std::string& date);

    // What has been typed, as shown on the keys (upper case), and the order of the outer letters.
    const std::string& Word() const { return _word; }
    const std::array<std::int32_t, OuterKeyCount>& OuterIndices() const { return _outerIndices; }

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    // Keys and word entry
    void OnKeyboardCenter();
    void OnKeyboardOuter(int key); // 1 to 6
    void OnEraseClicked();
    void OnClearClicked();
    void OnShuffleClicked();
    void OnEnterClicked();
    // Submits the word; a save that fails is said on screen and logged, and nothing counts.
    Engine::Task<void> Submit(std::string word);
    void OnWordFound(std::string foundWord);
    void OnInvalidWord(std::string msg);
    void OnWordNotSaved(const std::string& why);
    void OnPuzzleChanged();
    bool OnKeyDown(const Engine::UI::KeyEvent& key);
    Engine::UI::Button* KeyShowing(const std::string& letter) const;

    void SetPuzzle();
    void SetOuterChars();
    void ShuffleOuter();
    void AddLetter(const std::string& letter);
    void RemoveLastLetter();
    void ClearWord();
    void WordUpdated();
    void ShowErrorMessage(const std::string& message);
    void ShowCelebrateMessage(const std::string& message);
    Engine::Task<void> ShowMessage(std::string message, const char* lookOn, const char* lookOff);
    void CelebrateWord(const std::string& foundWord);

    // Found words, progress, navigation
    Engine::Task<void> AddFoundWord(std::string foundWord);
    void UpdateProgress();
    Engine::Task<void> AnimateProgress(float progress);
    void GlideBar(Engine::UI::ProgressBar& bar, float value, int milliseconds);
    void OnProgressBarClicked();
    void OnShareButtonClicked();
    void OnHelpClicked();
    void OnSettingsClicked();
    void OnYesterdaysKeyClicked();
    void OnHintClicked();
    void OnStatsClicked();

    static inline bool _isShowing = false;
    Engine::UI::ElementRef<Engine::UI::Button> _settingsButton, _helpButton, _yesterdaysKeyButton,
        _statsButton;
    Engine::UI::ElementRef<> _progressContainer;
    Engine::UI::ElementRef<Engine::UI::ProgressBar> _foundProgress;
    Engine::UI::ElementRef<Engine::UI::ScrollView> _foundContainer;
    Engine::UI::ElementRef<Engine::UI::Button> _shareButton;
    Engine::UI::ElementRef<Engine::UI::Label> _messageLabel;
    Engine::UI::ElementRef<> _wordContainer;
    Engine::UI::ElementRef<Engine::UI::Button> _enterButton;
    std::array<Engine::UI::ElementRef<Engine::UI::Button>, OuterKeyCount> _keyboardOuter;
    Engine::UI::ElementRef<Engine::UI::Button> _keyboardCenter;
    Engine::UI::ElementRef<Engine::UI::Button> _eraseButton, _clearButton, _shuffleButton, _hintButton;

    std::string _word;
    std::array<std::int32_t, OuterKeyCount> _outerIndices{0, 1, 2, 3, 4, 5};
    Engine::UI::Clickable _progressClickable;
    std::shared_ptr<Engine::CancellationTokenSource> _messageCancellationTokenSource;
    bool _completionistShown = false;

    Library::Elements::ClickBindings _bindings; // after the manipulator it detaches
    Library::Elements::KeyBinding _keys;
    Engine::UI::AnimationHandle _barGlide;
    Engine::ListenerToken _wordFoundToken = 0, _invalidWordToken = 0, _puzzleChangedToken = 0;
};

} // namespace Code::UI::Modals
