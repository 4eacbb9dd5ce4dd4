#pragma once
// UIManager: owns what is on screen. Four layers (modal, popup, loading, error; each above the one
// before), the registry of modals and popups by name, the popup stack (only the top one drawn), the
// counted loading overlay and the critical error screen. It answers start-up and service events with
// screen changes (among them the consent-required screen in place of the boot screen while the boot
// waits for the player's consent to the sign-in); every change passes one asynchronous lock, so a
// fade-out always ends before the next screen is drawn.
#include "Code/UI/Library/ModalDefinition.h"
#include "Code/UI/Library/PopupDefinition.h"
#include "Code/UI/Library/Popups/PopupParameters.h"
#include "Code/UI/Library/ScreenHost.h"
#include "Engine/Core/AsyncSemaphore.h"
#include "Engine/Core/Task.h"
#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/UIDocument.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Code::UI {

class Loading;
class Error;

class UIManager : public Library::ScreenHost {
public:
    static constexpr const char* ModalContainer = "Container_Modal";
    static constexpr const char* PopupContainer = "Container_Popup";
    static constexpr const char* LoadingContainer = "Container_Loading";
    static constexpr const char* ErrorContainer = "Container_Error";
    static constexpr const char* DarkClass = "dark";
    // The modal shown while the boot waits for the player's consent to the platform sign-in.
    static constexpr const char* ConsentRequiredScreen = "ConsentRequiredScreen";

    struct Setup {
        std::vector<Library::ModalDefinition> Modals;
        std::vector<Library::PopupDefinition> Popups;
        Loading* LoadingScreen = nullptr;
        Error* ErrorScreen = nullptr;
    };
    explicit UIManager(Setup setup);

    Engine::Task<void> ShowPopup(const std::string& popupName,
                                 std::shared_ptr<Library::Popups::PopupParameters> popupParameters) override;
    Engine::Task<void> ShowLoading() override;
    Engine::Task<void> HideLoading() override;
    Engine::Task<void> ShowMainMenu() override;
    Engine::Task<void> ShowHints() override;
    Engine::Task<void> ShowHintTools() override;
    void SetDarkMode(bool darkMode) override;
    // The player's text size in percent (100 as the stylesheets say) and reduced motion (fades and
    // glides land at once; what waits for them waits as long as before).
    void SetTextSize(int percent) override;
    void SetReducedMotion(bool reduced) override;
    // The critical error screen with text of its own in place of its general one: for a failure
    // before the boot, whose cure the text names.
    void ShowCriticalError(std::string text);

    // What is on screen, for the screens, the tests and the automation driver.
    Library::Modals::ModalBase* ActiveModal() const { return _activeModal; }
    const std::vector<Library::Popups::PopupBase*>& PopupStack() const { return _popupStack; }
    int RequestedLoadingCount() const { return _requestedLoadingCount; }
    Engine::UI::VisualElement* Root() const { return _root; }
    // The document the UI lives in: screens listen to its keys and press their buttons through it.
    Engine::UI::UIDocument* Document() const override { return _document; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Task<void> ShowModal(std::string modalName);
    Engine::Task<void> OnPopupClosed();
    Engine::Task<void> OnCriticalError(std::string obj);
    void HandlePopupClosed();
    void UncoverTop();
    void HandleCriticalError(std::string message);
    void MatchClearColorToTheme();
    void OnSettingsLoaded();
    void OnPuzzleLoaded();
    void OnPuzzleChanged();
    Engine::Task<void> DropPopupsOfTheDay();
    void OnPuzzleDidNotChange();
    void OnTermsAcceptanceNeeded();
    void OnInitStarted();
    void OnInitCompleted();
    void OnSignInConsentNeeded();
    void OnSignInConsentGranted();

    Setup _setup;
    std::vector<Library::Popups::PopupBase*> _popupStack;
    std::map<std::string, Library::Modals::ModalBase*> _modalDictionary;
    std::map<std::string, Library::Popups::PopupBase*> _popupDictionary;
    Library::Modals::ModalBase* _activeModal = nullptr;
    int _requestedLoadingCount = 0;
    Engine::UI::VisualElement* _errorContainer = nullptr;
    Engine::UI::VisualElement* _loadingContainer = nullptr;
    Engine::UI::VisualElement* _modalContainer = nullptr;
    Engine::UI::VisualElement* _popupContainer = nullptr;
    Engine::UI::VisualElement* _root = nullptr;
    Engine::UI::UIDocument* _document = nullptr;
    // Admits one transition at a time; this manager's own, so a second manager never replaces it.
    const std::shared_ptr<Engine::AsyncSemaphore> _semaphoreSlim =
        std::make_shared<Engine::AsyncSemaphore>(1);
    bool _created = false;
    bool _listeningToPuzzle = false;
};

} // namespace Code::UI
