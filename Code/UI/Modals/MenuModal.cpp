#include "Code/UI/Modals/MenuModal.h"

#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/UI/Popups/ProgressPopupParameters.h"
#include "Code/UI/Popups/SettingsPopupParameters.h"
#include "Code/UI/UIManager.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Guarded.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Plugins/TavikHaptic/Haptic.h"
#include "Plugins/TavikShare/Share.h"

namespace Code::UI::Modals {

using Engine::UI::Button;
using Engine::UI::Label;
using Engine::UI::ProgressBar;
using Engine::UI::ScrollView;
using Engine::UI::VisualElement;
using Library::Elements::RequireRef;
using Library::Popups::PopupParameters;
using Plugins::TavikHaptic::Haptic;
using Services::Puzzle::PuzzleService;
using Services::Puzzle::TitleLadder;
using Services::PuzzleSelection::PuzzleSelectionService;
using Services::Settings::SettingsService;
using Util::StringUtils;

namespace {
constexpr const char* Screen = "main screen"; // how a missing element's message names the template

constexpr std::array<const char*, MenuModal::OuterKeyCount> OuterKeyNames{
    MenuModal::KeyboardOuter1, MenuModal::KeyboardOuter2, MenuModal::KeyboardOuter3,
    MenuModal::KeyboardOuter4, MenuModal::KeyboardOuter5, MenuModal::KeyboardOuter6};

PuzzleService& Puzzle() {
    return PuzzleService::Require();
}
} // namespace

MenuModal::MenuModal() : _progressClickable([this] { OnProgressBarClicked(); }) {}
MenuModal::~MenuModal() = default;

std::string MenuModal::ShareText(const std::string& title, int percentage, const std::string& date) {
    return "I have achieved the title " + title + " (" + std::to_string(percentage) + "%) on Tessary on " +
           date + " puzzle. Can you beat me? Download now! ";
}

// --- wiring -----------------------------------------------------------------------------------------

void MenuModal::OnAdded() {
    _isShowing = true;
    auto& root = *Instance();

    _settingsButton = RequireRef<Button>(root, SettingsButton, Screen);
    _bindings.Bind(*_settingsButton, [this] { OnSettingsClicked(); });
    _helpButton = RequireRef<Button>(root, HelpButton, Screen);
    _bindings.Bind(*_helpButton, [this] { OnHelpClicked(); });
    if (!SettingsService::Require().IsHelpViewed())
        _helpButton->AddClass(BlueClass);
    _yesterdaysKeyButton = RequireRef<Button>(root, YesterdaysKeyButton, Screen);
    _bindings.Bind(*_yesterdaysKeyButton, [this] { OnYesterdaysKeyClicked(); });
    _statsButton = RequireRef<Button>(root, StatsButton, Screen);
    _bindings.Bind(*_statsButton, [this] { OnStatsClicked(); });

    _progressContainer = RequireRef<VisualElement>(root, ProgressContainer, Screen);
    auto& foundProgress = Library::Elements::Require<ProgressBar>(root, FoundProgress, Screen);
    _foundProgress = Engine::UI::MakeRef(foundProgress);
    foundProgress.SetValue(0);
    foundProgress.SetTitle("");
    _bindings.Attach(foundProgress, _progressClickable);

    _shareButton = RequireRef<Button>(root, ShareButton, Screen);
    _bindings.Bind(*_shareButton, [this] { OnShareButtonClicked(); });
    _foundContainer = RequireRef<ScrollView>(root, FoundContainer, Screen);

    _wordFoundToken = Puzzle().ValidWordSubmitted.Add([this](std::string w) { OnWordFound(std::move(w)); });
    _messageLabel = RequireRef<Label>(root, MessageLabel, Screen);
    _invalidWordToken =
        Puzzle().InvalidWordSubmitted.Add([this](std::string m) { OnInvalidWord(std::move(m)); });
    _wordContainer = RequireRef<VisualElement>(root, WordContainer, Screen);

    _enterButton = RequireRef<Button>(root, EnterButton, Screen);
    _bindings.Bind(*_enterButton, [this] { OnEnterClicked(); });
    for (std::size_t k = 0; k < OuterKeyCount; ++k) {
        _keyboardOuter[k] = RequireRef<Button>(root, OuterKeyNames[k], Screen);
        _bindings.Bind(*_keyboardOuter[k], [this, k] { OnKeyboardOuter(static_cast<int>(k) + 1); });
    }
    _keyboardCenter = RequireRef<Button>(root, KeyboardCenter, Screen);
    _bindings.Bind(*_keyboardCenter, [this] { OnKeyboardCenter(); });
    _eraseButton = RequireRef<Button>(root, EraseButton, Screen);
    _bindings.Bind(*_eraseButton, [this] { OnEraseClicked(); });
    _clearButton = RequireRef<Button>(root, ClearButton, Screen);
    _bindings.Bind(*_clearButton, [this] { OnClearClicked(); });
    _shuffleButton = RequireRef<Button>(root, ShuffleButton, Screen);
    _bindings.Bind(*_shuffleButton, [this] { OnShuffleClicked(); });
    _hintButton = RequireRef<Button>(root, HintButton, Screen);
    _bindings.Bind(*_hintButton, [this] { OnHintClicked(); });

    _puzzleChangedToken = Puzzle().PuzzleChanged.Add([this] { OnPuzzleChanged(); });
    if (auto* document = GetUIManager()->Document())
        _keys.Listen(*document, [this](const Engine::UI::KeyEvent& key) { return OnKeyDown(key); });
    SetPuzzle();
    Engine::InvokeGuarded(MenuAdded, {"error invoking menu added: ", Engine::ErrorText::Message});
}

void MenuModal::OnRemoved() {
    _isShowing = false;
    if (auto* puzzle = PuzzleService::Instance()) {
        puzzle->PuzzleChanged.Remove(_puzzleChangedToken);
        puzzle->ValidWordSubmitted.Remove(_wordFoundToken);
        puzzle->InvalidWordSubmitted.Remove(_invalidWordToken);
    }
    _bindings.UnbindAll();
    _keys.Stop();
    Engine::InvokeGuarded(MenuRemoved, {"error invoking menu removed: ", Engine::ErrorText::Message});
}

// --- refresh and keys -------------------------------------------------------------------------------

void MenuModal::SetPuzzle() {
    if (auto* found = _foundContainer.Get()) {
        found->Clear();
        found->RemoveClass(FilledClass);
    }
    for (const auto& word : Puzzle().GetFoundWords())
        Engine::RunDetached(*this, AddFoundWord(StringUtils::ToUpper(word)));
    _completionistShown = false;
    if (auto* center = _keyboardCenter.Get())
        center->SetText(StringUtils::ToUpper(Puzzle().GetCenterCharacter()));
    SetOuterChars();
    ClearWord();
    UpdateProgress();
}

void MenuModal::OnPuzzleChanged() {
    SetPuzzle();
}

bool MenuModal::OnKeyDown(const Engine::UI::KeyEvent& key) {
    Button* button = nullptr;
    if (key.Key == "Backspace")
        button = _eraseButton.Get(); // held down, it erases letter after letter
    else if (key.Repeat)
        return false; // a held letter, Enter or Space acts once
    else if (key.Key == "Enter")
        button = _enterButton.Get();
    else if (key.Key == "Space")
        button = _shuffleButton.Get();
    else if (key.Key.size() == 1 && key.Key[0] >= 'a' && key.Key[0] <= 'z')
        button = KeyShowing(StringUtils::ToUpper(key.Key)); // none for a letter not in the puzzle
    auto* document = GetUIManager()->Document();
    if (!button || !document)
        return false;
    document->Press(*button);
    return true;
}

Button* MenuModal::KeyShowing(const std::string& letter) const {
    if (auto* center = _keyboardCenter.Get(); center && center->Text() == letter)
        return center;
    for (const auto& key : _keyboardOuter)
        if (auto* k = key.Get(); k && k->Text() == letter)
            return k;
    return nullptr;
}

void MenuModal::SetOuterChars() {
    const auto& outer = Puzzle().GetOuterCharacters();
    for (std::size_t k = 0; k < OuterKeyCount; ++k) {
        auto* key = _keyboardOuter[k].Get();
        const auto index = static_cast<size_t>(_outerIndices[k]);
        if (key && index < outer.size())
            key->SetText(StringUtils::ToUpper(outer[index]));
    }
}

void MenuModal::ShuffleOuter() {
    for (int i = OuterKeyCount; i >= 2; --i)
        std::swap(_outerIndices[static_cast<std::size_t>(i - 1)],
                  _outerIndices[static_cast<std::size_t>(Engine::Random::Range(0, i))]);
    SetOuterChars();
}

void MenuModal::OnKeyboardCenter() {
    Haptic::LightFeedback();
    if (auto* key = _keyboardCenter.Get())
        AddLetter(key->Text());
}

void MenuModal::OnKeyboardOuter(int key) {
    Haptic::LightFeedback();
    if (auto* button = _keyboardOuter[static_cast<std::size_t>(key - 1)].Get())
        AddLetter(button->Text());
}

void MenuModal::AddLetter(const std::string& letter) {
    _word += letter;
    WordUpdated();
    auto tile = std::make_unique<Label>(letter);
    if (letter == StringUtils::ToUpper(Puzzle().GetCenterCharacter()))
        tile->AddClass(CenterClass);
    if (auto* container = _wordContainer.Get()) {
        auto& added = container->Add(std::move(tile));
        if (auto* scroll = dynamic_cast<Engine::UI::ScrollView*>(container))
            scroll->ScrollTo(added);
    }
}

void MenuModal::WordUpdated() {
    if (auto* enter = _enterButton.Get())
        enter->EnableClass(ValidClass, Puzzle().IsValidWord(_word) && !Puzzle().IsFoundWord(_word));
    if (auto* container = _wordContainer.Get()) {
        container->EnableClass(LongWordClass, _word.size() > LongWordLetters);
        container->EnableClass(LongerWordClass, _word.size() > LongerWordLetters);
    }
}

void MenuModal::OnEraseClicked() {
    Haptic::LightFeedback();
    if (!_word.empty())
        RemoveLastLetter();
}

void MenuModal::RemoveLastLetter() {
    if (_word.size() == 1) {
        ClearWord();
        return;
    }
    if (auto* container = _wordContainer.Get(); container && container->ChildCount() > 0)
        container->RemoveAt(container->ChildCount() - 1);
    _word.pop_back();
    WordUpdated();
}

void MenuModal::OnClearClicked() {
    Haptic::LightFeedback();
    ClearWord();
}

void MenuModal::ClearWord() {
    if (auto* container = _wordContainer.Get())
        container->Clear();
    _word.clear();
    WordUpdated();
}

void MenuModal::OnShuffleClicked() {
    Haptic::LightFeedback();
    ShuffleOuter();
}

void MenuModal::OnEnterClicked() {
    if (_word.empty())
        return;
    // The word counts once it is saved, a frame or so later.
    Engine::RunDetached(*this, Submit(StringUtils::ToLower(_word)));
}

Engine::Task<void> MenuModal::Submit(std::string word) {
    try {
        co_await Puzzle().SubmitWord(std::move(word));
    } catch (const Engine::IoError& e) {
        OnWordNotSaved(Engine::DescribeError(e));
    }
}

void MenuModal::OnWordNotSaved(const std::string& why) {
    // Not counted: the letters stay so the player can enter the word again.
    Engine::Debug::LogError("couldn't save found word: " + why);
    ShowErrorMessage(SaveFailedMessage);
}

void MenuModal::OnInvalidWord(std::string msg) {
    Haptic::MediumFeedback();
    ShowErrorMessage(msg);
}

void MenuModal::OnWordFound(std::string foundWord) {
    Haptic::HeavyFeedback();
    CelebrateWord(foundWord);
    ClearWord();
    Engine::RunDetached(*this, AddFoundWord(StringUtils::ToUpper(foundWord)));
}

void MenuModal::CelebrateWord(const std::string& foundWord) {
    const auto length = foundWord.size();
    if (Puzzle().IsPangram(foundWord))
        ShowCelebrateMessage("PANGRAM!");
    else if (length == 5 || length == 6)
        ShowCelebrateMessage("Well done!");
    else if (length == 7 || length == 8)
        ShowCelebrateMessage("Awesome!");
    else if (length > 8)
        ShowCelebrateMessage("AMAZING!");
}

// --- message line -----------------------------------------------------------------------------------

void MenuModal::ShowErrorMessage(const std::string& message) {
    Engine::RunDetached(*this, ShowMessage(message, ErrorClass, CelebrateClass));
}

void MenuModal::ShowCelebrateMessage(const std::string& message) {
    Engine::RunDetached(*this, ShowMessage(message, CelebrateClass, ErrorClass));
}

Engine::Task<void> MenuModal::ShowMessage(std::string message, const char* lookOn, const char* lookOff) {
    // Cancelling ends the earlier message's wait at once, so its hiding runs before this one shows.
    if (auto earlier = std::exchange(_messageCancellationTokenSource, nullptr))
        earlier->Cancel();
    auto label = _messageLabel;
    if (!label)
        co_return;
    label->SetText(std::move(message));
    label->RemoveClass(lookOff);
    label->AddClass(VisibleClass);
    label->AddClass(lookOn);
    auto source = std::make_shared<Engine::CancellationTokenSource>();
    _messageCancellationTokenSource = source;
    try {
        co_await Engine::Delay(MessageMilliseconds, source->Token());
    } catch (const Engine::OperationCanceledError&) {
    }
    if (_messageCancellationTokenSource == source)
        _messageCancellationTokenSource = nullptr;
    if (auto* l = label.Get())
        l->RemoveClass(VisibleClass);
}

// --- found words and progress -----------------------------------------------------------------------

Engine::Task<void> MenuModal::AddFoundWord(std::string foundWord) {
    auto list = _foundContainer;
    if (!list)
        co_return;
    auto line =
        std::make_unique<Label>(foundWord + " (" + std::to_string(Puzzle().GetScoreForWord(foundWord)) + ")");
    line->AddClass(FoundWordClass);
    auto added = Engine::UI::MakeRef(list->Add(std::move(line)));
    list->AddClass(FilledClass);
    co_await Engine::NextFrame();
    if (list && added)
        list->ScrollTo(*added);
    if (list)
        UpdateProgress();
}

void MenuModal::UpdateProgress() {
    const float p = Puzzle().GetProgress();
    auto* block = _progressContainer.Get();
    auto* bar = _foundProgress.Get();
    if (!block || !bar)
        return;
    if (p > 0) {
        block->AddClass(VisibleClass);
        Engine::RunDetached(*this, AnimateProgress(p));
    } else {
        block->RemoveClass(VisibleClass);
        _barGlide.Stop();
        bar->SetValue(0);
        bar->SetTitle("");
    }
}

void MenuModal::GlideBar(ProgressBar& bar, float value, int milliseconds) {
    // The newest value wins: an earlier glide stops where it is and this one starts from there.
    _barGlide.Stop();
    _barGlide = bar.Animate(bar.Value(), value, milliseconds,
                            [](VisualElement& e, float v) { static_cast<ProgressBar&>(e).SetValue(v); })
                    .WithEasing(Engine::UI::Easing::OutCubic);
}

Engine::Task<void> MenuModal::AnimateProgress(float progress) {
    auto bar = _foundProgress;
    const std::string& title = TitleLadder::GetTitle(progress);
    if (!bar)
        co_return;
    if (!bar->Title().empty() && bar->Title() != title) {
        // A new rank: the bar fills up, empties, then starts the new rank's band.
        GlideBar(*bar, 100, BarGlideMilliseconds);
        co_await Engine::Delay(RankChangeMilliseconds);
        if (!bar)
            co_return;
        GlideBar(*bar, 0, BarDrainMilliseconds);
        co_await Engine::Delay(RankChangeMilliseconds);
        if (!bar)
            co_return;
    }
    bar->SetTitle(title);
    GlideBar(*bar, TitleLadder::GetNormalizedProgress(progress) * 100, BarGlideMilliseconds);
    if (progress > TitleLadder::CompletionistThreshold && !_completionistShown) {
        _completionistShown = true;
        RequestPopup("CompletionistPopup", std::make_shared<PopupParameters>());
    }
}

void MenuModal::OnProgressBarClicked() {
    const float p = Puzzle().GetProgress();
    if (p <= 0)
        return;
    RequestPopup("ProgressPopup",
                 std::make_shared<Popups::ProgressPopupParameters>(TitleLadder::GetAchievedLevel(p)));
}

void MenuModal::OnShareButtonClicked() {
    const float p = Puzzle().GetProgress();
    const auto text = ShareText(TitleLadder::GetTitle(p), TitleLadder::RoundUpToPercentage(p),
                                PuzzleSelectionService::Instance()->GetDate());
    Plugins::TavikShare::Share::ShareMessage(
        text, Services::Environment::EnvironmentService::Instance()->GetShareLink());
    if (Plugins::TavikShare::Share::CopiesToClipboard())
        ShowCelebrateMessage(ClipboardMessage);
}

void MenuModal::OnHelpClicked() {
    if (auto* help = _helpButton.Get())
        help->RemoveClass(BlueClass);
    Engine::RunDetached(*this, SettingsService::Instance()->SetHelpViewed(true));
    RequestPopup("HelpPopup", std::make_shared<PopupParameters>());
}

void MenuModal::OnSettingsClicked() {
    RequestPopup("SettingsPopup", std::make_shared<Popups::SettingsPopupParameters>());
}

void MenuModal::OnYesterdaysKeyClicked() {
    RequestPopup("YesterdaysKeyPopup", std::make_shared<PopupParameters>());
}

void MenuModal::OnStatsClicked() {
    RequestPopup("StatsPopup", std::make_shared<PopupParameters>());
}

void MenuModal::OnHintClicked() {
    Engine::RunDetached(*GetUIManager(), GetUIManager()->ShowHints());
}

} // namespace Code::UI::Modals
