#pragma once
// ScreenHost: what a screen may ask of the manager that drew it: another popup or the loading
// overlay, a move between the game's modals, the player's display settings, and the document the UI
// lives in. The manager implements it, so a screen depends on these asks and not on the manager.
#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"

#include <memory>
#include <string>

namespace Engine::UI {
class UIDocument;
}

namespace Code::UI::Library {

namespace Popups {
class PopupParameters;
}

class ScreenHost : public Engine::Component {
public:
    virtual Engine::Task<void> ShowPopup(const std::string& popupName,
                                         std::shared_ptr<Popups::PopupParameters> popupParameters) = 0;
    virtual Engine::Task<void> ShowLoading() = 0;
    virtual Engine::Task<void> HideLoading() = 0;
    virtual Engine::Task<void> ShowMainMenu() = 0;
    virtual Engine::Task<void> ShowHints() = 0;
    virtual Engine::Task<void> ShowHintTools() = 0;
    virtual void SetDarkMode(bool darkMode) = 0;
    virtual void SetTextSize(int percent) = 0;
    virtual void SetReducedMotion(bool reduced) = 0;
    // Screens listen to its keys and press their buttons through it; null while none is attached.
    virtual Engine::UI::UIDocument* Document() const = 0;
};

} // namespace Code::UI::Library
