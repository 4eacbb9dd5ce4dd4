/*
 * Builds the game's UI without a window on one document and turns taps into pointer events on it.
 * The constructor creates the screens from their templates first, because the UI manager's setup
 * refers to them, then puts the UI host, the manager and the consent dialog host on one game
 * object. A tap by name is resolved to a point and then takes the same path as a tap by position,
 * which ends with one frame.
 */
#include "tests/privacy/PrivacyScene.h"

#include "Engine/Runtime/UIHost.h"
#include "Sdk/Consent/ConsentDialogHost.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

namespace Tests {

namespace {
// The game's screen T from its template in the game's assets; a popup has the game's popup background.
template <typename T> T& AddGameScreen(HeadlessUI& ui, const std::string& name, const char* templateName) {
    auto& screen = ui.AddScreen<T>(name, ui.Assets.LoadTemplate(templateName));
    // Decided at compile time, so a screen that is not a PopupBase needs no
    // SetPopupBackgroundAsset method.
    if constexpr (std::is_base_of_v<Code::UI::Library::Popups::PopupBase, T>)
        screen.SetPopupBackgroundAsset(ui.Assets.LoadTemplate("PopupBackground.ui.xml"));
    return screen;
}
} // namespace

// Replaces the whole privacy and consent sections instead of merging into them. Invalid JSON text
// throws.
std::string ProfileWithConsent(const std::string& consentJson) {
    auto profile = nlohmann::json::parse(TestRuntime::DefaultProfileJson);
    profile["privacy"] = nlohmann::json::parse(TestRuntime::PrivacyJson).at("privacy");
    profile["consent"] = nlohmann::json::parse(consentJson);
    return profile.dump();
}

PrivacyScene::PrivacyScene(const std::string& profileJson) : HeadlessUI(profileJson) {
    auto& init = AddGameScreen<Code::UI::Modals::InitModal>(*this, "InitModal", "InitModal.ui.xml");
    Terms = &AddGameScreen<Code::UI::Popups::TermsPopup>(*this, "TermsPopup", "TermsPopup.ui.xml");
    Help = &AddGameScreen<Code::UI::Popups::HelpPopup>(*this, "HelpPopup", "HelpPopup.ui.xml");
    auto& loading = AddGameScreen<Code::UI::Loading>(*this, "Loading", "Loading.ui.xml");
    ErrorScreen = &AddGameScreen<Code::UI::Error>(*this, "Error", "Error.ui.xml");
    ConsentRequired = &AddGameScreen<Code::UI::Modals::ConsentRequiredScreen>(*this, "ConsentRequired",
                                                                              "ConsentRequiredScreen.ui.xml");

    Code::UI::UIManager::Setup setup;
    // The consent screen is registered as ConsentRequiredScreen, although it was added above as
    // ConsentRequired.
    setup.Modals = {{"InitModal", &init}, {"ConsentRequiredScreen", ConsentRequired}};
    setup.Popups = {{"TermsPopup", Terms}, {"HelpPopup", Help}};
    setup.LoadingScreen = &loading;
    setup.ErrorScreen = ErrorScreen;
    auto& ui = rt.Scene().CreateGameObject("UI");
    ui.AddComponent<Engine::UIHost>(Document, Assets, "Root.ui.xml");
    Manager = &ui.AddComponent<Code::UI::UIManager>(std::move(setup));
    ui.AddComponent<Sdk::Consent::ConsentDialogHost>(Document);
    Document.Update(0);
}

void PrivacyScene::TapAt(float x, float y) {
    Document.PointerDown({x, y});
    Document.PointerUp({x, y});
    Frame();
}

void PrivacyScene::Tap(const std::string& name) {
    auto* e = Find(name);
    if (!e)
        throw std::runtime_error("no displayed element named " + name);
    // A covered element throws, so a test cannot pass by pressing something a player could not
    // reach.
    auto at = Document.HitAtCentre(*e);
    if (!at.Reaches)
        throw std::runtime_error(name + " is covered");
    TapAt(at.Centre.X, at.Centre.Y);
}

} // namespace Tests
