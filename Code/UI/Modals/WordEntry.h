#pragma once
// WordEntry: the main screen's keyboard and the word typed on it. Seven letter keys (the centre and six
// outer letters) append their letter to the word, shown one tile a letter in the word row; erase, clear
// and shuffle act on the word and the keys. Enter is found here but submitting is the screen's.
//
// The order of the outer letters on the keys survives refreshes and puzzles; the word does not.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/Input/KeyEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Code::UI::Modals {

class WordEntry {
public:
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

    static constexpr const char* CenterClass = "center"; // a typed letter that is the centre one
    static constexpr const char* ValidClass = "valid";   // enter: the typed word is listed, not found
    // On the typed word when it is long: smaller letters, then smaller still (the floor), then it scrolls.
    static constexpr const char* LongWordClass = "word--long";
    static constexpr const char* LongerWordClass = "word--longer";
    static constexpr std::size_t LongWordLetters = 9;
    static constexpr std::size_t LongerWordLetters = 12;

    static constexpr int OuterKeyCount = 6;

    // Finds the word row and the keys below root, in the template's reading order, and binds them: Enter
    // to onEnter, the others to their own handlers. screen names the template in a missing element's error.
    void Bind(Engine::UI::VisualElement& root, const char* screen, Library::Elements::ClickBindings& bindings,
              std::function<void()> onEnter);

    // The day's letters on the keys: the centre, and the outer ones in the current order.
    void SetLetters();
    void ClearWord();
    // The button a key of the physical keyboard stands for, or null: a letter of the puzzle (its key),
    // Backspace (erase, also held down), Enter and Space (shuffle), each of those once per press.
    Engine::UI::Button* ButtonForKey(const Engine::UI::KeyEvent& key) const;

    // What has been typed, as shown on the keys (upper case), and the order of the outer letters.
    const std::string& Word() const { return _word; }
    const std::array<std::int32_t, OuterKeyCount>& OuterIndices() const { return _outerIndices; }

private:
    void OnKeyboardCenter();
    void OnKeyboardOuter(std::size_t key); // 1 to 6
    void OnEraseClicked();
    void OnClearClicked();
    void OnShuffleClicked();

    void SetOuterChars();
    void ShuffleOuter();
    void AddLetter(const std::string& letter);
    void RemoveLastLetter();
    // The enter button's and the word row's looks follow the word.
    void WordUpdated();
    Engine::UI::Button* KeyShowing(const std::string& letter) const;

    Engine::UI::ElementRef<> _wordContainer;
    Engine::UI::ElementRef<Engine::UI::Button> _enterButton;
    std::array<Engine::UI::ElementRef<Engine::UI::Button>, OuterKeyCount> _keyboardOuter;
    Engine::UI::ElementRef<Engine::UI::Button> _keyboardCenter;
    Engine::UI::ElementRef<Engine::UI::Button> _eraseButton, _clearButton, _shuffleButton;

    std::string _word;
    std::array<std::int32_t, OuterKeyCount> _outerIndices{0, 1, 2, 3, 4, 5};
};

} // namespace Code::UI::Modals
