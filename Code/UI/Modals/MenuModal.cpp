/*
 * Runs the main screen: it wires the buttons, keys and puzzle events, and hands the work to its
 * parts for word entry, messages, found words and rank. An entered word goes to the puzzle
 * service, whose events bring the outcome back: a valid word is celebrated and listed, an invalid
 * one gives an error message. SetPuzzle fills the screen both when it is added and when the puzzle
 * changes. OnRemoved undoes the subscriptions, since the listeners capture this screen.
 */
#include "Code/UI/Modals/MenuModal.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/UI/Modals/RankShare.h"
#include "Code/UI/Parameters/ProgressPopupParameters.h"
#include "Code/UI/Parameters/SettingsPopupParameters.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Guarded.h"
#include "Engine/Core/Scheduler.h"
#include "Plugins/TavikHaptic/Haptic.h"

#include <functional>

namespace Code::UI::Modals {

using Engine::UI::Button;
using Library::Elements::RequireRef;
using Library::Popups::PopupParameters;
using Plugins::TavikHaptic::Haptic;
using Services::Puzzle::PuzzleService;
using Services::Puzzle::TitleLadder;
using Services::Settings::SettingsService;
using Util::StringUtils;

namespace {
PuzzleService& Puzzle() {
    return PuzzleService::Require();
}
} // namespace

// The rank bar gets two callbacks into this object: one for a click on it, one for a completed
// rank.
MenuModal::MenuModal()
    : _messageLine(*this), _rankBar(*this, std::bind_front(&MenuModal::OnProgressBarClicked, this),
                                    std::bind_front(&MenuModal::OnRankComplete, this)) {}
MenuModal::~MenuModal() = default;

std::string MenuModal::ShareText(const std::string& title, int percentage, const std::string& date) {
    return RankShare::Text(title, percentage, date);
}

// --- wiring -----------------------------------------------------------------------------------------

void MenuModal::OnAdded() {
    _isShowing = true;
    auto& root = *Instance();

    _settingsButton = RequireRef<Button>(root, SettingsButton, ScreenName);
    _bindings.Bind(*_settingsButton, [this] { OnSettingsClicked(); });
    _helpButton = RequireRef<Button>(root, HelpButton, ScreenName);
    _bindings.Bind(*_helpButton, [this] { OnHelpClicked(); });
    // The help button stays highlighted until help has been opened once; OnHelpClicked takes the
    // class off.
    if (!SettingsService::Require().IsHelpViewed())
        _helpButton->AddClass(BlueClass);
    _yesterdaysKeyButton = RequireRef<Button>(root, YesterdaysKeyButton, ScreenName);
    _bindings.Bind(*_yesterdaysKeyButton, [this] { OnYesterdaysKeyClicked(); });
    _statsButton = RequireRef<Button>(root, StatsButton, ScreenName);
    _bindings.Bind(*_statsButton, [this] { OnStatsClicked(); });

    _rankBar.Bind(root, ScreenName, _bindings);
    _shareButton = RequireRef<Button>(root, ShareButton, ScreenName);
    _bindings.Bind(*_shareButton, [this] { OnShareButtonClicked(); });
    _foundWords.Find(root, ScreenName);

    _wordFoundToken = Puzzle().ValidWordSubmitted.Add([this](std::string w) { OnWordFound(std::move(w)); });
    _messageLine.Find(root, ScreenName);
    _invalidWordToken =
        Puzzle().InvalidWordSubmitted.Add([this](std::string m) { OnInvalidWord(std::move(m)); });
    _wordEntry.Bind(root, ScreenName, _bindings, [this] { OnEnterClicked(); });
    _hintButton = RequireRef<Button>(root, HintButton, ScreenName);
    _bindings.Bind(*_hintButton, [this] { OnHintClicked(); });

    _puzzleChangedToken = Puzzle().PuzzleChanged.Add([this] { OnPuzzleChanged(); });
    if (auto* document = GetUIManager()->Document())
        _keys.Listen(*document, [this](const Engine::UI::KeyEvent& key) { return OnKeyDown(key); });
    // Comes after the finds and binds above, because it writes to the found list, the word entry
    // and the rank bar.
    SetPuzzle();
    Engine::InvokeGuarded(MenuAdded, {"error invoking menu added: ", Engine::ErrorText::Message});
}

void MenuModal::OnRemoved() {
    _isShowing = false;
    // Asked for by Instance and not through Puzzle(), so removal also works once the service has
    // gone.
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
    _foundWords.Clear();
    // Each saved word goes through the same path as a new one, but without haptics or celebration.
    for (const auto& word : Puzzle().GetFoundWords())
        Engine::RunDetached(*this, AddFoundWord(StringUtils::ToUpper(word)));
    // Cleared before UpdateProgress, as the rank bar may report completion through OnRankComplete
    // and a fresh puzzle must be able to show its popup.
    _completionistShown = false;
    _wordEntry.SetLetters();
    _wordEntry.ClearWord();
    UpdateProgress();
}

void MenuModal::OnPuzzleChanged() {
    SetPuzzle();
}

// True tells the key listener that the key was used. A key that maps to no button is left alone.
bool MenuModal::OnKeyDown(const Engine::UI::KeyEvent& key) {
    Button* button = _wordEntry.ButtonForKey(key);
    auto* document = GetUIManager()->Document();
    if (!button || !document)
        return false;
    // Pressing the real button sends keys down the same path as taps.
    document->Press(*button);
    return true;
}

// --- submitting -------------------------------------------------------------------------------------

void MenuModal::OnEnterClicked() {
    if (Word().empty())
        return;
    // The word counts once it is saved, a frame or so later.
    Engine::RunDetached(*this, Submit(StringUtils::ToLower(Word())));
}

// The word is taken by value because the task goes on after OnEnterClicked has returned. Only an
// IoError is handled here; a rejected word arrives through InvalidWordSubmitted instead.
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
    _messageLine.ShowErrorMessage(SaveFailedMessage);
}

// The typed letters are left in place, unlike after a valid word.
void MenuModal::OnInvalidWord(std::string msg) {
    Haptic::MediumFeedback();
    _messageLine.ShowErrorMessage(msg);
}

// The word is cleared here and not on Enter, so a failed save or an invalid word leaves it for
// correction.
void MenuModal::OnWordFound(std::string foundWord) {
    Haptic::HeavyFeedback();
    CelebrateWord(foundWord);
    _wordEntry.ClearWord();
    Engine::RunDetached(*this, AddFoundWord(StringUtils::ToUpper(foundWord)));
}

// The pangram test comes first, so a pangram of 7 letters gets "PANGRAM!" and not "Awesome!".
// Otherwise 6 letters give "Well done!", 8 "Awesome!" and 9 "AMAZING!"; 4 or fewer give no
// message.
void MenuModal::CelebrateWord(const std::string& foundWord) {
    const auto length = foundWord.size();
    if (Puzzle().IsPangram(foundWord))
        _messageLine.ShowCelebrateMessage("PANGRAM!");
    else if (length == 5 || length == 6)
        _messageLine.ShowCelebrateMessage("Well done!");
    else if (length == 7 || length == 8)
        _messageLine.ShowCelebrateMessage("Awesome!");
    else if (length > 8)
        _messageLine.ShowCelebrateMessage("AMAZING!");
}

// --- found words and progress -----------------------------------------------------------------------

Engine::Task<void> MenuModal::AddFoundWord(std::string foundWord) {
    const auto line = _foundWords.Add(foundWord);
    if (!line.List)
        co_return;
    // The wait gives the new label a frame to be laid out before it is scrolled to. The screen may
    // be redrawn meanwhile, so the line keeps its own list reference, and progress is left alone
    // if that list has gone.
    co_await Engine::NextFrame();
    if (FoundWordsList::Reveal(line))
        UpdateProgress();
}

void MenuModal::UpdateProgress() {
    _rankBar.UpdateProgress();
}

void MenuModal::OnRankComplete() {
    // Progress is updated once by SetPuzzle and again after each listed word: ten saved words can
    // mean eleven updates. The flag keeps a complete rank from asking for the popup each time.
    if (_completionistShown)
        return;
    _completionistShown = true;
    RequestPopup("CompletionistPopup", std::make_shared<PopupParameters>());
}

// --- navigation -------------------------------------------------------------------------------------

void MenuModal::OnProgressBarClicked() {
    // With no progress there is no achieved level to show, so the click does nothing.
    const float p = Puzzle().GetProgress();
    if (p <= 0)
        return;
    RequestPopup("ProgressPopup",
                 std::make_shared<Parameters::ProgressPopupParameters>(TitleLadder::GetAchievedLevel(p)));
}

void MenuModal::OnShareButtonClicked() {
    // The clipboard message appears only when Send returns true; otherwise the screen stays
    // silent.
    if (RankShare::Send(RankShare::TextForProgress()))
        _messageLine.ShowCelebrateMessage(ClipboardMessage);
}

void MenuModal::OnHelpClicked() {
    // The highlight goes at once, without waiting for the setting to be saved.
    if (auto* help = _helpButton.Get())
        help->RemoveClass(BlueClass);
    Engine::RunDetached(*this, SettingsService::Instance()->SetHelpViewed(true));
    RequestPopup("HelpPopup", std::make_shared<PopupParameters>());
}

void MenuModal::OnSettingsClicked() {
    RequestPopup("SettingsPopup", std::make_shared<Parameters::SettingsPopupParameters>());
}

void MenuModal::OnYesterdaysKeyClicked() {
    RequestPopup("YesterdaysKeyPopup", std::make_shared<PopupParameters>());
}

void MenuModal::OnStatsClicked() {
    RequestPopup("StatsPopup", std::make_shared<PopupParameters>());
}

void MenuModal::OnHintClicked() {
    // Started on the manager, as this screen is the one being left.
    Engine::RunDetached(*GetUIManager(), GetUIManager()->ShowHints());
}

} // namespace Code::UI::Modals
