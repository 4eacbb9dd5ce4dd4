/*
 * Turns taps on the letter keys into a typed word and keeps the word, its row of tiles and the
 * looks of both in step. Bind comes first; SetLetters then puts the day's letters on the buttons,
 * and from there the button texts are the source for typing and for matching physical keys. Every
 * change to the word ends in WordUpdated. Shuffling changes only the order of the outer letters,
 * never the word.
 */
#include "Code/UI/Modals/WordEntry.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Random.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Plugins/TavikHaptic/Haptic.h"

#include <memory>
#include <utility>

namespace Code::UI::Modals {

using Engine::UI::Button;
using Engine::UI::VisualElement;
using Library::Elements::RequireRef;
using Plugins::TavikHaptic::Haptic;
using Util::StringUtils;

namespace {
// In slot order: name k is the button kept in _keyboardOuter[k] and lettered through
// _outerIndices[k].
constexpr std::array<const char*, WordEntry::OuterKeyCount> OuterKeyNames{
    WordEntry::KeyboardOuter1, WordEntry::KeyboardOuter2, WordEntry::KeyboardOuter3,
    WordEntry::KeyboardOuter4, WordEntry::KeyboardOuter5, WordEntry::KeyboardOuter6};

// The centre letter as the keys show it.
std::string CenterLetter() {
    return StringUtils::ToUpper(Services::Puzzle::PuzzleService::Require().GetCenterCharacter());
}
} // namespace

void WordEntry::Bind(VisualElement& root, const char* screen, Library::Elements::ClickBindings& bindings,
                     std::function<void()> onEnter) {
    _wordContainer = RequireRef<VisualElement>(root, WordContainer, screen);
    _enterButton = RequireRef<Button>(root, EnterButton, screen);
    bindings.Bind(*_enterButton, std::move(onEnter));
    for (std::size_t k = 0; k < OuterKeyNames.size(); ++k) {
        _keyboardOuter[k] = RequireRef<Button>(root, OuterKeyNames[k], screen);
        // Slots count from 0 but the handler from 1, so slot 0 passes 1. The handlers hold this,
        // so the entry must stay in place while they are bound.
        bindings.Bind(*_keyboardOuter[k], [this, k] { OnKeyboardOuter(k + 1); });
    }
    _keyboardCenter = RequireRef<Button>(root, KeyboardCenter, screen);
    bindings.Bind(*_keyboardCenter, [this] { OnKeyboardCenter(); });
    _eraseButton = RequireRef<Button>(root, EraseButton, screen);
    bindings.Bind(*_eraseButton, [this] { OnEraseClicked(); });
    _clearButton = RequireRef<Button>(root, ClearButton, screen);
    bindings.Bind(*_clearButton, [this] { OnClearClicked(); });
    _shuffleButton = RequireRef<Button>(root, ShuffleButton, screen);
    bindings.Bind(*_shuffleButton, [this] { OnShuffleClicked(); });
}

void WordEntry::SetLetters() {
    if (auto* center = _keyboardCenter.Get())
        center->SetText(CenterLetter());
    SetOuterChars();
}

Button* WordEntry::ButtonForKey(const Engine::UI::KeyEvent& key) const {
    // Tested before Repeat, which would otherwise turn away a held Backspace too.
    if (key.Key == "Backspace")
        return _eraseButton.Get(); // held down, it erases letter after letter
    if (key.Repeat)
        return nullptr; // a held letter, Enter or Space acts once
    if (key.Key == "Enter")
        return _enterButton.Get();
    if (key.Key == "Space")
        return _shuffleButton.Get();
    // The length test keeps out named keys such as "Backspace". An "a" becomes "A" to match the
    // upper-case key texts.
    if (key.Key.size() == 1 && key.Key[0] >= 'a' && key.Key[0] <= 'z')
        return KeyShowing(StringUtils::ToUpper(key.Key)); // none for a letter not in the puzzle
    return nullptr;
}

// Matching by the text shown means a shuffle needs no lookup of its own: the letter is found
// wherever it now sits.
Button* WordEntry::KeyShowing(const std::string& letter) const {
    if (auto* center = _keyboardCenter.Get(); center && center->Text() == letter)
        return center;
    for (const auto& key : _keyboardOuter)
        if (auto* k = key.Get(); k && k->Text() == letter)
            return k;
    return nullptr;
}

void WordEntry::SetOuterChars() {
    const auto& outer = Services::Puzzle::PuzzleService::Instance()->GetOuterCharacters();
    for (std::size_t k = 0; k < _keyboardOuter.size(); ++k) {
        auto* key = _keyboardOuter[k].Get();
        // With 2 in slot 0, the first outer key shows the third outer letter. An index past the
        // puzzle's letters leaves its key's text as it was.
        const auto index = static_cast<std::size_t>(_outerIndices[k]);
        if (key && index < outer.size())
            key->SetText(StringUtils::ToUpper(outer[index]));
    }
}

// Walks from slot 5 down to slot 1, swapping each with a random slot. Swaps alone keep 0 to 5 each
// present once, so no letter is lost or doubled. It starts from the current order, not from 0 to
// 5.
void WordEntry::ShuffleOuter() {
    for (int i = OuterKeyCount; i >= 2; --i)
        std::swap(_outerIndices[static_cast<std::size_t>(i - 1)],
                  _outerIndices[static_cast<std::size_t>(Engine::Random::Range(0, i))]);
    SetOuterChars();
}

void WordEntry::OnKeyboardCenter() {
    Haptic::LightFeedback();
    if (auto* key = _keyboardCenter.Get())
        AddLetter(key->Text());
}

void WordEntry::OnKeyboardOuter(std::size_t key) {
    Haptic::LightFeedback();
    if (auto* button = _keyboardOuter[key - 1].Get())
        AddLetter(button->Text());
}

// Erasing takes one character and one tile, so letter has to be a single character for the word
// and the row to stay in step.
void WordEntry::AddLetter(const std::string& letter) {
    _word += letter;
    WordUpdated();
    auto tile = std::make_unique<Engine::UI::Label>(letter);
    if (letter == CenterLetter())
        tile->AddClass(CenterClass);
    if (auto* container = _wordContainer.Get()) {
        // The tile now belongs to the container; the returned reference is what remains for
        // scrolling it into view.
        auto& added = container->Add(std::move(tile));
        if (auto* scroll = dynamic_cast<Engine::UI::ScrollView*>(container))
            scroll->ScrollTo(added);
    }
}

void WordEntry::WordUpdated() {
    if (auto* enter = _enterButton.Get()) {
        const auto& puzzle = *Services::Puzzle::PuzzleService::Instance();
        // Only the look changes here: enter can still be pressed without it, and the submit
        // decides.
        enter->EnableClass(ValidClass, puzzle.IsValidWord(_word) && !puzzle.IsFoundWord(_word));
    }
    if (auto* container = _wordContainer.Get()) {
        // Both limits are exclusive: 9 letters keep the normal size, the 10th adds the first
        // class, and the 13th adds the second beside it.
        container->EnableClass(LongWordClass, _word.size() > LongWordLetters);
        container->EnableClass(LongerWordClass, _word.size() > LongerWordLetters);
    }
}

void WordEntry::OnEraseClicked() {
    Haptic::LightFeedback();
    if (!_word.empty())
        RemoveLastLetter();
}

// Needs a word that isn't empty, which OnEraseClicked checks, since pop_back on an empty string is
// undefined.
void WordEntry::RemoveLastLetter() {
    // The last letter goes the same way as a full clear, which also empties the row.
    if (_word.size() == 1) {
        ClearWord();
        return;
    }
    if (auto* container = _wordContainer.Get(); container && container->ChildCount() > 0)
        container->RemoveAt(container->ChildCount() - 1);
    _word.pop_back();
    WordUpdated();
}

void WordEntry::OnClearClicked() {
    Haptic::LightFeedback();
    ClearWord();
}

// Gives no haptic feedback, unlike the clear button's handler, so the screen can drop the word
// without the player feeling a tap.
void WordEntry::ClearWord() {
    if (auto* container = _wordContainer.Get())
        container->Clear();
    _word.clear();
    WordUpdated();
}

void WordEntry::OnShuffleClicked() {
    Haptic::LightFeedback();
    ShuffleOuter();
}

} // namespace Code::UI::Modals
