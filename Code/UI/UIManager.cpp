#include "Code/UI/UIManager.h"

#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Code/UI/Error.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Library/Popups/PopupBase.h"
#include "Code/UI/Library/ScreenPresence.h"
#include "Code/UI/Loading.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Runtime/UIHost.h"
#include "Plugins/TavikHaptic/Haptic.h"
#include "Sdk/Consent/ConsentManager.h"

namespace Code::UI {

using Library::ScreenPresence;
using Library::Popups::PopupBase;
using Library::Popups::PopupParameters;
using Plugins::TavikHaptic::Haptic;
using Services::Puzzle::PuzzleService;
using Services::Settings::SettingsService;
using Services::ToSPP::TermsService;

namespace {
// Holds the transition lock for one operation and gives it back however the operation ends. It keeps
// the lock alive itself, so a release never outlives it.
class SemaphoreRelease {
public:
    explicit SemaphoreRelease(std::shared_ptr<Engine::AsyncSemaphore> s) : _s(std::move(s)) {}
    ~SemaphoreRelease() { _s->Release(); }
    SemaphoreRelease(const SemaphoreRelease&) = delete;
    SemaphoreRelease& operator=(const SemaphoreRelease&) = delete;

private:
    std::shared_ptr<Engine::AsyncSemaphore> _s;
};
} // namespace

UIManager::UIManager(Setup setup) : _setup(std::move(setup)) {}

void UIManager::Awake() {
    try {
        for (const auto& m : _setup.Modals)
            if (!_modalDictionary.emplace(m.Name, m.ModalBase).second)
                throw Engine::Error("modal name registered twice: " + m.Name);
        for (const auto& p : _setup.Popups)
            if (!_popupDictionary.emplace(p.Name, p.PopupBase).second)
                throw Engine::Error("popup name registered twice: " + p.Name);
        auto* host = GetGameObject().GetComponent<Engine::UIHost>();
        if (!host)
            throw Engine::Error("the UI manager needs a UI host on its scene object.");
        _root = &host->Root();
        _document = &host->Document();
        _modalContainer = _root->Q(ModalContainer);
        _popupContainer = _root->Q(PopupContainer);
        _loadingContainer = _root->Q(LoadingContainer);
        _errorContainer = _root->Q(ErrorContainer);
        if (!_modalContainer || !_popupContainer || !_loadingContainer || !_errorContainer)
            throw Engine::Error("the UI root template lacks a layer container.");
    } catch (const std::exception& e) {
        // Without its registry and layers the manager stays out of the way: no containers, no listeners.
        Engine::Debug::LogError(e);
        _modalContainer = _popupContainer = _loadingContainer = _errorContainer = nullptr;
        return;
    }
    _created = true;
    MatchClearColorToTheme();
    SettingsService::SettingsLoaded.Add(this, &UIManager::OnSettingsLoaded);
    PuzzleService::Loaded.Add(this, &UIManager::OnPuzzleLoaded);
}

void UIManager::OnEnable() {
    if (!_created)
        return;
    TermsService::NeedsTermsAcceptance.Add(this, &UIManager::OnTermsAcceptanceNeeded);
    Services::ServiceBase::Error.Add(this, &UIManager::HandleCriticalError);
    Services::Boot::Error().Add(this, &UIManager::HandleCriticalError);
    Game::GameManager::InitStarted.Add(this, &UIManager::OnInitStarted);
    Game::GameManager::InitCompleted.Add(this, &UIManager::OnInitCompleted);
    Services::Platform::PlatformAuthentication::SignInConsentNeeded.Add(this,
                                                                        &UIManager::OnSignInConsentNeeded);
    Services::Platform::PlatformAuthentication::SignInConsentGranted.Add(this,
                                                                         &UIManager::OnSignInConsentGranted);
}

void UIManager::OnDisable() {
    if (!_created)
        return;
    Services::Boot::Error().Remove(this, &UIManager::HandleCriticalError);
    Services::ServiceBase::Error.Remove(this, &UIManager::HandleCriticalError);
    TermsService::NeedsTermsAcceptance.Remove(this, &UIManager::OnTermsAcceptanceNeeded);
    Game::GameManager::InitCompleted.Remove(this, &UIManager::OnInitCompleted);
    Game::GameManager::InitStarted.Remove(this, &UIManager::OnInitStarted);
    Services::Platform::PlatformAuthentication::SignInConsentGranted.Remove(
        this, &UIManager::OnSignInConsentGranted);
    Services::Platform::PlatformAuthentication::SignInConsentNeeded.Remove(this,
                                                                           &UIManager::OnSignInConsentNeeded);
}

void UIManager::OnDestroy() {
    SettingsService::SettingsLoaded.Remove(this, &UIManager::OnSettingsLoaded);
    // The events are process-wide; a destroyed manager must not be called again.
    PuzzleService::Loaded.Remove(this, &UIManager::OnPuzzleLoaded);
    if (_listeningToPuzzle)
        if (auto* puzzle = PuzzleService::Instance()) {
            puzzle->PuzzleChanged.Remove(this, &UIManager::OnPuzzleChanged);
            puzzle->PuzzleDidNotChange.Remove(this, &UIManager::OnPuzzleDidNotChange);
        }
}

Engine::Task<void> UIManager::ShowModal(std::string modalName) {
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    if (_activeModal && _activeModal->IsAlive())
        co_await _activeModal->Destroy();
    auto it = _modalDictionary.find(modalName);
    if (it == _modalDictionary.end()) {
        Engine::Debug::Log("modal not found: " + modalName);
        co_return;
    }
    _activeModal = it->second;
    _activeModal->Draw(*this, *_modalContainer);
    Haptic::LightFeedback();
}

Engine::Task<void> UIManager::ShowPopup(const std::string& popupName,
                                        std::shared_ptr<PopupParameters> popupParameters) {
    std::string name = popupName;    // the caller's string may not outlive the first wait
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    bool hadPopup = false;
    bool closedTop = false;
    if (!_popupStack.empty()) {
        auto* top = _popupStack.back();
        // A top the player has closed, or is closing, leaves the stack: it is not covered, and must not
        // come back when the new one closes.
        closedTop = top->IsClosing() || !top->IsDrawn();
        top->PopupClosed.Remove(this, &UIManager::HandlePopupClosed);
        co_await top->Destroy();
        if (closedTop)
            _popupStack.pop_back();
        else
            hadPopup = true;
    }
    auto it = _popupDictionary.find(name);
    if (it == _popupDictionary.end()) {
        Engine::Debug::Log("popup not found: " + name);
        if (hadPopup)
            Engine::RunDetached(*this, OnPopupClosed());
        else if (closedTop)
            UncoverTop();
        co_return;
    }
    auto* popup = it->second;
    popup->Draw(*this, *_popupContainer, std::move(popupParameters));
    Haptic::LightFeedback();
    _popupStack.push_back(popup);
    popup->PopupClosed.Add(this, &UIManager::HandlePopupClosed);
}

void UIManager::HandlePopupClosed() {
    Engine::RunDetached(*this, OnPopupClosed());
}

Engine::Task<void> UIManager::OnPopupClosed() {
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    // A drawn top is not the one that closed: a request meanwhile has taken that one off already.
    if (_popupStack.empty() || _popupStack.back()->IsDrawn())
        co_return;
    auto* closed = _popupStack.back();
    _popupStack.pop_back();
    closed->PopupClosed.Remove(this, &UIManager::HandlePopupClosed);
    UncoverTop();
}

void UIManager::UncoverTop() {
    if (_popupStack.empty())
        return;
    auto* next = _popupStack.back();
    next->Draw(*this, *_popupContainer, nullptr);
    Haptic::LightFeedback();
    next->PopupClosed.Add(this, &UIManager::HandlePopupClosed);
}

Engine::Task<void> UIManager::ShowLoading() {
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    if (_requestedLoadingCount == 0)
        _setup.LoadingScreen->Draw(*this, *_loadingContainer);
    ++_requestedLoadingCount;
}

Engine::Task<void> UIManager::HideLoading() {
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    --_requestedLoadingCount;
    if (_requestedLoadingCount == 0)
        Engine::RunDetached(*_setup.LoadingScreen, _setup.LoadingScreen->Destroy());
}

Engine::Task<void> UIManager::ShowMainMenu() {
    return ShowModal("MainModal");
}
Engine::Task<void> UIManager::ShowHints() {
    return ShowModal("HintModal");
}
Engine::Task<void> UIManager::ShowHintTools() {
    return ShowModal("HintToolsModal");
}

void UIManager::SetDarkMode(bool darkMode) {
    // The consent dialogs lie outside the game's root; they take the same look.
    Sdk::Consent::ConsentManager::SetAppearance(darkMode ? Sdk::Consent::Appearance::Dark
                                                         : Sdk::Consent::Appearance::Light);
    if (!_root)
        return;
    if (darkMode)
        _root->AddClass(DarkClass);
    else
        _root->RemoveClass(DarkClass);
    MatchClearColorToTheme();
}

void UIManager::SetTextSize(int percent) {
    if (_document)
        _document->SetTextScale(static_cast<float>(percent) / 100.0f);
}

void UIManager::SetReducedMotion(bool reduced) {
    if (_document)
        _document->SetReducedMotion(reduced);
}

void UIManager::MatchClearColorToTheme() {
    // What a window shows beside the game (its letterbox bars) is the theme's own background.
    if (!_document || !_root)
        return;
    _document->ResolvePending();
    _document->SetClearColor(_root->ResolvedStyle().BackgroundColor);
}

void UIManager::ShowCriticalError(std::string text) {
    _setup.ErrorScreen->SetText(text);
    HandleCriticalError(std::move(text));
}

void UIManager::HandleCriticalError(std::string message) {
    Engine::RunDetached(*this, OnCriticalError(std::move(message)));
}

Engine::Task<void> UIManager::OnCriticalError(std::string) {
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    // One failure often comes as two events (the service's and the boot's): one screen, worded after
    // the latest error.
    if (_setup.ErrorScreen->IsDrawn())
        _setup.ErrorScreen->ShowAdvice();
    else
        _setup.ErrorScreen->Draw(*this, *_errorContainer);
}

void UIManager::OnSettingsLoaded() {
    auto& settings = SettingsService::Require();
    SetDarkMode(settings.IsDarkMode());
    SetTextSize(settings.GetTextSize());
    SetReducedMotion(settings.IsReducedMotion());
}

void UIManager::OnPuzzleLoaded() {
    auto* puzzle = PuzzleService::Instance();
    if (!_listeningToPuzzle) {
        puzzle->PuzzleChanged.Add(this, &UIManager::OnPuzzleChanged);
        puzzle->PuzzleDidNotChange.Add(this, &UIManager::OnPuzzleDidNotChange);
        _listeningToPuzzle = true;
    }
    if (!puzzle->GetFoundWords().empty())
        OnPuzzleDidNotChange();
}

void UIManager::OnPuzzleChanged() {
    if (!ScreenPresence::IsOnScreen("NewPuzzlePopup"))
        Engine::RunDetached(*this, ShowPopup("NewPuzzlePopup", std::make_shared<PopupParameters>()));
    Engine::RunDetached(*this, DropPopupsOfTheDay());
}

Engine::Task<void> UIManager::DropPopupsOfTheDay() {
    auto semaphore = _semaphoreSlim; // held by this operation while it waits
    co_await semaphore->WaitAsync();
    SemaphoreRelease release(semaphore);
    if (_popupStack.empty())
        co_return;
    // Queued after the announcement: what it covers leaves the stack, so that no popup comes back with
    // figures of the day before. A popup of the day still on top (nothing announced) closes.
    auto* top = _popupStack.back();
    std::erase_if(_popupStack, [top](PopupBase* p) { return p != top && p->DescribesTheDay(); });
    if (top->DescribesTheDay() && top->IsDrawn())
        Engine::RunDetached(*top, top->Destroy());
}

void UIManager::OnPuzzleDidNotChange() {
    if (ScreenPresence::IsOnScreen("WelcomeBackPopup") || ScreenPresence::IsOnScreen("NewPuzzlePopup") ||
        ScreenPresence::IsOnScreen("HintModal") || ScreenPresence::IsOnScreen("HintToolsModal"))
        return;
    Engine::RunDetached(*this, ShowPopup("WelcomeBackPopup", std::make_shared<PopupParameters>()));
}

void UIManager::OnTermsAcceptanceNeeded() {
    Engine::RunDetached(*this, ShowPopup("TermsPopup", std::make_shared<PopupParameters>()));
}
void UIManager::OnInitStarted() {
    Engine::RunDetached(*this, ShowModal("InitModal"));
}
void UIManager::OnInitCompleted() {
    Engine::RunDetached(*this, ShowModal("MainModal"));
}
void UIManager::OnSignInConsentNeeded() {
    Engine::RunDetached(*this, ShowModal(ConsentRequiredScreen));
}
void UIManager::OnSignInConsentGranted() {
    // The boot goes on: its screen comes back until the main screen replaces it.
    Engine::RunDetached(*this, ShowModal("InitModal"));
}

} // namespace Code::UI
