#include "tests/privacy/PrivacyScene.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Runtime/UIHost.h"
#include "Sdk/Consent/ConsentDialogHost.h"

#include <filesystem>
#include <stdexcept>

namespace Tests {

namespace {
template <typename T>
T& AddScreen(Engine::Scene& scene, Engine::UI::UIAssets& assets, const std::string& name,
             const char* templateName) {
    auto& screen = scene.CreateGameObject(name).AddComponent<T>();
    screen.SetSourceTreeAsset(assets.LoadTemplate(templateName));
    if constexpr (std::is_base_of_v<Code::UI::Library::Popups::PopupBase, T>)
        screen.SetPopupBackgroundAsset(assets.LoadTemplate("PopupBackground.ui.xml"));
    return screen;
}
} // namespace

std::string ProfileWithConsent(const std::string& consentJson) {
    return R"({"environment":"test","backend":{"domain":"tessary.test"},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz"},)"
           R"("privacy":{"termsUrl":"https://tessary.test/terms/","privacyUrl":"https://tessary.test/privacy/"},)"
           R"("consent":)" +
           consentJson + "}";
}

PrivacyScene::PrivacyScene(const std::string& profileJson)
    : rt(profileJson), Assets(std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI") {
    auto& scene = rt.Scene();
    auto& init = AddScreen<Code::UI::Modals::InitModal>(scene, Assets, "InitModal", "InitModal.ui.xml");
    Terms = &AddScreen<Code::UI::Popups::TermsPopup>(scene, Assets, "TermsPopup", "TermsPopup.ui.xml");
    Help = &AddScreen<Code::UI::Popups::HelpPopup>(scene, Assets, "HelpPopup", "HelpPopup.ui.xml");
    auto& loading = AddScreen<Code::UI::Loading>(scene, Assets, "Loading", "Loading.ui.xml");
    ErrorScreen = &AddScreen<Code::UI::Error>(scene, Assets, "Error", "Error.ui.xml");

    Code::UI::UIManager::Setup setup;
    setup.Modals = {{"InitModal", &init}};
    setup.Popups = {{"TermsPopup", Terms}, {"HelpPopup", Help}};
    setup.LoadingScreen = &loading;
    setup.ErrorScreen = ErrorScreen;
    auto& ui = scene.CreateGameObject("UI");
    ui.AddComponent<Engine::UIHost>(Document, Assets, "Root.ui.xml");
    Manager = &ui.AddComponent<Code::UI::UIManager>(std::move(setup));
    ui.AddComponent<Sdk::Consent::ConsentDialogHost>(Document);
    rt.Runtime().Show(Document);
    Document.Update(0);
}

Engine::UI::VisualElement* PrivacyScene::Find(const std::string& name) {
    Document.Update(0);
    for (auto* e : Document.Root().QueryAll<Engine::UI::VisualElement>(name))
        if (e->IsDisplayed())
            return e;
    return nullptr;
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
    auto r = e->WorldBound();
    Engine::UI::Point centre{r.X + r.Width / 2, r.Y + r.Height / 2};
    auto* hit = Document.ElementAt(centre);
    if (!hit || !(hit == e || e->IsAncestorOf(*hit)))
        throw std::runtime_error(name + " is covered");
    TapAt(centre.X, centre.Y);
}

} // namespace Tests
